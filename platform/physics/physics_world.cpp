// The world: registration of components, lazy building of Bullet objects, the step, the
// write-back and the event diffing.
#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/object/scene.h"
#include "platform/physics/physics_internal.h"

namespace engine {
using namespace physics_detail;

namespace {
// Set by the newest world's constructor. A dying world clears it only if it still points to
// itself, so a world created in the meantime stays current.
PhysicsWorld* g_current = nullptr;
// A function-local static is built on first use, so logging works whatever order the program's
// globals are initialized in.
std::unordered_set<std::string>& LoggedKeys() {
  static std::unordered_set<std::string> keys;
  return keys;
}
// Contact points further apart than this are kept by Bullet for warm starting but do not touch.
constexpr float kTouch = 0.01f;

// Counts ancestors: a root object gives 0, its grandchild 2. WriteBack sorts by this so that
// parents are written before their children.
int Depth(const Transform* t) {
  int d = 0;
  for (t = t->Parent(); t; t = t->Parent()) ++d;
  return d;
}
}  // namespace

// The key alone decides: insert reports true only for a new key, so a second message under the
// same key is dropped even if its text differs.
void physics_detail::LogOnce(const char* key, const std::string& message) {
  if (LoggedKeys().insert(key).second) LogWarning("{}", message);
}
void physics_detail::ResetLogOnce() { LoggedKeys().clear(); }

// Own objects carry their collider directly; a body is looked up by compound child index. The
// result can be null for a body without colliders, or for a child slot that Remove has blanked, so
// callers must test it.
Collider* physics_detail::ResolveCollider(const btCollisionObject* object, int childIndex) {
  if (!object) return nullptr;
  auto* info = static_cast<const ObjectInfo*>(object->getUserPointer());
  if (!info) return nullptr;
  if (info->kind != ObjKind::Body) return info->collider;
  if (info->children.empty()) return nullptr;
  // With three children, index 2 gives the third, while -1 or 7 falls through to the first one
  // below.
  if (childIndex >= 0 && childIndex < static_cast<int>(info->children.size())) return info->children[childIndex];
  return info->children[0];
}

// The first child stands in for a whole compound, because FindOwner gives each collider attached
// to a body that body as its owner. TriggerCallback repeats the test for the exact child later.
bool physics_detail::SameOwner(const btCollisionObject* object, const ColliderState* a) {
  auto* info = static_cast<const ObjectInfo*>(object->getUserPointer());
  if (!info || !a) return false;
  const Collider* c = info->kind == ObjKind::Body ? (info->children.empty() ? nullptr : info->children[0]) : info->collider;
  const ColliderState* b = c ? c->state_ : nullptr;
  if (!b) return false;
  // Both pointers are null until the first look-up in SyncCollider, so the null tests keep two
  // unsynced colliders from counting as one owner. The character test also joins parts that have
  // bodies of their own below the same character.
  return (a->owner && a->owner == b->owner) || (a->character && a->character == b->character);
}

// Bullet asks this when two bounding boxes begin to overlap and keeps an accepted pair without
// asking again. Whatever changes an input used here, such as a layer or the kinematic flag, must
// therefore take the object out of the world and add it back.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
  auto* i0 = static_cast<const ObjectInfo*>(o0->getUserPointer());
  auto* i1 = static_cast<const ObjectInfo*>(o1->getUserPointer());
  if (!i0 || !i1) return false;
  // Triggers are found by their own overlap pass after the step, never by the solver.
  if (i0->kind == ObjKind::Trigger || i1->kind == ObjKind::Trigger) return false;
  // Neither side could be pushed, so no manifold is made. CollectEvents reads manifolds, so it
  // reports no solid contact for such pairs either.
  if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
  if (i0->body && i0->body == i1->body) return false;
  if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) return false;  // joined bodies
  return impl->LayersCollide(i0->layer, i1->layer);
}

// ---------------------------------------------------------------------------------------------
WorldImpl::WorldImpl(PhysicsWorld* o) : owner(o) {
  filter.impl = this;
  // Must be in place before the first object is added, or early pairs would be accepted under
  // Bullet's default rule.
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(ToBt(o->Gravity()));
}

// The state objects behind the three component lists are raw allocations that only Remove frees,
// so ~PhysicsWorld empties the lists before this runs. Members die in reverse order of
// declaration, which takes the Bullet world down before the solver, broadphase, dispatcher and
// configuration it points to.
WorldImpl::~WorldImpl() = default;

bool WorldImpl::Usable(const Collider* c) { return c && c->state_ && c->IsActiveAndEnabled(); }

// Reads the layers straight from the game objects, whereas PairFilter uses the copies in
// ObjectInfo that Sync refreshes.
bool WorldImpl::LayersCollide(const Collider* a, const Collider* b) const {
  return LayersCollide(a->gameObject()->Layer(), b->gameObject()->Layer());
}

// Only registers: the Bullet shape and object appear in the next Sync, which attachDirty turns
// into a full attachment look-up. A second call returns at once, so lifecycle calls and
// AdoptRunningComponents may overlap.
void WorldImpl::Add(Collider* c) {
  if (c->state_) return;
  c->state_ = new ColliderState();
  c->state_->info.collider = c;
  colliders.push_back(c);
  attachDirty = true;
}

// Takes the collider out of the pair lists, the Bullet world and any compound before its state is
// freed. With its pairs dropped, the next CollectEvents has nothing to compare against and sends
// no exit event for it.
void WorldImpl::Remove(Collider* c) {
  ColliderState* st = c->state_;
  if (!st) return;
  DropPairs(c);
  if (st->attached && st->attached->state_ && st->inCompound) st->attached->state_->dirty = true;
  RemoveOwnObject(c);
  // A body whose compound still lists this collider is rebuilt before anything reads it.
  for (Rigidbody* b : bodies) {
    auto& list = b->state_->info.children;
    if (std::find(list.begin(), list.end(), c) != list.end()) {
      b->state_->dirty = true;
      // The slot is blanked, not erased, so the other children keep the compound index that
      // ResolveCollider uses until the body is rebuilt.
      std::replace(list.begin(), list.end(), c, static_cast<Collider*>(nullptr));
    }
  }
  // A compound may still point to this shape, so it lives on in the retired list until Sync has
  // rebuilt the dirty bodies.
  if (st->shape) retired.push_back(std::move(st->shape));
  delete st;
  c->state_ = nullptr;
  std::erase(colliders, c);
}

