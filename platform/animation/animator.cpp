// The Animator component: plays controller states, fades between them, fires clip events.
#include <algorithm>
#include <cmath>

#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/transform.h"
#include "platform/time/time.h"

namespace engine {

namespace {

// Events further apart than this many loops in one advance are not all replayed: a clip of a
// few milliseconds under a long frame would otherwise call back thousands of times.
constexpr int kMaxPassesPerAdvance = 64;

// Keys hold a quaternion as x, y, z, w, while the constructor takes w first.
Quaternion AsQuat(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }

// Maps unwrapped state time into the clip: 5 s in a 2 s clip gives 1 s when the state loops and 2
// s, the held last pose, when it does not.
float ClipTime(const AnimatorState& s, double time) {
  if (!s.clip) return 0;
  const double len = s.clip->length;
  if (s.loop) {
    double t = std::fmod(time, len);
    if (t < 0) t += len;
    return static_cast<float>(t);
  }
  return static_cast<float>(std::clamp(time, 0.0, len));
}

// Weight 0 gives a and 1 gives b. Euler angles take the plain path, so 0 and 270 degrees at weight
// 0.5 give 135 rather than the short way round.
Vector4 Blend(TrackProperty p, const Vector4& a, const Vector4& b, float w) {
  if (p == TrackProperty::LocalRotation) {
    const Quaternion q = glm::slerp(AsQuat(a), AsQuat(b), w);
    return Vector4(q.x, q.y, q.z, q.w);
  }
  return a + (b - a) * w;
}

}  // namespace

void Animator::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("controller", controller);
  v("speed", speed);
  v("keepStateOnDisable", keepStateOnDisable);
  v("updateMode", updateMode);
}

void Animator::Methods(MethodTable<Animator>& m) {
  // A member pointer carries no default arguments, so the data name Play maps to the one-argument
  // PlayState.
  m.Add("Play", &Animator::PlayState);
  m.Add("SetTrigger", &Animator::SetTrigger);
  m.Add("ResetTrigger", &Animator::ResetTrigger);
  m.Add("SetSpeed", &Animator::SetSpeed);
}

void Animator::Awake() {
  // The controller field is public and may be replaced directly; a difference from bound_ reveals
  // that. OnEnable, CrossFade and Advance make the same check.
  if (controller.asset != bound_) SetController(controller.asset);
}

void Animator::OnEnable() {
  // SetController already enters the default states, so the explicit reset is needed only when the
  // controller is unchanged.
  if (controller.asset != bound_) SetController(controller.asset);
  else if (!keepStateOnDisable && resetOnEnable_) ResetToDefaults();
  resetOnEnable_ = false;
  // Shows the pose at once instead of leaving the old one until the next Update.
  Evaluate();
}

void Animator::OnDisable() {
  // Without keepStateOnDisable the next enable starts over from the default states; the pose
  // itself stays where it is meanwhile.
  if (!keepStateOnDisable) resetOnEnable_ = true;
}

// Replacing bound_ may free the old clips while the bindings in layers_ still point at their
// tracks, so ResetToDefaults must follow before anything reads a binding. Triggers are dropped
// because their names belong to the old controller.
void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  bound_ = std::move(c);
  controller.asset = bound_;
  if (bound_) controller.path = bound_->name;
  setTriggers_.clear();
  ResetToDefaults();
}

// Rebuilds the runtime layers without applying a pose; that is left to Evaluate or the next
// Advance. Triggers already set survive. A layer without states keeps state -1 and is skipped
// elsewhere.
void Animator::ResetToDefaults() {
  layers_.clear();
  pendingEvents_.clear();
  if (!bound_) return;
  layers_.resize(bound_->layers.size());
  for (size_t l = 0; l < layers_.size(); ++l) {
    const AnimatorLayer& layer = bound_->layers[l];
    if (!layer.states.empty()) Enter(static_cast<int>(l), layer.defaultState, 0, 0);
  }
}

