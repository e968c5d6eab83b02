// The game's sound effects. Each is short, mono, and built to read well on a phone speaker:
// most of their energy sits between 300 Hz and 5 kHz.
#include "tools/synth/instruments.h"
#include "tools/synth/sounds.h"

namespace synth {
namespace {

double T(size_t i) { return static_cast<double>(i) / kRate; }

// A decaying sine whose pitch glides exponentially from `from` to `to` over `glide` seconds.
Buffer Sweep(double seconds, double from, double to, double glide, double decay) {
  Buffer b(Samples(seconds));
  double p = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double u = std::min(1.0, T(i) / glide);
    p += from * std::pow(to / from, u) / kRate;
    b[i] = static_cast<float>(std::sin(kTwoPi * p) * std::exp(-T(i) * decay));
  }
  return b;
}

// A struck piece of glass or metal: inharmonic partials, the high ones dying first.
Buffer Ping(double hz, double seconds, double decay, const double* ratios, int count) {
  Buffer b(Samples(seconds));
  for (size_t i = 0; i < b.size(); ++i) {
    double v = 0;
    for (int k = 0; k < count; ++k) {
      // A partial above the Nyquist limit would fold back as a stray low tone.
      if (hz * ratios[k] > 0.45 * kRate) break;
      v += std::sin(kTwoPi * hz * ratios[k] * T(i)) * std::exp(-T(i) * decay * (1 + k)) / (1 + k);
    }
    b[i] = static_cast<float>(v * std::min(1.0, T(i) / 0.001));
  }
  return b;
}

Buffer NoiseBurst(Rng& rng, double seconds, Biquad filter, double decay) {
  Buffer b(Samples(seconds));
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(filter.Process(rng.Noise()) * std::exp(-T(i) * decay));
  return b;
}

// A sung vowel: a buzz through two formant band-passes, with a little vibrato.
Buffer Voice(double hz, double held, double f1, double f2, double breath, Rng& rng) {
  const double release = 0.06;
  Buffer b(Samples(held + release));
  Biquad form1(Biquad::Kind::BandPass, f1, 6), form2(Biquad::Kind::BandPass, f2, 8), air(Biquad::Kind::BandPass, 2500, 1);
  double p = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = T(i);
    const double vib = 1 + 0.012 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.15);
    const double dt = hz * vib / kRate;
    p += dt;
    if (p >= 1) p -= 1;
    const float buzz = static_cast<float>(Saw(p, dt));
    const double voiced = 1.6 * form1.Process(buzz) + 1.0 * form2.Process(buzz);
    const double noise = breath * air.Process(rng.Noise()) * std::exp(-t * 25);
    b[i] = static_cast<float>((voiced + noise) * Adsr(t, held, 0.02, 0.1, 0.85, release));
  }
  return b;
}

}  // namespace

Buffer Jump() {
  // A springy upward chirp, triangle-rich so it stays soft.
  Buffer b(Samples(0.22));
  double p = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double u = T(i) / 0.22;
    p += (280 + 620 * std::sqrt(u)) / kRate;
    const double v = 0.7 * Triangle(std::fmod(p, 1.0)) + 0.3 * std::sin(kTwoPi * p);
    b[i] = static_cast<float>(v * Adsr(T(i), 0.12, 0.005, 0.05, 0.7, 0.1));
  }
  return b;
}

Buffer Land() {
  Rng rng(0x1A4D);
  Buffer b = Sweep(0.2, 130, 50, 0.12, 22);
  MixInto(b, NoiseBurst(rng, 0.08, Biquad(Biquad::Kind::LowPass, 900, 0.7), 45), 0, 0.7f, Overflow::Grow);
  return b;
}

