/*
 * Sorts a candy's pieces by tag, opens the box on a tap and judges every broken piece while
 * carving is on. SetUp needs the candy already placed under the box, because it gathers the pieces
 * from the children. A tap on the closed box goes on to CandyCarve::OnBoxChosen; after the lid
 * event, taps land on the pieces, whose Break reports back to OnTouchPiece. There the shrinking
 * ring list decides a win and a shape piece a loss, and the level's ready flag gates both.
 */
#include "games/candy_carve/candy_box.h"

#include <algorithm>

#include "characters/character_states.h"
#include "core/camera_controller.h"
#include "core/constants.h"
#include "core/global_controller.h"
#include "games/candy_carve/candy_carve.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "ui/game_ui_controller.h"

namespace games {

// With no interface controller in the scene nothing counts as blocking, so taps still work there.
bool SceneTapsBlocked() {
  const ui::GameUIController* screens = ui::GameUIController::Instance();
  return screens && screens->IsBlockingRaycast();
}

void CandyBox::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("anim", anim);
  v("animEvent", animEvent);
  v("top", top);
  v("box", box);
  v("CandyBase", CandyBase);
  v("listPieces", listPieces);
  v("listPieceToBreak", listPieceToBreak);
  v("listOuterPieces", listOuterPieces);
  v("theGame", theGame);
  v("isChosen", isChosen);
  v("CandyCore", CandyCore);
  v("IsReady", IsReady);
  v("CandyName", CandyName);
}

void CandyBox::SetUp(CandyCarve* game) {
  theGame = game;
  listPieces.clear();
  for (CandyPiece* p : gameObject()->GetComponentsInChildren<CandyPiece>(true)) listPieces.emplace_back(p);
  listOuterPieces.clear();
  listPieceToBreak.clear();

  engine::Transform* base = CandyBase ? CandyBase->transform() : transform();
  if (!CandyBase) engine::LogWarning("candy box '{}' has no CandyBase; the candy core sits on the box", name());
  engine::GameObject* core = engine::GameObject::Create("CandyCore", base);
  core->transform()->SetLocalPosition({0, 0, 0});
  core->transform()->SetLocalRotation(engine::QuatIdentity());
  CandyCore = core->transform();

  for (auto& ref : listPieces) {
    CandyPiece* piece = ref.Get();
    if (!piece) continue;
    piece->Refresh(this);
    // The two tag tests are independent, so a ring piece lands in both the ring list and the outer
    // list. A candy of 10 shape, 6 ring and 20 other pieces gives 36, 6 and 26 entries in the
    // three lists. Only shape pieces move under the core, which lets the winner later take the
    // bare shape.
    if (piece->CompareTag(core::Constants::Tag::CandyPieceToBreak)) listPieceToBreak.push_back(ref);
    if (piece->CompareTag(core::Constants::Tag::CandyPiece))
      piece->transform()->SetParent(core->transform());
    else
      listOuterPieces.push_back(ref);
  }
  if (listPieceToBreak.empty())
    engine::LogWarning("candy box '{}': the candy has no \"CandyPieceToBreak\" pieces; it cannot be won", name());

  if (chars::AnimationEventController* relay = animEvent.Get()) {
    // The callback holds a Ref and resolves it on each event, so an event that arrives after the
    // box is gone does nothing.
    engine::Ref<CandyBox> self = this;
    relay->EventCallback = [self](int state) {
      if (CandyBox* b = self.Get()) b->OnAnimEvent(state);
    };
  }
}

engine::Vector3 CandyBox::GetRandomPiecePos() const {
  if (listOuterPieces.empty()) return CandyBase ? CandyBase->transform()->Position() : transform()->Position();
  const CandyPiece* piece = listOuterPieces[engine::Random::Range(0, static_cast<int>(listOuterPieces.size()))].Get();
  if (!piece) return transform()->Position();
  const engine::MeshRenderer* rend = piece->Rend.Get();
  const engine::Mesh* mesh = rend ? rend->DrawnMesh() : nullptr;
  if (!mesh || mesh->Data().positions.empty()) return piece->transform()->Position();
  const auto& positions = mesh->Data().positions;
  // Takes the vertex in the middle of the array, such as number 12 of 24, so the point lies on the
  // mesh even when the piece's origin does not.
  return piece->transform()->TransformPoint(positions[positions.size() / 2]);
}

void CandyBox::OnAnimEvent(int state) {
  if (state != chars::body_states::props::kLidOpen) return;
  if (engine::GameObject* lid = top.Get()) lid->SetActive(false);
  if (engine::Collider* c = box.Get()) c->SetEnabled(false);
}

bool CandyBox::DropBrokenRingPieces() {
  // An entry whose piece no longer exists counts as broken too, so it cannot block the win.
  std::erase_if(listPieceToBreak, [](const engine::Ref<CandyPiece>& p) { return !p || p->isBroken; });
  return listPieceToBreak.empty();
}

void CandyBox::OnPointerClick(engine::PointerEventData*) {
  if (SceneTapsBlocked() || isChosen || !IsReady) return;
  isChosen = true;
  if (engine::Animator* a = anim.Get()) a->Play(std::string(chars::body_states::props::kOpen));
  if (CandyCarve* game = theGame.Get()) game->OnBoxChosen(this);
}

void CandyBox::OnTouchPiece(CandyPiece* piece) {
  CandyCarve* game = theGame.Get();
  // While the level is not ready a break is not judged here, yet the piece still falls;
  // DropBrokenRingPieces catches up on it when carving starts.
  if (!game || !game->IsLevelReady() || SceneTapsBlocked() || !piece) return;
  game->PlaySfxCrack();

  auto ring = std::find_if(listPieceToBreak.begin(), listPieceToBreak.end(),
                           [piece](const engine::Ref<CandyPiece>& p) { return p.Get() == piece; });
  if (ring != listPieceToBreak.end()) {
    listPieceToBreak.erase(ring);
    if (listPieceToBreak.empty()) {
      game->Complete();
      // The level is no longer ready, so these fall without a reaction.
      const auto outer = listOuterPieces;
      // Ring pieces are in this list as well; those already broken return at once from Break.
      for (auto& p : outer)
        if (CandyPiece* o = p.Get()) o->Break();
      core::GlobalController::Haptic(engine::HapticType::Success);
      return;
    }
  }
  // A ring piece that was not the last also gets here and passes this test by its tag. With a ring
  // of 6, the first five breaks end in the light feedback below and the sixth wins above.
  if (piece->CompareTag(core::Constants::Tag::CandyPiece)) {
    game->Fail();
    if (core::CameraController* cam = core::CameraController::Instance()) cam->Shake();
    core::GlobalController::Haptic(engine::HapticType::Failure);
    game->PlaySfxCrackFail();
    return;
  }
  core::GlobalController::Haptic(engine::HapticType::Selection);
  game->OnPieceBroken();
}

}  // namespace games
