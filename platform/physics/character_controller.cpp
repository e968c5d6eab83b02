// The character controller: a capsule moved by sweeps (collide and slide), never simulated.
//
// One Move: push out of anything the capsule was left overlapping (another character walked
// in, a teleport), lift by the step height, slide horizontally (up to four planes), then come
// down by the lift plus the downward part of the motion, landing on walkable ground. When the
// lifted move lands on nothing walkable the move is redone without the lift, so a steep slope
// cannot be climbed in step-sized hops.
#include <algorithm>

#include "platform/base/log.h"
#include "platform/physics/physics_internal.h"
#include "platform/time/time.h"

namespace engine {
using namespace physics_detail;

namespace {

struct SweepContext {
  const CharacterController* self;
  const ColliderState* selfState;
  const WorldImpl* world;
};

bool BlocksCharacter(const Collider* c, const void* ctx) {
  const auto* s = static_cast<const SweepContext*>(ctx);
  if (c == s->self || !WorldImpl::Usable(c) || c->IsTrigger()) return false;
  // The character's own parts (hit boxes, bones, the weapon in its hand) never block it.
  if (c->state_->owner == s->selfState->owner || c->state_->character == s->self) return false;
  return s->world->LayersCollide(s->self, c);
}

// The cheap part of BlocksCharacter, on the Bullet object before any narrow-phase work:
// triggers and the character's own parts (its hit box sits inside its capsule) never block.
bool MayBlockCharacter(const btCollisionObject* o, const void* ctx) {
  if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
  const auto* s = static_cast<const SweepContext*>(ctx);
  return !SameOwner(o, s->selfState);
}

struct Hit {
  bool hit = false;
  float distance = 0;
  Vector3 normal{0};
};

class Mover {
 public:
  Mover(WorldImpl& w, CharacterController& cc, float cosSlope)
      : w_(w), cc_(cc), cosSlope_(cosSlope), ctx_{&cc, cc.state_, &w} {}

  Hit Sweep(const Vector3& from, const Vector3& delta) const {
    Hit h;
    const float len = glm::length(delta);
    if (len < 1e-6f) return h;
    SweepCallback cb;
    cb.self = cc_.state_->object.get();
    cb.direction = ToBt(delta / len);
    cb.accept = &BlocksCharacter;
    cb.prefilter = &MayBlockCharacter;
    cb.context = &ctx_;
    auto* shape = static_cast<btConvexShape*>(cc_.state_->shape.get());
    w_.world.convexSweepTest(shape, ToBt(from, QuatIdentity()), ToBt(from + delta, QuatIdentity()), cb);
    if (!cb.collider) return h;
    h.hit = true;
    h.distance = cb.m_closestHitFraction * len;
    const float nl = cb.normal.length();
    h.normal = nl > 1e-6f ? FromBt(cb.normal) / nl : -delta / len;
    return h;
  }

  // Moves along `delta`, stopping `skin` short of what it hits; returns the hit.
  Hit MoveAlong(Vector3& pos, const Vector3& delta, float skin) const {
    Hit h = Sweep(pos, delta);
    const float len = glm::length(delta);
    if (!h.hit) {
      pos += delta;
    } else if (len > 1e-6f) {
      pos += delta / len * std::max(0.0f, h.distance - skin);
    }
    return h;
  }

  void Classify(const Vector3& n, int32_t& flags) const {
    if (n.y >= cosSlope_) flags |= CharacterController::kBelow;
    else if (n.y < -0.7f) flags |= CharacterController::kAbove;
    else flags |= CharacterController::kSides;
  }

  // Horizontal collide-and-slide. Walkable slopes are followed (the motion tilts up along
  // them); steeper surfaces act as vertical walls.
  void Slide(Vector3& pos, const Vector3& delta, float skin, int32_t& flags) const {
    Vector3 remaining = delta;
    const Vector3 intended = delta;
    for (int i = 0; i < 4; ++i) {
      const float len = glm::length(remaining);
      if (len < 1e-5f) return;
      const Vector3 before = pos;
      Hit h = MoveAlong(pos, remaining, skin);
      if (!h.hit) return;
      Classify(h.normal, flags);
      const float travelled = glm::length(pos - before);
      Vector3 rest = remaining * std::max(0.0f, 1 - travelled / len);
      Vector3 n = h.normal;
      if (n.y < cosSlope_) {
        n.y = 0;
        const float nl = glm::length(n);
        if (nl < 1e-4f) return;
        n /= nl;
      }
      rest -= n * glm::dot(rest, n);
      if (glm::dot(rest, intended) <= 0) return;  // never bounce back against the input
      remaining = rest;
    }
  }

