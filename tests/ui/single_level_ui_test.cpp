/*
 * Steps a single-level display through time and checks both what it shows and what it tells the
 * level. The level's reactions are read back from the shared `calls` log, where the touch test
 * also relies on the order of entries. The clock and the role countdown run on game time, the
 * revive offer on real time, and setting the time scale to 0 tells the two apart. Several checks
 * fall shortly before or after a whole second, so that a frame of rounding cannot tip the result.
 */
#include "ui/single_level_ui.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/sound_controller.h"
#include "platform/audio/audio.h"
#include "platform/time/time.h"
#include "tests/ui/hud_fixture.h"

using namespace engine;
using namespace hud_test;

namespace {

// Matches whole entries, not parts of them; 0 means the call has not been logged.
int Count(const std::string& call) { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

class SingleLevelUiTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    hud_ = Build<ui::UISingleLevel, PlainLevel>();
  }
  std::string Clock() const { return hud_->txtClock->GetText(); }
  // Set in SetUp; gtest makes a new fixture object for each test, so the pointer is never carried
  // over.
  ui::UISingleLevel* hud_ = nullptr;
};

TEST_F(SingleLevelUiTest, SetsItselfUpAsTheLevelsDisplayWithTheTouchPadOff) {
  EXPECT_EQ(level_->ui.Get(), hud_);
  EXPECT_FALSE(hud_->touchPad->RaycastTarget);
  ASSERT_EQ(hud_->canvases.size(), 1u);
  EXPECT_EQ(hud_->canvases[0].Get(), hud_->GetComponent<Canvas>());
}

// The text is the time left rounded down to whole seconds: one frame into 30 s leaves 29.98 and
// reads "29", and 15 s later 14.98 reads "14".
TEST_F(SingleLevelUiTest, ClockShowsOneLessAtOnceAndRunsOutOnceAfterTheFullTime) {
  hud_->StartClock(30);
  EXPECT_TRUE(hud_->timer->ActiveSelf());
  Step();
  EXPECT_EQ(Clock(), "29");
  StepSeconds(15);
  EXPECT_EQ(Clock(), "14");
  EXPECT_NEAR(hud_->timeFill->FillAmount, 0.5f, 0.01f);
  // 1 + 15 * 60 frames so far; the clock runs out on the frame after 30 s.
  int frames = 1 + 15 * 60;
  // The cap of 40 s ends the loop if the clock never runs out, so the count below fails instead of
  // the test hanging.
  while (Count("TimeUp") == 0 && frames < 40 * 60) {
    // Six frames, or 0.1 s, before the end the text is already "00" though time is still left:
    // reaching "00" is not the time-out itself.
    if (frames == 30 * 60 - 6) {
      EXPECT_EQ(Clock(), "00");
    }
    Step();
    ++frames;
  }
  EXPECT_EQ(Count("TimeUp"), 1);
  EXPECT_NEAR(frames, 30 * 60, 2);
  EXPECT_FALSE(hud_->isTimeRunning);
  EXPECT_EQ(Clock(), "00");
  // The time-out label pops up from nothing.
  EXPECT_LT(hud_->timeOutText->transform()->LocalScale().x, 0.5f);
  StepSeconds(0.4f);
  EXPECT_NEAR(hud_->timeOutText->transform()->LocalScale().x, 1.0f, 1e-4f);
  EXPECT_NEAR(hud_->timeOutText->Color.w, 1.0f, 1e-4f);
  // Running on past the end proves that the time-out is reported once, not on each later frame.
  StepSeconds(3);
  EXPECT_EQ(Count("TimeUp"), 1);
  EXPECT_EQ(Clock(), "00");
}

