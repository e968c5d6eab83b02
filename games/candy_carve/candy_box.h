// A closed box on the table holding one candy. The level copies a candy template under
// CandyBase and calls SetUp; the box then sorts the candy's pieces by tag. Tapped while ready,
// it plays "Open" and tells the level; the clip's event 0 hides the lid and switches the box's
// own collider off, so the pieces inside become the tap targets.
#pragma once

#include <string>
#include <vector>

#include "characters/character.h"
#include "games/candy_carve/candy_piece.h"
#include "platform/animation/animation.h"

namespace games {

class CandyCarve;

class CandyBox final : public engine::Component, public engine::IPointerClickHandler {
  SP_COMPONENT(CandyBox)
 public:
  // ---- template values ----
  engine::Ref<engine::Animator> anim;
  engine::Ref<chars::AnimationEventController> animEvent;
  engine::Ref<engine::GameObject> top;   // the lid
  engine::Ref<engine::Collider> box;     // the box's own tap target
  engine::Ref<engine::GameObject> CandyBase;

  // ---- state ----
  std::vector<engine::Ref<CandyPiece>> listPieces;
  std::vector<engine::Ref<CandyPiece>> listPieceToBreak;  // shrinks as they break
  std::vector<engine::Ref<CandyPiece>> listOuterPieces;
  engine::Ref<CandyCarve> theGame;
  bool isChosen = false;
  engine::Ref<engine::Transform> CandyCore;
  bool IsReady = false;
  std::string CandyName;

  void Fields(engine::FieldVisitor& v) override;

  void SetUp(CandyCarve* game);
  // A point of a random outer piece's mesh, in world space (where the pointing hand goes).
  engine::Vector3 GetRandomPiecePos() const;
  void OnAnimEvent(int state);
  void DisableTouching() { isChosen = true; }
  void OnTouchPiece(CandyPiece* piece);
  // Ring pieces broken before carving started (taps while the camera was still moving) count
  // as broken once it starts; without this the ring could never be completed. True when the
  // whole ring is already gone.
  bool DropBrokenRingPieces();
  void OnPointerClick(engine::PointerEventData* e) override;
};

// True while an interface overlay covers the scene (taps on boxes and pieces are ignored).
bool SceneTapsBlocked();

}  // namespace games