  // Pushes the capsule out of whatever it overlaps.
  void Depenetrate(Vector3& pos) const {
    btCollisionObject* self = cc_.state_->object.get();
    struct Cb : btCollisionWorld::ContactResultCallback {
      const btCollisionObject* self;
      const SweepContext* ctx;
      btVector3 push{0, 0, 0};
      float deepest = 0;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return o != self && o->getUserPointer() != nullptr && MayBlockCharacter(o, ctx);
      }
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                               const btCollisionObjectWrapper* w1, int, int i1) override {
        const float d = cp.getDistance();
        if (d >= -1e-4f) return 0;
        const bool selfIs0 = w0->getCollisionObject() == self;
        Collider* c = ResolveCollider(selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject(), selfIs0 ? i1 : i0);
        if (!BlocksCharacter(c, ctx)) return 0;
        const btVector3 n = selfIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        push += n * (-d);
        deepest = std::max(deepest, -d);
        return 0;
      }
    };
    for (int i = 0; i < 4; ++i) {
      self->setWorldTransform(ToBt(pos, QuatIdentity()));
      Cb cb;
      cb.self = self;
      cb.ctx = &ctx_;
      w_.world.contactTest(self, cb);
      if (cb.deepest <= 1e-4f) return;
      Vector3 push = FromBt(cb.push);
      const float pl = glm::length(push);
      if (pl > cb.deepest) push *= cb.deepest / pl;  // several contacts along one normal
      pos += push;
    }
  }

 private:
  WorldImpl& w_;
  CharacterController& cc_;
  float cosSlope_;
  SweepContext ctx_;
};

}  // namespace

int32_t CharacterController::Move(const Vector3& delta) {
  PhysicsWorld* pw = PhysicsWorld::Current();
  if (!IsActiveAndEnabled()) return kNone;  // a disabled controller neither moves nor collides
  if (!pw || !state_) {
    LogOnce("controller", fmt::format("CharacterController on '{}': Move ignored, there is no physics world", name()));
    return kNone;
  }
  WorldImpl& w = pw->Impl();
  w.Sync();  // re-reads this transform and every other one game code wrote
  if (!state_->object || !state_->shape) return kNone;
  const float dt = Time::DeltaTime();
  if (glm::length(delta) < minMoveDistance_) {
    velocity_ = Vector3(0);
    return flags_;
  }

  Transform* t = transform();
  const Vector3 offset = center_ * t->LossyScale();
  const Vector3 start = t->Position() + offset;
  const float cosSlope = std::cos(std::clamp(slopeLimit_, 0.0f, 90.0f) * kDeg2Rad) - 1e-4f;
  const float skin = skinWidth_;
  Mover mover(w, *this, cosSlope);

  Vector3 base = start;
  mover.Depenetrate(base);
  const Vector3 horizontal(delta.x, 0, delta.z);
  const bool walking = glm::length(horizontal) > 1e-6f;

  auto attempt = [&](float lift, Vector3& pos, int32_t& flags, bool& grounded) {
    pos = base;
    flags = kNone;
    grounded = false;
    // Up: the step lift and any upward motion.
    float stepped = 0;
    const float up = lift + std::max(delta.y, 0.0f);
    if (up > 0) {
      const Vector3 before = pos;
      Hit h = mover.MoveAlong(pos, Vector3(0, up, 0), skin);
      if (h.hit && delta.y > 0) flags |= kAbove;
      stepped = std::min(lift, pos.y - before.y);
    }
    // Across.
    if (walking) mover.Slide(pos, horizontal, skin, flags);
    // Down: undo the lift, fall, and probe a little further for the ground under the feet.
    const float down = stepped + std::max(-delta.y, 0.0f);
    const float probe = down + 2 * skin;
    Hit h = mover.Sweep(pos, Vector3(0, -probe, 0));
    if (!h.hit) {
      pos.y -= down;
      return;
    }
    const float drop = std::min(down, std::max(0.0f, h.distance - skin));
    pos.y -= drop;
    if (h.normal.y >= cosSlope) {
      grounded = true;
      flags |= kBelow;
      return;
    }
    // Too steep to stand on: slide down along it with what is left of the fall.
    flags |= kSides;
    const float left = down - drop;
    if (left > 1e-5f) {
      Vector3 along = Vector3(0, -left, 0) - h.normal * glm::dot(Vector3(0, -left, 0), h.normal);
      mover.MoveAlong(pos, along, skin);
    }
  };

  Vector3 pos;
  int32_t flags = kNone;
  bool grounded = false;
  const float lift = walking && grounded_ ? stepOffset_ : 0.0f;
  attempt(lift, pos, flags, grounded);
  if (lift > 0 && !grounded) attempt(0, pos, flags, grounded);

  t->SetPosition(pos - offset);
  state_->object->setWorldTransform(ToBt(pos, QuatIdentity()));
  w.world.updateSingleAabb(state_->object.get());
  state_->version = t->Version();
  velocity_ = dt > 0 ? (pos - start) / dt : Vector3(0);
  grounded_ = grounded;
  flags_ = flags;
  return flags;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
  const float dt = Time::DeltaTime();
  fallSpeed_ = grounded_ ? 0 : fallSpeed_ + Physics::Gravity().y * dt;
  Move(Vector3(speed.x, 0, speed.z) * dt + Vector3(0, fallSpeed_ * dt, 0));
  return grounded_;
}

}  // namespace engine