TEST_F(SingleLevelUiTest, StopFreezesTheClockAndHidesIt) {
  hud_->StartClock(5);
  StepSeconds(1.5f);
  const std::string shown = Clock();
  hud_->Stop();
  // About 3.5 s of the 5 were left, so 6 s more would bring a "TimeUp" if the clock were still
  // running underneath.
  StepSeconds(6);
  EXPECT_EQ(Clock(), shown);
  EXPECT_FALSE(hud_->timer->ActiveSelf());
  EXPECT_EQ(Count("TimeUp"), 0);
}

// Effect channels of the sound controller playing `clip` now.
int Playing(const core::SoundController* sound, const std::shared_ptr<AudioClip>& clip) {
  int n = 0;
  // Unset channels are skipped. Clips are compared by pointer, so another clip with equal samples
  // would not count.
  for (const auto* ref : {&sound->efxSource1, &sound->efxSource2, &sound->efxSource3, &sound->efxSource4,
                          &sound->efxSource5, &sound->efxSource6, &sound->efxSource7, &sound->efxSource8,
                          &sound->efxSource9})
    if (AudioSource* a = ref->Get(); a && a->IsPlaying() && a->Clip().asset == clip) ++n;
  return n;
}

TEST_F(SingleLevelUiTest, CountdownShowsEachNumberTicksEachSecondAndStartsTheGameAfterThatManySeconds) {
  // A tick long enough that every tick is still sounding at the end: the playing channels count them.
  auto* soundObject = GameObject::Create("Sound");
  std::vector<AudioSource*> channels;
  for (int i = 0; i < 9; ++i)
    channels.push_back(GameObject::Create("efx", soundObject->transform())->AddComponent<AudioSource>());
  auto* sound = soundObject->AddComponent<core::SoundController>();
  // Pointers to the nine fields let the loop below wire them by index; a tick on an unwired
  // channel would go uncounted.
  Ref<AudioSource>* refs[] = {&sound->efxSource1, &sound->efxSource2, &sound->efxSource3,
                              &sound->efxSource4, &sound->efxSource5, &sound->efxSource6,
                              &sound->efxSource7, &sound->efxSource8, &sound->efxSource9};
  for (int i = 0; i < 9; ++i) *refs[i] = channels[i];
  // 441000 samples last 20 s at 22050 per second, far beyond the roughly 6 s this test runs, so no
  // channel falls silent and lowers the count.
  hud_->sfxTick.asset = AudioClip::FromSamples("tick", 1, 22050, std::vector<int16_t>(22050 * 20, 1000));

  hud_->OnRoleSelected(3);
  EXPECT_TRUE(hud_->touchPad->RaycastTarget) << "the touch pad takes touches again";
  EXPECT_TRUE(hud_->tut[0]->ActiveSelf());
  Text* label = hud_->txtCountDown.Get();
  EXPECT_TRUE(label->gameObject()->ActiveSelf());
  EXPECT_EQ(label->GetText(), "TIME TO HIDE \n<size=200>3</size>");
  EXPECT_EQ(Playing(sound, hud_->sfxTick.asset), 0);
  // The extra 0.05 s carries over to the later checks, which land at 2.05 s and 3.05 s, just past
  // each change of number.
  StepSeconds(1.05f);
  EXPECT_EQ(label->GetText(), "TIME TO HIDE \n<size=200>2</size>");
  EXPECT_EQ(Playing(sound, hud_->sfxTick.asset), 1);
  StepSeconds(1);
  EXPECT_EQ(label->GetText(), "TIME TO HIDE \n<size=200>1</size>");
  EXPECT_EQ(Count("StartGame"), 0);
  StepSeconds(1);
  EXPECT_EQ(Count("StartGame"), 1);
  // "3" appears silently; the ticks come with the changes to 2, 1 and 0, and the last one
  // coincides with the start of the game.
  EXPECT_EQ(Playing(sound, hud_->sfxTick.asset), 3) << "one tick per number";
  EXPECT_EQ(hud_->countdown, 0);
  EXPECT_FALSE(label->gameObject()->ActiveSelf());
  StepSeconds(3);
  EXPECT_EQ(Count("StartGame"), 1);
}

