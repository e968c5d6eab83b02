// Ranged tuning values: level templates give a range [Min, Max] (both ends included) and the
// game reads a random pick or a clamped current value.
#pragma once

#include <cstdint>

#include "platform/base/random.h"
#include "platform/object/fields.h"

namespace scene::Ranged {

struct rint {
  int32_t value = 0;
  int32_t Min = 0;
  int32_t Max = 0;

  rint() = default;
  rint(int32_t min, int32_t max) : Min(min), Max(max) {}

  // A uniform pick from Min to Max, both included.
  int32_t RandomValue() const { return engine::Random::Range(Min, Max + 1); }
  int32_t Value() const { return Clamp(value); }
  void SetValue(int32_t v) { value = Clamp(v); }
  bool IsMin() const { return Value() == Min; }
  bool IsMax() const { return Value() == Max; }
  // The clamped value over Max (not over the width of the range).
  float Percent() const { return Max == 0 ? 0.0f : static_cast<float>(Value()) / static_cast<float>(Max); }

  void Fields(engine::FieldVisitor& v) {
    v("value", value);
    v("Min", Min);
    v("Max", Max);
  }

 private:
  int32_t Clamp(int32_t v) const { return v > Max ? Max : (v < Min ? Min : v); }
};

struct rfloat {
  float value = 0;
  float Min = 0;
  float Max = 0;

  rfloat() = default;
  rfloat(float min, float max) : Min(min), Max(max) {}

  // A uniform pick in [Min, Max], both ends possible.
  float RandomValue() const { return engine::Random::Range(Min, Max); }
  float Value() const { return Clamp(value); }
  void SetValue(float v) { value = Clamp(v); }
  bool IsMin() const { return Value() == Min; }
  bool IsMax() const { return Value() == Max; }

  void Fields(engine::FieldVisitor& v) {
    v("value", value);
    v("Min", Min);
    v("Max", Max);
  }

 private:
  float Clamp(float v) const { return v > Max ? Max : (v < Min ? Min : v); }
};

}  // namespace scene::Ranged
