// Scene queries: rays, sweeps and overlaps on the current world, into caller-owned buffers.
#include <algorithm>

#include "platform/base/log.h"
#include "platform/physics/physics_internal.h"

namespace engine {
using namespace physics_detail;

namespace {
// Bullet's rays and sweeps need a finite end.
constexpr float kMaxQueryDistance = 1e4f;

// Rays, sweeps and overlaps all enter through here, so none of them runs against transforms that
// were not synced first. A null result means there is nothing to search, and callers turn it into
// false or 0.
WorldImpl* QueryWorld(const char* what) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) {
    LogOnce("query", fmt::format("Physics::{}: there is no physics world; nothing is found", what));
    return nullptr;
  }
  w->Impl().Sync();  // positions written by game code this frame count
  return &w->Impl();
}

struct Filter {
  // Bit n admits layer n, so 0b101 admits layers 0 and 2.
  uint32_t mask;
  QueryTriggers triggers;
};

// Takes an untyped context so that SweepCallback can call it through its accept pointer too; ctx
// must point to a Filter that outlives the query. Usable comes first because the later lines
// dereference c.
bool Accept(const Collider* c, const void* ctx) {
  const auto* f = static_cast<const Filter*>(ctx);
  if (!WorldImpl::Usable(c)) return false;
  if (c->IsTrigger() && f->triggers == QueryTriggers::Ignore) return false;
  const int layer = c->gameObject()->Layer();
  // The range check must precede the shift, since shifting a 32-bit value by a negative amount or
  // by 32 or more is undefined. Layer 3 with mask 8 gives 8 >> 3 = 1 and passes.
  return layer >= 0 && layer < 32 && ((f->mask >> layer) & 1u);
}

// Bullet reports the child index of a compound shape in m_triangleIndex, the same field that holds
// the triangle for a mesh. Only Body objects have it read as a child; the rest get -1.
int ChildIndex(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
  auto* oi = static_cast<const ObjectInfo*>(o->getUserPointer());
  return oi && oi->kind == ObjKind::Body && info ? info->m_triangleIndex : -1;
}

// The normal must not be zero, as it is normalized here. A collider without state_ gives a null
// rigidbody.
void Fill(RaycastHit& hit, Collider* c, const btVector3& point, const btVector3& normal, float distance) {
  hit.point = FromBt(point);
  hit.normal = glm::normalize(FromBt(normal));
  hit.distance = distance;
  hit.collider = c;
  hit.rigidbody = c->state_ ? c->state_->attached : nullptr;
  hit.transform = c->transform();
}

// Works in two modes. By default it keeps the nearest accepted hit and shrinks
// m_closestHitFraction, which lets Bullet skip anything farther. With all set it leaves that
// fraction alone, so farther hits keep arriving, in no promised order.
struct RayCallback : btCollisionWorld::RayResultCallback {
  Filter filter;
  bool all = false;
  struct Hit {
    float fraction;
    Collider* collider;
    btVector3 normal;
  };
  std::vector<Hit> hits;
  // Hit fractions run from 0 to 1, so starting at 2 lets the first accepted hit win even at the
  // very end of the ray.
  Hit best{2, nullptr, btVector3(0, 0, 0)};

  // Replaces Bullet's group and mask test, leaving layers to Accept. Objects without a user
  // pointer are skipped, as ChildIndex reads their ObjectInfo from it.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer() != nullptr;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = ResolveCollider(r.m_collisionObject, ChildIndex(r.m_collisionObject, r.m_localShapeInfo));
    // Returning the unchanged fraction keeps a rejected collider, such as an ignored trigger, from
    // hiding what lies behind it.
    if (!Accept(c, &filter)) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      hits.push_back({r.m_hitFraction, c, n});
      return m_closestHitFraction;
    }
    if (r.m_hitFraction < best.fraction) {
      best = {r.m_hitFraction, c, n};
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
    }
    return m_closestHitFraction;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  Filter filter;
  std::vector<Collider*> found;
  bool stopAtFirst = false;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // Spares the remaining objects once something is found. Contacts of the object already under
    // test can still arrive, so found may end up with more than one entry.
    if (stopAtFirst && !found.empty()) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    return o != self && o->getUserPointer() != nullptr;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet also reports points where the shapes are merely close, with a positive distance. A
    // gap of 0.02 is dropped here, while a penetration of -0.01 counts as overlap.
    if (cp.getDistance() > 1e-4f) return 0;
    // The probe can be on either side of the pair, so the collider and its child index must both
    // be taken from the other side.
    const bool selfIs0 = w0->getCollisionObject() == self;
    Collider* c = ResolveCollider(selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject(), selfIs0 ? i1 : i0);
    if (!Accept(c, &filter)) return 0;
    // One collider can yield several contact points, but is listed once.
    if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