TEST_F(SingleLevelUiTest, FrozenGameStopsClockAndCountdownWhileTheReviveOfferCancelsItselfOnRealTime) {
  hud_->StartClock(30);
  hud_->OnRoleSelected(3);
  // One frame of game time lets the clock reach "29" before the freeze; the end of the test
  // expects that same text.
  Step();
  Time::SetTimeScale(0);
  int cancels = 0;
  hud_->ShowRevivalOption([&] { ++cancels; }, 5);
  EXPECT_EQ(calls.back(), "in-game ui off");
  StepSeconds(0.3f);
  EXPECT_NEAR(Revive(hud_)->Alpha, 1, 1e-4f);
  EXPECT_TRUE(Revive(hud_)->BlocksRaycasts);
  EXPECT_EQ(hud_->txtRevivalDelayCount->GetText(), "5") << "the template's text until the first second";
  StepSeconds(1);
  EXPECT_EQ(hud_->txtRevivalDelayCount->GetText(), "4");
  EXPECT_FALSE(hud_->btnSkipRevive->ActiveSelf());
  StepSeconds(2);
  EXPECT_TRUE(hud_->btnSkipRevive->ActiveSelf()) << "skip shows after 3 s";
  // Adds up to 4.9 s since the offer appeared, just short of its 5 s; the next 0.2 s crosses the
  // limit.
  StepSeconds(1.6f);
  EXPECT_EQ(cancels, 0);
  StepSeconds(0.2f);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(hud_->txtRevivalDelayCount->GetText(), "0");
  // Game time stood still all along.
  EXPECT_EQ(Clock(), "29");
  EXPECT_EQ(hud_->txtCountDown->GetText(), "TIME TO HIDE \n<size=200>3</size>");
  EXPECT_EQ(Count("StartGame"), 0);
  // The callback must not fire again once the offer has run out.
  StepSeconds(5);
  EXPECT_EQ(cancels, 1);
}

// One scenario for the revive offer; `cancels` is the number of callbacks expected by the end.
struct ReviveCase {
  const char* name;
  bool withBar;
  float hideAfter;  // [Units: s] real time; < 0: left alone
  int cancels;
};

// Joins the display fixture to gtest's parameters, so each row gets a freshly built display.
class ReviveOfferTest : public SingleLevelUiTest, public ::testing::WithParamInterface<ReviveCase> {};

TEST_P(ReviveOfferTest, CancelsItselfOnlyWhenLeftAlone) {
  const ReviveCase& c = GetParam();
  // Without the progress bar the offer must still count down and cancel just the same.
  if (!c.withBar) hud_->revivalCountDownProgress.Reset();
  Time::SetTimeScale(0);
  int cancels = 0;
  hud_->ShowRevivalOption([&] { ++cancels; }, 5);
  if (c.hideAfter >= 0) {
    StepSeconds(c.hideAfter);
    hud_->StopAllRevivalRoutines();
    hud_->HideRevivalOption();
    StepSeconds(0.3f);
    EXPECT_NEAR(Revive(hud_)->Alpha, 0, 1e-4f);
    EXPECT_FALSE(Revive(hud_)->BlocksRaycasts);
    EXPECT_EQ(calls.back(), "in-game ui on");
  }
  // Longer than the whole 5 s offer, so a routine that survived the stop would have time to
  // cancel.
  StepSeconds(8);
  EXPECT_EQ(cancels, c.cancels);
  // Skip appears at 3 s, so its absence proves something only for offers hidden before then.
  if (c.hideAfter >= 0 && c.hideAfter < 3) {
    EXPECT_FALSE(hud_->btnSkipRevive->ActiveSelf()) << "the stopped routine never shows skip";
    // The count drops once per full second: hidden at 2.5 s it has gone from 5 to 3 and must stay
    // there through the later 8 s.
    EXPECT_EQ(hud_->revivalCancelDelayCount, 5 - static_cast<int>(c.hideAfter));
  }
}

