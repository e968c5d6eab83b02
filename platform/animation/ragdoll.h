// Ragdoll: the rigid bodies of a body's parts (one Rigidbody + collider per major bone, joined
// by CharacterJoints in the body template) switched between following the animation
// (kinematic, colliders switched off, or triggers when asked, so they neither push nor block)
// and simulated (dynamic, solid, animator off). Parts are collected once, at Awake, from the
// object and its children.
//
// Colliders are off rather than triggers by default: a dozen overlapping trigger parts per body
// would report to each other and to the character's own hit box every step, for nothing.
#pragma once

#include <vector>

#include "platform/animation/animation.h"
#include "platform/physics/physics.h"

namespace engine {

class Ragdoll : public Component {
  SP_COMPONENT(Ragdoll)

 public:
  Ref<Rigidbody> root;               // the part tosses push; empty: the first part found
  // While the animation drives the parts their colliders are off; with this set they stay on
  // as triggers instead (for games that want to hit limbs with trigger queries).
  bool triggerWhileAnimated = false;

  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<Ragdoll>& m);
  void Awake() override;

  // On: every part dynamic and solid, starting from rest, the animator disabled.
  // Off: every part kinematic at its rest pose, the animator enabled again.
  void SetRagdollActive(bool active);
  bool IsRagdollActive() const { return active_; }
  // Switches the ragdoll on and gives the root part an impulse. [Units: N·s]
  void Toss(const Vector3& impulse);

  Rigidbody* Root() const;
  // The parts' bodies and colliders, for code that keeps its own lists of them. Switch them
  // through SetRagdollActive: toggling a part collider's trigger flag alone does nothing while
  // the ragdoll has the colliders off.
  const std::vector<Ref<Rigidbody>>& Parts() const { return parts_; }
  const std::vector<Ref<Collider>>& Colliders() const { return colliders_; }

 private:
  struct Rest {
    Vector3 position;
    Quaternion rotation;
  };
  void Collect();

  std::vector<Ref<Rigidbody>> parts_;
  std::vector<Rest> rest_;
  std::vector<Ref<Collider>> colliders_;
  bool active_ = false;
  bool collected_ = false;
};

}  // namespace engine