// Direction need not be unit length: (0, 0, 5) with maxDistance 10 ends 10 units along z, and a
// hit at fraction 0.25 is then 2.5 units away. On false, from, to and length are left unset.
bool RayQuery(WorldImpl& w, const Vector3& origin, const Vector3& direction, float maxDistance, RayCallback& cb,
              btVector3& from, btVector3& to, float& length) {
  const float len = glm::length(direction);
  // The negated comparisons also turn away NaN, which a plain "len <= 1e-8f" would let through.
  if (!(len > 1e-8f) || !(maxDistance > 0)) return false;
  length = std::min(maxDistance, kMaxQueryDistance);
  from = ToBt(origin);
  to = ToBt(origin + direction / len * length);
  w.world.rayTest(from, to, cb);
  return true;
}

// The probe is a temporary object that is never added to the world. Results come in the order
// Bullet reports them, not by distance, and those that don't fit in out are dropped.
int Overlap(const char* what, btConvexShape& shape, const btTransform& pose, std::span<Collider*> out, uint32_t mask,
            QueryTriggers triggers, bool stopAtFirst) {
  WorldImpl* w = QueryWorld(what);
  if (!w) return 0;
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapCallback cb;
  cb.self = &probe;
  cb.filter = {mask, triggers};
  cb.stopAtFirst = stopAtFirst;
  w->world.contactTest(&probe, cb);
  const size_t n = std::min(out.size(), cb.found.size());
  std::copy_n(cb.found.begin(), n, out.begin());
  // The Check functions pass an empty out, which makes n 0, so the stopAtFirst case has to answer
  // from found instead.
  return stopAtFirst ? static_cast<int>(cb.found.size()) : static_cast<int>(n);
}

// A box with a zero (or tiny) half extent is tested as a thin one.
btBoxShape ThinBox(const Vector3& halfExtents) {
  const Vector3 he = glm::max(glm::abs(halfExtents), Vector3(5e-4f));
  btBoxShape box(ToBt(he));
  // The margin must stay below the smallest half extent or the box's inner core would vanish. Half
  // extents (0.5, 0.01, 0.5) give 0.01 * 0.5 = 0.005.
  box.setMargin(std::min(0.04f, std::min({he.x, he.y, he.z}) * 0.5f));
  return box;
}
}  // namespace

// ---- SweepCallback (shared with the character controller) ----
bool SweepCallback::needsCollision(btBroadphaseProxy* proxy) const {
  auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
  if (o == self || o->getUserPointer() == nullptr) return false;
  // The prefilter sees the raw object before any shape test, whereas accept sees the resolved
  // collider of an actual hit. Both are optional and share context.
  return !prefilter || prefilter(o, context);
}

btScalar SweepCallback::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
  if (r.m_hitCollisionObject == self) return m_closestHitFraction;
  Collider* c = ResolveCollider(r.m_hitCollisionObject, ChildIndex(r.m_hitCollisionObject, r.m_localShapeInfo));
  if (!c || (accept && !accept(c, context))) return m_closestHitFraction;
  const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  // Drops surfaces the sweep slides along or moves away from, so a shape already touching a wall
  // can still leave it. Moving along (1, 0, 0), normal (-1, 0, 0) gives -1 and is kept; (0, 1, 0)
  // gives 0 and is dropped. A zero direction turns the test off.
  if (direction.length2() > 0 && n.dot(direction) > -1e-3f) return m_closestHitFraction;
  if (r.m_hitFraction < m_closestHitFraction) {
    m_closestHitFraction = r.m_hitFraction;
    collider = c;
    normal = n;
    point = r.m_hitPointLocal;  // world space for sweeps
  }
  return m_closestHitFraction;
}

