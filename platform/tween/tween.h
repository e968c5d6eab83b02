// Tweens: values moved from a start to an end over time with an ease.
//
//   Tween::MoveY(cam, 12.0f, 1.0f).SetEase(Ease::OutQuad).SetOnComplete([] { ... });
//   Tween::Value(owner, 0, 1, 0.4f, [](float v) { Time::SetTimeScale(v); })
//       .SetDelay(0.2f).SetIgnoreTimeScale(true);
//
// One manager runs them all in the tween phase of the frame (after routines, before
// LateUpdate), with room for 2000 at once before it grows (it logs when it does). A tween
// starts after its delay; transform tweens read their start value then. Tweens on different
// axes of one transform each write only their own axis. A tween whose target object is gone
// dies quietly; tweens without a target end with the scene that was active when they began.
// Game-time tweens freeze at time scale 0, real-time ones go on. Cancel by id or by target,
// with or without jumping to the end (and running the completion callback).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/object/fields.h"
#include "platform/object/object.h"

namespace engine {

class GameObject;
class Transform;
class Component;
class Scene;

enum class Ease {
  Default,  // the project's default ease (TweenManager::DefaultEase)
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  OutBounce,
  OutElastic,
};
float ApplyEase(Ease ease, float t);

// A keyframed curve (cubic Hermite between keys, tangents per key), as designers draw them.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  void Fields(FieldVisitor& v) {
    v("time", time);
    v("value", value);
    v("inTangent", inTangent);
    v("outTangent", outTangent);
  }
};
struct AnimationCurve {
  std::vector<Keyframe> keys;
  float Evaluate(float time) const;
  void Fields(FieldVisitor& v) { v("keys", keys); }
};

struct TweenId {
  uint64_t value = 0;
  bool IsNull() const { return value == 0; }
  friend bool operator==(const TweenId&, const TweenId&) = default;
};

class TweenManager;

// Returned by the creation calls to set options; valid while the tween lives.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(TweenManager* m, TweenId id) : manager_(m), id_(id) {}
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetEase(std::shared_ptr<const AnimationCurve> curve);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetIgnoreTimeScale(bool realTime = true);
  // The end value is taken as an offset from the start value.
  TweenHandle& SetRelative(bool relative = true);
  TweenHandle& SetFrom(const Vector4& from);
  TweenHandle& SetFrom(float from) { return SetFrom(Vector4(from, 0, 0, 0)); }
  TweenHandle& SetOnComplete(std::function<void()> fn);
  TweenHandle& SetOnUpdate(std::function<void(float)> fn);
  // Runs back and forth; count < 0 means without end.
  TweenHandle& SetLoopPingPong(int count = -1);
  TweenId Id() const { return id_; }
  bool IsAlive() const;

 private:
  struct Tween* Find() const;
  TweenManager* manager_ = nullptr;
  TweenId id_;
};

enum class TweenKind : uint8_t {
  Move, MoveLocal, MoveAxis, MoveLocalAxis, RotateEuler, RotateLocalEuler, Scale, ScaleAxis,
  Bezier, Value, Vector, Call
};

struct Tween {
  TweenId id;
  TweenKind kind = TweenKind::Value;
  uint8_t axis = 0;
  Ease ease = Ease::Default;
  bool realTime = false;
  bool relative = false;
  bool started = false;
  bool fromSet = false;
  bool dead = false;
  bool reversed = false;
  int loops = 0;  // remaining extra passes for ping-pong, < 0 without end
  ObjectId target;      // transform or owner object
  Scene* scene = nullptr;  // for target-less tweens
  float delay = 0;
  float duration = 0;
  float elapsed = 0;
  Vector4 from{0}, to{0};
  Vector4 request{0};  // the end value asked for (an offset when relative)
  Vector3 bezier[4];
  std::shared_ptr<const AnimationCurve> curve;
  std::function<float()> getFrom;
  std::function<void(float)> onFloat;
  std::function<void(const Vector4&)> onVector;
  std::function<void(float)> onUpdate;
  std::function<void()> onComplete;
};

