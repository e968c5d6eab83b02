// One breakable bit of a candy. Its tag says what it is: "CandyPiece" a piece of the pressed
// shape (breaking it cracks the candy), "CandyPieceToBreak" a piece of the ring around the
// shape that must be broken, anything else an outer piece that may be broken freely.
//
// A tap on its collider breaks it: the box is told first (the game reacts only while the level
// is ready), then the piece always falls away as a convex body and greys over 3 s.
#pragma once

#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/ui/ui.h"

namespace games {

class CandyBox;

class CandyPiece final : public engine::Component, public engine::IPointerClickHandler {
  SP_COMPONENT(CandyPiece)
 public:
  engine::Ref<engine::MeshCollider> Col;  // added by Refresh
  engine::Ref<engine::MeshRenderer> Rend;
  engine::Ref<CandyBox> box;
  bool isBroken = false;

  static constexpr float kGreyTime = 3;  // [Units: s]
  static constexpr float kPopSpeed = 1.6f;  // [Units: m/s] upwards, so the bit visibly breaks off

  void Fields(engine::FieldVisitor& v) override;

  // Collider from the renderer's mesh, the "CandyPiece" layer, the owning box.
  void Refresh(CandyBox* owner);
  void Break();
  void OnPointerClick(engine::PointerEventData* e) override;
};

}  // namespace games
