/*
 * Plays small JSON clips through an Animator on a two-object body and checks the poses, events and
 * field values that come out. SetUp writes the clip and controller texts below into a temporary
 * assets folder, Load builds a scene around them and remembers the body, and the tests then
 * alternate calls on the animator with Step or RunSeconds. Results are read back through Arm,
 * Codes and the Fader's fields. The numeric tracks change at constant rates, so expected values
 * follow from the elapsed time. Two tests sample tracks directly, without an animator.
 */
#include <gtest/gtest.h>

#include "platform/animation/animation.h"
#include "platform/object/scene.h"
#include "platform/time/time.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// Collects the event codes the animator on its object sends.
class EventLog : public Component, public AnimationEventListener {
  SP_COMPONENT(EventLog)
 public:
  std::vector<int> codes;
  // Codes are kept in order of arrival, so comparing the whole vector checks order and count
  // together.
  void OnAnimationEvent(int code) override { codes.push_back(code); }
};

// Something else on the body that updates every frame, as every character has. (It also keeps
// the animator from being the last entry of the engine's update list, which the object model
// does not yet handle across a disable / enable.)
class Ticker : public Component {
  SP_COMPONENT(Ticker)
 public:
  int frames = 0;
  void Update() override { ++frames; }
};

// A component with number fields for property tracks, one of them inside a record.
struct Style {
  float width = 0;
  // The visited name becomes the last part of a dotted field name: "style.width" reaches this
  // member through the Fader.
  void Fields(FieldVisitor& v) { v("width", width); }
};
// Target of the fade clip's property tracks. The defaults matter as well: a test reads them back
// to prove that failed writes changed nothing.
class Fader : public Component {
  SP_COMPONENT(Fader)
 public:
  float alpha = 1;
  Vector4 tint{1, 1, 1, 1};
  Style style;
  // Tracks find fields by the names given here, not by the C++ member names, so a renamed string
  // has to be changed in the clip text too.
  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("alpha", alpha);
    v("tint", tint);
    v("style", style);
  }
};

// Clips and one controller written to a temporary assets folder.
const char* kMoveClip = R"({ "length": 2, "loop": false, "tracks": [
  { "path": "Arm", "property": "localPosition", "keys": [[0, 0, 0, 0], [2, 4, 0, 0]] } ] })";
// Both keys are equal, so the pose is constant. Arm at y 1 means idle and y 5 means shoot, while
// move travels along x at 2 units per second, which lets a test tell the playing state from the
// pose alone.
const char* kIdleClip = R"({ "length": 1, "loop": true, "tracks": [
  { "path": "Arm", "property": "localPosition", "keys": [[0, 0, 1, 0], [1, 0, 1, 0]] } ] })";
// The 0.5 s length and the event at 0.25 s fix the timing of the trigger and cross-fade tests. The
// event's code is 0, so a listener must not take 0 for "no event".
const char* kShootClip = R"({ "length": 0.5, "tracks": [
  { "path": "Arm", "property": "localPosition", "keys": [[0, 0, 5, 0], [0.5, 0, 5, 0]] } ],
  "events": [ { "time": 0.25, "code": 0 } ] })";
// 0.1 s loop with events at 0.02 (code 1) and 0.08 (code 2).
const char* kTickClip = R"({ "length": 0.1, "loop": true, "tracks": [],
  "events": [ { "time": 0.08, "code": 2 }, { "time": 0.02, "code": 1 } ] })";
// Non-looping, events at its start and its very end.
const char* kTurnClip = R"({ "length": 0.5, "tracks": [
  { "path": "Arm", "property": "localEulerAngles", "keys": [[0, 0, 0, 0], [0.5, 0, 180, 0]] } ],
  "events": [ { "time": 0, "code": 3 }, { "time": 0.5, "code": 1 } ] })";
