// Internal: the Bullet side of the physics module. Only platform/physics/*.cpp include this.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/physics.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// What a Bullet collision object stands for (its user pointer).
enum class ObjKind { Static, Trigger, Controller, Body };

struct ObjectInfo {
  ObjKind kind = ObjKind::Static;
  Collider* collider = nullptr;     // own-object colliders
  Rigidbody* body = nullptr;        // bodies
  std::vector<Collider*> children;  // compound child index -> collider (bodies)
  int layer = 0;
};

// The collider the Bullet object (and compound child index, -1 when not known) stands for.
Collider* ResolveCollider(const btCollisionObject* object, int childIndex);

// Whether two colliders' objects belong to one rigid body or one character (pairs that never
// report or block). `object` is a Bullet object of the world; false when it stands for nothing.
bool SameOwner(const btCollisionObject* object, const struct ColliderState* state);

struct ColliderState {
  std::unique_ptr<btCollisionShape> shape;
  // Triangle mesh storage (static mesh colliders).
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btCollisionObject> object;  // own object when not a child of a body
  ObjectInfo info;
  Rigidbody* attached = nullptr;
  const Object* owner = nullptr;  // rigidbody or character this collider belongs to
  const CharacterController* character = nullptr;  // on this object or an ancestor
  uint64_t version = 0;
  uint64_t hierarchySeen = ~uint64_t{0};  // Transform::HierarchyRevision at the last attachment look-up
  Vector3 builtScale{0};
  bool shapeDirty = true;
  bool inCompound = false;
  bool inWorld = false;
  bool isStaticSolid = false;  // no body, not a controller, not a trigger
};

struct BodyState {
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  ObjectInfo info;
  std::vector<Collider*> colliders;  // solid colliders of the compound, by child index
  uint64_t version = 0;
  bool dirty = true;      // compound and mass to rebuild
  bool modeDirty = true;  // kinematic/gravity/constraints changed
  bool inWorld = false;
  bool modeApplied = false;      // kinematicApplied is meaningful
  bool kinematicApplied = false;  // the mode the btRigidBody was last set up in
  int generation = 0;     // bumps when the btRigidBody is replaced
  Vector3 preStepVelocity{0};
  int depth = 0;
};

struct JointState {
  std::unique_ptr<btTypedConstraint> constraint;
  btRigidBody* a = nullptr;
  btRigidBody* b = nullptr;
  int genA = -1, genB = -1;
  bool dirty = true;
  bool built = false;
  // The Rigidbody on the joint's own object, looked up again only when bodies come or go.
  Rigidbody* own = nullptr;
  bool ownKnown = false;
  btTransform frameA, frameB;  // fixed the first time the joint is built
};

struct PairFilter : btOverlapFilterCallback {
  WorldImpl* impl = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PairKey {
  ObjectId a, b;  // a's slot index < b's
  uint64_t Packed(const ObjectId& id) const { return (uint64_t(id.index) << 32) | id.generation; }
  bool operator<(const PairKey& o) const {
    const uint64_t x = Packed(a), y = Packed(o.a);
    return x != y ? x < y : Packed(b) < Packed(o.b);
  }
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};
inline PairKey MakeKey(const Collider* x, const Collider* y) {
  ObjectId a = x->Id(), b = y->Id();
  if (b.index < a.index) std::swap(a, b);
  return {a, b};
}

struct WorldImpl {
  explicit WorldImpl(PhysicsWorld* owner);
  ~WorldImpl();

  PhysicsWorld* owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  std::vector<Joint*> joints;
  bool attachDirty = true;
  bool locked = false;
  std::vector<std::unique_ptr<btCollisionShape>> retired;  // freed at the end of Sync

  std::vector<PairKey> triggerPairs;  // sorted
  std::vector<PairKey> contactPairs;  // sorted

  // ---- registration (components call these from their lifecycle) ----
  void Add(Collider* c);
  void Remove(Collider* c);
  void Add(Rigidbody* b);
  void Remove(Rigidbody* b);
  void Add(Joint* j);
  void Remove(Joint* j);
  void DropPairs(const Collider* c);

  // ---- building ----
  void Sync();
  void BuildPending();  // structure only (for forces on a body added this frame)
  void SyncCollider(Collider* c, bool structural);
  void BuildShape(Collider* c);
  void PlaceOwnObject(Collider* c);
  void RemoveOwnObject(Collider* c);
  void RebuildBody(Rigidbody* b);
  void ApplyBodyMode(Rigidbody* b);
  void DestroyBody(Rigidbody* b);
  void RebuildJoint(Joint* j);
  void DestroyJoint(Joint* j);
  void RemoveObject(btCollisionObject* o);
  void WakeAround(const btCollisionObject* o);
  btTransform ShapePose(const Collider* c) const;
  Rigidbody* FindAttachedBody(const Collider* c) const;
  const Object* FindOwner(const Collider* c, Rigidbody* attached) const;
  static const CharacterController* FindCharacter(const Collider* c);
  void AdoptRunningComponents();

  // ---- stepping ----
  void Step(float dt);
  void WriteBack();
  void CollectEvents();
  bool LayersCollide(int a, int b) const { return owner->LayersCollide(a, b); }
  bool LayersCollide(const Collider* a, const Collider* b) const;

  // Whether a query or sweep accepts this collider.
  static bool Usable(const Collider* c);
};

// Closest hit of a convex sweep, filtered by `accept`; hits whose normal does not face the
// motion (tangent or moving away) are skipped, so a shape resting on a floor slides along it.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const btCollisionObject* self = nullptr;
  btVector3 direction{0, 0, 0};
  bool (*accept)(const Collider*, const void*) = nullptr;
  // Optional: rejects candidates before any narrow-phase work (receives `context` too).
  bool (*prefilter)(const btCollisionObject*, const void*) = nullptr;
  const void* context = nullptr;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override;
};

// Logs `message` the first time per world lifetime (per kind of misuse).
void LogOnce(const char* key, const std::string& message);
void ResetLogOnce();

}  // namespace engine::physics_detail
