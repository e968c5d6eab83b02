// TapToRecolor: a small component for render checks and tool scenes. A press on the object (a
// ray from the main camera through the pointer, tested against a sphere of `radius` around the
// object) moves its MeshRenderer to the next colour of `colors`. Runs in Update, after the
// input module has taken up the frame's pointer events.
#pragma once

#include <vector>

#include "platform/object/component.h"

namespace engine {

class TapToRecolor final : public Component {
  SP_COMPONENT(TapToRecolor)
 public:
  float radius = 1;  // [Units: m]
  std::vector<Vector4> colors;
  int32_t taps = 0;  // presses that hit so far

  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("radius", radius);
    v("colors", colors);
    v("taps", taps);
  }
  static void Methods(MethodTable<TapToRecolor>& m) { m.Add("Next", &TapToRecolor::Next); }
  void Update() override;
  void Next();
};

}  // namespace engine
