// Fixture of the in-level display tests: a level root carrying a recording level controller,
// and under it a display canvas with the pieces a HUD template has (touch pad, joystick,
// clock, countdown, time-out label, tutorials, revive panel with bar, label and skip button).
// Everything the display asks of its level, and of the screen manager, is written to `calls`.
#pragma once

#include <string>
#include <vector>

#include "core/stage_controller.h"
#include "core/steering.h"
#include "tests/ui/screens_fixture.h"
#include "ui/level_huds.h"

namespace hud_test {

// One log shared by the level, the character and the screens, so the order of its entries is the
// order of the calls across them. It outlives a single test, so SetUp empties it.
inline std::vector<std::string> calls;

// Rounds both parts to whole numbers so that entries compare as exact text: (539.6, 0.2) becomes
// "540,0".
inline std::string Vec(const engine::Vector2& v) {
  return std::to_string(static_cast<int>(std::round(v.x))) + "," + std::to_string(static_cast<int>(std::round(v.y)));
}

// The base steps a display calls.
class PlainLevel final : public core::SingleLevelController {
  SP_COMPONENT(PlainLevel)
 public:
  void TimeUp() override { calls.push_back("TimeUp"); }
  void StartGame() override { calls.push_back("StartGame"); }
  void StartLevel() override { calls.push_back("StartLevel"); }
  // The "control" prefix sets this apart from the "character" entries that Runner writes for the
  // same kind of vector.
  void HandleJoystickControl(const engine::Vector2& d) override { calls.push_back("control " + Vec(d)); }
  void HandleJoystickRelease() override { calls.push_back("release"); }
};

// Logs the index of the chosen step with its name, so a test can tell which step was passed on,
// for example "step 2".
class BridgeLevel final : public ui::GlassBridgeLink {
  SP_COMPONENT(BridgeLevel)
 public:
  void OnChooseStep(int index) override { calls.push_back("step " + std::to_string(index)); }
  void StartLevel() override { calls.push_back("StartLevel"); }
  void WatchAdsHint() override { calls.push_back("WatchAdsHint"); }
  void WatchAdsRevive() override { calls.push_back("WatchAdsRevive"); }
  void SkipRevive() override { calls.push_back("SkipRevive"); }
};

class CandyLevel final : public ui::CandyCarveLink {
  SP_COMPONENT(CandyLevel)
 public:
  // A start tap does not change this; a test sets it to false by hand to get a level that is not
  // ready.
  bool ready = true;
  bool IsReadyToStart() const override { return ready; }
  void OnStartLevelTap() override { calls.push_back("StartTap"); }
  void Fail() override { calls.push_back("Fail"); }
  void WatchAdsRevive() override { calls.push_back("WatchAdsRevive"); }
  void SkipRevive() override { calls.push_back("SkipRevive"); }
};

// Unlike CandyLevel, this one ends its own readiness on the first start tap, so the display finds
// it not ready from then on.
class RedLevel final : public ui::RedLightLink {
  SP_COMPONENT(RedLevel)
 public:
  bool ready = true;
  bool IsReadyToStart() const override { return ready; }
  void OnStartLevelTap() override {
    calls.push_back("StartTap");
    ready = false;  // the level is under way: no more start taps
  }
  void OnControlDrag(const engine::Vector2& d) override { calls.push_back("drag " + Vec(d)); }
  void StopLevel() override { calls.push_back("StopLevel"); }
  void WatchAdsRevive() override { calls.push_back("WatchAdsRevive"); }
  void SkipRevive() override { calls.push_back("SkipRevive"); }
};

// The player's character.
class Runner final : public engine::Component, public core::Steerable {
  SP_COMPONENT(Runner)
 public:
  // Straight-ahead steering is counted here and kept out of the log, so it does not crowd the
  // entries a test compares.
  int aheads = 0;
  void HandleControl(const engine::Vector2& m) override {
    // Only exactly (0, 1) counts as ahead; (1, 0) is logged as "character 1,0".
    if (m == engine::Vector2(0, 1)) ++aheads;
    else calls.push_back("character " + Vec(m));
  }
  // The delay is cut to whole seconds, so 1.9 is logged as "stop 1".
  void OnRelease(float delay) override { calls.push_back("stop " + std::to_string(static_cast<int>(delay))); }
};

// Takes the place of the real screen manager. Level breaks and result clearing run their callback
// at once, so whatever waits on a fade carries on inside the same call. ShowRateUs drops both of
// its callbacks, and only switching the in-game UI is logged.
class RecordingScreens final : public core::StageScreens {
 public:
  void SwitchStageUI(bool) override {}
  void ShowLevelBreak(std::function<void()> cb, float, float) override {
    if (cb) cb();
  }
  void ShowNewDay() override {}
  void SetInGameUIActive(bool active) override { calls.push_back(active ? "in-game ui on" : "in-game ui off"); }
  void SetEndResultLabelActive(bool, bool) override {}
  void ShowGameEnd(bool) override {}
  void ClearResultScreen(std::function<void()> cb) override {
    if (cb) cb();
  }
  void ShowRateUs(std::function<void()>, std::function<void()>) override {}
  void UpdateLevelProgress(float) override {}
};

class HudTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    calls.clear();
    // Set after the base SetUp and cleared again in TearDown, because the registered pointer leads
    // to a member of this fixture.
    core::StageScreens::SetCurrent(&screens_);
  }
  void TearDown() override {
    // Cleared before the base tears the engine down, so objects destroyed there find no current
    // screens and log nothing through them.
    core::StageScreens::SetCurrent(nullptr);
    ScreensTest::TearDown();
  }

  engine::Text* MakeText(const std::string& name, engine::GameObject* parent) {
    auto* go = engine::GameObject::Create(name, parent->transform());
    go->AddComponent<engine::RectTransform>()->SizeDelta = {400, 100};
    return go->AddComponent<engine::Text>();
  }

  // A level root with `Level` and a display `Hud` under it, every reference filled in.
  template <class Hud, class Level>
  Hud* Build() {
    // The level sits on the root above the canvas and is in place before the display component is
    // added.
    engine::GameObject* root = engine::GameObject::Create("Level");
    level_ = root->AddComponent<Level>();
    engine::GameObject* canvas = MakeCanvas();
    canvas->transform()->SetParent(root->transform(), false);
    canvas->AddComponent<engine::CanvasScaler>();
    Hud* hud = canvas->AddComponent<Hud>();

    engine::GameObject* pad = MakeElement("TouchPad", canvas, {540, 960}, {1080, 1920});
    hud->touchPad = pad->GetComponent<engine::Image>();
    engine::GameObject* area = MakeElement("Joystick", canvas, {540, 960}, {1080, 1920});
    // The joystick area covers the same 1080x1920 as the touch pad and is made after it, so its
    // image must not take the touches meant for the pad.
    area->GetComponent<engine::Image>()->RaycastTarget = false;
    auto* stick = area->AddComponent<engine::Joystick>();
    engine::GameObject* base = engine::GameObject::Create("Base", area->transform());
    auto* baseRect = base->AddComponent<engine::RectTransform>();
    baseRect->SizeDelta = {200, 200};
    engine::GameObject* handle = engine::GameObject::Create("Handle", base->transform());
    stick->Background = baseRect;
    stick->Handle = handle->AddComponent<engine::RectTransform>();
    hud->joystick = stick;

    engine::GameObject* timer = MakeElement("Timer", canvas, {540, 1800}, {300, 100});
    hud->timer = timer;
    // The timer and the countdown start inactive, while the time-out label further down is active
    // but transparent. A test can then see the display bring each of them up.
    timer->SetActive(false);
    hud->txtClock = MakeText("Clock", timer);
    hud->timeFill = MakeElement("Fill", timer, {150, 50}, {300, 100})->GetComponent<engine::Image>();
    hud->txtCountDown = MakeText("CountDown", canvas);
    hud->txtCountDown->gameObject()->SetActive(false);
    hud->timeOutText = MakeText("TimeOut", canvas);
    hud->timeOutText->Color.w = 0;
    // All three tutorials lie at the same place, so a test tells them apart by their index in the
    // list.
    for (int i = 0; i < 3; ++i) hud->tut.emplace_back(MakeElement("Tut", canvas, {540, 600}, {600, 200}));

    engine::GameObject* revive = MakeElement("Revive", canvas, {540, 960}, {1080, 1920});
    auto* group = revive->AddComponent<engine::CanvasGroup>();
    // The revive panel starts closed, with alpha 0 and no touch blocking, so its full-screen size
    // does not cover the touch pad.
    ui::SetGroup(group, 0, false);
    hud->canvasRevive = group;
    hud->txtRevivalDelayCount = MakeText("Seconds", revive);
    hud->txtRevivalDelayCount->SetText("5");
    engine::GameObject* bar = MakeElement("Bar", revive, {540, 960}, {300, 300});
    auto* progress = bar->AddComponent<ui::UIProgress>();
    progress->fill = bar->GetComponent<engine::Image>();
    hud->revivalCountDownProgress = progress;
    hud->btnSkipRevive = MakeElement("Skip", revive, {540, 400}, {400, 120});
    hud->btnSkipRevive->SetActive(false);
    // The frame runs only now that the references are filled in, so Start finds them. A test that
    // wants a different set-up changes it after Build returns.
    Step();
    return hud;
  }

  engine::CanvasGroup* Revive(ui::UISingleLevel* hud) { return hud->canvasRevive.Get(); }
  // Frames of real time (the deterministic clock's frames last 1/60 s whatever the time scale).
  void StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds * 60))); }

  RecordingScreens screens_;
  // Null until Build runs. It has the base type, so a test that needs a level's own fields, such
  // as ready, has to cast it to the type it built.
  core::SingleLevelController* level_ = nullptr;
};

}  // namespace hud_test
