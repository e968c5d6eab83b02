/*
 * Draws at random which pane of a pair holds, flashes the hint over that pane and shatters the
 * other one when somebody lands on it. SetUp has to run before ShowHint and OnStep, because it
 * draws RightIndex and moves the hint and the shards to their panes. The fades read and write the
 * opacity through hintAlpha_, and SetHintAlpha carries it over to the renderer.
 */
#include "games/glass_bridge/glass_pair.h"

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/tween/tween.h"

namespace games {

using engine::Vector3;

void GlassPair::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("Hint", Hint);
  v("GlassA", GlassA);
  v("GlassB", GlassB);
  v("fragment", fragment);
  v("refresh", refresh);
  v("fragments", fragments);
  v("RightIndex", RightIndex);
  v("IsRightIndexRevealed", IsRightIndexRevealed);
  v("hintFadeIn", hintFadeIn);
  v("hintHold", hintHold);
  v("hintFadeOut", hintFadeOut);
  v("shardImpulse", shardImpulse);
  v("shardTorque", shardTorque);
}

void GlassPair::Awake() {
  // A template written without its shard list (or asking for a refresh) collects it here.
  if (refresh || fragments.empty()) {
    CollectFragments();
    refresh = false;
  }
  SetHintAlpha(0);
}

void GlassPair::CollectFragments() {
  fragments.clear();
  engine::GameObject* f = fragment.Get();
  if (!f) return;
  for (engine::Rigidbody* rb : f->GetComponentsInChildren<engine::Rigidbody>(true)) fragments.emplace_back(rb);
}

void GlassPair::SetUp() {
  // The draw has to be 0 or 1, since 1 - RightIndex names the breaking pane below.
  RightIndex = engine::Random::Range(0, 2);
  engine::MeshRenderer* right = RightGlass();
  engine::MeshRenderer* wrong = Glass(1 - RightIndex);
  if (!right || !wrong) {
    engine::LogWarning("GlassPair '{}': GlassA and GlassB must both be set; the pair has no panes to step on",
                       gameObject()->Name());
    return;
  }
  // The small lift keeps the hint from lying in exactly the same plane as the pane.
  if (engine::MeshRenderer* hint = Hint.Get())
    hint->transform()->SetPosition(right->transform()->Position() + Vector3(0, 0.01f, 0));
  if (engine::GameObject* f = fragment.Get()) {
    f->transform()->SetPosition(wrong->transform()->Position());
    f->SetActive(false);
  }
}

float GlassPair::HintAlpha() const { return hintAlpha_; }

void GlassPair::SetHintAlpha(float a) {
  hintAlpha_ = a;
  engine::MeshRenderer* hint = Hint.Get();
  if (!hint) return;
  engine::Color c = hint->GetMaterial().GetColor("_Color");
  c.w = a;
  hint->SetColor(c);
  // Nothing to draw while fully transparent.
  hint->SetEnabled(a > 0);
}

void GlassPair::ShowHint(bool permanent) {
  engine::GameObject* owner = gameObject();
  engine::Tweens::Cancel(owner);  // a replay restarts the flash
  engine::Ref<GlassPair> self(this);
  // The fade starts from the present opacity, so a replay at 0.6 rises from 0.6 instead of
  // dropping to 0 first.
  engine::Tweens::ValueFrom(owner, [self] { return self ? self->hintAlpha_ : 0.0f; }, 1, hintFadeIn,
                            [self](float a) {
                              if (self) self->SetHintAlpha(a);
                            })
      .SetEase(engine::Ease::Linear)
      .SetOnComplete([self, permanent] {
        GlassPair* p = self.Get();
        if (!p || permanent) return;
        // With the default times the hint is full from 0.1 s to 0.6 s and gone at 0.9 s. This
        // tween has the same owner as the fade-in, so the Cancel of a replay also stops it.
        engine::Tweens::Value(p->gameObject(), 1, 0, p->hintFadeOut,
                              [self](float a) {
                                if (self) self->SetHintAlpha(a);
                              })
            .SetEase(engine::Ease::Linear)
            .SetDelay(p->hintHold);
      });
}

bool GlassPair::OnStep(int index) {
  // Set for either pane: a break gives away the holding pane just as a safe landing does.
  IsRightIndexRevealed = true;
  if (index == RightIndex) return true;
  broken_ = true;
  if (engine::MeshRenderer* pane = Glass(index)) pane->gameObject()->SetActive(false);
  engine::GameObject* f = fragment.Get();
  // Without shards the step still counts as a break, as the pane is already hidden and broken_
  // set.
  if (!f) return false;
  f->SetActive(true);
  for (auto& ref : fragments) {
    engine::Rigidbody* rb = ref.Get();
    if (!rb) continue;
    // Forces do not move a kinematic body, so this comes before the impulse and the torque.
    rb->SetIsKinematic(false);
    rb->AddForce(Vector3(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                         engine::Random::Range(-1.0f, 1.0f)) * shardImpulse,
                 engine::ForceMode::Impulse);
    rb->AddTorque(Vector3(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                          engine::Random::Range(-1.0f, 1.0f)) * shardTorque);
  }
  return false;
}

}  // namespace games
