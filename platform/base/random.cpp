/*
 * Keeps one process-wide PCG32 generator and derives integer and float draws from its 32-bit
 * output. Every draw advances the same state, so adding or removing one shifts all later results
 * for a given seed.
 */
#include "platform/base/random.h"

namespace engine {
namespace {

struct Pcg32 {
  uint64_t state = 0x853c49e6748fea9bULL;
  uint64_t inc = 0xda3e39cb94b95bdbULL;
  uint64_t seed = 0;

  uint32_t Next() {
    const uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a left shift of 32, which is undefined, into 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((~rot + 1u) & 31));
  }
  void Seed(uint64_t s) {
    seed = s;
    state = 0;
    // The increment must be odd for the generator to reach its full period.
    inc = (s << 1u) | 1u;
    Next();
    state += s;
    Next();
  }
};

Pcg32& Generator() {
  static Pcg32 g;
  return g;
}

}  // namespace

void Random::InitState(uint64_t seed) { Generator().Seed(seed); }
uint64_t Random::Seed() { return Generator().seed; }
uint32_t Random::NextU32() { return Generator().Next(); }

int Random::Range(int min, int max) {
  // An empty range takes no draw, so the stream does not advance.
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Lemire's multiply-shift with rejection keeps the draw unbiased.
  uint64_t m = static_cast<uint64_t>(NextU32()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  // For a span of 6 the threshold is 2^32 mod 6 = 4, so products whose low half is 0 to 3 are
  // drawn again.
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>((0x100000000ULL - span) % span);
    while (low < threshold) {
      m = static_cast<uint64_t>(NextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(min + static_cast<int64_t>(m >> 32));
}

// The largest draws round up to exactly 1 in the cast to float.
float Random::Value() { return static_cast<float>(NextU32() / 4294967295.0); }

float Random::Range(float min, float max) {
  const float t = Value();
  const float v = min + (max - min) * t;
  // Rounding must not step outside the range.
  const float lo = min < max ? min : max;
  const float hi = min < max ? max : min;
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace engine