void Animator::UnknownState(const std::string& stateName) const {
  if (!bound_) {
    if (!warnedNoController_) {
      warnedNoController_ = true;
      LogWarning("animator on '{}': no controller, state '{}' not played", gameObject()->Name(), stateName);
    }
  } else {
    // The warning set lives in the controller, so animators sharing it log a missing state once
    // between them.
    bound_->WarnOnce("state:" + stateName, fmt::format("animator controller {}: no state '{}' (asked on '{}'), ignored",
                                                       bound_->name, stateName, gameObject()->Name()));
  }
}

// Looks up targets once per state entry so that applying a pose needs no path search. An object
// added under the root later is not picked up until the state is entered again. Bindings point
// into the clip's track list, which bound_ keeps alive.
void Animator::Bind(const AnimatorState& s, Playing& p) {
  p.bindings.clear();
  if (!s.clip) return;
  Transform* root = transform();
  for (const AnimationTrack& track : s.clip->tracks) {
    Binding b;
    b.track = &track;
    Transform* t = track.path.empty() ? root : root->Find(track.path);
    if (!t) {
      bound_->WarnOnce("path:" + s.clip->name + ":" + track.path,
                       fmt::format("animation clip {}: no object '{}' under '{}', track skipped", s.clip->name,
                                   track.path, gameObject()->Name()));
      continue;
    }
    b.target = t;
    if (track.property == TrackProperty::Field) {
      Component* found = nullptr;
      for (const auto& c : t->gameObject()->Components())
        if (c->Type().name == track.component) {
          found = c.get();
          break;
        }
      if (!found) {
        bound_->WarnOnce("comp:" + s.clip->name + ":" + track.path + ":" + track.component,
                         fmt::format("animation clip {}: no {} on '{}', track skipped", s.clip->name, track.component,
                                     t->gameObject()->Name()));
        continue;
      }
      Vector4 probe;
      int n = 0;
      // Only the success matters here: it proves that the field exists and holds numbers. The
      // value read is discarded.
      if (!GetComponentField(*found, track.field, probe, n)) {
        bound_->WarnOnce("field:" + s.clip->name + ":" + track.component + ":" + track.field,
                         fmt::format("animation clip {}: {} has no number field '{}', track skipped", s.clip->name,
                                     track.component, track.field));
        continue;
      }
      b.component = found;
    }
    p.bindings.push_back(b);
  }
}

// Both indices must be valid; callers check them or take them from the controller. There is one
// slot for a fading state, so entering C with a fade while A still fades into B drops A and blends
// from B.
void Animator::Enter(int layer, int state, float normalizedTime, float fade) {
  LayerRuntime& lr = layers_[layer];
  const AnimatorState& s = bound_->layers[layer].states[state];
  if (fade > 0 && lr.current.state >= 0) {
    lr.previous = std::move(lr.current);
    lr.fadeDuration = fade;
    lr.fadeElapsed = 0;
  } else {
    lr.previous = {};
    lr.fadeDuration = lr.fadeElapsed = 0;
  }
  lr.current = {};
  lr.current.state = state;
  // Normalised 2.5 on a 2 s clip starts at 5 s, keeping the whole loops. Negative input starts at
  // 0.
  lr.current.time = s.clip ? static_cast<double>(std::max(0.0f, normalizedTime)) * s.clip->length : 0.0;
  lr.current.fresh = true;
  Bind(s, lr.current);
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  CrossFade(stateName, 0, layer, normalizedTime);
}

void Animator::CrossFade(const std::string& stateName, float duration, int layer, float normalizedTime) {
  // Binding first lets a controller just assigned to the field be played straight away.
  if (controller.asset != bound_) SetController(controller.asset);
  if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size())) {
    if (bound_)
      bound_->WarnOnce(fmt::format("layer:{}", layer), fmt::format("animator controller {}: no layer {}, state '{}' not played",
                                                                   bound_->name, layer, stateName));
    else UnknownState(stateName);
    return;
  }
  const int state = bound_->layers[layer].FindState(stateName);
  if (state < 0) {
    UnknownState(stateName);
    return;
  }
  Enter(layer, state, normalizedTime, duration);
  // With a fade the weight is still 0, so values both states animate stay at the old state's pose,
  // while values only the new state animates take its value immediately.
  ApplyLayer(layer);
}