// Colliders already registered on or below this object may now belong to the body, hence the
// structural look-up asked for by attachDirty.
void WorldImpl::Add(Rigidbody* b) {
  if (b->state_) return;
  b->state_ = new BodyState();
  b->state_->info.kind = ObjKind::Body;
  b->state_->info.body = b;
  bodies.push_back(b);
  attachDirty = true;
}

void WorldImpl::Remove(Rigidbody* b) {
  BodyState* st = b->state_;
  if (!st) return;
  if (st->rb) {
    // Saved so that a body registered again resumes its motion: RebuildBody feeds these fields to
    // the new btRigidBody.
    b->velocity_ = FromBt(st->rb->getLinearVelocity());
    b->angularVelocity_ = FromBt(st->rb->getAngularVelocity());
  }
  DestroyBody(b);
  // Cuts the links to the body before its state is deleted, since SyncCollider follows the
  // attached pointer. The dirty shape makes the next Sync give each collider an object of its own,
  // or move it to another body further up.
  for (Collider* c : colliders) {
    ColliderState* cs = c->state_;
    if (cs->attached != b) continue;
    cs->attached = nullptr;
    cs->info.body = nullptr;
    cs->inCompound = false;
    cs->shapeDirty = true;
  }
  delete st;
  b->state_ = nullptr;
  std::erase(bodies, b);
  attachDirty = true;
}

// Needs no attachDirty: a new JointState starts dirty with its own body unknown, so the next Sync
// looks the body up and builds the joint.
void WorldImpl::Add(Joint* j) {
  if (j->state_) return;
  j->state_ = new JointState();
  joints.push_back(j);
}

void WorldImpl::Remove(Joint* j) {
  if (!j->state_) return;
  DestroyJoint(j);
  delete j->state_;
  j->state_ = nullptr;
  std::erase(joints, j);
}

// Matches the id on either side, because MakeKey orders a pair by slot index and not by role.
void WorldImpl::DropPairs(const Collider* c) {
  const ObjectId id = c->Id();
  auto involves = [&](const PairKey& k) { return k.a == id || k.b == id; };
  std::erase_if(triggerPairs, involves);
  std::erase_if(contactPairs, involves);
}

// ---------------------------------------------------------------------------------------------
Rigidbody* WorldImpl::FindAttachedBody(const Collider* c) const {
  // A controller keeps its own kinematic capsule and never joins a compound, even with a body
  // above it.
  if (dynamic_cast<const CharacterController*>(c)) return nullptr;
  // The search starts on the collider's own object and the nearest registered body wins. A
  // Rigidbody without state is passed over, so one higher up can still take the collider.
  for (const Transform* t = c->transform(); t; t = t->Parent()) {
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->state_) return rb;
  }
  return nullptr;
}

// Starts at the collider's own object, so a registered controller finds itself and hit boxes below
// it find the same controller.
const CharacterController* WorldImpl::FindCharacter(const Collider* c) {
  for (const Transform* t = c->transform(); t; t = t->Parent()) {
    if (auto* cc = t->gameObject()->GetComponent<CharacterController>(); cc && cc->state_) return cc;
  }
  return nullptr;
}

// A body takes precedence over a character, and a collider with neither owns itself. Two unrelated
// colliders therefore never share an owner.
const Object* WorldImpl::FindOwner(const Collider* c, Rigidbody* attached) const {
  if (attached) return attached;
  if (const CharacterController* cc = FindCharacter(c)) return cc;
  return c;
}

// Components that started running before the world existed join it now.
void WorldImpl::AdoptRunningComponents() {
  ForEachLiveObject([&](GameObject* go) {
    for (auto& comp : go->Components()) {
      if (!comp->IsActiveAndEnabled()) continue;
      if (auto* c = dynamic_cast<Collider*>(comp.get())) Add(c);
      else if (auto* b = dynamic_cast<Rigidbody*>(comp.get())) Add(b);
      else if (auto* j = dynamic_cast<Joint*>(comp.get())) Add(j);
    }
    return true;
  });
}

// Scale moves only the center offset here; BuildShape puts it into the shape's size. With center
// (0,1,0), scale 2 and a 90 degree turn about Z, the offset is (-2,0,0). A controller ignores
// rotation and keeps (0,2,0), so its capsule stays upright.
btTransform WorldImpl::ShapePose(const Collider* c) const {
  const Transform* t = c->transform();
  const Vector3 scale = t->LossyScale();
  const bool upright = dynamic_cast<const CharacterController*>(c) != nullptr;
  const Quaternion r = upright ? QuatIdentity() : t->Rotation();
  const Vector3 p = t->Position() + (upright ? c->center_ * scale : r * (c->center_ * scale));
  return ToBt(p, r);
}

// Serves own objects and rigid bodies alike, since Bullet's dynamics world recognizes a rigid body
// passed to removeCollisionObject. Neighbours are woken first, while the object still has the
// shape and pose they were resting on.
void WorldImpl::RemoveObject(btCollisionObject* o) {
  WakeAround(o);
  world.removeCollisionObject(o);
}

// Bodies resting on something that goes away must not stay asleep in the air.
void WorldImpl::WakeAround(const btCollisionObject* o) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (auto* rb = btRigidBody::upcast(obj); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
      return true;
    }
  } waker;
  // The box comes from the object's current pose, so callers must run this before they move it.
  // The 0.1 padding reaches bodies that rest close by without overlapping: an extent of 0 to 1 is
  // searched from -0.1 to 1.1.
  btVector3 mn, mx;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
  const btVector3 pad(0.1f, 0.1f, 0.1f);
  broadphase.aabbTest(mn - pad, mx + pad, waker);
}

// The Bullet world holds a plain pointer, so the object has to leave it before being freed. Does
// nothing harmful when no object was built, as for a collider inside a compound.
void WorldImpl::RemoveOwnObject(Collider* c) {
  ColliderState* st = c->state_;
  if (st->object && st->inWorld) RemoveObject(st->object.get());
  st->inWorld = false;
  st->object.reset();
}

