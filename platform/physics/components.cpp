// Rigidbody and collider components: their data, and the calls that reach the world.
#include "platform/base/log.h"
#include "platform/physics/physics_internal.h"
#include "platform/time/time.h"

namespace engine {
using namespace physics_detail;

namespace {
// Component-side half of the physics code: it keeps the settings of bodies and colliders as plain
// members and passes them to the current world when there is one. Enabling registers a component
// with the world, which fills its state_; disabling or destroying takes it out again. Setters
// store the value and at most mark the state dirty, and the world does the Bullet work later.
// Calls that act on a live body, such as forces, velocities and sleep, first have the world build
// whatever is pending, then test for the Bullet body, which may still be absent. Without a world
// the stored members remain and serve as fallback answers.
WorldImpl* World() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? &w->Impl() : nullptr;
}
// The call's name doubles as the LogOnce key, so different calls are keyed apart, while bodies and
// colliders share the key "enabling".
void NoWorld(const Component* c, const char* what) {
  LogOnce(what, fmt::format("{} on '{}': {} ignored, there is no physics world (or the component is not running)",
                            c->Type().name, c->name(), what));
}
}  // namespace

GameObject* Collision::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* Collision::transform() const { return collider ? collider->transform() : nullptr; }

// The bases Collider and Joint are left out: their constructors are protected, so they cannot be
// created by themselves.
void RegisterPhysicsComponents() {
  ComponentRegistry::Register<Rigidbody>();
  ComponentRegistry::Register<BoxCollider>();
  ComponentRegistry::Register<SphereCollider>();
  ComponentRegistry::Register<CapsuleCollider>();
  ComponentRegistry::Register<MeshCollider>();
  ComponentRegistry::Register<CharacterController>();
  ComponentRegistry::Register<CharacterJoint>();
  ComponentRegistry::Register<FixedJoint>();
  ComponentRegistry::Register<HingeJoint>();
}

// ---------------------------------------------------------------------------------------------
Rigidbody::Rigidbody() = default;
// The destructor repeats the removal for a component destroyed while still registered, so the
// world is not left with a pointer to it. A null state_ means there is nothing to undo.
Rigidbody::~Rigidbody() {
  if (state_)
    if (WorldImpl* w = World()) w->Remove(this);
}

// Velocities and a pending MovePosition or MoveRotation are run-time state and are not visited.
void Rigidbody::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("mass", mass_);
  v("drag", drag_);
  v("angularDrag", angularDrag_);
  v("useGravity", useGravity_);
  v("isKinematic", isKinematic_);
  v("constraints", constraints_);
}

void Rigidbody::OnEnable() {
  if (WorldImpl* w = World()) {
    w->Add(this);
  } else {
    NoWorld(this, "enabling");
  }
}
void Rigidbody::OnDisable() {
  if (state_)
    if (WorldImpl* w = World()) w->Remove(this);
}
void Rigidbody::OnDestroy() { OnDisable(); }

void Rigidbody::SetMass(float mass) {
  // Written so that zero, negative values and NaN all end up at 1e-4, which keeps the inverse mass
  // finite.
  mass_ = mass > 1e-4f ? mass : 1e-4f;
  if (state_) state_->modeDirty = true;
}
void Rigidbody::SetUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  if (state_) state_->modeDirty = true;
}
void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  if (state_) state_->modeDirty = true;
}
void Rigidbody::SetConstraints(int32_t flags) {
  constraints_ = flags;
  if (state_) state_->modeDirty = true;
}

