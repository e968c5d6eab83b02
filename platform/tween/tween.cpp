/*
 * Animates transforms and values over time and runs delayed calls. The creation calls at the end
 * fill in a Tween and pass it to Add, which gives it an id and returns a handle whose setters
 * adjust it afterwards. Update then steps the live tweens: Step uses up the delay, has Begin read
 * the start value if that is still open, eases the progress and lets Apply write the result.
 * Handles go by id because the pool is a vector that can move its elements; ended tweens are
 * marked dead and removed by Compact after the loop.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/engine.h"
#include "platform/object/game_object.h"
#include "platform/object/scene.h"

namespace engine {

Ease TweenManager::DefaultEase = Ease::OutQuad;

// ---- eases -----------------------------------------------------------------------------

float ApplyEase(Ease ease, float t) {
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    // The fallback to OutQuad prevents endless recursion when the default ease is itself Default.
    case Ease::Default: return ApplyEase(TweenManager::DefaultEase == Ease::Default ? Ease::OutQuad : TweenManager::DefaultEase, t);
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    // The Back eases leave the range 0 to 1: here t = 0.5 gives about 1.088, so the value passes
    // its target and then returns to it.
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    // Four parabolas that meet at 1: the first gets there at t = 4/11, and the later ones dip to
    // 0.75, 0.9375 and 0.984375.
    case Ease::OutBounce: {
      constexpr float n1 = 7.5625f, d1 = 2.75f;
      if (t < 1 / d1) return n1 * t * t;
      if (t < 2 / d1) {
        const float u = t - 1.5f / d1;
        return n1 * u * u + 0.75f;
      }
      if (t < 2.5f / d1) {
        const float u = t - 2.25f / d1;
        return n1 * u * u + 0.9375f;
      }
      const float u = t - 2.625f / d1;
      return n1 * u * u + 0.984375f;
    }
    case Ease::OutElastic:
      // The formula gives about 1.0005 at t = 1, so both ends are returned exactly.
      if (t <= 0 || t >= 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
  }
  return t;
}

// Expects the keys sorted by time. Times outside them hold the first or last value, and a curve
// without keys gives 0.
float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  size_t i = 1;
  while (i < keys.size() && keys[i].time < time) ++i;
  const Keyframe& a = keys[i - 1];
  const Keyframe& b = keys[i];
  const float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  // Tangents are slopes per unit of time, hence the factor dt below. With keys (0, 0) and (2, 10)
  // and flat tangents, time 0.5 gives t = 0.25 and a value of 1.5625.
  const float t = (time - a.time) / dt;
  const float t2 = t * t, t3 = t2 * t;
  // Cubic Hermite with tangents scaled to the segment length.
  return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * a.outTangent * dt + (-2 * t3 + 3 * t2) * b.value +
         (t3 - t2) * b.inTangent * dt;
}


// ---- handle ----------------------------------------------------------------------------

Tween* TweenHandle::Find() const { return manager_ ? manager_->Find(id_) : nullptr; }
bool TweenHandle::IsAlive() const { return Find() != nullptr; }

// The setters look the tween up by id on every call and do nothing once it has ended, so a handle
// may outlive its tween.
TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (Tween* t = Find()) t->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::SetEase(std::shared_ptr<const AnimationCurve> curve) {
  if (Tween* t = Find()) t->curve = std::move(curve);
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (Tween* t = Find()) {
    t->delay = std::max(0.0f, seconds);
    // The start value is read when the delay is over, not now.
    if (t->delay > 0 && t->kind != TweenKind::Value && t->kind != TweenKind::Vector && !t->fromSet) t->started = false;
  }
  return *this;
}
TweenHandle& TweenHandle::SetIgnoreTimeScale(bool realTime) {
  if (Tween* t = Find()) t->realTime = realTime;
  return *this;
}
TweenHandle& TweenHandle::SetRelative(bool relative) {
  if (Tween* t = Find()) {
    t->relative = relative;
    // request keeps the target as it was asked for, so setting the mode twice does not add from
    // twice. A tween that has not started gets its target in Begin.
    if (t->started) t->to = relative ? t->request + t->from : t->request;
  }
  return *this;
}
TweenHandle& TweenHandle::SetFrom(const Vector4& from) {
  if (Tween* t = Find()) {
    t->from = from;
    t->fromSet = true;
  }
  return *this;
}
TweenHandle& TweenHandle::SetOnComplete(std::function<void()> fn) {
  if (Tween* t = Find()) t->onComplete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::SetOnUpdate(std::function<void(float)> fn) {
  if (Tween* t = Find()) t->onUpdate = std::move(fn);
  return *this;
}
// Counts the legs after the first: 1 plays forward and back, 2 ends at the target again, and a
// negative count repeats without end.
TweenHandle& TweenHandle::SetLoopPingPong(int count) {
  if (Tween* t = Find()) t->loops = count < 0 ? -1 : count;
  return *this;
}

// ---- manager ---------------------------------------------------------------------------

TweenManager::TweenManager() { tweens_.reserve(kDefaultCapacity); }

void TweenManager::SetCapacity(int capacity) {
  capacity_ = std::max(1, capacity);
  tweens_.reserve(capacity_);
}

// The pointer holds only until the pool grows or is compacted, so look it up again rather than
// keep it.
Tween* TweenManager::Find(TweenId id) {
  for (Tween& t : tweens_)
    if (t.id == id && !t.dead) return &t;
  return nullptr;
}

TweenHandle TweenManager::Add(Tween tween) {
  if (static_cast<int>(tweens_.size()) >= capacity_ && !warnedGrowth_) {
    LogWarning("tweens: more than {} running at once; the pool grows (raise the capacity if this is expected)",
               capacity_);
    warnedGrowth_ = true;
  }
  tween.id = TweenId{nextId_++};
  tween.request = tween.to;
  // A tween without a target is tied to the scene active now, and OnSceneUnloading ends it with
  // that scene.
  if (tween.target.IsNull()) tween.scene = SceneManager::ActiveScene();
  tweens_.push_back(std::move(tween));
  Tween& t = tweens_.back();
  // Without a delay the start value is read here, while the first step waits for Update.
  if (t.delay <= 0) Begin(t);
  return TweenHandle(this, t.id);
}

namespace {
Transform* TargetTransform(const Tween& t) {
  Object* o = ObjectTable::Resolve(t.target);
  if (auto* tr = dynamic_cast<Transform*>(o)) return tr;
  return nullptr;
}
Vector4 V4(const Vector3& v) { return Vector4(v, 0); }
Vector3 V3(const Vector4& v) { return Vector3(v); }
}  // namespace

// Fixes the end points. Single-axis kinds keep their number in x, whichever axis they move, and a
// start that was set explicitly is left alone.
void TweenManager::Begin(Tween& t) {
  t.started = true;
  Transform* tr = TargetTransform(t);
  if (!t.fromSet) {
    switch (t.kind) {
      case TweenKind::Move: t.from = V4(tr ? tr->Position() : Vector3(0)); break;
      case TweenKind::MoveLocal: t.from = V4(tr ? tr->LocalPosition() : Vector3(0)); break;
      case TweenKind::MoveAxis: t.from.x = tr ? tr->Position()[t.axis] : 0; break;
      case TweenKind::MoveLocalAxis: t.from.x = tr ? tr->LocalPosition()[t.axis] : 0; break;
      case TweenKind::RotateEuler: t.from = V4(tr ? tr->EulerAngles() : Vector3(0)); break;
      case TweenKind::RotateLocalEuler: t.from = V4(tr ? tr->LocalEulerAngles() : Vector3(0)); break;
      case TweenKind::Scale: t.from = V4(tr ? tr->LocalScale() : Vector3(1)); break;
      case TweenKind::ScaleAxis: t.from.x = tr ? tr->LocalScale()[t.axis] : 1; break;
      case TweenKind::Bezier: t.bezier[0] = tr ? tr->Position() : Vector3(0); break;
      case TweenKind::Value:
        if (t.getFrom) t.from.x = t.getFrom();
        break;
      default: break;
    }
  }
  // Comes last because a relative target needs from: start 3 and request 2 end at 5.
  t.to = t.relative ? t.request + t.from : t.request;
}

// e is the eased progress and may lie outside 0 to 1, so v can run past either end point.
// Transform kinds do nothing when the transform is gone.
void TweenManager::Apply(Tween& t, float e) {
  Transform* tr = TargetTransform(t);
  const Vector4 v = t.from + (t.to - t.from) * e;
  switch (t.kind) {
    case TweenKind::Move:
      if (tr) tr->SetPosition(V3(v));
      break;
    case TweenKind::MoveLocal:
      if (tr) tr->SetLocalPosition(V3(v));
      break;
    case TweenKind::MoveAxis:
      if (tr) {
        // The other two axes are read afresh at each step, so tweens on different axes of one
        // transform can run side by side.
        Vector3 p = tr->Position();
        p[t.axis] = v.x;
        tr->SetPosition(p);
      }
      break;
    case TweenKind::MoveLocalAxis:
      if (tr) {
        Vector3 p = tr->LocalPosition();
        p[t.axis] = v.x;
        tr->SetLocalPosition(p);
      }
      break;
    case TweenKind::RotateEuler:
      // Angles blend per component without wrapping: going from 350 to 10 passes 180 halfway.
      if (tr) tr->SetEulerAngles(V3(v));
      break;
    case TweenKind::RotateLocalEuler:
      if (tr) tr->SetLocalEulerAngles(V3(v));
      break;
    case TweenKind::Scale:
      if (tr) tr->SetLocalScale(V3(v));
      break;
    case TweenKind::ScaleAxis:
      if (tr) {
        Vector3 s = tr->LocalScale();
        s[t.axis] = v.x;
        tr->SetLocalScale(s);
      }
      break;
    case TweenKind::Bezier:
      if (tr) {
        // A cubic Bezier curve: at e = 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8.
        const float u = 1 - e;
        tr->SetPosition(u * u * u * t.bezier[0] + 3 * u * u * e * t.bezier[1] + 3 * u * e * e * t.bezier[2] +
                        e * e * e * t.bezier[3]);
      }
      break;
    case TweenKind::Value:
      if (t.onFloat) t.onFloat(v.x);
      break;
    case TweenKind::Vector:
      if (t.onVector) t.onVector(v);
      break;
    case TweenKind::Call: break;
  }
}

// Advances one tween and returns whether it goes on. False means finished or target gone, and
// Update tells the two apart by resolving the target again.
bool TweenManager::Step(Tween& t, float dt) {
  // Targets that went away end their tweens quietly.
  if (!t.target.IsNull() && !ObjectTable::Resolve(t.target)) return false;
  if (t.delay > 0) {
    t.delay -= dt;
    if (t.delay > 0) return true;
    // Time left over from the delay counts towards the tween: a delay of 0.1 and a dt of 0.25
    // leave 0.15.
    dt = -t.delay;
    t.delay = 0;
  }
  if (!t.started) Begin(t);
  t.elapsed += dt;
  const float raw = t.duration > 0 ? Clamp01(t.elapsed / t.duration) : 1.0f;
  const float p = t.reversed ? 1 - raw : raw;
  const float eased = t.curve ? t.curve->Evaluate(p) : ApplyEase(t.ease, p);
  Apply(t, eased);
  if (t.onUpdate) t.onUpdate(eased);
  return raw < 1.0f || t.loops != 0;
}

void TweenManager::Update() {
  // Callbacks may add tweens; room reserved up front keeps references into the pool valid.
  tweens_.reserve(tweens_.size() + capacity_);
  // Tweens added by callbacks lie past n and take their first step in the next Update. Cancel by
  // id or target only marks tweens dead, so it does not shift the indices.
  const size_t n = tweens_.size();
  const float scaled = Time::State().deltaTime;
  const float real = Time::State().unscaledDeltaTime;
  for (size_t i = 0; i < n; ++i) {
    if (tweens_[i].dead) continue;
    const float dt = tweens_[i].realTime ? real : scaled;
    if (!tweens_[i].realTime && dt <= 0 && tweens_[i].started) continue;  // frozen game time
    bool alive = Step(tweens_[i], dt);
    if (!alive && !tweens_[i].target.IsNull() && !ObjectTable::Resolve(tweens_[i].target)) {
      tweens_[i].dead = true;  // target gone: no completion
      continue;
    }
    if (alive && tweens_[i].loops != 0) {
      Tween& t = tweens_[i];
      if (t.duration > 0 && t.elapsed >= t.duration) {
        // The overshoot carries into the next leg: reaching 1.1 s in a leg of 1 s starts the
        // return at 0.1 s.
        t.elapsed -= t.duration;
        t.reversed = !t.reversed;
        if (t.loops > 0) --t.loops;
      }
      continue;
    }
    if (!alive) Finish(i);
  }
  Compact();
}

// The tween is dead before its callback runs, so cancelling it from in there finds nothing and
// cannot complete it twice.
void TweenManager::Finish(size_t i) {
  tweens_[i].dead = true;
  // Copy out: the callback may add tweens and move the vector.
  std::function<void()> done = std::move(tweens_[i].onComplete);
  if (done) done();
}

void TweenManager::Compact() {
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.dead; }), tweens_.end());
}

void TweenManager::Cancel(TweenId id, bool complete) {
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i].id != id || tweens_[i].dead) continue;
    // Completing works during a delay too, since Begin first fills in the end points. Clearing
    // reversed makes a ping-pong tween land on its target even on the way back. With a curve, the
    // final value is whatever it gives at 1.
    if (complete) {
      Tween& t = tweens_[i];
      if (!t.started) Begin(t);
      t.reversed = false;
      Apply(t, t.curve ? t.curve->Evaluate(1) : 1.0f);
      Finish(i);
    } else {
      tweens_[i].dead = true;
    }
    return;
  }
}

void TweenManager::Cancel(const GameObject* target, bool complete) {
  if (!target) return;
  const ObjectId go = target->Id(), tr = target->transform()->Id();
  // Value tweens carry the object's id and transform tweens the transform's, so both are matched.
  // Ids are collected first because completing runs callbacks, which may add tweens and move the
  // vector under the loop.
  std::vector<TweenId> ids;
  for (const Tween& t : tweens_)
    if (!t.dead && (t.target == go || t.target == tr)) ids.push_back(t.id);
  for (TweenId id : ids) Cancel(id, complete);
}

// Goes through the GameObject, so value tweens owned by that object are cancelled as well.
void TweenManager::Cancel(const Transform* target, bool complete) {
  if (target) Cancel(target->gameObject(), complete);
}

void TweenManager::CancelAll() { tweens_.clear(); }

bool TweenManager::IsTweening(const GameObject* target) const {
  if (!target) return false;
  const ObjectId go = target->Id(), tr = target->transform()->Id();
  for (const Tween& t : tweens_)
    if (!t.dead && (t.target == go || t.target == tr)) return true;
  return false;
}

bool TweenManager::IsTweening(TweenId id) const {
  for (const Tween& t : tweens_)
    if (!t.dead && t.id == id) return true;
  return false;
}

int TweenManager::ActiveCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead; }));
}

void TweenManager::OnSceneUnloading(Scene& scene) {
  for (Tween& t : tweens_) {
    if (t.dead) continue;
    // Tweens without a target go by the scene stored in Add, the others by the scene of the
    // GameObject behind their target. No completion callback runs.
    if (t.target.IsNull() ? t.scene == &scene : false) t.dead = true;
    if (Object* o = ObjectTable::Resolve(t.target)) {
      const GameObject* go = dynamic_cast<GameObject*>(o);
      if (!go)
        if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
      if (go && go->GetScene() == &scene) t.dead = true;
    }
  }
  Compact();
}

// ---- creation calls --------------------------------------------------------------------

namespace {
TweenManager& M() { return Engine::Get().Tweens(); }

TweenHandle TransformTween(Transform* tr, TweenKind kind, const Vector4& to, float duration, uint8_t axis = 0) {
  if (!tr) return {};
  Tween t;
  t.kind = kind;
  t.target = tr->Id();
  t.to = to;
  t.duration = duration;
  t.axis = axis;
  return M().Add(std::move(t));
}
ObjectId OwnerId(const GameObject* owner) { return owner ? owner->Id() : ObjectId{}; }
}  // namespace

TweenHandle Tweens::Move(Transform* t, const Vector3& to, float d) { return TransformTween(t, TweenKind::Move, V4(to), d); }
TweenHandle Tweens::MoveLocal(Transform* t, const Vector3& to, float d) {
  return TransformTween(t, TweenKind::MoveLocal, V4(to), d);
}
TweenHandle Tweens::MoveAxis(Transform* t, int axis, float to, float d, bool local) {
  // The axis is clamped before it narrows to uint8_t, so -1 becomes 0 rather than 255.
  return TransformTween(t, local ? TweenKind::MoveLocalAxis : TweenKind::MoveAxis, Vector4(to, 0, 0, 0), d,
                        static_cast<uint8_t>(std::clamp(axis, 0, 2)));
}
TweenHandle Tweens::Rotate(Transform* t, const Vector3& e, float d) {
  return TransformTween(t, TweenKind::RotateEuler, V4(e), d);
}
TweenHandle Tweens::RotateLocal(Transform* t, const Vector3& e, float d) {
  return TransformTween(t, TweenKind::RotateLocalEuler, V4(e), d);
}
TweenHandle Tweens::Scale(Transform* t, const Vector3& to, float d) { return TransformTween(t, TweenKind::Scale, V4(to), d); }

TweenHandle Tweens::MoveBezier(Transform* tr, const Vector3& p1, const Vector3& p2, const Vector3& p3, float d) {
  if (!tr) return {};
  Tween t;
  t.kind = TweenKind::Bezier;
  t.target = tr->Id();
  // bezier[0] is filled in by Begin, so the curve starts where the transform is at that moment.
  t.bezier[1] = p1;
  t.bezier[2] = p2;
  t.bezier[3] = p3;
  t.duration = d;
  t.to = Vector4(1, 0, 0, 0);
  return M().Add(std::move(t));
}

TweenHandle Tweens::Value(const GameObject* owner, float from, float to, float d, std::function<void(float)> setter) {
  Tween t;
  t.kind = TweenKind::Value;
  t.target = OwnerId(owner);
  t.from = Vector4(from, 0, 0, 0);
  t.fromSet = true;
  t.to = Vector4(to, 0, 0, 0);
  t.duration = d;
  t.onFloat = std::move(setter);
  return M().Add(std::move(t));
}

TweenHandle Tweens::ValueFrom(const GameObject* owner, std::function<float()> getFrom, float to, float d,
                              std::function<void(float)> setter) {
  // fromSet stays false, so that Begin calls getFrom; this happens inside Add, as the delay is
  // still 0 there.
  Tween t;
  t.kind = TweenKind::Value;
  t.target = OwnerId(owner);
  t.getFrom = std::move(getFrom);
  t.to = Vector4(to, 0, 0, 0);
  t.duration = d;
  t.onFloat = std::move(setter);
  return M().Add(std::move(t));
}

TweenHandle Tweens::Vector(const GameObject* owner, const Vector4& from, const Vector4& to, float d,
                           std::function<void(const Vector4&)> setter) {
  Tween t;
  t.kind = TweenKind::Vector;
  t.target = OwnerId(owner);
  t.from = from;
  t.fromSet = true;
  t.to = to;
  t.duration = d;
  t.onVector = std::move(setter);
  return M().Add(std::move(t));
}

TweenHandle Tweens::DelayedCall(const GameObject* owner, float delay, std::function<void()> fn) {
  // A tween with nothing to apply: in the step that uses up the delay, the zero duration completes
  // it and onComplete makes the call. A delay of 0 still waits for the next Update, and the call
  // is dropped if the owner is gone by then.
  Tween t;
  t.kind = TweenKind::Call;
  t.target = OwnerId(owner);
  t.delay = delay;
  t.duration = 0;
  t.onComplete = std::move(fn);
  return M().Add(std::move(t));
}

void Tweens::Cancel(TweenId id, bool complete) { M().Cancel(id, complete); }
void Tweens::Cancel(const GameObject* target, bool complete) { M().Cancel(target, complete); }
void Tweens::Cancel(const Transform* target, bool complete) { M().Cancel(target, complete); }
bool Tweens::IsTweening(const GameObject* target) { return M().IsTweening(target); }

}  // namespace engine