void Animator::SetTrigger(const std::string& name) {
  if (!bound_ || !bound_->HasTrigger(name)) {
    if (bound_)
      bound_->WarnOnce("trigger:" + name,
                       fmt::format("animator controller {}: no trigger '{}', ignored", bound_->name, name));
    return;
  }
  // Setting a trigger twice before a transition uses it counts once. It stays set until it is
  // consumed, reset or the controller is swapped.
  setTriggers_.insert(name);
}

void Animator::ResetTrigger(const std::string& name) { setTriggers_.erase(name); }

const AnimatorState* Animator::StateOf(int layer, const Playing& p) const {
  if (!bound_ || p.state < 0) return nullptr;
  return &bound_->layers[layer].states[p.state];
}

AnimatorStateInfo Animator::GetCurrentState(int layer) const {
  AnimatorStateInfo info;
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
  const Playing& p = layers_[layer].current;
  const AnimatorState* s = StateOf(layer, p);
  if (!s) return info;
  info.name = s->name;
  info.loop = s->loop;
  info.length = s->clip ? s->clip->length : 0;
  // The time is never clamped, so a state that does not loop also runs past 1 after its end.
  info.normalizedTime = info.length > 0 ? static_cast<float>(p.time / info.length) : 0;
  return info;
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].previous.state >= 0;
}

bool Animator::HasState(const std::string& stateName) const {
  // Falls back to the assigned controller so the question can be answered before it is bound.
  const auto& c = bound_ ? bound_ : controller.asset;
  if (!c) return false;
  for (const AnimatorLayer& l : c->layers)
    if (l.FindState(stateName) >= 0) return true;
  return false;
}

float Animator::GetClipLength(const std::string& stateName) const {
  const auto& c = bound_ ? bound_ : controller.asset;
  if (c) {
    for (const AnimatorLayer& l : c->layers) {
      const int i = l.FindState(stateName);
      // The first layer holding the name wins. A state without a clip gives 0 and logs nothing.
      if (i >= 0) return l.states[i].clip ? l.states[i].clip->length : 0;
    }
  }
  UnknownState(stateName);
  return 0;
}

// Moves the state time on and queues events in the span after t0 up to and including t1. Leaving
// t0 out means an event exactly on the border of two advances is sent once; a freshly entered
// state includes t0, so an event at its start is not lost.
void Animator::AdvancePlaying(const AnimatorState& s, Playing& p, float dt, bool collectEvents) {
  const double t0 = p.time;
  const double t1 = t0 + static_cast<double>(dt) * s.speed * speed;
  if (t1 <= t0) return;  // frozen: nothing passes, not even an event at the start
  p.time = t1;
  const bool inclusive = p.fresh;
  p.fresh = false;
  if (!collectEvents || !s.clip || s.clip->events.empty()) return;
  const double len = s.clip->length;
  const size_t first = pendingTimed_.size();
  for (const AnimationEvent& e : s.clip->events) {
    if (!s.loop) {
      if ((inclusive ? e.time >= t0 : e.time > t0) && e.time <= t1) pendingTimed_.push_back({e.time, e.code});
      continue;
    }
    // Occurrences e.time + k * len inside the advanced span, one per pass.
    double k = std::ceil((t0 - e.time) / len);
    // For an event at 0.4 in a 1 s loop advanced from 0.9 to 2.5, k is 1, the first hit is 1.4 and
    // the loop below adds 2.4.
    double at = e.time + k * len;
    // Covers rounding that lands just before t0, and a hit exactly on t0 that the previous advance
    // has already sent.
    if (at < t0 || (!inclusive && at <= t0)) at += len;
    for (int n = 0; at <= t1 && n < kMaxPassesPerAdvance; ++n, at += len) pendingTimed_.push_back({at, e.code});
  }
  // Events were gathered one by one with all their passes, so A at 0.2 and B at 0.6 over two loops
  // arrive as A A B B; sorting gives A B A B. Stability keeps clip order for equal times.
  std::stable_sort(pendingTimed_.begin() + static_cast<std::ptrdiff_t>(first), pendingTimed_.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.time < b.time; });
  for (size_t i = first; i < pendingTimed_.size(); ++i) pendingEvents_.push_back(pendingTimed_[i].code);
  pendingTimed_.resize(first);
}

