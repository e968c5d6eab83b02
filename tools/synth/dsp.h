// Small DSP kit for the sound generator: oscillators, envelopes, filters, a seeded noise
// source and the finishing steps every file goes through (DC removal, fades, peak level).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 22050;  // [Units: Hz] every generated file
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Buffer = std::vector<float>;

inline size_t Samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
// "C4", "F#5", "Bb3" -> MIDI note number; -1 when unreadable.
int NoteNumber(const std::string& name);

// xorshift64*: the same numbers on every machine and compiler.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t NextU64() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 2685821657736338717ull;
  }
  double Uniform() { return static_cast<double>(NextU64() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Range(double a, double b) { return a + (b - a) * Uniform(); }
  float Noise() { return static_cast<float>(Uniform() * 2.0 - 1.0); }  // white, [-1, 1)

 private:
  uint64_t s_;
};

// RBJ biquad (low-pass, high-pass, band-pass with constant peak gain).
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass };
  Biquad(Kind kind, double cutoff, double q) { Set(kind, cutoff, q); }
  void Set(Kind kind, double cutoff, double q);
  float Process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Band-limited square and saw (polyBLEP), so bright notes do not alias into hiss.
double PolyBlep(double t, double dt);
inline double Square(double phase, double dt) {
  double v = phase < 0.5 ? 1.0 : -1.0;
  v += PolyBlep(phase, dt);
  v -= PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
  return v;
}
inline double Saw(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }
inline double Triangle(double phase) { return 1.0 - 4.0 * std::fabs(phase - 0.5); }

// Attack-decay-sustain-release, `length` being how long the note is held. [Units: s]
double Adsr(double t, double length, double attack, double decay, double sustain, double release);

// What MixInto does with the part of `src` that runs past the end of `dst`.
enum class Overflow {
  Grow,  // lengthen dst
  Wrap,  // add it at the beginning: the tail of a loop's last notes rings into its start
  Cut,   // drop it
};
// Adds `src` × gain into `dst` from `start`.
void MixInto(Buffer& dst, const Buffer& src, size_t start, float gain, Overflow overflow);

// Effects: DC removed by a 20 Hz high-pass and the mean, 2 ms fade-in, 15 ms fade-out.
// Loops: only the mean is taken off (a filter would break the seam) and no fades.
// Both end with the peak at `peakDb` dBFS.
void Finish(Buffer& b, bool loop, double peakDb = -3.0);

struct Levels {
  double peak = 0;  // [Limit: 0..1]
  double mean = 0;
};
Levels Measure(const Buffer& b);

bool WriteWav16(const std::string& path, const Buffer& b);

}  // namespace synth