Buffer GlassBreak() {
  Rng rng(0x61A55);
  Buffer b(Samples(1.0));
  // The crack: a bright noise burst.
  MixInto(b, NoiseBurst(rng, 0.25, Biquad(Biquad::Kind::HighPass, 2500, 0.8), 18), 0, 0.9f, Overflow::Cut);
  MixInto(b, Sweep(0.1, 400, 120, 0.05, 40), 0, 0.4f, Overflow::Cut);
  // Shards falling: scattered tinkles, denser at first.
  static const double kGlass[] = {1.0, 2.32, 4.25, 6.63};
  for (int k = 0; k < 22; ++k) {
    const double when = 0.02 + 0.75 * std::pow(rng.Uniform(), 1.8);
    const double hz = rng.Range(1800, 4200);
    MixInto(b, Ping(hz, 0.22, 18, kGlass, 4), Samples(when), static_cast<float>(rng.Range(0.1, 0.3)), Overflow::Cut);
  }
  b.resize(Samples(0.95));
  return b;
}

Buffer Crack() {
  Rng rng(0xC4AC);
  Buffer b(Samples(0.32));
  // A few sharp snaps in quick succession, like ice or a stiff board giving way.
  const double snaps[] = {0.0, 0.03, 0.07, 0.12};
  const double gains[] = {1.0, 0.55, 0.7, 0.35};
  for (int k = 0; k < 4; ++k) {
    Buffer s = NoiseBurst(rng, 0.12, Biquad(Biquad::Kind::BandPass, rng.Range(1500, 3500), 1.5), 55);
    MixInto(b, s, Samples(snaps[k]), static_cast<float>(gains[k]), Overflow::Cut);
  }
  MixInto(b, Sweep(0.15, 220, 90, 0.1, 30), 0, 0.5f, Overflow::Cut);
  return b;
}

namespace {
// A candy crumb snapping off: one or two short, dry band-passed clicks and a soft knock.
Buffer CandySnap(uint32_t seed, double hz, double second) {
  Rng rng(seed);
  Buffer b(Samples(0.2));
  MixInto(b, NoiseBurst(rng, 0.05, Biquad(Biquad::Kind::BandPass, hz, 2.0), 70), 0, 1.0f, Overflow::Cut);
  MixInto(b, NoiseBurst(rng, 0.04, Biquad(Biquad::Kind::BandPass, hz * 1.4, 2.0), 80), Samples(second), 0.5f,
          Overflow::Cut);
  MixInto(b, Sweep(0.06, 320, 160, 0.04, 60), 0, 0.35f, Overflow::Cut);
  return b;
}
}  // namespace

Buffer CandySnap2() { return CandySnap(0xCA2D, 2600, 0.035); }
Buffer CandySnap3() { return CandySnap(0xCA3D, 1900, 0.055); }

Buffer CrackFail() {
  Rng rng(0xFA11);
  Buffer b(Samples(0.7));
  // The candy splitting through: a loud crunch of many snaps, then a dull knock as it drops.
  for (int k = 0; k < 9; ++k) {
    const double when = 0.015 * k + rng.Range(0.0, 0.01);
    Buffer s = NoiseBurst(rng, 0.09, Biquad(Biquad::Kind::BandPass, rng.Range(900, 2600), 1.2), 40);
    MixInto(b, s, Samples(when), static_cast<float>(rng.Range(0.4, 0.8)), Overflow::Cut);
  }
  MixInto(b, Sweep(0.3, 160, 55, 0.2, 14), Samples(0.12), 0.6f, Overflow::Cut);
  return b;
}

Buffer Shot() {
  Rng rng(0x5407);
  // A toy-like "pew-bang": a noise crack, a low thump and a fading tail; not a real gun.
  Buffer b = NoiseBurst(rng, 0.45, Biquad(Biquad::Kind::LowPass, 4500, 0.7), 14);
  MixInto(b, Sweep(0.3, 180, 55, 0.15, 14), 0, 0.9f, Overflow::Grow);
  Buffer tail = NoiseBurst(rng, 0.45, Biquad(Biquad::Kind::LowPass, 800, 0.7), 7);
  MixInto(b, tail, Samples(0.01), 0.35f, Overflow::Grow);
  return b;
}

Buffer Hit() {
  Rng rng(0x417);
  Buffer b = Sweep(0.2, 200, 70, 0.08, 20);
  MixInto(b, NoiseBurst(rng, 0.05, Biquad(Biquad::Kind::BandPass, 1800, 1.0), 70), 0, 0.8f, Overflow::Grow);
  return b;
}