// Takes at most one transition per call. The new state starts at time 0, so any overshoot of the
// old one is not carried over.
void Animator::CheckTransitions(int layer) {
  LayerRuntime& lr = layers_[layer];
  const AnimatorLayer& def = bound_->layers[layer];
  if (lr.current.state < 0) return;
  const AnimatorState& cur = def.states[lr.current.state];
  const double len = cur.clip ? cur.clip->length : 0;
  // A state without a clip counts as finished, so it can leave through an exit time of up to 1.
  // Loops are not wrapped: at 1.2 an exit time of 0.9 still passes.
  const double normalized = len > 0 ? lr.current.time / len : 1.0;
  // Any-state transitions first, then the current state's own, each in file order.
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorTransition& t : def.transitions) {
      if (pass == 0 ? t.from != -1 : t.from != lr.current.state) continue;
      if (pass == 0 && t.to == lr.current.state && !t.canTransitionToSelf) continue;
      if (!t.trigger.empty() && !setTriggers_.count(t.trigger)) continue;
      if (t.exitTime >= 0 && normalized < t.exitTime) continue;
      // Triggers are shared by all layers, and layers are checked in order, so the first one to
      // use a trigger takes it from those after it.
      if (!t.trigger.empty()) setTriggers_.erase(t.trigger);
      Enter(layer, t.to, 0, t.duration);
      // Enter has changed the current state; going on would test the new state's transitions in
      // the same call.
      return;
    }
  }
}

// Each layer advances, then checks transitions, then applies its pose, so a state entered here
// already shows its first frame.
void Animator::Advance(float dt) {
  if (controller.asset != bound_) SetController(controller.asset);
  if (!bound_) return;
  for (size_t l = 0; l < layers_.size(); ++l) {
    const int layer = static_cast<int>(l);
    LayerRuntime& lr = layers_[l];
    if (lr.previous.state >= 0) {
      // The faded-out state still sends its events: a blow landing late in an attack must not
      // be lost because the next state started blending in.
      AdvancePlaying(*StateOf(layer, lr.previous), lr.previous, dt, true);
      // The fade follows the animator's speed but not the state's: a 0.2 s fade at animator speed
      // 2 ends after 0.1 s of dt.
      lr.fadeElapsed += dt * speed;
      if (lr.fadeElapsed >= lr.fadeDuration) lr.previous = {};
    }
    if (lr.current.state >= 0) AdvancePlaying(*StateOf(layer, lr.current), lr.current, dt, true);
    CheckTransitions(layer);
    ApplyLayer(layer);
  }
  // Runs after the layer loop because a listener may call Play or SetController, which change or
  // rebuild the layers being walked.
  Dispatch();
}

void Animator::Evaluate() {
  // Layers write their values outright, without a weight, so a later layer wins where two animate
  // the same thing.
  for (size_t l = 0; l < layers_.size(); ++l) ApplyLayer(static_cast<int>(l));
}