// An empty path means the animator's own object. Each key is a time followed by as many values as
// the field has numbers: one for alpha, four for tint.
const char* kFadeClip = R"({ "length": 1, "loop": true, "tracks": [
  { "path": "", "component": "Fader", "field": "alpha", "keys": [[0, 1], [1, 0]] },
  { "path": "", "component": "Fader", "field": "tint", "keys": [[0, 1, 1, 1, 1], [1, 0, 0.5, 1, 0]] },
  { "path": "", "component": "Fader", "field": "style.width", "keys": [[0, 10], [1, 20]] },
  { "path": "Arm", "property": "active", "interpolation": "step", "keys": [[0, 1], [0.5, 0]] } ] })";

// The states refer to clips by asset path without the extension. "fast" shares its clip with
// "move" and differs only in speed, and "shoot" can be entered from any state but leaves by itself
// at the end of its clip.
const char* kController = R"({
  "triggers": [ "shoot" ],
  "layers": [ { "name": "Base", "defaultState": "idle",
    "states": [
      { "name": "idle", "clip": "animation/clips/t/idle" },
      { "name": "move", "clip": "animation/clips/t/move" },
      { "name": "shoot", "clip": "animation/clips/t/shoot" },
      { "name": "tick", "clip": "animation/clips/t/tick" },
      { "name": "turn", "clip": "animation/clips/t/turn" },
      { "name": "fade", "clip": "animation/clips/t/fade" },
      { "name": "fast", "clip": "animation/clips/t/move", "speed": 2 } ],
    "transitions": [
      { "from": "any", "to": "shoot", "trigger": "shoot" },
      { "from": "shoot", "to": "idle", "exitTime": 1 } ] } ] })";

class AnimatorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The component types must be registered before Load, because the scene text creates them by
    // name.
    RegisterAnimationComponents();
    ComponentRegistry::Register<EventLog>();
    ComponentRegistry::Register<Fader>();
    ComponentRegistry::Register<Ticker>();
    savedRoot_ = Assets::Root();
    Assets::SetRoot(dir_.Path());
    // The asset cache outlives a single test, so it is emptied once the root has changed;
    // otherwise a clip parsed under the same name earlier could be served instead of the files
    // written below.
    ClearAnimationAssetCache();
    dir_.Write("animation/clips/t/move.json", kMoveClip);
    dir_.Write("animation/clips/t/idle.json", kIdleClip);
    dir_.Write("animation/clips/t/shoot.json", kShootClip);
    dir_.Write("animation/clips/t/tick.json", kTickClip);
    dir_.Write("animation/clips/t/turn.json", kTurnClip);
    dir_.Write("animation/clips/t/fade.json", kFadeClip);
    dir_.Write("animation/controllers/t.json", kController);
  }
  void TearDown() override {
    // Some tests change the time scale, which is global. Resetting it here also covers a test that
    // stopped early at a failed ASSERT.
    Time::SetTimeScale(1);
    ClearAnimationAssetCache();
    Assets::SetRoot(savedRoot_);
    EngineTest::TearDown();
  }

  // An object "Body" with a child "Arm", an Animator on the controller given and the two test
  // components, loaded the way a level would load it.
  Animator* Load(const std::string& controller = "animation/controllers/t", const std::string& extra = "") {
    // The extra text is pasted straight after the controller value inside the Animator's record,
    // so it must be empty or begin with a comma, as in: , "updateMode": 1
    LoadSceneText("anim", R"({ "objects": [ { "name": "Body", "components": [
        { "type": "Animator", "controller": ")" + controller + "\"" + extra + R"( },
        { "type": "EventLog" }, { "type": "Fader" }, { "type": "Ticker" } ],
      "children": [ { "name": "Arm" } ] } ] })");
    body_ = GameObject::Find("Body");
    EXPECT_NE(body_, nullptr);
    // ASSERT cannot be used in a function that returns a value, so a missing body is reported with
    // EXPECT and passed on as null for the caller to assert on.
    return body_ ? body_->GetComponent<Animator>() : nullptr;
  }
  // Needs a successful Load first, since body_ is null until then. The position is looked up
  // afresh on each call, so it always shows the current pose.
  Vector3 Arm() const { return body_->transform()->Find("Arm")->LocalPosition(); }
  // Returns the listener's own vector, so a test can clear it between two phases.
  std::vector<int>& Codes() const { return body_->GetComponent<EventLog>()->codes; }

  TempDir dir_;
  std::filesystem::path savedRoot_;
  GameObject* body_ = nullptr;
};

