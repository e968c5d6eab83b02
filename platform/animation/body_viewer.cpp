/*
 * Shows a grid of bodies running through their animator states on a timer. Spawn builds the grid
 * and calls ShowNext, which Update then calls again whenever timer_ reaches stateSeconds. Once no
 * body has a state left, ShowNext switches the ragdolls on and sets lying_, and after
 * ragdollSeconds Update calls Spawn, which destroys the old bodies and starts the cycle over.
 */
#include "platform/animation/body_viewer.h"

#include "platform/base/log.h"
#include "platform/object/scene.h"
#include "platform/time/time.h"

namespace engine {

namespace {
const std::string kNone;
}

void BodyViewer::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("bodies", bodies);
  v("columns", columns);
  v("spacing", spacing);
  v("stateSeconds", stateSeconds);
  v("ragdollSeconds", ragdollSeconds);
}

void BodyViewer::Start() { Spawn(); }

void BodyViewer::Spawn() {
  for (Shown& s : shown_) Destroy(s.object.Get());
  shown_.clear();
  // Guards the modulo and division below against zero.
  const int cols = columns < 1 ? 1 : columns;
  int placed = 0;
  for (const std::string& path : bodies) {
    GameObject* tpl = Resources::Load(path);
    if (!tpl) {
      LogWarning("body viewer: body template '{}' not found, left out", path);
      continue;
    }
    // placed counts only templates that loaded, so a missing one leaves no gap. With 4 columns and
    // spacing 2.5, x runs -3.75, -1.25, 1.25, 3.75, and the fifth body (placed = 4) opens the next
    // row at x = -3.75, z = 2.5.
    const Vector3 at((placed % cols - (cols - 1) * 0.5f) * spacing, 0, (placed / cols) * spacing);
    GameObject* body = Instantiate(tpl, transform());
    body->transform()->SetLocalPosition(at);
    ++placed;
    Shown s;
    s.object = body;
    s.animator = body->GetComponentInChildren<Animator>();
    if (Animator* a = s.animator.Get(); a && a->controller)
      for (const AnimatorLayer& l : a->controller->layers)
        for (const AnimatorState& st : l.states) s.states.push_back(st.name);
    shown_.push_back(std::move(s));
  }
  lying_ = false;
  timer_ = 0;
  ShowNext();
}

const std::string& BodyViewer::CurrentStateOf(int body) const {
  if (body < 0 || body >= static_cast<int>(shown_.size()) || lying_) return kNone;
  return shown_[body].current;
}

void BodyViewer::ShowNext() {
  timer_ = 0;
  bool any = false;
  for (Shown& s : shown_) {
    Animator* a = s.animator.Get();
    // A body that has run out of states is passed over and keeps its last one while the others go
    // on.
    if (!a || s.next >= static_cast<int>(s.states.size())) continue;
    s.current = s.states[s.next++];
    a->Play(s.current);
    any = true;
  }
  if (!any && !shown_.empty()) {
    lying_ = true;
    SetRagdolls(true);
  }
}

// Through the registered operation rather than the type, so the viewer works (without the
// fall) in builds that have no physics.
void BodyViewer::SetRagdolls(bool active) {
  CallArg arg;
  arg.kind = PersistentCall::Arg::Int;
  arg.i = active ? 1 : 0;
  arg.b = active;
  for (Shown& s : shown_) {
    GameObject* go = s.object.Get();
    if (!go) continue;
    bool ragdoll = false;
    for (const auto& c : go->Components())
      if (const auto* m = c->Type().FindMethod("SetRagdollActive")) {
        (*m)(*c, arg);
        ragdoll = true;
      }
    // Ragdoll toggles the animator itself; a body without one just has its animator switched here.
    if (!ragdoll && s.animator) s.animator->SetEnabled(!active);
  }
}

void BodyViewer::Update() {
  if (shown_.empty()) return;
  timer_ += Time::DeltaTime();
  if (lying_) {
    if (timer_ >= ragdollSeconds) Spawn();
  } else if (timer_ >= stateSeconds) {
    ShowNext();
  }
}

}  // namespace engine