void Animator::ApplyLayer(int layer) {
  LayerRuntime& lr = layers_[layer];
  const AnimatorState* cur = StateOf(layer, lr.current);
  if (!cur) return;
  const AnimatorState* prev = StateOf(layer, lr.previous);
  // With 0.05 s of a 0.2 s fade elapsed, the new state weighs 0.25.
  const float w = prev && lr.fadeDuration > 0 ? Clamp01(lr.fadeElapsed / lr.fadeDuration) : 1.0f;
  const float tCur = ClipTime(*cur, lr.current.time);
  const float tPrev = prev ? ClipTime(*prev, lr.previous.time) : 0;

  auto apply = [](const Binding& b, const Vector4& v) {
    Transform* t = b.target.Get();
    if (!t) return;
    switch (b.track->property) {
      case TrackProperty::LocalPosition: t->SetLocalPosition(Vector3(v)); break;
      case TrackProperty::LocalRotation: t->SetLocalRotation(glm::normalize(AsQuat(v))); break;
      case TrackProperty::LocalEulerAngles: t->SetLocalRotation(EulerToQuat(Vector3(v))); break;
      case TrackProperty::LocalScale: t->SetLocalScale(Vector3(v)); break;
      case TrackProperty::Active: {
        // The threshold also settles fades: from on to off, the blended value is 1 - w, so the
        // object switches off once the weight passes 0.5.
        const bool on = v.x >= 0.5f;
        if (t->gameObject()->ActiveSelf() != on) t->gameObject()->SetActive(on);
        break;
      }
      case TrackProperty::Field:
        if (Component* c = b.component.Get()) SetComponentField(*c, b.track->field, v, b.track->components);
        break;
    }
  };
  // Decides whether two tracks drive the same value. A quaternion track and an Euler track on one
  // object do not match, so they are not blended; the new state's is applied last and wins.
  auto same = [](const Binding& a, const Binding& b) {
    return a.target == b.target && a.track->property == b.track->property &&
           (a.track->property != TrackProperty::Field ||
            (a.component == b.component && a.track->field == b.track->field));
  };

  if (!prev || w >= 1.0f) {
    for (const Binding& b : lr.current.bindings) apply(b, b.track->Sample(tCur));
    return;
  }
  // Fading: what only the old state animates holds its last value; what both animate blends.
  for (const Binding& pb : lr.previous.bindings) {
    bool shared = false;
    for (const Binding& cb : lr.current.bindings)
      if (same(pb, cb)) {
        shared = true;
        break;
      }
    // The old state keeps advancing during the fade, so this value still moves. Once the fade ends
    // this state no longer writes it, and it stays as last set.
    if (!shared) apply(pb, pb.track->Sample(tPrev));
  }
  for (const Binding& cb : lr.current.bindings) {
    Vector4 v = cb.track->Sample(tCur);
    for (const Binding& pb : lr.previous.bindings)
      if (same(pb, cb)) {
        // The old sample comes first: old 0 and new 10 at weight 0.25 give 2.5.
        v = Blend(cb.track->property, pb.track->Sample(tPrev), v, w);
        break;
      }
    apply(cb, v);
  }
}

void Animator::Dispatch() {
  // A listener that calls Advance gets here again. The nested call returns, and its events stay
  // queued for a later Dispatch.
  if (pendingEvents_.empty() || dispatching_) return;
  dispatching_ = true;
  std::vector<int> events;
  // Emptying the member first keeps events queued by listeners apart from the list being walked.
  events.swap(pendingEvents_);
  // Listeners may add components while they handle an event: walk a copy of the list.
  std::vector<Ref<Component>> listeners;
  for (const auto& c : gameObject()->Components())
    if (dynamic_cast<AnimationEventListener*>(c.get())) listeners.emplace_back(c.get());
  for (int code : events) {
    for (const Ref<Component>& r : listeners) {
      Component* c = r.Get();
      // Checked for each event, because an earlier handler may have destroyed or disabled this
      // listener.
      if (!c || !c->IsActiveAndEnabled()) continue;
      dynamic_cast<AnimationEventListener*>(c)->OnAnimationEvent(code);
    }
  }
  dispatching_ = false;
}

void Animator::Update() {
  const float dt = updateMode == UpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  Advance(dt);
}

}  // namespace engine