Buffer Pop() {
  // A bubble pop: a quick upward blip.
  Buffer b = Sweep(0.12, 350, 1300, 0.04, 35);
  return b;
}

Buffer Coin() {
  // Two bright notes, the second held: B5 then E6.
  Buffer b(Samples(0.45));
  auto note = [&](double hz, double start, double held) {
    Buffer n(Samples(held + 0.25));
    double p = 0;
    const double dt = hz / kRate;
    for (size_t i = 0; i < n.size(); ++i) {
      p += dt;
      if (p >= 1) p -= 1;
      const double v = 0.5 * Square(p, dt) + 0.5 * std::sin(kTwoPi * p);
      n[i] = static_cast<float>(v * Adsr(T(i), held, 0.002, 0.05, 0.6, 0.25) * std::exp(-T(i) * 4));
    }
    MixInto(b, n, Samples(start), 0.5f, Overflow::Cut);
  };
  note(MidiHz(83), 0.0, 0.07);
  note(MidiHz(88), 0.07, 0.12);
  return b;
}

Buffer ButtonClick() {
  Rng rng(0xB077);
  Buffer b = Sweep(0.06, 1700, 1300, 0.03, 90);
  MixInto(b, NoiseBurst(rng, 0.01, Biquad(Biquad::Kind::HighPass, 3000, 0.7), 300), 0, 0.3f, Overflow::Grow);
  return b;
}

Buffer Tick() {
  // A wood-block tick for count-downs.
  static const double kWood[] = {1.0, 2.76};
  Buffer b = Ping(1450, 0.06, 60, kWood, 2);
  return b;
}

Buffer Whistle() {
  // A referee's pea whistle: a high tone warbling as the pea rattles, plus breath.
  Rng rng(0x3415);
  Buffer b(Samples(0.7));
  Biquad air(Biquad::Kind::BandPass, 3000, 2);
  double p = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = T(i);
    const double hz = 2650 * (1 + 0.035 * std::sin(kTwoPi * 28 * t));
    p += hz / kRate;
    const double env = Adsr(t, 0.55, 0.03, 0.1, 0.85, 0.12);
    b[i] = static_cast<float>((0.8 * std::sin(kTwoPi * p) + 0.25 * air.Process(rng.Noise())) * env);
  }
  return b;
}

Buffer Chant() {
  // A sing-song playground melody on "la", sol-mi-la-sol-mi, with a lift at the end.
  Rng rng(0xC4A7);
  struct Syllable {
    const char* note;
    double start, held;
  };
  const Syllable tune[] = {{"G4", 0.00, 0.35}, {"E4", 0.45, 0.35}, {"A4", 0.90, 0.22}, {"G4", 1.15, 0.22},
                           {"E4", 1.40, 0.40}, {"G4", 1.95, 0.22}, {"G4", 2.20, 0.22}, {"E4", 2.45, 0.22},
                           {"A4", 2.70, 0.22}, {"G4", 2.95, 0.45}};
  Buffer b(Samples(3.55));
  for (const Syllable& s : tune) {
    Buffer v = Voice(MidiHz(NoteNumber(s.note)), s.held, 750, 1200, 0.3, rng);
    MixInto(b, v, Samples(s.start), 0.5f, Overflow::Cut);
  }
  return b;
}

Buffer Win() {
  // A bright fanfare: a rising arpeggio into a held major chord with a bell on top.
  Buffer b(Samples(1.8));
  const char* arp[] = {"C5", "E5", "G5", "C6"};
  for (int k = 0; k < 4; ++k) MixInto(b, Pluck(MidiHz(NoteNumber(arp[k])), 0.1), Samples(0.1 * k), 0.8f, Overflow::Cut);
  for (const char* n : {"C5", "E5", "G5"}) MixInto(b, EPiano(MidiHz(NoteNumber(n)), 0.9), Samples(0.42), 0.45f, Overflow::Cut);
  MixInto(b, Bell(MidiHz(NoteNumber("C6"))), Samples(0.42), 0.5f, Overflow::Cut);
  MixInto(b, Bell(MidiHz(NoteNumber("G6"))), Samples(0.55), 0.3f, Overflow::Cut);
  return b;
}