// Creates the object if needed, or takes the existing one out and adds it again. The round trip
// makes Bullet read the new flags and shape, and makes PairFilter judge all its pairs afresh.
// Needs a built shape and an up-to-date info.kind.
void WorldImpl::PlaceOwnObject(Collider* c) {
  ColliderState* st = c->state_;
  if (!st->object) st->object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = st->object.get();
  if (st->inWorld) {
    RemoveObject(o);
    st->inWorld = false;
  }
  o->setCollisionShape(st->shape.get());
  o->setUserPointer(&st->info);
  int flags = 0;
  switch (st->info.kind) {
    case ObjKind::Static: flags = btCollisionObject::CF_STATIC_OBJECT; break;
    // A trigger on a body travels with it and counts as kinematic; one without a body counts as
    // static. Neither ever pushes anything.
    case ObjKind::Trigger:
      flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
              (st->attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
      break;
    case ObjKind::Controller: flags = btCollisionObject::CF_KINEMATIC_OBJECT; break;
    case ObjKind::Body: break;
  }
  o->setCollisionFlags(flags);
  if (st->info.kind != ObjKind::Static) o->forceActivationState(DISABLE_DEACTIVATION);
  const btTransform pose = ShapePose(c);
  o->setWorldTransform(pose);
  o->setInterpolationWorldTransform(pose);
  // Bullet's group and mask are left wide open, because PairFilter alone decides which pairs form.
  world.addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  st->inWorld = true;
}

// Brings one collider up to date in stages: attachment, scale, layer, then the cheapest sufficient
// action, from a new shape through a new placement to a mere move. Colliders in a compound get no
// object here; they mark their body dirty and the body loop in Sync does the rest.
void WorldImpl::SyncCollider(Collider* c, bool structural) {
  ColliderState* st = c->state_;
  Transform* t = c->transform();
  const bool moved = t->Version() != st->version;
  if (!structural && !moved && !st->shapeDirty && st->info.layer == c->gameObject()->Layer() &&
      (st->inCompound || st->inWorld))
    return;  // the common case, once per collider per query
  const bool controller = dynamic_cast<CharacterController*>(c) != nullptr;
  bool placementChanged = false;
  // What lies above the collider (its body, its character) only changes with the hierarchy.
  const uint64_t hierarchy = Transform::HierarchyRevision();
  // The look-ups climb the whole parent chain, so they are rationed. A hierarchy change elsewhere
  // costs nothing until this collider moves; hierarchySeen keeps its old value until then, so the
  // change is not missed.
  if (structural || st->shapeDirty || (moved && hierarchy != st->hierarchySeen)) {
    st->hierarchySeen = hierarchy;
    Rigidbody* rb = FindAttachedBody(c);
    // Only solid colliders become compound children. Triggers and controllers keep their own
    // object even under a body.
    const bool wantCompound = rb && !c->isTrigger_ && !controller;
    const ObjKind kind = controller ? ObjKind::Controller : (c->isTrigger_ ? ObjKind::Trigger : ObjKind::Static);
    if (rb != st->attached || wantCompound != st->inCompound || kind != st->info.kind) {
      // Runs before the fields are overwritten, since both the body that loses the collider and
      // the one that gains it need a new compound.
      if (st->attached && st->attached->state_ && st->inCompound) st->attached->state_->dirty = true;
      if (rb && wantCompound) rb->state_->dirty = true;
      // A mesh is a hull on a body and a triangle mesh without one.
      if (rb != st->attached && dynamic_cast<MeshCollider*>(c)) st->shapeDirty = true;
      st->attached = rb;
      st->inCompound = wantCompound;
      st->info.kind = kind;
      st->info.body = rb;
      placementChanged = true;
      // Left in the world, the old object would collide a second time beside the compound child.
      if (wantCompound) RemoveOwnObject(c);
    }
    // Refreshed even when the body is unchanged, because a character may have appeared or gone
    // higher up.
    st->owner = FindOwner(c, rb);
    st->character = FindCharacter(c);
    st->isStaticSolid = !rb && !controller && !c->isTrigger_;
  }
  if (moved) {
    // Any movement raises the version, but only a changed scale needs a new shape. The tolerance
    // keeps rounding noise in the computed scale from forcing rebuilds.
    const Vector3 d = glm::abs(t->LossyScale() - st->builtScale);
    if (std::max({d.x, d.y, d.z}) > 1e-5f) st->shapeDirty = true;
  }
  const int layer = c->gameObject()->Layer();
  const bool layerChanged = layer != st->info.layer;
  st->info.layer = layer;

  if (st->shapeDirty) {
    BuildShape(c);
    st->shapeDirty = false;
    if (st->inCompound) {
      st->attached->state_->dirty = true;
    } else {
      PlaceOwnObject(c);
    }
  } else if (!st->inCompound && (placementChanged || layerChanged || !st->inWorld)) {
    // Reached when only the kind, the attachment or the layer changed, or when the object is not
    // in the world yet. The existing shape is reused.
    PlaceOwnObject(c);
  } else if (moved && !st->inCompound && st->object) {
    const btTransform pose = ShapePose(c);
    // Bodies asleep on a static collider that moves away must fall.
    if (st->info.kind == ObjKind::Static) WakeAround(st->object.get());
    // Must follow the wake-up above, which searches around the old pose.
    st->object->setWorldTransform(pose);
    if (st->info.kind == ObjKind::Static) st->object->setInterpolationWorldTransform(pose);
    // Refreshes the broadphase box at once, so queries made before the next step find the collider
    // in its new place.
    world.updateSingleAabb(st->object.get());
  }
  st->version = t->Version();
}

// Unlike a direct Sync, this ignores plain transform moves and does nothing unless something has
// to be built. Once anything is pending, though, the full Sync runs.
void WorldImpl::BuildPending() {
  if (locked) return;
  bool pending = attachDirty;
  for (Rigidbody* b : bodies) pending |= !b->state_->rb || b->state_->dirty || b->state_->modeDirty;
  for (Collider* c : colliders) pending |= c->state_->shapeDirty;
  if (pending) Sync();
}

// The order matters. Colliders go first, because they build shapes and mark bodies dirty; bodies
// then assemble compounds from those shapes; replaced shapes are freed after that; joints come
// last, as they compare against the final btRigidBody pointers.
void WorldImpl::Sync() {
  // Set while Bullet steps: adding or removing objects then would change the lists it is
  // iterating.
  if (locked) return;
  const bool structural = attachDirty;
  attachDirty = false;
  for (Collider* c : colliders) SyncCollider(c, structural);
  for (Rigidbody* b : bodies) {
    BodyState* st = b->state_;
    Transform* t = b->transform();
    const bool moved = t->Version() != st->version;
    // RebuildBody ends in ApplyBodyMode, so a body that is dirty in both ways needs only this
    // branch.
    if (st->dirty || !st->rb) {
      RebuildBody(b);
    } else if (st->modeDirty) {
      ApplyBodyMode(b);
    } else {
      // Child colliders moved relative to the body (animated parts, scripted offsets).
      bool childMoved = false;
      for (Collider* c : st->colliders)
        if (c && c->state_) childMoved |= c->transform()->Version() != c->state_->version;
      if (moved || childMoved) {
        const btTransform pose = ToBt(t->Position(), t->Rotation());
        if (moved) {
          st->rb->setWorldTransform(pose);
          // A moved dynamic body is teleported: both poses are set and it wakes up. A kinematic
          // one keeps its old interpolation pose, because Bullet derives its velocity from the
          // difference: 0.1 m in a 0.02 s step gives 5 m/s.
          if (!b->isKinematic_) {
            st->rb->setInterpolationWorldTransform(pose);
            st->rb->activate(true);
          }
        }
        const btTransform inv = pose.inverse();
        const int n = static_cast<int>(st->colliders.size());
        // Child poses are relative to the body, hence the inverse. The last argument asks for the
        // compound's bounds to be recomputed, which is done only for the final child: with three
        // children, at i = 2.
        for (int i = 0; i < n; ++i) st->compound->updateChildTransform(i, inv * ShapePose(st->colliders[i]), i + 1 == n);
        // A body without colliders (a ragdoll part following the animation) touches nothing:
        // its broadphase box is never read.
        if (n > 0) world.updateSingleAabb(st->rb.get());
      }
    }
    const int layer = b->gameObject()->Layer();
    if (layer != st->info.layer) {
      st->info.layer = layer;
      // Adding the body again makes PairFilter see the new layer; pairs already accepted would
      // otherwise stay.
      if (st->inWorld) {
        world.removeRigidBody(st->rb.get());
        world.addRigidBody(st->rb.get());
      }
    }
    // Pending move targets override the pose synced above, and a missing half keeps the body's
    // current value. The flags stay set here; WriteBack copies the result to the Transform and
    // then clears them.
    if (b->hasMove_ || b->hasRotate_) {
      btTransform tr = st->rb->getWorldTransform();
      if (b->hasMove_) tr.setOrigin(ToBt(b->movePosition_));
      if (b->hasRotate_) tr.setRotation(ToBt(b->moveRotation_));
      st->rb->setWorldTransform(tr);
      if (!b->isKinematic_) st->rb->setInterpolationWorldTransform(tr);
      st->rb->activate(true);
    }
    st->version = t->Version();
    for (Collider* c : st->colliders)
      if (c && c->state_) c->state_->version = c->transform()->Version();
  }
  // Only now has each dirty body swapped its compound, so nothing refers to the old shapes any
  // more.
  retired.clear();
  for (Joint* j : joints) {
    JointState* js = j->state_;
    if (structural || !js->ownKnown) {
      js->own = j->GetComponent<Rigidbody>();
      js->ownKnown = true;
    }
    Rigidbody* a = js->own;
    Rigidbody* b = j->ConnectedBody.Get();
    btRigidBody* ra = a && a->state_ ? a->state_->rb.get() : nullptr;
    btRigidBody* rbB = b && b->state_ ? b->state_->rb.get() : nullptr;
    // A new btRigidBody can be allocated at the address of a freed one. The generation exposes
    // that case, where comparing pointers would not.
    const int ga = a && a->state_ ? a->state_->generation : -1;
    const int gb = b && b->state_ ? b->state_->generation : -1;
    if (js->dirty || ra != js->a || rbB != js->b || ga != js->genA || gb != js->genB) RebuildJoint(j);
  }
}

// Builds a new compound but keeps an existing btRigidBody, so its velocity survives and joints
// holding its pointer stay valid. Only a body without one gets a new object and a higher
// generation.
void WorldImpl::RebuildBody(Rigidbody* b) {
  BodyState* st = b->state_;
  Transform* t = b->transform();
  // The order of this list is the compound's child index. The info.children copy made below must
  // match it, or contacts would resolve to the wrong collider.
  st->colliders.clear();
  for (Collider* c : colliders)
    if (c->state_->inCompound && c->state_->attached == b && c->state_->shape) st->colliders.push_back(c);
  const btTransform pose = ToBt(t->Position(), t->Rotation());
  const btTransform inv = pose.inverse();
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(st->colliders.size()));
  for (Collider* c : st->colliders) compound->addChildShape(inv * ShapePose(c), c->state_->shape.get());
  st->info.children = st->colliders;
  st->info.layer = b->gameObject()->Layer();
  // Bullet needs some shape on every rigid body, so one without colliders gets the empty shape.
  btCollisionShape* shape = st->colliders.empty() ? static_cast<btCollisionShape*>(&st->empty) : compound.get();
  if (!st->rb) {
    // No motion state is passed, because WriteBack copies the poses. The zero inertia is
    // provisional: ApplyBodyMode sets mass and inertia below.
    btRigidBody::btRigidBodyConstructionInfo ci(b->mass_, nullptr, shape, btVector3(0, 0, 0));
    st->rb = std::make_unique<btRigidBody>(ci);
    st->rb->setUserPointer(&st->info);
    ++st->generation;
    st->rb->setLinearVelocity(ToBt(b->velocity_));
    st->rb->setAngularVelocity(ToBt(b->angularVelocity_));
  } else {
    if (st->inWorld) {
      // The body leaves the world while it still has its old shape, which the wake-up around it
      // measures.
      RemoveObject(st->rb.get());
      st->inWorld = false;
    }
    st->rb->setCollisionShape(shape);
  }
  // Frees the previous compound, so it must come after the body has been given its new shape.
  st->compound = std::move(compound);
  st->rb->setWorldTransform(pose);
  st->rb->setInterpolationWorldTransform(pose);
  st->dirty = false;
  st->modeDirty = true;
  ApplyBodyMode(b);
}

