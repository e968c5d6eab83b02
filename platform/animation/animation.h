// Animation: keyframe clips, state machines and the Animator component that plays them.
//
// A clip (assets/animation/clips/<name>.json, shared and read-only once loaded) holds tracks
// addressed by a transform path relative to the animated object ("Body/ArmL", "" for the object
// itself). A track animates the transform (localPosition, localRotation, localEulerAngles,
// localScale), the object's active flag, or any float / vector field of one of the object's
// components by its data-file field name ("CanvasGroup" "alpha", "Image" "color"). Clips also
// carry integer events at clip times.
//
// A controller (assets/animation/controllers/<name>.json) lists layers; each layer has states
// (a clip, a speed, an optional loop override), a default state and transitions (from one state
// or any state, on a trigger and/or at an exit time, with a cross-fade). Triggers are named
// once per controller.
//
// Clip file:
//   { "length": 1.0, "loop": true,
//     "tracks": [ { "path": "Body/ArmL", "property": "localEulerAngles",
//                   "interpolation": "linear" | "hermite" | "step",
//                   "keys": [ [t, x, y, z], ... ] },
//                 { "path": "Panel", "component": "CanvasGroup", "field": "alpha",
//                   "keys": [ [0, 1], [0.5, 0] ] } ],
//     "events": [ { "time": 0.4, "code": 0 } ] }
// Rotation keys are Euler degrees. "localRotation" turns along the shortest arc between keys
// (the key angles become quaternions, blended by slerp; Hermite falls back to slerp);
// "localEulerAngles" interpolates the three angles as numbers before turning them into a
// rotation, so a key pair 0 -> 270 really turns three quarters round. Hermite tangents are
// Catmull-Rom (finite differences of the neighbouring keys, one-sided at the ends).
//
// Controller file:
//   { "triggers": [ "shoot0", "idle gun" ],
//     "layers": [ { "name": "Base", "defaultState": "idle00",
//                   "states": [ { "name": "idle00", "clip": "animation/clips/humanoid/idle00",
//                                 "speed": 1, "loop": true } ],
//                   "transitions": [ { "from": "any" | "<state>", "to": "shoot0",
//                                      "trigger": "shoot0", "exitTime": 0.9,
//                                      "duration": 0.1 } ] } ] }
// A transition fires when its trigger is set (the trigger is then consumed) and, when it has an
// exit time, once the state's normalised time has reached it. A transition with neither is
// ignored with a warning.
//
// Frame: Animator::Update (the component's Update, step 5 of the frame) advances every layer by
// the frame's scaled delta (time scale 0 freezes it) or, with UpdateMode::UnscaledTime, by the
// real delta; applies the poses; then delivers the clip events crossed during the advance to
// every running AnimationEventListener on the animator's object. An event is delivered once
// each time play passes its time, however long the frame and across loop wraps.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/fields.h"

namespace engine {

class Transform;

// ---------------------------------------------------------------------------------------------
// Clips

enum class Interpolation : int32_t { Linear = 0, Hermite = 1, Step = 2 };

enum class TrackProperty : int32_t {
  LocalPosition,
  LocalRotation,     // slerp between keys
  LocalEulerAngles,  // angles interpolated as numbers
  LocalScale,
  Active,            // the target object's active flag: on when the value is >= 0.5
  Field,             // a component field found by name
};

struct AnimationKey {
  float time = 0;  // [Units: s]
  Vector4 value{0};
};

struct AnimationTrack {
  std::string path;       // relative transform path; empty: the animated object
  TrackProperty property = TrackProperty::LocalPosition;
  std::string component;  // TrackProperty::Field: registered component type name
  std::string field;      // TrackProperty::Field: data field name ("alpha", "color", "a.b")
  int components = 3;     // how many numbers each key holds [Limit: 1..4]
  Interpolation interpolation = Interpolation::Linear;
  std::vector<AnimationKey> keys;  // sorted by time

  // Value at `time` (clamped to the first and last key).
  Vector4 Sample(float time) const;
};

struct AnimationEvent {
  float time = 0;  // [Units: s]
  int code = 0;
};

class AnimationClip {
 public:
  std::string name;  // asset path
  float length = 1;  // [Units: s] [Limit: > 0]
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time

  // Parses clip JSON. Problems are logged naming `source`; returns nullptr only when the text
  // is not a JSON object at all (bad tracks and keys are skipped).
  static std::shared_ptr<AnimationClip> Parse(const std::string& text, const std::string& source);
};

// ---------------------------------------------------------------------------------------------
// Controllers

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;  // null: an empty state (holds the pose)
  float speed = 1;                      // [Limit: >= 0]
  bool loop = false;                    // the clip's flag unless the state overrides it
};

struct AnimatorTransition {
  int from = -1;  // state index; -1: any state
  int to = 0;
  std::string trigger;   // empty: none
  float exitTime = -1;   // normalised; < 0: none
  float duration = 0;    // [Units: s] cross-fade
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;
  int FindState(const std::string& name) const;
};

class AnimatorController {
 public:
  std::string name;  // asset path
  std::vector<AnimatorLayer> layers;
  std::set<std::string> triggers;

  bool HasTrigger(const std::string& trigger) const { return triggers.count(trigger) > 0; }
  // Logs `message` the first time `key` is seen for this controller (bad names asked by code
  // would otherwise flood the log every frame).
  void WarnOnce(const std::string& key, const std::string& message) const;

