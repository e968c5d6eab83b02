// Joints on Bullet's six-degree-of-freedom constraint (linear axes locked, angular axes limited
// per joint type). The joint frame is taken from the bodies' poses the first time it is built
// and kept, so switching a ragdoll between kinematic and dynamic never moves its rest pose.
#include <algorithm>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "platform/base/log.h"
#include "platform/physics/physics_internal.h"

namespace engine {
using namespace physics_detail;

namespace {
// Turns joint components into Bullet constraints. Enabling registers a joint with the world;
// RebuildJoint then makes the constraint once the bodies it needs exist, and DestroyJoint takes it
// down but keeps the joint's frames. A rebuild starts with a teardown, so one that stops early
// leaves no constraint and the joint still marked dirty. Each joint type differs only in its
// angular limits.
WorldImpl* World() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? &w->Impl() : nullptr;
}

// Builds a right-handed orthonormal frame with X along axis and Y as the part of swing
// perpendicular to it. Axis (1, 0, 0) with swing (1, 1, 0) gives Y = (0, 1, 0) and Z = (0, 0, 1).
// A zero axis falls back to X.
btMatrix3x3 FrameBasis(const Vector3& axis, const Vector3& swing) {
  Vector3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vector3(1, 0, 0);
  Vector3 y = swing - x * glm::dot(swing, x);
  if (glm::length(y) < 1e-4f) {
    // Swing is zero or parallel to the axis, so another direction is picked: world Y, or world Z
    // when the axis itself is close to Y.
    y = std::fabs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
    y = y - x * glm::dot(y, x);
  }
  y = glm::normalize(y);
  const Vector3 z = glm::cross(x, y);
  // The constructor takes its values row by row; this order puts x, y and z in the columns, so the
  // joint's local X maps onto the axis.
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

// Bullet's XYZ order keeps the middle axis within ±90°.
float SwingRad(float deg) { return std::clamp(deg, 0.0f, 85.0f) * kDeg2Rad; }
}  // namespace

Joint::~Joint() {
  if (state_)
    if (WorldImpl* w = World()) w->Remove(this);
}

void Joint::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("connectedBody", ConnectedBody);
  v("anchor", Anchor);
  v("axis", Axis);
}

void Joint::OnEnable() {
  if (WorldImpl* w = World()) {
    w->Add(this);
  } else {
    LogOnce("joint", fmt::format("{} on '{}': there is no physics world; the joint does nothing", Type().name, name()));
  }
}
void Joint::OnDisable() {
  if (state_)
    if (WorldImpl* w = World()) w->Remove(this);
}
void Joint::OnDestroy() { OnDisable(); }

void CharacterJoint::Fields(FieldVisitor& v) {
  Joint::Fields(v);
  v("swingAxis", SwingAxis);
  v("lowTwistLimit", LowTwistLimit);
  v("highTwistLimit", HighTwistLimit);
  v("swing1Limit", Swing1Limit);
  v("swing2Limit", Swing2Limit);
}

void HingeJoint::Fields(FieldVisitor& v) {
  Joint::Fields(v);
  v("useLimits", UseLimits);
  v("minLimit", MinLimit);
  v("maxLimit", MaxLimit);
}

void WorldImpl::DestroyJoint(Joint* j) {
  JointState* js = j->state_;
  // Bullet holds a raw pointer to the constraint, so it must leave the world before reset frees
  // it.
  if (js->constraint) world.removeConstraint(js->constraint.get());
  js->constraint.reset();
  js->a = js->b = nullptr;
  // The frames and the built flag are left alone, which is what lets the next build reuse the rest
  // pose.
  js->genA = js->genB = -1;
  js->dirty = true;
}

