/*
 * Prepares a candy piece for tapping and turns it into a loose falling body when it breaks.
 * Refresh gives it a collider and its owning box; a tap then goes through OnPointerClick to Break,
 * which reports to the box before any physics starts. The box also calls Break directly to drop
 * the remaining pieces after a win.
 */
#include "games/candy_carve/candy_piece.h"

#include "games/candy_carve/candy_box.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/object/scene.h"
#include "platform/tween/tween.h"

namespace games {

void CandyPiece::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("Col", Col);
  v("Rend", Rend);
  v("box", box);
  v("isBroken", isBroken);
}

void CandyPiece::Refresh(CandyBox* owner) {
  Rend = GetComponent<engine::MeshRenderer>();
  const engine::Mesh* mesh = Rend ? Rend->DrawnMesh() : nullptr;
  if (!mesh) {
    engine::LogWarning("candy piece '{}' has no mesh renderer; it cannot be tapped", name());
  } else {
    engine::MeshCollider* col = GetComponent<engine::MeshCollider>();
    // A collider already on the object is reused, so a repeated Refresh does not stack a second
    // one.
    if (!col) col = gameObject()->AddComponent<engine::MeshCollider>();
    col->SetMesh(mesh->Data());
    Col = col;
  }
  const int layer = engine::Layers::NameToLayer("CandyPiece");
  // A negative index means the layer is not defined; the piece then keeps the layer it has.
  if (layer >= 0) gameObject()->SetLayer(layer);
  box = owner;
}

void CandyPiece::OnPointerClick(engine::PointerEventData*) {
  if (SceneTapsBlocked() || !box) return;
  Break();
}

void CandyPiece::Break() {
  if (isBroken) return;
  // Set before the box is told: on a win the box breaks its whole outer list, which includes this
  // ring piece, and without the flag Break would enter itself again.
  isBroken = true;
  // Keep this piece alive through the box's reaction (it may end the level).
  engine::Ref<CandyPiece> self = this;
  if (CandyBox* b = box.Get()) b->OnTouchPiece(this);
  if (!self) return;

  if (engine::MeshCollider* col = Col.Get()) col->SetConvex(true);
  auto* body = GetComponent<engine::Rigidbody>();
  if (!body) body = gameObject()->AddComponent<engine::Rigidbody>();
  body->SetMass(0.05f);
  // A little upward pop and a tumble, so the bit reads as broken off rather than sinking.
  body->SetVelocity({engine::Random::Range(-0.3f, 0.3f), kPopSpeed, engine::Random::Range(-0.3f, 0.3f)});
  body->SetAngularVelocity({engine::Random::Range(-6.0f, 6.0f), 0, engine::Random::Range(-6.0f, 6.0f)});

  if (engine::MeshRenderer* rend = Rend.Get()) {
    engine::Ref<engine::MeshRenderer> r = rend;
    const engine::Color from = rend->GetMaterial().GetColor();
    engine::Tweens::Vector(gameObject(), from, engine::Color(0.5f, 0.5f, 0.5f, 1), kGreyTime,
                           [r](const engine::Vector4& c) {
                             // The colour tween may outlast the renderer, so the Ref is tested on
                             // each step.
                             if (r) r->SetColor(c);
                           });
  }
}

}  // namespace games
