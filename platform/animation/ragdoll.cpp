/*
 * Switches a body's rigid parts between following the animation and falling under physics. Collect
 * gathers the parts, their local poses and their colliders; SetRagdollActive then applies one of
 * the two modes to them and sets the animator to the opposite. Entries of parts_ and rest_ with
 * the same index belong together.
 */
#include "platform/animation/ragdoll.h"

#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/transform.h"

namespace engine {

void Ragdoll::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("root", root);
  v("triggerWhileAnimated", triggerWhileAnimated);
}

void Ragdoll::Methods(MethodTable<Ragdoll>& m) { m.Add("SetRagdollActive", &Ragdoll::SetRagdollActive); }

void Ragdoll::Awake() {
  Collect();
  // Bodies start animated, whatever the template's flags say.
  active_ = true;
  // active_ is set to true above because the early return for an unchanged state would otherwise
  // skip this call.
  SetRagdollActive(false);
}

void Ragdoll::Collect() {
  // Set even when nothing is found, so later switches do not search again.
  collected_ = true;
  parts_.clear();
  rest_.clear();
  colliders_.clear();
  std::vector<Rigidbody*> bodies;
  gameObject()->GetComponentsInChildren(bodies, true);
  for (Rigidbody* rb : bodies) {
    parts_.emplace_back(rb);
    // The pose held at this moment is the one restored when the ragdoll is switched off.
    rest_.push_back({rb->transform()->LocalPosition(), rb->transform()->LocalRotation()});
    std::vector<Collider*> cols;
    rb->gameObject()->GetComponents(cols);
    for (Collider* c : cols) colliders_.emplace_back(c);
  }
  if (parts_.empty()) LogWarning("ragdoll on '{}': no Rigidbody among its children, nothing to drop", gameObject()->Name());
}

Rigidbody* Ragdoll::Root() const {
  if (Rigidbody* r = root.Get()) return r;
  return parts_.empty() ? nullptr : parts_.front().Get();
}

void Ragdoll::SetRagdollActive(bool active) {
  if (!collected_) Collect();
  // Also lets a second Toss add to the fall instead of stopping the parts first.
  if (active == active_) return;
  active_ = active;
  for (size_t i = 0; i < parts_.size(); ++i) {
    Rigidbody* rb = parts_[i].Get();
    if (!rb) continue;
    if (!active) {
      // Back to the pose the animation expects; bones a clip does not key would otherwise stay
      // where the fall left them.
      rb->transform()->SetLocalPosition(rest_[i].position);
      rb->transform()->SetLocalRotation(rest_[i].rotation);
    }
    rb->SetIsKinematic(!active);
    rb->SetVelocity(vec3::zero);
    rb->SetAngularVelocity(vec3::zero);
  }
  for (const Ref<Collider>& c : colliders_) {
    Collider* col = c.Get();
    if (!col) continue;
    if (triggerWhileAnimated) {
      col->SetIsTrigger(!active);
    } else {
      col->SetIsTrigger(false);
      col->SetEnabled(active);
    }
  }
  if (Animator* a = GetComponentInChildren<Animator>(true)) a->SetEnabled(!active);
}

void Ragdoll::Toss(const Vector3& impulse) {
  // Must come before the push, since switching on zeroes the velocities.
  SetRagdollActive(true);
  if (Rigidbody* r = Root()) r->AddForce(impulse, ForceMode::Impulse);
}

}  // namespace engine