// Takes the body out, applies mass, flags, constraints and gravity, then adds it back, because
// Bullet sorts bodies by their flags when they are added. Expects the btRigidBody and compound to
// exist, and is repeated after each rebuild since the inertia depends on the colliders.
void WorldImpl::ApplyBodyMode(Rigidbody* b) {
  BodyState* st = b->state_;
  btRigidBody* rb = st->rb.get();
  if (st->inWorld) {
    world.removeRigidBody(rb);
    st->inWorld = false;
  }
  // The first set-up never counts as a switch; otherwise the velocity that RebuildBody has just
  // handed over would be zeroed.
  const bool switched = st->modeApplied && st->kinematicApplied != b->isKinematic_;
  st->modeApplied = true;
  st->kinematicApplied = b->isKinematic_;
  int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b->isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb->setCollisionFlags(flags);
  if (b->isKinematic_) {
    rb->setMassProps(0, btVector3(0, 0, 0));
    rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    btVector3 inertia(0, 0, 0);
    // Bullet treats mass 0 as immovable, so a dynamic body with zero or negative mass gets a tiny
    // positive one.
    const float mass = b->mass_ > 0 ? b->mass_ : 1e-3f;
    if (!st->colliders.empty()) {
      st->compound->calculateLocalInertia(mass, inertia);
    } else {
      // A solid ball has inertia 2/5 m r², which is 0.1 m for r = 0.5; a mass of 10 gives 1 about
      // each axis. Zero would stop the body from rotating at all.
      inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a body without colliders: a 1 m ball
    }
    rb->setMassProps(mass, inertia);
    // The forced variant is needed because Bullet's ordinary setter will not replace the
    // DISABLE_DEACTIVATION left over from kinematic mode.
    rb->forceActivationState(ACTIVE_TAG);
    rb->setDeactivationTime(0);
  }
  if (switched) {
    // Switching keeps the pose where game code or animation left it and starts from rest, so a
    // ragdoll does not fly off with the speed of its last animated frame.
    const btTransform pose = ToBt(b->transform()->Position(), b->transform()->Rotation());
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->clearForces();
  }
  const int32_t k = b->constraints_;
  // A factor of 0 cancels motion along that axis: freezing only Y gives (1, 0, 1).
  rb->setLinearFactor(btVector3((k & kFreezePositionX) ? 0 : 1, (k & kFreezePositionY) ? 0 : 1, (k & kFreezePositionZ) ? 0 : 1));
  rb->setAngularFactor(btVector3((k & kFreezeRotationX) ? 0 : 1, (k & kFreezeRotationY) ? 0 : 1, (k & kFreezeRotationZ) ? 0 : 1));
  rb->setDamping(0, 0);  // drag is applied before each step with our own rule
  if (b->useGravity_) {
    rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    // Without this flag, addRigidBody below would overwrite the zero gravity with the world's.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(btVector3(0, 0, 0));
  }
  world.addRigidBody(rb);
  // Bullet stores gravity as a force, acceleration times mass, so it has to be set after
  // setMassProps.
  if (b->useGravity_) rb->setGravity(world.getGravity());
  // Derives the world-space inertia from the new local inertia and the current rotation before the
  // next step uses it.
  rb->updateInertiaTensor();
  st->inWorld = true;
  st->modeDirty = false;
}

