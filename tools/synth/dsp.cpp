/*
 * Implements the signal steps behind the generated sounds: note names to numbers, filter
 * coefficients, edge smoothing, envelopes, mixing, levelling and WAV output. Sounds are built as
 * float buffers, layered with MixInto, levelled by Finish and written as 16-bit samples. Samples
 * may exceed ±1 while being mixed, since the peak is set only in Finish and the writer clamps
 * whatever is left.
 */
#include "tools/synth/dsp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

namespace synth {

int NoteNumber(const std::string& name) {
  static const int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) return -1;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return -1;
  int n = kOffsets[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') n += 1, ++i;
  else if (name[i] == 'b') n -= 1, ++i;
  if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
  const int octave = name[i] - '0';
  // C4 gives (4 + 1) * 12 + 0 = 60; Bb3 gives 4 * 12 + 11 - 1 = 58.
  return (octave + 1) * 12 + n;
}

// Leaves the filter's past samples alone, so the cutoff can be moved in the middle of a sound. `q`
// must not be 0.
void Biquad::Set(Kind kind, double cutoff, double q) {
  // The upper limit, 9922.5 Hz, stays below half the sample rate, where sin(w) would reach 0.
  cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
  const double w = kTwoPi * cutoff / kRate;
  const double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
  double b0, b1, b2;
  switch (kind) {
    case Kind::LowPass: b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2; break;
    case Kind::HighPass: b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2; break;
    default: b0 = alpha, b1 = 0, b2 = -alpha; break;
  }
  const double a0 = 1 + alpha;
  b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0;
  a1_ = -2 * cw / a0, a2_ = (1 - alpha) / a0;
}

// `t` is the phase in [0, 1) and `dt` its step per sample. Only the samples next to the wrap are
// corrected: with dt = 0.1, t = 0.95 gives 0.25 and t = 0.05 gives -0.25.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Adsr(double t, double length, double attack, double decay, double sustain, double release) {
  if (t < 0) return 0;
  auto held = [&](double u) {
    if (u < attack) return u / attack;
    u -= attack;
    if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
    return sustain;
  };
  if (t < length) return held(t);
  const double r = t - length;
  // Release starts from the level actually reached: a 0.05 s note with a 0.1 s attack fades from
  // 0.5, not from the sustain level.
  return r < release ? held(length) * (1.0 - r / release) : 0.0;
}

void MixInto(Buffer& dst, const Buffer& src, size_t start, float gain, Overflow overflow) {
  if (overflow == Overflow::Grow && dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
  const size_t n = dst.size();
  // Wrapping takes a remainder by n, which must not be 0.
  if (n == 0) return;
  for (size_t i = 0; i < src.size(); ++i) {
    size_t at = start + i;
    if (at >= n) {
      if (overflow == Overflow::Cut) break;
      // With n = 100, position 115 lands on 15; a source longer than `dst` goes round repeatedly.
      at %= n;
    }
    dst[at] += gain * src[i];
  }
}

Levels Measure(const Buffer& b) {
  Levels l;
  for (float s : b) {
    l.peak = std::max(l.peak, static_cast<double>(std::fabs(s)));
    l.mean += s;
  }
  if (!b.empty()) l.mean /= static_cast<double>(b.size());
  return l;
}

void Finish(Buffer& b, bool loop, double peakDb) {
  if (b.empty()) return;
  if (!loop) {
    Biquad hp(Biquad::Kind::HighPass, 20.0, 0.707);
    for (float& s : b) s = hp.Process(s);
  }
  const double mean = Measure(b).mean;
  for (float& s : b) s = static_cast<float>(s - mean);
  if (!loop) {
    // A buffer shorter than a fade is faded over its whole length.
    const size_t in = std::min(b.size(), Samples(0.002)), out = std::min(b.size(), Samples(0.015));
    for (size_t i = 0; i < in; ++i) b[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / out;
    // The fades moved the mean a hair; take it off once more.
    const double m = Measure(b).mean;
    for (float& s : b) s = static_cast<float>(s - m);
  }
  const double peak = Measure(b).peak;
  // Silence has no peak to scale and would divide by zero.
  if (peak <= 0) return;
  const double gain = std::pow(10.0, peakDb / 20.0) / peak;
  for (float& s : b) s = static_cast<float>(s * gain);
}

bool WriteWav16(const std::string& path, const Buffer& b) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  auto u32 = [&](uint32_t v) {
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    out.write(bytes, 4);
  };
  auto u16 = [&](uint16_t v) {
    const char bytes[2] = {char(v & 0xFF), char(v >> 8)};
    out.write(bytes, 2);
  };
  const uint32_t dataBytes = static_cast<uint32_t>(b.size() * 2);
  out.write("RIFF", 4);
  // Counts the bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // header, then the samples.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (float s : b) {
    // Clamping first keeps loud samples from wrapping round to the opposite sign in 16 bits.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return static_cast<bool>(out);
}

}  // namespace synth
