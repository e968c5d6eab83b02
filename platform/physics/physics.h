// Physics: rigid bodies, colliders, triggers, scene queries, a kinematic character controller
// and joints, over Bullet.
//
// Ownership: the PhysicsWorld (an EngineModule, one at a time, made by CreatePhysicsWorld)
// owns every Bullet object. Components only describe what they want; the world builds,
// rebuilds and deletes the Bullet side lazily, before each step and before each query.
// Components and their Bullet objects never outlive the world: when the world goes, the
// components stay as plain data and every physics call on them does nothing (logged once).
//
// When in the frame: FixedStep (see platform/engine.h) does, in order,
//   1. take up transforms written by game code since the last step (Transform::Version):
//      static colliders and kinematic bodies are moved there, dynamic bodies teleported;
//   2. one Bullet step of exactly dt (no sub-steps: the engine already runs fixed steps);
//   3. dynamic bodies' poses are written back to their Transforms (parents first);
//   4. this step's overlapping trigger pairs and touching solid pairs are diffed against the
//      last step's, and the events are dispatched to the running components of both
//      colliders' objects (and of their rigidbodies' objects when different), once per pair
//      per change: OnTriggerEnter / OnTriggerExit / OnCollisionEnter.
// The world is locked during the Bullet step; events are only collected there and sent after.
//
// Rules game code can rely on:
//   - A collider with no Rigidbody on itself or an ancestor is static. Solid colliders under a
//     Rigidbody form one compound body with it; trigger colliders stay separate and follow.
//   - Trigger events: every overlapping pair with a trigger on at least one side reports,
//     except a body-less trigger against a body-less static solid (level volumes never report
//     against level geometry). Pairs inside one rigidbody or one character (the controller's
//     object and everything under it) are skipped; a character never collides with its parts.
//   - Disabling or destroying a collider (or its object) raises NO exit, neither inside the
//     call nor later: the pairs it was part of are dropped silently. Enabling it again inside
//     a volume raises a fresh enter after the next step.
//   - Queries never hit trigger colliders unless asked with QueryTriggers::Collide. They see
//     the positions written by game code up to the call.
//   - Scale of the transform applies to the shapes.
//   - Layers: both colliders' object layers decide (Physics::IgnoreLayerCollision; the optional
//     "collision" member of assets/project.json lists pairs of layer names that never collide).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/mesh_data.h"
#include "platform/engine.h"
#include "platform/object/component.h"
#include "platform/object/game_object.h"

namespace engine {

class Rigidbody;
class Collider;
class CharacterController;
class Joint;
namespace physics_detail {
struct WorldImpl;
struct ColliderState;
struct BodyState;
struct JointState;
}  // namespace physics_detail

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

enum class ForceMode : int32_t {
  Force = 0,           // continuous, scaled by mass: Δv = F·dt / m
  Acceleration = 1,    // continuous, mass ignored:   Δv = a·dt
  Impulse = 2,         // instant, scaled by mass:    Δv = J / m
  VelocityChange = 3,  // instant, mass ignored:      Δv = v
};

// Whether queries see trigger colliders. The rule is the same for every query: Ignore.
enum class QueryTriggers : int32_t { Ignore = 0, Collide = 1 };

// Rigidbody::Constraints flags.
enum RigidbodyConstraint : int32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

struct ContactPoint {
  Vector3 point{0};
  Vector3 normal{0};      // away from the other collider, towards the receiver
  float separation = 0;   // [Units: m] negative when penetrating
};

// What OnCollisionEnter receives: the other side of the pair.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's body, or nullptr when static
  Vector3 relativeVelocity{0};     // [Units: m/s] receiver's minus other's, before the step
  std::vector<ContactPoint> contacts;
  GameObject* gameObject() const;
  Transform* transform() const;
};

struct RaycastHit {
  Vector3 point{0};
  Vector3 normal{0};
  float distance = 0;  // [Units: m]
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;  // the collider's transform
};

struct Bounds {
  Vector3 center{0};
  Vector3 extents{0};  // half sizes
  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  bool Contains(const Vector3& p) const {
    return glm::all(glm::greaterThanEqual(p, Min())) && glm::all(glm::lessThanEqual(p, Max()));
  }
};

// ---------------------------------------------------------------------------------------------
// The world.
class PhysicsWorld final : public EngineModule {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world components register with, or nullptr.
  static PhysicsWorld* Current();

  void FixedStep(float dt) override;

  // Takes up transforms written by game code and builds pending bodies now (queries do it).
  void SyncTransforms();

  Vector3 Gravity() const { return gravity_; }  // [Units: m/s²] default (0, -9.81, 0)
  void SetGravity(const Vector3& g);

  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool LayersCollide(int a, int b) const;

  physics_detail::WorldImpl& Impl() { return *impl_; }

 private:
  void LoadProjectCollisions();
  std::unique_ptr<physics_detail::WorldImpl> impl_;
  Vector3 gravity_{0, -9.81f, 0};
  uint32_t collides_[32];  // bit b of row a: layers a and b collide
};

