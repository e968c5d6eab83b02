// What the touch input and the in-level interfaces ask of the character the player steers.
// The character layer implements it; the core only ever sees this.
#pragma once

#include "platform/base/math.h"

namespace core {

class Steerable {
 public:
  virtual ~Steerable() = default;
  // A joystick vector: x sideways (world x), y forward (world z). A tap alone sends (0, 1).
  virtual void HandleControl(const engine::Vector2& movement) = 0;
  // Stop after `delay` seconds.
  virtual void OnRelease(float delay) = 0;
};

}  // namespace core