// Constraints refer to the btRigidBody, so joints on either side of it go first. The body is then
// taken out of the world and freed before the compound it points to.
void WorldImpl::DestroyBody(Rigidbody* b) {
  BodyState* st = b->state_;
  if (!st->rb) return;
  for (Joint* j : joints)
    if (j->state_->a == st->rb.get() || j->state_->b == st->rb.get()) DestroyJoint(j);
  if (st->inWorld) RemoveObject(st->rb.get());
  st->inWorld = false;
  st->rb.reset();
  st->compound.reset();
}

// ---------------------------------------------------------------------------------------------
void WorldImpl::Step(float dt) {
  // Pushes game-side changes into Bullet before the simulation reads them.
  Sync();
  for (Rigidbody* b : bodies) {
    BodyState* st = b->state_;
    if (!st->rb) continue;
    if (b->isKinematic_) {
      st->preStepVelocity = Vector3(0);
      continue;
    }
    // Linear drag rule, clamped so that strong drag stops a body instead of reversing it. With dt
    // 0.02, drag 2 keeps 0.96 of the speed, while drag 100 would give -1 and is held at 0.
    btVector3 v = st->rb->getLinearVelocity() * std::max(0.0f, 1 - b->drag_ * dt);
    btVector3 w = st->rb->getAngularVelocity() * std::max(0.0f, 1 - b->angularDrag_ * dt);
    st->rb->setLinearVelocity(v);
    st->rb->setAngularVelocity(w);
    // Kept from before the solver runs, so collision events can report the approach speed and not
    // the speed after the bounce.
    st->preStepVelocity = FromBt(v);
  }
  locked = true;
  // Zero substeps makes Bullet advance exactly one step of dt, with no time accumulation of its
  // own.
  world.stepSimulation(dt, 0, dt);
  locked = false;
  // Bullet works out a kinematic body's velocity from its pose change during the step, so it can
  // only be read now.
  for (Rigidbody* b : bodies)
    if (b->isKinematic_ && b->state_->rb) b->state_->preStepVelocity = FromBt(b->state_->rb->getLinearVelocity());
  // Transforms are written first, then Sync moves triggers to match, and only then are overlaps
  // tested. Handlers run last, with the world unlocked, so they may add or remove components.
  WriteBack();
  Sync();  // triggers and kinematic children follow the bodies that moved
  CollectEvents();
}