// Makes a world, makes it current and adds it to the running Engine (if any); components
// already running join it. The returned world removes itself from both when destroyed.
std::unique_ptr<PhysicsWorld> CreatePhysicsWorld();

// Data-file types: Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider,
// CharacterController, CharacterJoint, FixedJoint, HingeJoint.
void RegisterPhysicsComponents();

// ---------------------------------------------------------------------------------------------
// Queries on the current world. Without a world they find nothing (logged once).
class Physics {
 public:
  // Nearest hit along the ray within maxDistance.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::Ignore);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                      uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  // Every hit along the ray, nearest first, into the caller's buffer; returns how many were
  // written (at most out.size(); the nearest ones are kept).
  static int RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> out,
                        float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Ignore);
  // The first hit on the segment from start to end.
  static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                       uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  // A sphere swept along the ray; colliders already overlapping the start sphere may be missed.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::Ignore);
  // Colliders touching the volume, each once, in no set order; returns how many were written
  // (at most out.size()).
  static int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> out,
                           uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  // A half extent of 0 is a flat box (tested as a very thin one).
  static int OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                        std::span<Collider*> out, uint32_t layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Ignore);
  static bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask = kAllLayers,
                          QueryTriggers triggers = QueryTriggers::Ignore);
  static bool CheckBox(const Vector3& center, const Vector3& halfExtents,
                       const Quaternion& rotation = QuatIdentity(), uint32_t layerMask = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::Ignore);

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static Vector3 Gravity();  // the default gravity when there is no world
  static void SetGravity(const Vector3& g);
  static void SyncTransforms();
};

// ---------------------------------------------------------------------------------------------
// Rigid body. Its collision shape is the compound of the solid colliders on its object and on
// child objects that have no Rigidbody of their own.
class Rigidbody final : public Component {
  SP_COMPONENT(Rigidbody)
 public:
  Rigidbody();
  ~Rigidbody() override;

  float Mass() const { return mass_; }  // [Units: kg] [Limit: > 0]
  void SetMass(float mass);
  float Drag() const { return drag_; }  // [Units: 1/s] velocity loses drag·dt of itself per step
  void SetDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
  float AngularDrag() const { return angularDrag_; }  // [Units: 1/s]
  void SetAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // Kinematic bodies follow their Transform (moved by game code or animation) and push dynamic
  // bodies; switching keeps the pose and starts from rest.
  bool IsKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  int32_t Constraints() const { return constraints_; }  // RigidbodyConstraint flags
  void SetConstraints(int32_t flags);

  Vector3 Velocity() const;  // [Units: m/s]
  void SetVelocity(const Vector3& v);
  Vector3 AngularVelocity() const;  // [Units: rad/s]
  void SetAngularVelocity(const Vector3& w);
  Vector3 Position() const;  // the body's pose as the simulation has it
  Quaternion Rotation() const;

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  // An impulse-like push away from `position`, falling off linearly to 0 at `radius`;
  // upwardsModifier lifts the apparent centre of the explosion below the body.
  void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  // Kinematic: moves there during the next step (pushing dynamic bodies on the way); the
  // Transform follows after that step. Dynamic: a teleport at the next step.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct physics_detail::WorldImpl;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  int32_t constraints_ = kFreezeNone;
  Vector3 velocity_{0};         // kept while there is no Bullet body
  Vector3 angularVelocity_{0};
  bool hasMove_ = false, hasRotate_ = false;
  Vector3 movePosition_{0};
  Quaternion moveRotation_{1, 0, 0, 0};

 public:
  // Internal: the world's side of this body (nullptr while not running or without a world).
  physics_detail::BodyState* state_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Colliders.
class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  const Vector3& Center() const { return center_; }  // [Units: m] in the object's local space
  void SetCenter(const Vector3& c);
  // The body this collider moves with (the nearest enabled Rigidbody on its object or an
  // ancestor), or nullptr when static.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape.
  Bounds bounds() const;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  Collider();
  // Shape parameters changed: the Bullet shape is rebuilt before the next step or query.
  void ShapeChanged();
  friend struct physics_detail::WorldImpl;
  bool isTrigger_ = false;
  Vector3 center_{0};

 public:
  // Internal: the world's side of this collider (nullptr while not running or without a world).
  physics_detail::ColliderState* state_ = nullptr;
};

class BoxCollider final : public Collider {
  SP_COMPONENT(BoxCollider)
 public:
  const Vector3& Size() const { return size_; }  // [Units: m] full size, before scale
  void SetSize(const Vector3& s);
  void Fields(FieldVisitor& v) override;

