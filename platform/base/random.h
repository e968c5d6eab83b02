// The one seeded random source behind every draw of the game.
//
// Integer draws take [min, max): the upper end is never returned. Float draws take
// [min, max]: both ends can come out. A headless run started with the same seed, data and
// input draws the same numbers. The generator is PCG32, chosen for its small state and for
// giving the same stream on every platform and compiler (unlike std:: distributions).
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  // Reseeds the shared generator. The game seeds it once at start-up (from --seed or the clock).
  static void InitState(uint64_t seed);
  static uint64_t Seed();

  // Uniform integer in [min, max); returns min when max <= min.
  static int Range(int min, int max);
  // Uniform float in [min, max], both ends included; the arguments may come in either order.
  static float Range(float min, float max);
  // Uniform float in [0, 1], both ends included.
  static float Value();
  // Raw 32 bits.
  static uint32_t NextU32();
};

}  // namespace engine
