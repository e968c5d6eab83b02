// One pair of glass panes on the bridge: a left pane (index 0) and a right pane (index 1), one
// of which holds. The pair owns a highlight drawn over the holding pane (the hint) and the
// shattered twin of the other pane (`fragment`, hidden until somebody steps on the wrong one),
// whose shards are real rigid bodies flung apart when it breaks.
//
// The bridge creates the pairs from a template and calls SetUp once; ShowHint and OnStep are
// called from the bridge's routines and landing callbacks on the main loop.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/render/components.h"

namespace games {

class GlassPair final : public engine::Component {
  SP_COMPONENT(GlassPair)
 public:
  engine::Ref<engine::MeshRenderer> Hint;    // transparent until shown
  engine::Ref<engine::MeshRenderer> GlassA;  // left pane, index 0
  engine::Ref<engine::MeshRenderer> GlassB;  // right pane, index 1
  engine::Ref<engine::GameObject> fragment;  // the shattered pane, hidden until a break
  bool refresh = false;  // re-collect `fragments` from the rigid bodies under `fragment`
  std::vector<engine::Ref<engine::Rigidbody>> fragments;
  int32_t RightIndex = 0;  // [Limit: 0..1] which pane holds
  bool IsRightIndexRevealed = false;  // somebody landed on either pane

  float hintFadeIn = 0.1f;    // [Units: s]
  float hintHold = 0.5f;      // [Units: s]
  float hintFadeOut = 0.3f;   // [Units: s]
  float shardImpulse = 5;     // [Units: N·s] per axis, times a random [-1, 1]
  float shardTorque = 100;    // [Units: N·m] per axis, times a random [-1, 1]

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  // The holding pane.
  engine::MeshRenderer* RightGlass() const { return RightIndex == 1 ? GlassB.Get() : GlassA.Get(); }
  engine::MeshRenderer* Glass(int index) const { return index == 1 ? GlassB.Get() : GlassA.Get(); }

  // Chooses the holding pane and places the hint over it and the shards under the other one.
  void SetUp();
  // Fades the hint in, and unless `permanent` out again after a moment.
  void ShowHint(bool permanent);
  // Somebody lands on pane `index`; a wrong pane shatters. Returns whether the pane holds.
  bool OnStep(int index);

  // Opacity of the hint now [Limit: 0..1].
  float HintAlpha() const;
  bool IsBroken() const { return broken_; }

 private:
  void SetHintAlpha(float a);
  void CollectFragments();
  bool broken_ = false;
  float hintAlpha_ = 0;  // the value the fades move
};

}  // namespace games