// Length of one Step in seconds, the unit in which the expected poses are worked out.
constexpr float kFrame = 1.0f / 60.0f;

TEST_F(AnimatorTest, StartsInTheDefaultStateAndPlaysAStateFromANormalisedTime) {
  Animator* a = Load();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetCurrentState().name, "idle");
  EXPECT_FLOAT_EQ(Arm().y, 1.0f) << "the default state's pose is applied when the animator starts";

  // Start times are fractions of the clip: 0.5 of 2 s is 1 s, where a move of 2 units per second
  // has reached x 2.
  a->Play("move", 0, 0.5f);
  EXPECT_FLOAT_EQ(Arm().x, 2.0f) << "the pose at half of a 0..4 move is applied at once";
  Step();
  // One frame adds 2 units per second times the frame time to x, but only half a frame time to the
  // normalised time, because the clip lasts 2 s.
  EXPECT_NEAR(Arm().x, 2.0f + 2.0f * kFrame, 1e-4f);
  EXPECT_NEAR(a->GetCurrentState().normalizedTime, 0.5f + kFrame / 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(a->GetCurrentState().length, 2.0f);

  // State speed multiplies with the animator's: "fast" runs the same clip at twice the rate.
  a->Play("fast");
  a->SetSpeed(1.5f);
  Step();
  // The clip's 2 units per second, times the state speed 2 and the animator speed 1.5, give 6
  // units per second, or 0.1 after one frame.
  EXPECT_NEAR(Arm().x, 2.0f * 2.0f * 1.5f * kFrame, 1e-4f);

  // A non-looping clip holds its last pose while its time runs on.
  a->Play("move", 0, 0.9f);
  // The animator speed of 1.5 is still set. Starting at 1.8 s, one second of running adds 1.5 s
  // and reaches 3.3 s, a normalised time of about 1.65, while x stays at the last key.
  RunSeconds(1.0f);
  EXPECT_FLOAT_EQ(Arm().x, 4.0f);
  EXPECT_GT(a->GetCurrentState().normalizedTime, 1.0f);
}

TEST(AnimationTrackTest, InterpolatesEachWayBetweenKeys) {
  struct Case {
    const char* name;
    TrackProperty property;
    Interpolation interpolation;
    std::vector<AnimationKey> keys;
    float at;
    float expected;  // first component
  };
  // Each row isolates one rule: a step track keeps the earlier key's value right up to the next
  // key, and times outside the keys take the nearest key's value instead of extrapolating.
  const std::vector<Case> cases = {
      {"linear", TrackProperty::LocalPosition, Interpolation::Linear, {{0, Vector4(0)}, {1, Vector4(1)}, {2, Vector4(0)}}, 0.5f, 0.5f},
      {"step", TrackProperty::LocalPosition, Interpolation::Step, {{0, Vector4(0)}, {1, Vector4(1)}, {2, Vector4(0)}}, 0.9f, 0.0f},
      // Catmull-Rom tangents: 1 at the first key (one-sided), 0 at the peak: 0.125 + 0.5.
      {"hermite", TrackProperty::LocalPosition, Interpolation::Hermite, {{0, Vector4(0)}, {1, Vector4(1)}, {2, Vector4(0)}}, 0.5f, 0.625f},
      {"before first key", TrackProperty::LocalPosition, Interpolation::Linear, {{1, Vector4(3)}, {2, Vector4(5)}}, 0.0f, 3.0f},
      {"after last key", TrackProperty::LocalPosition, Interpolation::Hermite, {{1, Vector4(3)}, {2, Vector4(5)}}, 9.0f, 5.0f},
  };
  for (const Case& c : cases) {
    AnimationTrack t;
    t.property = c.property;
    t.interpolation = c.interpolation;
    t.keys = c.keys;
    EXPECT_NEAR(t.Sample(c.at).x, c.expected, 1e-5f) << c.name;
  }
}