 private:
  Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
  SP_COMPONENT(SphereCollider)
 public:
  float Radius() const { return radius_; }  // [Units: m] scaled by the largest axis scale
  void SetRadius(float r);
  void Fields(FieldVisitor& v) override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
  SP_COMPONENT(CapsuleCollider)
 public:
  float Radius() const { return radius_; }  // [Units: m]
  void SetRadius(float r);
  float Height() const { return height_; }  // [Units: m] end to end, caps included
  void SetHeight(float h);
  int32_t Direction() const { return direction_; }  // axis: 0 = X, 1 = Y, 2 = Z
  void SetDirection(int32_t axis);
  void Fields(FieldVisitor& v) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int32_t direction_ = 1;
};

// A mesh in the object's local space. As part of a body, or when convex, it collides as the
// convex hull of the vertices; otherwise as a static triangle mesh.
class MeshCollider final : public Collider {
  SP_COMPONENT(MeshCollider)
 public:
  void SetMesh(const MeshData& mesh);
  const std::shared_ptr<const MeshData>& Mesh() const { return mesh_; }
  bool Convex() const { return convex_; }
  void SetConvex(bool convex);
  void Fields(FieldVisitor& v) override;

 private:
  std::shared_ptr<const MeshData> mesh_;
  bool convex_ = false;
};

// ---------------------------------------------------------------------------------------------
// A kinematic capsule moved only by Move: it slides along solid colliders (static, dynamic and
// other characters), climbs steps up to stepOffset, does not walk up slopes steeper than
// slopeLimit, and pushes nothing. It is a collider: trigger volumes report it. Its position is
// always re-read from the Transform, so game code may teleport it at any time.
class CharacterController final : public Collider {
  SP_COMPONENT(CharacterController)
 public:
  enum CollisionFlags : int32_t { kNone = 0, kSides = 1, kAbove = 2, kBelow = 4 };

  // Moves by `delta` (world space) now; returns which sides touched something.
  int32_t Move(const Vector3& delta);
  // Moves at `speed` (horizontal, per second of frame time) with gravity; returns grounded.
  bool SimpleMove(const Vector3& speed);
  bool IsGrounded() const { return grounded_; }
  int32_t Flags() const { return flags_; }
  Vector3 Velocity() const { return velocity_; }  // [Units: m/s] of the last Move

  float Height() const { return height_; }  // [Units: m] end to end
  void SetHeight(float h);
  float Radius() const { return radius_; }  // [Units: m]
  void SetRadius(float r);
  float SlopeLimit() const { return slopeLimit_; }  // [Units: deg] [Limit: 0..90]
  void SetSlopeLimit(float deg) { slopeLimit_ = deg; }
  float StepOffset() const { return stepOffset_; }  // [Units: m]
  void SetStepOffset(float h) { stepOffset_ = h < 0 ? 0 : h; }
  float SkinWidth() const { return skinWidth_; }  // [Units: m] gap kept to other colliders
  void SetSkinWidth(float w) { skinWidth_ = w < 0.001f ? 0.001f : w; }
  float MinMoveDistance() const { return minMoveDistance_; }  // [Units: m]
  void SetMinMoveDistance(float d) { minMoveDistance_ = d < 0 ? 0 : d; }

  void Fields(FieldVisitor& v) override;

 private:
  float height_ = 2;
  float radius_ = 0.5f;
  float slopeLimit_ = 45;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.08f;
  float minMoveDistance_ = 0.001f;
  bool grounded_ = false;
  int32_t flags_ = kNone;
  Vector3 velocity_{0};
  float fallSpeed_ = 0;  // SimpleMove's accumulated gravity
};

// ---------------------------------------------------------------------------------------------
// Joints between the Rigidbody on this object and `connectedBody` (or the world when empty).
// The joint frame is `anchor` (local to this object) with `axis` as its main axis; it is made
// from the bodies' poses when the joint is first built, and kept across kinematic switches.
class Joint : public Component {
 public:
  ~Joint() override;
  Ref<Rigidbody> ConnectedBody;
  Vector3 Anchor{0};  // [Units: m] local to this object
  Vector3 Axis{1, 0, 0};

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  Joint() = default;
  friend struct physics_detail::WorldImpl;

 public:
  // Internal: the world's side of this joint.
  physics_detail::JointState* state_ = nullptr;
};

// Ragdoll joint: twist about `axis` within [lowTwistLimit, highTwistLimit], swing about
// `swingAxis` within ±swing1Limit and about the third axis within ±swing2Limit.
class CharacterJoint final : public Joint {
  SP_COMPONENT(CharacterJoint)
 public:
  Vector3 SwingAxis{0, 1, 0};
  float LowTwistLimit = -20;  // [Units: deg]
  float HighTwistLimit = 70;  // [Units: deg]
  float Swing1Limit = 40;     // [Units: deg] [Limit: 0..85]
  float Swing2Limit = 40;     // [Units: deg] [Limit: 0..85]
  void Fields(FieldVisitor& v) override;
};

class FixedJoint final : public Joint {
  SP_COMPONENT(FixedJoint)
};

class HingeJoint final : public Joint {
  SP_COMPONENT(HingeJoint)
 public:
  bool UseLimits = false;
  float MinLimit = -90;  // [Units: deg]
  float MaxLimit = 90;   // [Units: deg]
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