// Without a Bullet body this returns the last value passed to SetVelocity, before any axis factor
// was applied.
Vector3 Rigidbody::Velocity() const {
  return state_ && state_->rb ? FromBt(state_->rb->getLinearVelocity()) : velocity_;
}
void Rigidbody::SetVelocity(const Vector3& v) {
  velocity_ = v;
  // A body enabled earlier in the same frame may not be built yet; building it now lets the
  // velocity reach it at once.
  if (WorldImpl* w = World(); w && state_) w->BuildPending();
  if (state_ && state_->rb) {
    // setLinearVelocity does not apply the per-axis factor itself. With a factor of (0, 1, 1), a
    // velocity of (3, 0, 2) becomes (0, 0, 2).
    state_->rb->setLinearVelocity(ToBt(v) * state_->rb->getLinearFactor());
    // Bullet does not move a sleeping body, so a non-zero velocity has to wake it. Setting zero
    // leaves a sleeping body asleep.
    if (v != Vector3(0)) state_->rb->activate(true);
  }
}
Vector3 Rigidbody::AngularVelocity() const {
  return state_ && state_->rb ? FromBt(state_->rb->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::SetAngularVelocity(const Vector3& w) {
  angularVelocity_ = w;
  if (WorldImpl* world = World(); world && state_) world->BuildPending();
  if (state_ && state_->rb) {
    state_->rb->setAngularVelocity(ToBt(w) * state_->rb->getAngularFactor());
    if (w != Vector3(0)) state_->rb->activate(true);
  }
}
// Reads Bullet without a Sync, so a Transform written by game code since the last step or query
// may not show here yet.
Vector3 Rigidbody::Position() const {
  return state_ && state_->rb ? FromBt(state_->rb->getWorldTransform().getOrigin()) : transform()->Position();
}
Quaternion Rigidbody::Rotation() const {
  return state_ && state_->rb ? FromBt(state_->rb->getWorldTransform().getRotation()) : transform()->Rotation();
}

// Kinematic bodies ignore forces without a log line. Force and Acceleration add up in Bullet until
// the next step, while Impulse and VelocityChange alter the velocity at once.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  WorldImpl* w = World();
  if (!w || !state_) return NoWorld(this, "AddForce");
  w->BuildPending();
  btRigidBody* rb = state_->rb.get();
  if (!rb || isKinematic_) return;
  rb->activate(true);
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(f); break;
    // Bullet divides the force by the mass, so multiplying first cancels it: 3 m/s² on a 2 kg body
    // is applied as 6 N.
    case ForceMode::Acceleration: rb->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getLinearFactor()); break;
  }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  WorldImpl* w = World();
  if (!w || !state_) return NoWorld(this, "AddTorque");
  w->BuildPending();
  btRigidBody* rb = state_->rb.get();
  if (!rb || isKinematic_) return;
  rb->activate(true);
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: rb->applyTorque(t); break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(t); break;
    case ForceMode::Acceleration:
      // Goes around the inertia by integrating one fixed step here and now: 10 rad/s² with a 0.02
      // s step adds 0.2 rad/s. The change is visible before the step runs.
      rb->setAngularVelocity(rb->getAngularVelocity() + t * rb->getAngularFactor() * Time::FixedDeltaTime());
      break;
    case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + t * rb->getAngularFactor()); break;
  }
}

// With force 100, radius 10 and upwardsModifier 4, a blast at the origin and a body at (3, 0, 0):
// the apparent centre is (0, -4, 0), the distance 5 and the falloff 0.5, so the push is (30, 40,
// 0).
void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  const Vector3 centre = Position();
  Vector3 from = position;
  from.y -= upwardsModifier;
  Vector3 d = centre - from;
  const float dist = glm::length(d);
  // The cut-off measures from the real centre, not the lowered one. A radius of 0 or less means no
  // cut-off and full strength at any distance.
  if (radius > 0 && glm::length(centre - position) > radius) return;
  // The lowered centre can be farther away than radius even when the body is inside it; without
  // the clamp the falloff would turn negative and pull the body in.
  const float falloff = radius > 0 ? std::max(0.0f, 1 - dist / radius) : 1.0f;
  // A body right at the apparent centre has no direction to normalize, so it is pushed straight
  // up.
  d = dist > 1e-5f ? d / dist : Vector3(0, 1, 0);
  AddForce(d * (force * falloff), mode);
}

// Only records the target for the next step to use; a second call before then replaces the first.
void Rigidbody::MovePosition(const Vector3& position) {
  if (!state_) return NoWorld(this, "MovePosition");
  movePosition_ = position;
  hasMove_ = true;
}
void Rigidbody::MoveRotation(const Quaternion& rotation) {
  if (!state_) return NoWorld(this, "MoveRotation");
  moveRotation_ = glm::normalize(rotation);
  hasRotate_ = true;
}
void Rigidbody::Sleep() {
  WorldImpl* w = World();
  if (!w || !state_) return NoWorld(this, "Sleep");
  w->BuildPending();
  if (state_->rb && !isKinematic_) {
    // The velocities are cleared first so that a later wake-up does not resume the old motion.
    state_->rb->setLinearVelocity(btVector3(0, 0, 0));
    state_->rb->setAngularVelocity(btVector3(0, 0, 0));
    state_->rb->setActivationState(ISLAND_SLEEPING);
  }
}
void Rigidbody::WakeUp() {
  WorldImpl* w = World();
  if (!w || !state_) return NoWorld(this, "WakeUp");
  w->BuildPending();
  if (state_->rb) state_->rb->activate(true);
}
bool Rigidbody::IsSleeping() const {
  return state_ && state_->rb && !isKinematic_ && !state_->rb->isActive();
}