TEST_F(AnimatorTest, EulerTracksTurnThroughTheAnglesAndRotationTracksTakeTheShortArc) {
  struct Case {
    const char* property;
    float expectedYaw;  // half-way from 0 to 270 degrees
  };
  // Euler angles are interpolated as plain numbers, so the middle of 0 and 270 is 135. As
  // rotations, 270 is the same as -90, and the shorter way passes through -45, which reads back as
  // 315.
  for (const Case& c : {Case{"localEulerAngles", 135.0f}, Case{"localRotation", 315.0f}}) {
    auto clip = AnimationClip::Parse(std::string(R"({ "length": 1, "tracks": [ { "path": "", "property": ")") +
                                         c.property + R"(", "keys": [[0, 0, 0, 0], [1, 0, 270, 0]] } ] })",
                                     "inline");
    ASSERT_EQ(clip->tracks.size(), 1u) << c.property;
    Vector4 v = clip->tracks[0].Sample(0.5f);
    // A rotation track samples to a quaternion stored as x, y, z, w, while the constructor takes w
    // first. An Euler track samples to angles that still have to be converted.
    const Quaternion q = clip->tracks[0].property == TrackProperty::LocalRotation
                             ? Quaternion(v.w, v.x, v.y, v.z)
                             : EulerToQuat(Vector3(v));
    EXPECT_NEAR(QuatToEuler(q).y, c.expectedYaw, 0.01f) << c.property;
  }
}

TEST_F(AnimatorTest, TriggerFiresItsTransitionOnceAndExitTimeReturns) {
  Animator* a = Load();
  ASSERT_NE(a, nullptr);
  a->SetTrigger("shoot");
  EXPECT_TRUE(a->IsTriggerSet("shoot"));
  // One frame is enough for the animator to see the trigger, change state and apply the new pose.
  Step();
  EXPECT_EQ(a->GetCurrentState().name, "shoot");
  EXPECT_FLOAT_EQ(Arm().y, 5.0f);
  EXPECT_FALSE(a->IsTriggerSet("shoot")) << "a transition consumes its trigger";

  // Slightly longer than the 0.5 s clip, so the run passes both the event at 0.25 s and the exit
  // at normalised time 1.
  RunSeconds(0.55f);
  EXPECT_EQ(a->GetCurrentState().name, "idle") << "exit time 1 brings the shot back to idle";
  EXPECT_EQ(Codes(), std::vector<int>{0}) << "the shot's event fired once on the way";

  // A trigger reset before the next update never fires.
  a->SetTrigger("shoot");
  a->ResetTrigger("shoot");
  // Three frames, although one was enough for the transition above, so a late firing would show as
  // well.
  Step(3);
  EXPECT_EQ(a->GetCurrentState().name, "idle");
}

TEST_F(AnimatorTest, CrossFadeBlendsThePoseOverItsDuration) {
  Animator* a = Load();
  ASSERT_NE(a, nullptr);
  a->Play("move", 0, 0.5f);  // Arm at (2, 0, 0)
  a->CrossFade("idle", 0.5f);  // towards (0, 1, 0)
  EXPECT_TRUE(a->IsInTransition());
  // The target counts as the current state from the moment the fade begins, even though the old
  // pose still has full weight.
  EXPECT_EQ(a->GetCurrentState().name, "idle");
  RunSeconds(0.25f);
  // Half-way through the fade; "move" advanced a quarter second meanwhile (x 2.5).
  EXPECT_NEAR(Arm().y, 0.5f, 0.02f);
  // Half of move's 2.5 plus half of idle's 0. The tolerance leaves room for the fade's progress
  // being sampled at whole frames.
  EXPECT_NEAR(Arm().x, 1.25f, 0.05f);
  // Brings the total to 0.55 s, just past the 0.5 s fade, so nothing of the old pose may remain.
  RunSeconds(0.3f);
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_FLOAT_EQ(Arm().y, 1.0f);
  EXPECT_FLOAT_EQ(Arm().x, 0.0f);

  // The state faded out of still sends the events it passes: a shot fired late in a clip that
  // is already blending away is not lost.
  a->Play("shoot", 0, 0.4f);  // its event is at 0.25 s of 0.5 s
  // The 0.4 above is normalised, so the shot starts at 0.2 s and reaches its event 0.05 s later, a
  // quarter of the way into this 0.2 s fade.
  a->CrossFade("idle", 0.2f);
  RunSeconds(0.25f);
  EXPECT_EQ(Codes(), std::vector<int>{0});
}

