/*
 * Drives the level displays with injected touches and counted frames, then checks what they show
 * and what they ask of their level. The fixtures build a display together with a matching level,
 * and the requests arrive as strings in the shared `calls` list, in order. Sixty steps make one
 * second, so the clock tests place their checks between whole seconds. Where a test needs a single
 * request judged alone, it clears the list first or compares only the last entry.
 */
#include "ui/level_huds.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/level_controller.h"
#include "tests/ui/hud_fixture.h"

using namespace engine;
using namespace hud_test;

namespace {

// The cast turns the signed distance that std::count returns into a plain int, to match the
// literals it is compared with.
int Count(const std::string& call) { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
// The comparison is with pure opaque red, so a display that used another shade or a partial alpha
// would count as not red.
bool IsRed(const Text* t) { return t->Color == Vector4(1, 0, 0, 1); }

// ---- candy carving ----

class CarveCandyTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    hud_ = Build<ui::UICarveCandy, CandyLevel>();
    hud_->txtTimer = hud_->txtClock;  // one label for both, as the template does
  }
  ui::UICarveCandy* hud_ = nullptr;
};

TEST_F(CarveCandyTest, KeepsItsTouchPadAndFindsItsGameAbove) {
  EXPECT_TRUE(hud_->touchPad->RaycastTarget);
  EXPECT_EQ(hud_->Game(), level_);
}

TEST_F(CarveCandyTest, ClockTurnsRedFromNineAndFailsOneSecondAfterZero) {
  hud_->StartTimer(11);
  Text* clock = hud_->txtClock.Get();
  EXPECT_TRUE(hud_->timer->ActiveSelf());
  EXPECT_EQ(clock->GetText(), "00:11");
  struct Tick {
    const char* label;
    bool red;
  };
  // Row k, counted from one, is read at k + 0.5 seconds and must show 11 - k: the first row 00:10,
  // the eleventh 00:00. Red begins at the second row, with nine seconds left.
  const Tick ticks[] = {{"00:10", false}, {"00:09", true}, {"00:08", true}, {"00:07", true}, {"00:06", true},
                        {"00:05", true},  {"00:04", true}, {"00:03", true}, {"00:02", true}, {"00:01", true},
                        {"00:00", true}};
  Step(30);  // half a second in: the ticks come on the whole seconds
  for (const Tick& t : ticks) {
    Step(60);
    EXPECT_EQ(clock->GetText(), t.label);
    EXPECT_EQ(IsRed(clock), t.red) << t.label;
  }
  EXPECT_EQ(Count("Fail"), 0);
  // Zero stays on the label for a whole second. The failure comes at 12 seconds, between this
  // check at 12.5 and the one before it at 11.5.
  Step(60);
  EXPECT_EQ(Count("Fail"), 1);
  EXPECT_EQ(clock->GetText(), "00:00");
  // Three more seconds would expose a clock that keeps ticking and fails the level again.
  Step(180);
  EXPECT_EQ(Count("Fail"), 1);
}

TEST_F(CarveCandyTest, RestartingTheClockReplacesTheRunningOne) {
  hud_->StartTimer(5);
  Step(30);
  hud_->StartTimer(5);
  // 65 frames after the restart the new clock has ticked once, at frame 60. The old one, started
  // 30 frames earlier, would also have ticked at frame 30 and taken the label below 00:04.
  Step(65);
  EXPECT_EQ(hud_->txtClock->GetText(), "00:04") << "one tick a second, not two";
  // The total is now 365 frames: zero comes at 300 and the failure at 360, so exactly one is due.
  Step(60 * 5);
  EXPECT_EQ(Count("Fail"), 1);
}

TEST_F(CarveCandyTest, StopEndsTheClockAndHidesTheToggledParts) {
  hud_->uiToToggles = {hud_->timer};
  hud_->StartTimer(2);
  // 70 frames pass the first tick, leaving 00:01. The 300 frames after the stop run well beyond
  // the point where this clock would have failed the level.
  Step(70);
  hud_->Stop();
  Step(300);
  EXPECT_EQ(Count("Fail"), 0);
  EXPECT_EQ(hud_->txtClock->GetText(), "00:01");
  EXPECT_FALSE(hud_->timer->ActiveSelf());
}