INSTANTIATE_TEST_SUITE_P(Offers, ReviveOfferTest,
                         ::testing::Values(ReviveCase{"BarLeftAlone", true, -1, 1},
                                           ReviveCase{"BarHiddenEarly", true, 2.5f, 0},
                                           ReviveCase{"NoBarLeftAlone", false, -1, 1},
                                           ReviveCase{"NoBarHiddenEarly", false, 2.5f, 0}),
                         [](const ::testing::TestParamInfo<ReviveCase>& info) {
                           // gtest needs these names to be unique and free of spaces and dashes.
                           return std::string(info.param.name);
                         });

TEST_F(SingleLevelUiTest, InactiveDisplayShowsNoOfferAndStartsNothing) {
  hud_->gameObject()->SetActive(false);
  int cancels = 0;
  hud_->ShowRevivalOption([&] { ++cancels; }, 5);
  // Outlasts the 5 s delay, so a countdown started in spite of the inactive object would show up
  // as a cancel.
  StepSeconds(7);
  EXPECT_EQ(cancels, 0);
  EXPECT_NEAR(Revive(hud_)->Alpha, 0, 1e-4f);
  EXPECT_FALSE(hud_->btnSkipRevive->ActiveSelf());
  // Not even "in-game ui off" may be logged, or the level would lose its controls to an offer
  // nobody sees.
  EXPECT_TRUE(calls.empty());
}

TEST_F(SingleLevelUiTest, TouchPadMovesOnlyTheJoystickUntilTheLevelIsReady) {
  // The display starts with the pad's raycasts off, so without this the presses would not reach
  // it.
  hud_->touchPad->SetRaycastTarget(true);
  Joystick* stick = hud_->joystick.Get();
  // Before the level is ready: the joystick follows, the level hears nothing.
  Press(Px(540, 900));
  Move(Px(560, 900));
  Move(Px(800, 900));
  EXPECT_GT(stick->InputVector().x, 0.9f);
  Release(Px(800, 900));
  EXPECT_FALSE(hud_->isLevelStarted);
  EXPECT_TRUE(hud_->tut[0]->ActiveSelf());
  EXPECT_TRUE(calls.empty());

  level_->SetLevelReady(true);
  // The press alone starts the level and hides the tutorial, before any drag.
  Press(Px(540, 900));
  EXPECT_TRUE(hud_->isLevelStarted);
  EXPECT_FALSE(hud_->tut[0]->ActiveSelf());
  Move(Px(560, 900));
  // Keeps x at 560, where the drag began, so the direction is exactly 0,1; measured from the press
  // at 540 it would lean sideways.
  Move(Px(560, 1300));
  Release(Px(560, 1300));
  // The drag starts a fresh joystick where it begins (no direction yet), then steers.
  EXPECT_EQ(calls, (std::vector<std::string>{"control 0,0", "control 0,1", "release"}));
  EXPECT_EQ(stick->InputVector(), Vector2(0)) << "released and re-centred";
}

TEST_F(SingleLevelUiTest, ToggleUiAndTutorialsSwitchTheirObjects) {
  hud_->uiToToggles = {hud_->timer, hud_->tut[1]};
  hud_->ToggleUI(true);
  EXPECT_TRUE(hud_->timer->ActiveSelf());
  hud_->ToggleUI(false);
  EXPECT_FALSE(hud_->timer->ActiveSelf());
  EXPECT_FALSE(hud_->tut[1]->ActiveSelf());
  hud_->ShowTut(1);
  EXPECT_TRUE(hud_->tut[1]->ActiveSelf());
  // Capturing has to start before the call whose message is checked.
  CaptureLog();
  hud_->ShowTut(7);
  EXPECT_TRUE(Logged("no tutorial panel 7"));
}

}  // namespace