TEST_F(AnimatorTest, SpeedZeroAndTimeScaleZeroFreezeButUnscaledModeRunsOn) {
  struct Case {
    const char* name;
    float speed;
    float timeScale;
    bool unscaled;
    bool frozen;
  };
  // A fresh scene is loaded for each row, so body_ and the animator are replaced and nothing
  // carries over except the global time scale.
  for (const Case& c : {Case{"speed 0", 0, 1, false, true}, Case{"time scale 0", 1, 0, false, true},
                        Case{"time scale 0, unscaled mode", 1, 0, true, false}}) {
    Animator* a = Load("animation/controllers/t", c.unscaled ? R"(, "updateMode": 1)" : "");
    ASSERT_NE(a, nullptr);
    // A quarter of the 2 s clip puts Arm at x 1, the value a frozen animator must hold exactly.
    a->Play("move", 0, 0.25f);
    a->SetSpeed(c.speed);
    Time::SetTimeScale(c.timeScale);
    Step(10);
    if (c.frozen) {
      EXPECT_FLOAT_EQ(Arm().x, 1.0f) << c.name;
      EXPECT_FLOAT_EQ(a->GetCurrentState().normalizedTime, 0.25f) << c.name;
    } else {
      // Ten frames at 2 units per second add 20 frame times, about 0.33.
      EXPECT_NEAR(Arm().x, 1.0f + 20.0f * kFrame, 1e-4f) << c.name;
    }
    // Restored inside the loop so that the next row loads its scene at normal speed.
    Time::SetTimeScale(1);
  }
}

TEST_F(AnimatorTest, AStateFrozenAtItsStartSendsItsStartEventOnlyOnceItMoves) {
  Animator* a = Load();
  ASSERT_NE(a, nullptr);
  a->Play("turn");  // event 3 at 0 s
  a->SetSpeed(0);
  // The pose sits exactly on the event at 0 s for ten frames. The event must neither fire while
  // time stands still nor be skipped once time moves on.
  Step(10);
  EXPECT_TRUE(Codes().empty());
  a->SetSpeed(1);
  Step(3);
  EXPECT_EQ(Codes(), std::vector<int>{3});
}

TEST_F(AnimatorTest, EventsFireOncePerPassEvenWhenAFrameSpansSeveralLoops) {
  Animator* a = Load();
  ASSERT_NE(a, nullptr);
  a->Play("tick");
  Time::SetTimeScale(0.33f * 60.0f);  // one 1/60 s frame becomes 0.33 s of game time
  // The clip loops every 0.1 s, so this single frame covers 3.3 passes and must send the events of
  // each one in time order. The clip lists them in reverse, so the order cannot come from the
  // file.
  Step();
  // 0.02, 0.08, 0.12, 0.18, 0.22, 0.28, 0.32
  EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 1, 2, 1, 2, 1}));
  Codes().clear();
  Step();
  // 0.38, 0.42, 0.48, 0.52, 0.58, 0.62: nothing replayed from the first frame, nothing lost.
  EXPECT_EQ(Codes(), (std::vector<int>{2, 1, 2, 1, 2, 1}));
}