  static std::shared_ptr<AnimatorController> Parse(const std::string& text, const std::string& source);

 private:
  mutable std::set<std::string> warned_;
};

// Loads "animation/clips/x" (assets/animation/clips/x.json; the extension may be given) once and
// shares it. The loaders behind AssetRef<AnimationClip> and AssetRef<AnimatorController>.
std::shared_ptr<AnimationClip> LoadAnimationClip(const std::string& path);
std::shared_ptr<AnimatorController> LoadAnimatorController(const std::string& path);
// Forgets the loaded clips and controllers (tools and tests that rewrite the files).
void ClearAnimationAssetCache();

// ---------------------------------------------------------------------------------------------
// Field access by name

// Sets the float / vector field `field` (a data-file field name; "a.b" reaches into a record)
// of `component` from the first `count` numbers of `value`. Int and bool fields take the
// rounded value; "enabled" goes through SetEnabled. Returns false when there is no such field
// of a number kind.
bool SetComponentField(Component& component, const std::string& field, const Vector4& value, int count);
// Reads such a field; false when there is none.
bool GetComponentField(Component& component, const std::string& field, Vector4& value, int& count);

// ---------------------------------------------------------------------------------------------
// The component

// Implemented by components that want the clip events of the animator on their object.
class AnimationEventListener {
 public:
  virtual ~AnimationEventListener() = default;
  virtual void OnAnimationEvent(int code) = 0;
};

struct AnimatorStateInfo {
  std::string name;           // empty when the layer plays nothing
  float normalizedTime = 0;   // whole loops included: 2.5 is half-way through the third pass
  float length = 0;           // [Units: s] the clip's length
  bool loop = false;
  bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Component {
  SP_COMPONENT(Animator)

 public:
  enum class UpdateMode : int32_t { Normal = 0, UnscaledTime = 1 };

  AssetRef<AnimatorController> controller;
  float speed = 1;                 // multiplies every state's speed [Limit: >= 0]
  bool keepStateOnDisable = false;  // keep the state and its time across disable / enable
  UpdateMode updateMode = UpdateMode::Normal;

  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<Animator>& m);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Plays `stateName` on `layer` from `normalizedTime` [Limit: >= 0] at once (the pose is
  // applied now). Unknown names are logged once and ignored.
  void Play(const std::string& stateName, int layer = 0, float normalizedTime = 0);
  // Blends from the current pose into `stateName` over `duration` seconds.
  void CrossFade(const std::string& stateName, float duration, int layer = 0, float normalizedTime = 0);
  // Play(stateName) from the start on layer 0; for events bound in data.
  void PlayState(const std::string& stateName) { Play(stateName); }
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const { return setTriggers_.count(name) > 0; }

  float Speed() const { return speed; }
  void SetSpeed(float s) { speed = s < 0 ? 0 : s; }

  // The state playing on `layer`; during a cross-fade, the state being faded into.
  AnimatorStateInfo GetCurrentState(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  bool HasState(const std::string& stateName) const;
  // [Units: s] the clip length of a state; 0 (logged once) for an unknown state.
  float GetClipLength(const std::string& stateName) const;
  int LayerCount() const { return static_cast<int>(layers_.size()); }

  // Swaps the controller (skins) and enters the default states.
  void SetController(std::shared_ptr<AnimatorController> c);
  // Advances by `dt` seconds of animation time now (tools, and the update itself).
  void Advance(float dt);
  // Re-applies the current pose without advancing.
  void Evaluate();

 private:
  struct Binding {
    const AnimationTrack* track = nullptr;
    Ref<Transform> target;
    Ref<Component> component;  // TrackProperty::Field
  };
  struct Playing {
    int state = -1;
    std::vector<Binding> bindings;  // resolved when the state is entered
    double time = 0;  // [Units: s] unwrapped state time
    bool fresh = true;  // the next advance includes events at its start time
  };
  struct LayerRuntime {
    Playing current;
    Playing previous;   // the state faded out of
    float fadeDuration = 0;
    float fadeElapsed = 0;
  };

  void ResetToDefaults();
  void Enter(int layer, int state, float normalizedTime, float fade);
  void CheckTransitions(int layer);
  void AdvancePlaying(const AnimatorState& s, Playing& p, float dt, bool collectEvents);
  void ApplyLayer(int layer);
  void Bind(const AnimatorState& s, Playing& p);
  const AnimatorState* StateOf(int layer, const Playing& p) const;
  void Dispatch();
  void UnknownState(const std::string& stateName) const;

  std::shared_ptr<AnimatorController> bound_;
  std::vector<LayerRuntime> layers_;
  std::set<std::string> setTriggers_;
  struct TimedEvent {
    double time;
    int code;
  };
  std::vector<TimedEvent> pendingTimed_;  // scratch for ordering one state's events
  std::vector<int> pendingEvents_;
  bool dispatching_ = false;
  bool resetOnEnable_ = false;
  mutable bool warnedNoController_ = false;
};

// Registers Animator, Ragdoll (platform/animation/ragdoll.h) and BodyViewer, and installs the clip
// and controller loaders. Call once before loading data that uses them.
void RegisterAnimationComponents();

}  // namespace engine