// ---------------------------------------------------------------------------------------------
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
  WorldImpl* w = QueryWorld("Raycast");
  if (!w) return false;
  RayCallback cb;
  cb.filter = {layerMask, triggers};
  btVector3 from, to;
  float length = 0;
  // The hit is written only on success; on false the caller's struct keeps its old contents.
  if (!RayQuery(*w, origin, direction, maxDistance, cb, from, to, length) || !cb.best.collider) return false;
  Fill(hit, cb.best.collider, from.lerp(to, cb.best.fraction), cb.best.normal, cb.best.fraction * length);
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> out, float maxDistance,
                        uint32_t layerMask, QueryTriggers triggers) {
  WorldImpl* w = QueryWorld("RaycastAll");
  if (!w) return 0;
  RayCallback cb;
  cb.filter = {layerMask, triggers};
  cb.all = true;
  btVector3 from, to;
  float length = 0;
  if (!RayQuery(*w, origin, direction, maxDistance, cb, from, to, length)) return 0;
  // Sorting must come before the duplicate check below, so that the entry kept for each collider
  // is its nearest and a short buffer holds the nearest colliders.
  std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
  size_t n = 0;
  for (size_t i = 0; i < cb.hits.size() && n < out.size(); ++i) {
    const auto& h = cb.hits[i];
    bool seen = false;  // a mesh crossed twice is one collider hit
    // Compares only with the n entries written so far, so old contents of out don't matter. Sorted
    // hits A, B, A come out as A, B.
    for (size_t k = 0; k < n; ++k) seen |= out[k].collider == h.collider;
    if (seen) continue;
    Fill(out[n++], h.collider, from.lerp(to, h.fraction), h.normal, h.fraction * length);
  }
  return static_cast<int>(n);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, uint32_t layerMask,
                       QueryTriggers triggers) {
  const float len = glm::length(end - start);
  if (!(len > 1e-8f)) return false;
  // The segment's own length is the reach, so nothing past end is hit. It is still subject to
  // kMaxQueryDistance.
  return Raycast(start, end - start, hit, len, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  WorldImpl* w = QueryWorld("SphereCast");
  if (!w) return false;
  const float len = glm::length(direction);
  if (!(len > 1e-8f) || !(maxDistance > 0)) return false;
  const Vector3 dir = direction / len;
  const float length = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(std::max(radius, 1e-3f));
  Filter filter{layerMask, triggers};
  SweepCallback cb;
  // The callback holds only pointers to Accept's filter, so filter must stay alive until
  // convexSweepTest returns.
  cb.accept = &Accept;
  cb.context = &filter;
  btTransform from = ToBt(origin, QuatIdentity());
  btTransform to = ToBt(origin + dir * length, QuatIdentity());
  w->world.convexSweepTest(&sphere, from, to, cb);
  if (!cb.collider) return false;
  // Distance is how far the centre travels, not how far away the point is. A sphere of radius 1
  // cast over 20 units at a wall 10 away stops at fraction 0.45: distance 9, point at 10.
  Fill(hit, cb.collider, cb.point, cb.normal, cb.m_closestHitFraction * length);
  return true;
}

int Physics::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> out, uint32_t layerMask,
                           QueryTriggers triggers) {
  btSphereShape sphere(std::max(radius, 1e-3f));
  return Overlap("OverlapSphere", sphere, ToBt(center, QuatIdentity()), out, layerMask, triggers, false);
}

int Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                        std::span<Collider*> out, uint32_t layerMask, QueryTriggers triggers) {
  btBoxShape box = ThinBox(halfExtents);
  // Normalizing lets callers pass a rotation that has drifted from unit length; a zero quaternion
  // is not valid input.
  return Overlap("OverlapBox", box, ToBt(center, glm::normalize(rotation)), out, layerMask, triggers, false);
}

bool Physics::CheckSphere(const Vector3& center, float radius, uint32_t layerMask, QueryTriggers triggers) {
  btSphereShape sphere(std::max(radius, 1e-3f));
  return Overlap("CheckSphere", sphere, ToBt(center, QuatIdentity()), {}, layerMask, triggers, true) > 0;
}

bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                       uint32_t layerMask, QueryTriggers triggers) {
  btBoxShape box = ThinBox(halfExtents);
  return Overlap("CheckBox", box, ToBt(center, glm::normalize(rotation)), {}, layerMask, triggers, true) > 0;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) {
    w->IgnoreLayerCollision(layerA, layerB, ignore);
  } else {
    LogOnce("layers", "Physics::IgnoreLayerCollision: there is no physics world; ignored");
  }
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // False can mean either that the layers collide or that there is no world.
  return w && !w->LayersCollide(layerA, layerB);
}

Vector3 Physics::Gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  // Without a world this answers a fixed default, even after SetGravity, which stores nothing in
  // that case.
  return w ? w->Gravity() : Vector3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vector3& g) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) {
    w->SetGravity(g);
  } else {
    LogOnce("gravity", "Physics::SetGravity: there is no physics world; ignored");
  }
}

// Queries here already sync through QueryWorld, so they don't depend on this call. Without a world
// it does nothing and logs nothing.
void Physics::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

}  // namespace engine