// Copies simulated poses to the Transforms of awake dynamic bodies and of bodies with a pending
// move target. Sleeping bodies are left alone.
void WorldImpl::WriteBack() {
  std::vector<std::pair<int, Rigidbody*>> order;
  for (Rigidbody* b : bodies) {
    BodyState* st = b->state_;
    if (!st->rb) continue;
    const bool moveTarget = b->hasMove_ || b->hasRotate_;
    if ((!b->isKinematic_ && st->rb->isActive()) || moveTarget) order.emplace_back(Depth(b->transform()), b);
  }
  // Moving a parent carries its children along, so a nested body must be written after it to end
  // up at its own simulated pose.
  std::stable_sort(order.begin(), order.end(), [](auto& x, auto& y) { return x.first < y.first; });
  for (auto& [depth, b] : order) {
    const btTransform& tr = b->state_->rb->getWorldTransform();
    b->transform()->SetPositionAndRotation(FromBt(tr.getOrigin()), FromBt(tr.getRotation()));
    b->hasMove_ = b->hasRotate_ = false;
  }
  // Records the versions once all poses are written, so the next Sync does not mistake Bullet's
  // results for moves by game code and push them back.
  for (auto& [depth, b] : order) {
    b->state_->version = b->transform()->Version();
    for (Collider* c : b->state_->colliders)
      if (c && c->state_) c->state_->version = c->transform()->Version();
  }
}

namespace {
// Used with contactTest: needsCollision thins out candidates by object, then addSingleResult
// checks each contact point against the exact colliders. Results go to the out list, so the
// returned 0 carries no meaning.
struct TriggerCallback : btCollisionWorld::ContactResultCallback {
  WorldImpl* w = nullptr;
  const btCollisionObject* self = nullptr;
  Collider* selfCollider = nullptr;
  std::vector<PairKey>* out = nullptr;
  bool selfIsVolume = false;  // a body-less trigger: level geometry is skipped before narrowphase
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
    if (o == self || !info) return false;
    if (selfIsVolume && info->kind == ObjKind::Static) return false;
    // A character's hit box sits inside its own capsule: skip the pair before the narrow phase.
    return !SameOwner(o, selfCollider->state_);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > kTouch) return 0;
    // The trigger may be on either side of the contact, so the other object and its matching child
    // index are chosen together.
    const bool selfIs0 = w0->getCollisionObject() == self;
    Collider* other = ResolveCollider(selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject(), selfIs0 ? i1 : i0);
    if (!other || other == selfCollider || !WorldImpl::Usable(other)) return 0;
    const ColliderState* a = selfCollider->state_;
    const ColliderState* b = other->state_;
    // Repeats the ownership test for the actual child hit, since needsCollision judged a compound
    // by its first child.
    if (a->owner == b->owner || (a->character && a->character == b->character)) return 0;
    // Level volumes never report against level geometry.
    if (!a->attached && a->info.kind == ObjKind::Trigger && b->isStaticSolid) return 0;
    // Triggers bypass PairFilter, so the layer matrix has to be applied here.
    if (!w->LayersCollide(selfCollider, other)) return 0;
    // One pair can be pushed many times, once per contact point and again from the other side when
    // both are triggers. CollectEvents removes the duplicates.
    out->push_back(MakeKey(selfCollider, other));
    return 0;
  }
};

// Gathers the points of one collider pair, which may be spread over several manifolds. The first
// point fixes which collider is c0.
struct ContactGroup {
  Collider* c0 = nullptr;
  Collider* c1 = nullptr;
  std::vector<ContactPoint> points;  // normals towards c0
};

enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter };
// Holds references, not raw pointers, because a handler for an earlier event may destroy either
// collider before this one is delivered.
struct PendingEvent {
  EventKind kind;
  Ref<Collider> self, other;
  Collision collision;  // CollisionEnter
};

// Lists the components on the collider's object, then those on its body's object if that is a
// different one, so none is notified twice. Collecting them first lets handlers alter the
// component lists while events go out.
void Receivers(Collider* c, std::vector<Ref<Component>>& out) {
  out.clear();
  for (auto& comp : c->gameObject()->Components()) out.emplace_back(comp.get());
  if (Rigidbody* rb = c->state_ ? c->state_->attached : nullptr; rb && rb->gameObject() != c->gameObject())
    for (auto& comp : rb->gameObject()->Components()) out.emplace_back(comp.get());
}
}  // namespace