class TweenManager {
 public:
  static constexpr int kDefaultCapacity = 2000;
  static Ease DefaultEase;  // OutQuad

  TweenManager();
  void SetCapacity(int capacity);
  int Capacity() const { return capacity_; }

  TweenHandle Add(Tween tween);
  void Update();
  // Stops a tween; with complete, it jumps to its end value and runs its completion.
  void Cancel(TweenId id, bool complete = false);
  void Cancel(const GameObject* target, bool complete = false);
  void Cancel(const Transform* target, bool complete = false);
  void CancelAll();
  bool IsTweening(const GameObject* target) const;
  bool IsTweening(TweenId id) const;
  int ActiveCount() const;
  void OnSceneUnloading(Scene& scene);

  Tween* Find(TweenId id);

 private:
  bool Step(Tween& t, float dt);  // false when it ended
  void Apply(Tween& t, float eased);
  void Begin(Tween& t);
  void Finish(size_t index);
  void Compact();

  std::vector<Tween> tweens_;
  int capacity_ = kDefaultCapacity;
  uint64_t nextId_ = 1;
  bool warnedGrowth_ = false;
};

// Creation calls. Durations [Units: s]; angles [Units: deg].
struct Tweens {
  static TweenHandle Move(Transform* t, const Vector3& to, float duration);
  static TweenHandle MoveLocal(Transform* t, const Vector3& to, float duration);
  static TweenHandle MoveX(Transform* t, float to, float duration) { return MoveAxis(t, 0, to, duration, false); }
  static TweenHandle MoveY(Transform* t, float to, float duration) { return MoveAxis(t, 1, to, duration, false); }
  static TweenHandle MoveZ(Transform* t, float to, float duration) { return MoveAxis(t, 2, to, duration, false); }
  static TweenHandle MoveLocalX(Transform* t, float to, float duration) { return MoveAxis(t, 0, to, duration, true); }
  static TweenHandle MoveLocalY(Transform* t, float to, float duration) { return MoveAxis(t, 1, to, duration, true); }
  static TweenHandle MoveLocalZ(Transform* t, float to, float duration) { return MoveAxis(t, 2, to, duration, true); }
  static TweenHandle MoveAxis(Transform* t, int axis, float to, float duration, bool local);
  // Along the cubic Bezier p0 (the start), p1, p2, p3 in world space.
  static TweenHandle MoveBezier(Transform* t, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                float duration);
  // Euler angles interpolated as numbers, so 360 and more mean extra turns.
  static TweenHandle Rotate(Transform* t, const Vector3& toEuler, float duration);
  static TweenHandle RotateLocal(Transform* t, const Vector3& toEuler, float duration);
  static TweenHandle Scale(Transform* t, const Vector3& to, float duration);
  static TweenHandle Scale(Transform* t, float to, float duration) { return Scale(t, Vector3(to), duration); }
  // A number from `from` to `to`; `owner` (may be null) ends the tween when it goes.
  static TweenHandle Value(const GameObject* owner, float from, float to, float duration,
                           std::function<void(float)> setter);
  // Starts from `getFrom()` read when the tween begins (alpha fades, colours).
  static TweenHandle ValueFrom(const GameObject* owner, std::function<float()> getFrom, float to, float duration,
                               std::function<void(float)> setter);
  static TweenHandle Vector(const GameObject* owner, const Vector4& from, const Vector4& to, float duration,
                            std::function<void(const Vector4&)> setter);
  // Calls `fn` after `delay` (a tween with no motion), ended like any other tween.
  static TweenHandle DelayedCall(const GameObject* owner, float delay, std::function<void()> fn);

  static void Cancel(TweenId id, bool complete = false);
  static void Cancel(const GameObject* target, bool complete = false);
  static void Cancel(const Transform* target, bool complete = false);
  static bool IsTweening(const GameObject* target);
};

}  // namespace engine