// ---------------------------------------------------------------------------------------------
Collider::Collider() = default;
Collider::~Collider() {
  if (state_)
    if (WorldImpl* w = World()) w->Remove(this);
}

void Collider::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("isTrigger", isTrigger_);
  v("center", center_);
}

void Collider::OnEnable() {
  if (WorldImpl* w = World()) {
    w->Add(this);
  } else {
    NoWorld(this, "enabling");
  }
}
// No exit events come out of here: the world drops this collider's pairs silently.
void Collider::OnDisable() {
  if (state_)
    if (WorldImpl* w = World()) w->Remove(this);
}
void Collider::OnDestroy() { OnDisable(); }

// Setting a flag lets several changes before the next step or query share one rebuild. With no
// state_ there is nothing to mark.
void Collider::ShapeChanged() {
  if (state_) state_->shapeDirty = true;
}
// Goes through the shape rebuild because solid colliders join their body's compound shape and
// triggers stay separate.
void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}
void Collider::SetCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  if (state_) {
    if (WorldImpl* w = World()) w->Sync();  // a re-parenting shows up here
    // state_ is tested again because Sync has run since the first test.
    if (state_) return state_->attached;
  }
  // Not in a world (disabled, or no world): what it would move with.
  if (dynamic_cast<const CharacterController*>(this)) return nullptr;
  // Starts at the collider's own object; a disabled Rigidbody is passed over and the search goes
  // on to the parents.
  for (const Transform* t = transform(); t; t = t->Parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->Enabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  WorldImpl* w = World();
  // Outside a world the answer is a box of zero size at the object's position, with neither
  // center_ nor the shape counted in.
  if (!w || !state_) return Bounds{transform()->Position(), Vector3(0)};
  w->Sync();
  btVector3 mn, mx;
  state_->shape->getAabb(w->ShapePose(this), mn, mx);
  const Vector3 lo = FromBt(mn), hi = FromBt(mx);
  // Bounds holds half sizes: corners (0, 0, 0) and (2, 4, 6) give centre (1, 2, 3) and extents (1,
  // 2, 3).
  return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void BoxCollider::SetSize(const Vector3& s) {
  size_ = s;
  ShapeChanged();
}
void BoxCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("size", size_);
}

void SphereCollider::SetRadius(float r) {
  if (r == radius_) return;
  radius_ = r < 0 ? 0 : r;
  ShapeChanged();
}
void SphereCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius_);
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = r < 0 ? 0 : r;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = h < 0 ? 0 : h;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int32_t axis) {
  // An axis outside 0..2 falls back to 1, the Y axis.
  direction_ = axis < 0 || axis > 2 ? 1 : axis;
  ShapeChanged();
}
void CapsuleCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius_);
  v("height", height_);
  v("direction", direction_);
}

void MeshCollider::SetMesh(const MeshData& mesh) {
  // Takes its own copy, so later edits to the caller's mesh have no effect until SetMesh is called
  // again. Holders of the previous pointer keep the old data intact.
  mesh_ = std::make_shared<const MeshData>(mesh);
  ShapeChanged();
}
void MeshCollider::SetConvex(bool convex) {
  if (convex == convex_) return;
  convex_ = convex;
  ShapeChanged();
}
// The mesh itself is not a visited field; it comes in through SetMesh.
void MeshCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("convex", convex_);
}

void CharacterController::SetHeight(float h) {
  height_ = h < 0 ? 0 : h;
  ShapeChanged();
}
void CharacterController::SetRadius(float r) {
  // The floor of 1 cm keeps the swept capsule from shrinking to a line or a point.
  radius_ = r < 0.01f ? 0.01f : r;
  ShapeChanged();
}
void CharacterController::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("height", height_);
  v("radius", radius_);
  v("slopeLimit", slopeLimit_);
  v("stepOffset", stepOffset_);
  v("skinWidth", skinWidth_);
  v("minMoveDistance", minMoveDistance_);
}

}  // namespace engine