// Compares this step's overlaps and contacts with the stored pairs, queues the differences and
// only then calls handlers. Both stored lists are already updated by then, so a handler that
// removes a collider edits the final lists through DropPairs.
void WorldImpl::CollectEvents() {
  std::vector<PendingEvent> events;
  // ---- triggers ----
  std::vector<PairKey> now;
  TriggerCallback cb;
  cb.w = this;
  cb.out = &now;
  for (Collider* c : colliders) {
    ColliderState* st = c->state_;
    if (st->info.kind != ObjKind::Trigger || !st->object || !st->inWorld || !c->IsActiveAndEnabled()) continue;
    cb.self = st->object.get();
    cb.selfCollider = c;
    cb.selfIsVolume = !st->attached;
    world.contactTest(st->object.get(), cb);
  }
  // The set differences below need sorted input without repeats.
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end()), now.end());
  // Ids are resolved now because a stored pair may name an object that is gone. If either side is
  // unusable, neither gets an event; otherwise each is told about the other.
  auto addTriggerEvents = [&](const PairKey& k, EventKind kind) {
    auto* a = static_cast<Collider*>(ObjectTable::Resolve(k.a));
    auto* b = static_cast<Collider*>(ObjectTable::Resolve(k.b));
    if (!Usable(a) || !Usable(b)) return;
    events.push_back({kind, a, b, {}});
    events.push_back({kind, b, a, {}});
  };
  {
    std::vector<PairKey> entered, exited;
    // With stored pairs {A, B} and current pairs {B, C}, C is entered, A is exited and B stays
    // silent. Exits are queued before enters.
    std::set_difference(now.begin(), now.end(), triggerPairs.begin(), triggerPairs.end(), std::back_inserter(entered));
    std::set_difference(triggerPairs.begin(), triggerPairs.end(), now.begin(), now.end(), std::back_inserter(exited));
    for (auto& k : exited) addTriggerEvents(k, EventKind::TriggerExit);
    for (auto& k : entered) addTriggerEvents(k, EventKind::TriggerEnter);
    triggerPairs = std::move(now);
  }

  // ---- solid contacts ----
  std::map<PairKey, ContactGroup> groups;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& cp = m->getContactPoint(p);
      if (cp.getDistance() > kTouch) continue;
      // The point's indices pick the child in a compound, so two colliders on one body form
      // separate pairs.
      Collider* c0 = ResolveCollider(o0, cp.m_index0);
      Collider* c1 = ResolveCollider(o1, cp.m_index1);
      if (!Usable(c0) || !Usable(c1) || c0->isTrigger_ || c1->isTrigger_) continue;
      const PairKey key = MakeKey(c0, c1);
      ContactGroup& g = groups[key];
      if (!g.c0) {
        g.c0 = c0;
        g.c1 = c1;
      }
      // Bullet's normal points from the second object towards the first. When a later manifold
      // lists the pair the other way round, the sign flips it to keep the whole group facing c0.
      const float sign = g.c0 == c0 ? 1.0f : -1.0f;
      g.points.push_back({FromBt(cp.getPositionWorldOnB()), FromBt(cp.m_normalWorldOnB) * sign, cp.getDistance()});
    }
  }
  std::vector<PairKey> touching;
  touching.reserve(groups.size());
  for (auto& [key, g] : groups) {
    touching.push_back(key);
    // A pair that already touched in the previous step is still recorded but raises no event, so
    // only the start of a contact is reported.
    if (std::binary_search(contactPairs.begin(), contactPairs.end(), key)) continue;
    auto velocityOf = [](Collider* c) {
      Rigidbody* rb = c->state_->attached;
      return rb && rb->state_ ? rb->state_->preStepVelocity : Vector3(0);
    };
    // A ball falling at 5 m/s onto a static floor sees a relative velocity of (0,-5,0), and the
    // floor sees (0,5,0).
    const Vector3 v0 = velocityOf(g.c0), v1 = velocityOf(g.c1);
    PendingEvent e0{EventKind::CollisionEnter, g.c0, g.c1, {}};
    e0.collision.relativeVelocity = v0 - v1;
    e0.collision.contacts = g.points;
    PendingEvent e1{EventKind::CollisionEnter, g.c1, g.c0, {}};
    e1.collision.relativeVelocity = v1 - v0;
    e1.collision.contacts = g.points;
    // Turns the normals around, so each receiver gets normals pointing towards its own collider.
    for (auto& cp : e1.collision.contacts) cp.normal = -cp.normal;
    events.push_back(std::move(e0));
    events.push_back(std::move(e1));
  }
  contactPairs = std::move(touching);  // std::map iterates in key order: already sorted

  // ---- dispatch: the world is free again, handlers may do anything ----
  std::vector<Ref<Component>> receivers;
  for (PendingEvent& e : events) {
    Collider* self = e.self.Get();
    Collider* other = e.other.Get();
    if (!self || !other) continue;
    Receivers(self, receivers);
    for (auto& r : receivers) {
      Component* comp = r.Get();
      // Fetched again for each receiver, because the previous handler may have destroyed the other
      // collider.
      other = e.other.Get();
      if (!comp || !other || !comp->IsActiveAndEnabled()) continue;
      switch (e.kind) {
        case EventKind::TriggerEnter: comp->OnTriggerEnter(other); break;
        case EventKind::TriggerExit: comp->OnTriggerExit(other); break;
        case EventKind::CollisionEnter:
          e.collision.collider = other;
          // A handler may have unregistered the other collider, which leaves it without state and
          // the event without a rigidbody.
          e.collision.rigidbody = other->state_ ? other->state_->attached : nullptr;
          comp->OnCollisionEnter(e.collision);
          break;
      }
    }
  }
}

// Builds the shape for the collider's type with the world scale baked in, then swaps it in and
// retires the old one. Minimum sizes keep zero or tiny dimensions from producing degenerate
// primitives.
void WorldImpl::BuildShape(Collider* c) {
  ColliderState* st = c->state_;
  const Vector3 lossy = c->transform()->LossyScale();
  // Sizes use the absolute scale, since a mirrored object still has positive extents. Mesh
  // vertices use the signed scale below, so they really are mirrored.
  const Vector3 s = glm::abs(lossy);
  st->builtScale = lossy;
  std::unique_ptr<btCollisionShape> shape;
  if (auto* box = dynamic_cast<BoxCollider*>(c)) {
    // Bullet takes half extents: size 2 at scale 3 gives 3.
    const Vector3 he = glm::max(glm::abs(box->Size()) * s * 0.5f, Vector3(1e-3f));
    auto b = std::make_unique<btBoxShape>(ToBt(he));
    // Keeps the margin within half of the thinnest half extent: 0.02 gives 0.01, while thick boxes
    // stop at 0.04.
    b->setMargin(std::min(0.04f, std::min({he.x, he.y, he.z}) * 0.5f));
    shape = std::move(b);
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1,2,3) becomes 1.5.
    shape = std::make_unique<btSphereShape>(std::max(1e-3f, sphere->Radius() * std::max({s.x, s.y, s.z})));
  } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
    const int axis = std::clamp(cap->Direction(), 0, 2);
    // The radius follows the larger of the two axes across the capsule; for axis 1 those are Z and
    // X.
    const float r = std::max(1e-3f, cap->Radius() * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]));
    // Bullet's capsule height excludes the round caps. Height 2 with radius 0.5 leaves a cylinder
    // of 1, and a height below twice the radius gives a plain ball.
    const float cyl = std::max(0.0f, cap->Height() * s[axis] - 2 * r);
    if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, cyl);
    else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, cyl);
    else shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
  } else if (auto* cc = dynamic_cast<CharacterController*>(c)) {
    const float r = std::max(1e-3f, cc->Radius() * std::max(s.x, s.z));
    shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, cc->Height() * s.y - 2 * r));
  } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
    const auto& data = mesh->Mesh();
    if (!data || data->positions.empty()) {
      LogOnce("mesh-empty", fmt::format("MeshCollider on '{}': no mesh set; it collides with nothing", c->name()));
      shape = std::make_unique<btEmptyShape>();
    } else if (mesh->Convex() || st->attached || data->indices.size() < 3) {
      // Bullet's triangle mesh shape is meant for static geometry, so a mesh on a body becomes a
      // hull, as does one without a full triangle. Bounds are computed once after all points are
      // in.
      auto hull = std::make_unique<btConvexHullShape>();
      for (const Vector3& p : data->positions) hull->addPoint(ToBt(p * lossy), false);
      hull->recalcLocalAabb();
      hull->setMargin(0.01f);
      shape = std::move(hull);
    } else {
      st->meshVertices.clear();
      st->meshIndices.clear();
      for (const Vector3& p : data->positions) {
        const Vector3 q = p * lossy;
        st->meshVertices.insert(st->meshVertices.end(), {q.x, q.y, q.z});
      }
      // Leftover indices that do not fill a triangle are dropped: 8 indices give 2 triangles and
      // use 6.
      const size_t tris = data->indices.size() / 3;
      for (size_t i = 0; i < tris * 3; ++i) {
        const uint32_t idx = data->indices[i];
        // An index beyond the vertices is pointed at vertex 0, so Bullet never reads outside the
        // array.
        st->meshIndices.push_back(idx < data->positions.size() ? static_cast<int>(idx) : 0);
      }
      // Stores plain pointers into both vectors, so they must be completely filled first; growing
      // them later could move their memory.
      st->meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(tris), st->meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
          static_cast<int>(data->positions.size()), st->meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
      shape = std::make_unique<btBvhTriangleMeshShape>(st->meshArray.get(), true);
    }
  } else {
    shape = std::make_unique<btEmptyShape>();
  }
  // The object is switched to the new shape before the old one leaves the state. After the swap
  // below, the local variable holds the old shape.
  if (st->object) st->object->setCollisionShape(shape.get());
  std::swap(st->shape, shape);
  if (st->inCompound && st->attached && st->attached->state_) st->attached->state_->dirty = true;
  // A compound may still hold the old shape until its body is rebuilt at the end of this sync.
  if (shape) retired.push_back(std::move(shape));
}