TEST_F(CarveCandyTest, FirstClickWhileReadyStartsTheLevelOnce) {
  auto* level = static_cast<CandyLevel*>(level_);
  level->ready = false;
  // A tap on a level that is not ready must leave the tutorial piece up and must not use up the
  // single start, since the next tap still has to work.
  Tap(Px(540, 900));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(hud_->tut[2]->ActiveSelf());
  level->ready = true;
  Tap(Px(540, 900));
  Tap(Px(300, 900));
  EXPECT_EQ(calls, std::vector<std::string>{"StartTap"});
  EXPECT_FALSE(hud_->tut[2]->ActiveSelf());
}

// ---- glass bridge ----

class GlassBridgeTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    stage_ = GameObject::Create("Stage")->AddComponent<core::StageController>();
    levels_ = GameObject::Create("Levels")->AddComponent<core::LevelController>();
    hud_ = Build<ui::UIGlassBridge, BridgeLevel>();
    // The level comes into being inside Build, so it can be handed to the level controller only
    // afterwards.
    levels_->Level = level_;
  }
  core::StageController* stage_ = nullptr;
  core::LevelController* levels_ = nullptr;
  ui::UIGlassBridge* hud_ = nullptr;
};

TEST_F(GlassBridgeTest, ClicksBeforeReadinessStartTheLevelOnlyOnce) {
  Tap(Px(200, 900));
  EXPECT_EQ(calls, std::vector<std::string>{"StartLevel"});
  EXPECT_EQ(stage_->CurrentStage, core::StageScreen::InGame);
  // The level has been started but SetLevelReady has not been called. A tap in this gap must
  // neither start it again nor pick a pane.
  Tap(Px(900, 900));
  EXPECT_EQ(calls, std::vector<std::string>{"StartLevel"}) << "a second click before readiness does nothing";
}

TEST_F(GlassBridgeTest, ClickPicksThePaneOfTheScreenHalf) {
  level_->SetLevelReady(true);
  const struct {
    float x;
    const char* call;
  } cases[] = {{10, "step 0"}, {539, "step 0"}, {540, "step 1"}, {1070, "step 1"}};
  // The screen is 1080 wide, so the halves meet at 540: x = 539 still picks pane 0 and x = 540
  // already picks pane 1.
  for (const auto& c : cases) {
    calls.clear();
    Tap({c.x, 960});
    EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.x;
  }
  // Presses and releases alone choose nothing (the bridge has no joystick).
  calls.clear();
  Press({900, 960});
  EXPECT_TRUE(calls.empty());
}

TEST_F(GlassBridgeTest, StopHidesTheTouchPadAndHintAndCelebratesOnlyAWin) {
  auto* hint = MakeElement("Hint", hud_->gameObject(), {900, 200}, {200, 200})->AddComponent<CanvasGroup>();
  hud_->canvasBtnHint = hint;
  hud_->ShowBtnHint();
  // Twenty frames, a third of a second, let the fade finish before the alpha is read.
  Step(20);
  EXPECT_NEAR(hint->Alpha, 1, 1e-4f);
  EXPECT_TRUE(hint->BlocksRaycasts);
  hud_->Stop(false);
  Step(20);
  EXPECT_FALSE(hud_->touchPad->gameObject()->ActiveSelf());
  EXPECT_NEAR(hint->Alpha, 0, 1e-4f);
  // Alpha and raycast blocking have to change together, or an invisible hint would go on catching
  // touches.
  EXPECT_FALSE(hint->BlocksRaycasts);
  hud_->StartGame();
  EXPECT_TRUE(hud_->touchPad->gameObject()->ActiveSelf());
  // Hiding the revive offer brings the hint back.
  hud_->HideRevivalOption();
  Step(20);
  EXPECT_NEAR(hint->Alpha, 1, 1e-4f);
}

// ---- red light, green light ----

class RedLightTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    stage_ = GameObject::Create("Stage")->AddComponent<core::StageController>();
    runner_ = GameObject::Create("Player")->AddComponent<Runner>();
    stage_->MainCharacter = runner_;
    hud_ = Build<ui::UIRedLight, RedLevel>();
    Step();
  }
  core::StageController* stage_ = nullptr;
  Runner* runner_ = nullptr;
  ui::UIRedLight* hud_ = nullptr;
};