TEST_F(AnimatorTest, EventsAtTheEdgesOfAClipFireOnceInOrdinaryFrames) {
  Animator* a = Load();
  ASSERT_NE(a, nullptr);
  // Looping, frame by frame for one second: ten passes of each event.
  a->Play("tick");
  // The tenth pass sends its last event at 0.98 s and the eleventh would send its first at 1.02 s,
  // so a run that ends close to 1 s sees exactly ten of each code.
  RunSeconds(1.0f - 0.5f * kFrame);
  EXPECT_EQ(std::count(Codes().begin(), Codes().end(), 1), 10);
  EXPECT_EQ(std::count(Codes().begin(), Codes().end(), 2), 10);

  // Non-looping: the start event and the end event once each, none while the end pose holds.
  Codes().clear();
  a->Play("turn");
  // Four times the clip's length, so the end pose is held for about 1.5 s in which a repeated end
  // event would show up.
  RunSeconds(2.0f);
  EXPECT_EQ(Codes(), (std::vector<int>{3, 1}));
  EXPECT_NEAR(QuatToEuler(body_->transform()->Find("Arm")->LocalRotation()).y, 180.0f, 0.01f);

  // Only running listeners hear them.
  Codes().clear();
  // The listener is switched off while the animator keeps playing, so the silence comes from the
  // listener's state and not from a stopped clip.
  body_->GetComponent<EventLog>()->SetEnabled(false);
  a->Play("turn");
  RunSeconds(1.0f);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(AnimatorTest, DisablingKeepsTheStateOnlyWhenAsked) {
  struct Case {
    bool keep;
    const char* stateAfter;
    float timeAfter;
  };
  // Without the flag, enabling again starts over in the default state at time 0. With it, the
  // animator carries on from the state and time it was switched off in.
  for (const Case& c : {Case{true, "move", 0.5f}, Case{false, "idle", 0.0f}}) {
    Animator* a = Load("animation/controllers/t", c.keep ? R"(, "keepStateOnDisable": true)" : "");
    ASSERT_NE(a, nullptr);
    a->Play("move", 0, 0.5f);
    a->SetEnabled(false);
    Step(5);
    EXPECT_FLOAT_EQ(a->GetCurrentState().normalizedTime, 0.5f) << "a disabled animator does not run";
    a->SetEnabled(true);
    // Checked before any further Step, so the state has to be settled by the time SetEnabled
    // returns.
    EXPECT_EQ(a->GetCurrentState().name, c.stateAfter) << "keep " << c.keep;
    EXPECT_FLOAT_EQ(a->GetCurrentState().normalizedTime, c.timeAfter) << "keep " << c.keep;
  }
}

TEST_F(AnimatorTest, PropertyTracksSetComponentFieldsByName) {
  Animator* a = Load();
  ASSERT_NE(a, nullptr);
  a->Play("fade", 0, 0.5f);
  const Fader* f = body_->GetComponent<Fader>();
  // At the middle of the 1 s clip, alpha is half-way from 1 to 0, tint.y half-way from 1 to 0.5,
  // and width half-way from 10 to 20. No Step is needed because Play applies the pose at once.
  EXPECT_FLOAT_EQ(f->alpha, 0.5f);
  EXPECT_FLOAT_EQ(f->tint.y, 0.75f);
  EXPECT_FLOAT_EQ(f->tint.w, 0.5f);
  EXPECT_FLOAT_EQ(f->style.width, 15.0f) << "a dotted name reaches into a record";
  Transform* arm = body_->transform()->Find("Arm");
  // The second key lies exactly at 0.5 and already counts there. Stepping back to 0.25 returns to
  // the first key and switches the child on again.
  EXPECT_FALSE(arm->gameObject()->ActiveSelf()) << "an active track switches the child off";
  a->Play("fade", 0, 0.25f);
  EXPECT_TRUE(arm->gameObject()->ActiveSelf());
}

TEST_F(AnimatorTest, FieldAccessByNameReportsWhatItCannotFind) {
  GameObject* go = GameObject::Create("f");
  Fader* f = go->AddComponent<Fader>();
  Vector4 v;
  int n = 0;
  // On success the value goes into v and its number of components into n, here four for a Vector4.
  EXPECT_TRUE(GetComponentField(*f, "tint", v, n));
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(SetComponentField(*f, "enabled", Vector4(0), 1));
  EXPECT_FALSE(f->Enabled()) << "'enabled' goes through SetEnabled";
  // In turn: a misspelt name, a record instead of a number inside it, a member the record lacks,
  // and a nested name without its prefix.
  for (const char* missing : {"alpah", "style", "style.height", "width"})
    EXPECT_FALSE(SetComponentField(*f, missing, Vector4(3), 1)) << missing;
  // Both fields still hold their defaults, so a refused write leaves the component as it was.
  EXPECT_FLOAT_EQ(f->alpha, 1.0f);
  EXPECT_FLOAT_EQ(f->style.width, 0.0f);
}

TEST_F(AnimatorTest, UnknownStatesAndTriggersAreLoggedOnceAndIgnored) {
  Animator* a = Load();
  ASSERT_NE(a, nullptr);
  a->Play("move", 0, 0.5f);
  // The animator is already playing a valid state, so the lines counted below come from the
  // unknown names.
  CaptureLog();
  a->Play("nope");
  a->CrossFade("nope", 0.2f);
  EXPECT_FLOAT_EQ(a->GetClipLength("nope"), 0.0f);
  a->SetTrigger("nada");
  a->SetTrigger("nada");
  // Play, CrossFade and GetClipLength all asked for the same missing state, yet a single line is
  // expected, which keeps a call made every frame from flooding the log.
  EXPECT_EQ(std::count_if(logged_.begin(), logged_.end(),
                          [](const std::string& l) { return l.find("'nope'") != std::string::npos; }),
            1);
  EXPECT_EQ(std::count_if(logged_.begin(), logged_.end(),
                          [](const std::string& l) { return l.find("'nada'") != std::string::npos; }),
            1);
  EXPECT_EQ(a->GetCurrentState().name, "move");
  EXPECT_FALSE(a->HasState("nope"));
  EXPECT_TRUE(a->HasState("shoot"));
  EXPECT_FLOAT_EQ(a->GetClipLength("shoot"), 0.5f);
}

TEST_F(AnimatorTest, BadDataIsLoggedWithItsFileAndPlaysSafely) {
  struct Case {
    const char* name;
    const char* controller;  // file content; null: no file
    const char* clip;        // content of animation/clips/bad/c.json
    const char* expectLog;
  };
  const std::vector<Case> cases = {
      {"missing controller", nullptr, "{}", "animation/controllers/bad.json"},
      {"controller not JSON", "{ layers: ", "{}", "animator controller animation/controllers/bad.json"},
      {"transition to nowhere",
       R"({ "layers": [ { "states": [ { "name": "a" } ], "transitions": [ { "to": "zz", "trigger": "x" } ] } ] })", "{}",
       "names an unknown state"},
      {"clip key of the wrong size",
       R"({ "layers": [ { "states": [ { "name": "a", "clip": "animation/clips/bad/c" } ] } ] })",
       R"({ "tracks": [ { "path": "Arm", "property": "localScale", "keys": [[0, 1, 1]] } ] })",
       "animation clip animation/clips/bad/c.json: track 0: key"},
      {"track path not in the body",
       R"({ "layers": [ { "states": [ { "name": "a", "clip": "animation/clips/bad/c" } ] } ] })",
       R"({ "tracks": [ { "path": "Leg", "property": "localScale", "keys": [[0, 1, 1, 1]] } ] })", "no object 'Leg'"},
  };
  for (const Case& c : cases) {
    // The rows reuse the same two file names, so without this a row would be given the data parsed
    // for the one before it.
    ClearAnimationAssetCache();
    // Clears away the controller of an earlier row. Removing a file that does not exist is not an
    // error here, so the first row passes too.
    std::filesystem::remove(dir_.Path() / "animation/controllers/bad.json");
    if (c.controller) dir_.Write("animation/controllers/bad.json", c.controller);
    dir_.Write("animation/clips/bad/c.json", c.clip);
    logged_.clear();
    CaptureLog();
    Animator* a = Load("animation/controllers/bad");
    // Even with unusable data the component itself must be created, so that callers holding an
    // animator keep working.
    ASSERT_NE(a, nullptr) << c.name;
    a->Play("a");
    Step(3);
    EXPECT_TRUE(Logged(c.expectLog)) << c.name;
    // None of the rows contains a track that can be applied to Arm, so it must stay at the origin
    // through Play and three frames.
    EXPECT_EQ(Arm(), Vector3(0)) << c.name;
  }
}

}  // namespace
