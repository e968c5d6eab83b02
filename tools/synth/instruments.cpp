/*
 * Renders notes and drum hits sample by sample: each function sizes a buffer from its duration,
 * then fills it with an oscillator or filtered noise shaped by an envelope. Functions that take
 * `held` lengthen the buffer by the same release they pass to Adsr, so the two must agree. Phases
 * and filters are local to a call, but the noise drums draw one value per sample from the caller's
 * Rng, so the order and length of hits decide the noise of later ones.
 */
#include "tools/synth/instruments.h"

namespace synth {
namespace {
// A 1.5 ms fade-in on every hit: the ear still hears a sharp attack, but the wave does not
// jump, which is what makes drums sound clicky on small speakers.
double Onset(double t) { return t < 0.0015 ? t / 0.0015 : 1.0; }
}  // namespace

Buffer Bass(double hz, double held) {
  const double release = 0.08;
  Buffer b(Samples(held + release));
  double p = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    p += hz / kRate;
    const double ph = kTwoPi * p;
    // The harmonics fade faster than the fundamental, leaving a near sine: at 0.1 s the second has
    // dropped from 0.35 to about 0.16.
    const double tone = std::sin(ph) + 0.35 * std::sin(2 * ph) * std::exp(-t * 8) + 0.12 * std::sin(3 * ph) * std::exp(-t * 14);
    b[i] = static_cast<float>(0.8 * tone * Adsr(t, held, 0.006, 0.25, 0.6, release));
  }
  return b;
}

Buffer EPiano(double hz, double held) {
  const double release = 0.25;
  Buffer b(Samples(held + release));
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The modulation index falls from 1.35 towards 0.15, so the tone mellows as it rings.
    const double index = 1.2 * std::exp(-t * 5) + 0.15;
    const double mod = index * std::sin(kTwoPi * hz * t);
    const double tine = 0.15 * std::sin(kTwoPi * hz * 7 * t) * std::exp(-t * 30);
    // The extra decay keeps a held note fading through its sustain.
    const double env = Adsr(t, held, 0.004, 0.6, 0.45, release) * std::exp(-t * 0.8);
    b[i] = static_cast<float>(0.5 * (std::sin(kTwoPi * hz * t + mod) + tine) * env);
  }
  return b;
}

Buffer Marimba(double hz) {
  // A fixed length works because the decay ends the note: at 0.9 s the body is below 1%.
  Buffer b(Samples(0.9));
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double body = std::sin(kTwoPi * hz * t) * std::exp(-t * 5.5);
    const double bar = 0.3 * std::sin(kTwoPi * hz * 3.93 * t) * std::exp(-t * 22);
    const double attack = std::min(1.0, t / 0.002);
    b[i] = static_cast<float>(0.6 * attack * (body + bar));
  }
  return b;
}

Buffer Bell(double hz) {
  Buffer b(Samples(1.4));
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double index = 1.8 * std::exp(-t * 4);
    // 3.5 is not a whole multiple, so sidebands land between harmonics, such as 4.5 times the
    // pitch.
    const double mod = index * std::sin(kTwoPi * hz * 3.5 * t);
    const double attack = std::min(1.0, t / 0.003);
    b[i] = static_cast<float>(0.4 * attack * std::sin(kTwoPi * hz * t + mod) * std::exp(-t * 3.2));
  }
  return b;
}

Buffer Pluck(double hz, double held) {
  const double release = 0.12;
  Buffer b(Samples(held + release));
  Biquad lp(Biquad::Kind::LowPass, 3000, 0.9);
  double p = 0;
  const double dt = hz / kRate;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The cutoff closes from 4000 Hz at the first sample to about 1850 Hz at 0.1 s, in steps of 32
    // samples.
    if (i % 32 == 0) lp.Set(Biquad::Kind::LowPass, 600 + 3400 * std::exp(-t * 10), 0.9);
    p += dt;
    if (p >= 1) p -= 1;
    const double v = 0.6 * Square(p, dt) + 0.4 * Triangle(p);
    b[i] = static_cast<float>(0.35 * lp.Process(static_cast<float>(v)) * Adsr(t, held, 0.004, 0.2, 0.5, release));
  }
  return b;
}

Buffer Pad(double hz, double held) {
  const double release = 0.4;
  Buffer b(Samples(held + release));
  // The detuning makes the voices beat: at 440 Hz the outer two sit about 1.5 Hz from the middle
  // one.
  const double detune[3] = {0.9965, 1.0, 1.0035};
  double p[3] = {0, 0.33, 0.66};
  Biquad lp(Biquad::Kind::LowPass, 1800, 0.7);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (int k = 0; k < 3; ++k) {
      p[k] += hz * detune[k] / kRate;
      if (p[k] >= 1) p[k] -= 1;
      v += Triangle(p[k]);
    }
    b[i] = static_cast<float>(0.22 * lp.Process(static_cast<float>(v / 3)) * Adsr(t, held, 0.12, 0.3, 0.8, release));
  }
  return b;
}

Buffer Kick(double gain) {
  Buffer b(Samples(0.32));
  double p = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = 45 + 110 * std::exp(-t * 30);
    // Phase is summed because the pitch sweeps from 155 Hz towards 45; multiplying a changing hz
    // by t would bend it wrongly.
    p += hz / kRate;
    const double click = t < 0.004 ? 0.3 * (1 - t / 0.004) : 0;
    b[i] = static_cast<float>(gain * Onset(t) * (std::sin(kTwoPi * p) * std::exp(-t * 11) + click));
  }
  return b;
}

Buffer Snare(Rng& rng) {
  Buffer b(Samples(0.22));
  Biquad bp(Biquad::Kind::BandPass, 1900, 0.8);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double noise = bp.Process(rng.Noise()) * std::exp(-t * 17);
    // The tone dies faster than the noise, so the hit ends as mostly noise.
    const double tone = std::sin(kTwoPi * 185 * t) * std::exp(-t * 28);
    b[i] = static_cast<float>(Onset(t) * (0.55 * noise + 0.35 * tone));
  }
  return b;
}

Buffer Hat(Rng& rng, bool open) {
  Buffer b(Samples(open ? 0.3 : 0.06));
  Biquad hp(Biquad::Kind::HighPass, 7000, 0.7);
  // Decay and length are paired: either version is below 4% when its buffer ends.
  const double decay = open ? 11 : 70;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] = static_cast<float>(0.3 * Onset(t) * hp.Process(rng.Noise()) * std::exp(-t * decay));
  }
  return b;
}

Buffer Clap(Rng& rng) {
  Buffer b(Samples(0.25));
  Biquad bp(Biquad::Kind::BandPass, 1300, 1.2);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Three quick slaps, then the room.
    double env = std::exp(-std::fmod(t, 0.011) * 300) * (t < 0.033 ? 1 : 0) + 0.6 * std::exp(-(t - 0.033) * 20) * (t >= 0.033);
    // The envelope restarts at 0, 11 and 22 ms, each slap falling to about 4%; from 33 ms the tail
    // starts at 0.6.
    b[i] = static_cast<float>(0.6 * Onset(t) * bp.Process(rng.Noise()) * env);
  }
  return b;
}

Buffer Shaker(Rng& rng) {
  Buffer b(Samples(0.09));
  Biquad hp(Biquad::Kind::HighPass, 5000, 0.7);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The squared half sine is zero at both ends, so no Onset is needed; 0.09 must match the
    // buffer length.
    const double env = std::sin(kPi * t / 0.09);
    b[i] = static_cast<float>(0.18 * hp.Process(rng.Noise()) * env * env);
  }
  return b;
}

}  // namespace synth