TEST_F(RedLightTest, HoldingRunsAheadEachPhysicsStepAndLiftingStopsAtOnce) {
  Press(Px(540, 900));
  EXPECT_EQ(calls, std::vector<std::string>{"StartTap"});
  // The count is taken after the press, so only commands given while the finger rests are
  // measured.
  const int before = runner_->aheads;
  Step(30);
  // Thirty frames are half a second, so the bound asks for at least 50 commands a second.
  EXPECT_GE(runner_->aheads - before, 25) << "one straight-ahead command per physics step";
  Release(Px(540, 900));
  EXPECT_EQ(calls.back(), "stop 0");
  const int held = runner_->aheads;
  Step(30);
  EXPECT_EQ(runner_->aheads, held);

  // A later press (no longer ready to start) runs again without a second start tap.
  Press(Px(540, 900));
  Step(10);
  EXPECT_GT(runner_->aheads, held);
  EXPECT_EQ(Count("StartTap"), 1);
  Release(Px(540, 900));
}

TEST_F(RedLightTest, DraggingSteersThroughTheLevelInsteadOfRunningAhead) {
  Press(Px(540, 900));
  Move(Px(560, 900));
  // The first short move begins the drag, and the count is read after it. Straight-ahead commands
  // given between press and drag therefore do not spoil the comparison.
  const int before = runner_->aheads;
  Move(Px(900, 900));
  Step(20);
  EXPECT_EQ(runner_->aheads, before) << "no straight-ahead run while dragging";
  EXPECT_EQ(calls.back(), "drag 1,0");
  Release(Px(900, 900));
  EXPECT_EQ(calls.back(), "stop 0");
  // The level can force a release with no touch at hand.
  hud_->OnPointerUp(nullptr);
  // One stop came from the real release and one from the call without an event, so the handler
  // must not read its argument unchecked.
  EXPECT_EQ(Count("stop 0"), 2);
}

TEST_F(RedLightTest, ClockTurnsRedAtTenAndTimesOutAfterZero) {
  hud_->StartClock(11, nullptr);
  Text* clock = hud_->txtClock.Get();
  EXPECT_EQ(clock->GetText(), "00:11");
  // One tick has passed after 90 frames. Red starts at ten here, one second earlier than on the
  // candy clock.
  Step(30 + 60);
  EXPECT_EQ(clock->GetText(), "00:10");
  EXPECT_TRUE(IsRed(clock));
  // Ten plus two makes twelve, and the next tick brings the label to 00:11. That is above the
  // threshold, yet the colour is not turned back.
  hud_->AddTime(2);
  Step(60);
  EXPECT_EQ(clock->GetText(), "00:11");
  EXPECT_TRUE(IsRed(clock)) << "extra time keeps the red";
  // Eleven more ticks reach zero, and the time-out follows one second later, as the two checks
  // around the last step show.
  Step(60 * 11);
  EXPECT_EQ(clock->GetText(), "00:00");
  EXPECT_FALSE(static_cast<RedLevel*>(level_)->IsTimeOut);
  Step(60);
  EXPECT_TRUE(static_cast<RedLevel*>(level_)->IsTimeOut);
  EXPECT_EQ(Count("StopLevel"), 1);
}

// ---- hide and seek ----

TEST_F(HudTest, BloodyFactoryShowsOneDotPerCaughtHuman) {
  auto* hud = Build<ui::UIBloodyFactory, PlainLevel>();
  for (int i = 0; i < 3; ++i) hud->humanCaughtDots.emplace_back(MakeElement("Dot", hud->gameObject(), {0, 0}, {10, 10}));
  const struct {
    int caught;
    std::vector<bool> shown;
  } cases[] = {{0, {false, false, false}}, {2, {true, true, false}}, {5, {true, true, true}}};
  // Dots fill from the front. A count of 5 with three dots lights all three and must not index
  // past the end of the list.
  for (const auto& c : cases) {
    hud->UpdateHumanCaught(c.caught);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(hud->humanCaughtDots[i]->ActiveSelf(), c.shown[i]) << c.caught << " " << i;
  }
}

}  // namespace