Buffer Lose() {
  // The sad trombone: four falling notes, the last one wobbling.
  Buffer b(Samples(2.1));
  const char* notes[] = {"G4", "F#4", "F4", "E4"};
  const double starts[] = {0.0, 0.35, 0.7, 1.05};
  const double held[] = {0.28, 0.28, 0.28, 0.8};
  for (int k = 0; k < 4; ++k) {
    const double hz = MidiHz(NoteNumber(notes[k]) - 12);
    Buffer n(Samples(held[k] + 0.15));
    Biquad lp(Biquad::Kind::LowPass, 1200, 1.2);
    double p = 0;
    for (size_t i = 0; i < n.size(); ++i) {
      const double t = T(i);
      const double wobble = k == 3 ? 1 + 0.03 * std::sin(kTwoPi * 6 * t) * std::min(1.0, t / 0.2) : 1;
      const double dt = hz * wobble / kRate;
      p += dt;
      if (p >= 1) p -= 1;
      if (i % 32 == 0) lp.Set(Biquad::Kind::LowPass, 500 + 900 * std::min(1.0, t / 0.08), 1.2);
      n[i] = static_cast<float>(lp.Process(static_cast<float>(Saw(p, dt))) * Adsr(t, held[k], 0.03, 0.1, 0.8, 0.15));
    }
    MixInto(b, n, Samples(starts[k]), 0.7f, Overflow::Cut);
  }
  return b;
}

Buffer Laughter() {
  // "Ha-ha-ha-ha-ha": breathy syllables on an open vowel, falling in pitch and loudness.
  Rng rng(0x1A6);
  Buffer b(Samples(1.25));
  for (int k = 0; k < 6; ++k) {
    const double hz = 330 * std::pow(0.94, k);
    Buffer v = Voice(hz, 0.09, 800, 1250, 1.0, rng);
    MixInto(b, v, Samples(0.04 + 0.17 * k), static_cast<float>(0.5 * std::pow(0.9, k)), Overflow::Cut);
  }
  return b;
}

Buffer Confetti() {
  // A party popper and the glittery paper falling.
  Rng rng(0xC0FE);
  Buffer b(Samples(1.3));
  MixInto(b, NoiseBurst(rng, 0.12, Biquad(Biquad::Kind::BandPass, 1200, 0.8), 35), 0, 1.0f, Overflow::Cut);
  MixInto(b, Sweep(0.1, 300, 900, 0.03, 40), 0, 0.5f, Overflow::Cut);
  static const double kSparkle[] = {1.0, 2.0, 3.01};
  for (int k = 0; k < 26; ++k) {
    const double when = 0.06 + rng.Uniform() * 1.0;
    const int note = 84 + static_cast<int>(rng.Uniform() * 4) * 3;  // C6 to A6, a diminished-free sparkle
    MixInto(b, Ping(MidiHz(note), 0.2, 14, kSparkle, 3), Samples(when), static_cast<float>(rng.Range(0.06, 0.16)), Overflow::Cut);
  }
  return b;
}

Buffer CashDrop() {
  // Coins landing on a heap, then the register bell.
  Rng rng(0xCA54);
  Buffer b(Samples(1.05));
  static const double kCoin[] = {1.0, 2.76, 5.4};
  for (int k = 0; k < 14; ++k) {
    const double when = 0.05 * k + rng.Range(0, 0.03);
    MixInto(b, Ping(rng.Range(2600, 4200), 0.18, 20, kCoin, 3), Samples(when), static_cast<float>(rng.Range(0.12, 0.3)), Overflow::Cut);
  }
  MixInto(b, Bell(MidiHz(NoteNumber("E6"))), Samples(0.7), 0.25f, Overflow::Cut);
  MixInto(b, Bell(MidiHz(NoteNumber("A6"))), Samples(0.74), 0.2f, Overflow::Cut);
  return b;
}

}  // namespace synth