// ---------------------------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld() {
  // All bits set: every layer collides with every other until the project file or a call says
  // otherwise.
  for (uint32_t& row : collides_) row = 0xFFFFFFFFu;
  // Comes before the project file is loaded, because IgnoreLayerCollision walks the colliders and
  // bodies held here.
  impl_ = std::make_unique<WorldImpl>(this);
  LoadProjectCollisions();
  g_current = this;
  ResetLogOnce();
  impl_->AdoptRunningComponents();
}

// Joints go first, as they refer to bodies. The loops run over copies because Remove erases from
// the lists themselves.
PhysicsWorld::~PhysicsWorld() {
  WorldImpl& w = *impl_;
  for (Joint* j : std::vector<Joint*>(w.joints)) w.Remove(j);
  for (Collider* c : std::vector<Collider*>(w.colliders)) w.Remove(c);
  for (Rigidbody* b : std::vector<Rigidbody*>(w.bodies)) w.Remove(b);
  if (g_current == this) g_current = nullptr;
  if (Engine::Exists()) Engine::Get().RemoveModule(this);
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

void PhysicsWorld::SetGravity(const Vector3& g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
  // Bullet's own setGravity passes the value on to awake bodies only, so sleeping ones are updated
  // here. Bodies with gravity switched off keep zero.
  for (Rigidbody* b : impl_->bodies)
    if (b->state_->rb && b->UseGravity()) b->state_->rb->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  // A layer is a bit position in a 32-bit row; shifting by anything outside 0..31 would be
  // undefined.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    LogWarning("Physics::IgnoreLayerCollision: layer {} or {} is outside 0..31; nothing changed", a, b);
    return;
  }
  if (ignore) {
    // The matrix is kept symmetric: ignoring layers 3 and 5 clears bit 5 in row 3 and bit 3 in row
    // 5.
    collides_[a] &= ~(1u << b);
    collides_[b] &= ~(1u << a);
  } else {
    collides_[a] |= 1u << b;
    collides_[b] |= 1u << a;
  }
  // Pairs the broadphase already holds were let through by the old matrix: re-add everything.
  btDiscreteDynamicsWorld& world = impl_->world;
  for (Collider* c : impl_->colliders) {
    if (!c->state_->object || !c->state_->inWorld) continue;
    world.removeCollisionObject(c->state_->object.get());
    world.addCollisionObject(c->state_->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }
  for (Rigidbody* r : impl_->bodies) {
    if (!r->state_->rb || !r->state_->inWorld) continue;
    world.removeRigidBody(r->state_->rb.get());
    world.addRigidBody(r->state_->rb.get());
    // A body asleep on something it now ignores has to wake up, or it would stay hanging there.
    r->state_->rb->activate(true);
  }
}

// Layers outside the matrix count as colliding, the same as the default for valid ones.
bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (collides_[a] >> b) & 1u;
}

// Optional "collision": [["LayerA", "LayerB"], ...] in assets/project.json: pairs that never
// collide (queries are not affected: they use their own masks).
void PhysicsWorld::LoadProjectCollisions() {
  // The error code version of exists does not throw, and a missing file simply leaves all layers
  // colliding.
  std::error_code ec;
  const auto file = Assets::Root() / "project.json";
  if (!std::filesystem::exists(file, ec)) return;
  std::string text;
  if (!Assets::ReadText("project.json", text)) return;
  // Exceptions are turned off, so malformed text comes back as a discarded value that the next
  // line tests.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;  // the layer loader reports malformed files
  auto it = j.find("collision");
  if (it == j.end()) return;
  if (!it->is_array()) {
    LogWarning("project.json: 'collision' must be a list of [layer, layer] pairs; every layer collides");
    return;
  }
  for (const auto& pair : *it) {
    // A bad entry is skipped on its own; the remaining pairs still apply.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      LogWarning("project.json: 'collision' entry {} is not a pair of layer names; skipped", pair.dump());
      continue;
    }
    const int a = Layers::NameToLayer(pair[0].get<std::string>());
    const int b = Layers::NameToLayer(pair[1].get<std::string>());
    if (a < 0 || b < 0) {
      LogWarning("project.json: 'collision' entry {} names an unknown layer; skipped", pair.dump());
      continue;
    }
    IgnoreLayerCollision(a, b, true);
  }
}

// The caller owns the world, while the engine is handed only a plain pointer. ~PhysicsWorld takes
// itself off the engine's modules if the engine still exists.
std::unique_ptr<PhysicsWorld> CreatePhysicsWorld() {
  auto w = std::make_unique<PhysicsWorld>();
  if (Engine::Exists()) Engine::Get().AddModule(w.get());
  return w;
}

}  // namespace engine