void WorldImpl::RebuildJoint(Joint* j) {
  DestroyJoint(j);
  JointState* js = j->state_;
  Rigidbody* a = j->GetComponent<Rigidbody>();
  Rigidbody* b = j->ConnectedBody.Get();
  btRigidBody* ra = a && a->state_ ? a->state_->rb.get() : nullptr;
  if (!ra) {
    if (!a)
      LogOnce("joint-body", fmt::format("{} on '{}': no Rigidbody on its object; the joint does nothing", j->Type().name, j->name()));
    return;  // retried when the body appears
  }
  btRigidBody* rbB = nullptr;
  if (b) {
    // Waits rather than falling through with a null rbB, which would pin the joint to the world
    // instead.
    if (!b->state_ || !b->state_->rb) return;  // the connected body is not running yet
    rbB = b->state_->rb.get();
  }
  if (!js->built) {
    const Vector3 swing = dynamic_cast<CharacterJoint*>(j) ? static_cast<CharacterJoint*>(j)->SwingAxis : Vector3(0, 1, 0);
    // The Bullet body's pose carries no scale, so the anchor is scaled here: (0, 0.5, 0) on an
    // object scaled by 2 becomes (0, 1, 0).
    js->frameA = btTransform(FrameBasis(j->Axis, swing), ToBt(j->Anchor * j->transform()->LossyScale()));
    const btTransform world = ra->getWorldTransform() * js->frameA;
    // Expresses the same world frame in the other body's space. With unrotated bodies at (0, 0, 0)
    // and (0, 2, 0) and an anchor of (0, 1, 0), its origin in the second body is (0, -1, 0).
    js->frameB = rbB ? rbB->getWorldTransform().inverse() * world : world;
    js->built = true;
  }
  std::unique_ptr<btGeneric6DofSpring2Constraint> c;
  if (rbB) {
    c = std::make_unique<btGeneric6DofSpring2Constraint>(*ra, *rbB, js->frameA, js->frameB, RO_XYZ);
  } else {
    c = std::make_unique<btGeneric6DofSpring2Constraint>(*ra, js->frameA, RO_XYZ);
  }
  // Equal lower and upper limits lock an axis, so the anchor points cannot drift apart freely.
  c->setLinearLowerLimit(btVector3(0, 0, 0));
  c->setLinearUpperLimit(btVector3(0, 0, 0));
  if (auto* cj = dynamic_cast<CharacterJoint*>(j)) {
    // Bullet treats lower above upper as a free axis, so limits entered as 70 and -20 are sorted
    // to keep the twist limited.
    const float lo = std::min(cj->LowTwistLimit, cj->HighTwistLimit) * kDeg2Rad;
    const float hi = std::max(cj->LowTwistLimit, cj->HighTwistLimit) * kDeg2Rad;
    // Swing is symmetric: 40 gives -40..40 degrees, 120 is cut to 85, and a negative limit becomes
    // 0, which locks that axis.
    c->setAngularLowerLimit(btVector3(lo, -SwingRad(cj->Swing1Limit), -SwingRad(cj->Swing2Limit)));
    c->setAngularUpperLimit(btVector3(hi, SwingRad(cj->Swing1Limit), SwingRad(cj->Swing2Limit)));
  } else if (auto* hj = dynamic_cast<HingeJoint*>(j)) {
    if (hj->UseLimits) {
      // The zeros lock the other two axes, leaving rotation about the joint's X axis.
      c->setAngularLowerLimit(btVector3(std::min(hj->MinLimit, hj->MaxLimit) * kDeg2Rad, 0, 0));
      c->setAngularUpperLimit(btVector3(std::max(hj->MinLimit, hj->MaxLimit) * kDeg2Rad, 0, 0));
    } else {
      c->setAngularLowerLimit(btVector3(1, 0, 0));  // lower above upper: free
      c->setAngularUpperLimit(btVector3(-1, 0, 0));
    }
  } else {
    c->setAngularLowerLimit(btVector3(0, 0, 0));
    c->setAngularUpperLimit(btVector3(0, 0, 0));
  }
  world.addConstraint(c.get(), true);  // joined bodies do not collide with each other
  // The world was given the raw pointer above; moving the unique_ptr keeps that address valid and
  // makes the joint state the owner.
  js->constraint = std::move(c);
  js->a = ra;
  js->b = rbB;
  // Records which build of each body the constraint refers to, as it holds references to those
  // Bullet bodies; -1 stands for no connected body.
  js->genA = a->state_->generation;
  js->genB = b && b->state_ ? b->state_->generation : -1;
  js->dirty = false;
}

}  // namespace engine
