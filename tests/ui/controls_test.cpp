/*
 * Drives a button and a toggle with simulated touches and checks what a player would notice:
 * colour, position, scale, sound and the events raised. The button tests share one control built
 * in SetUp; they press, move and release at canvas points, then let frames run so that the
 * feedback can finish. Separate counters for presses and finger-ups let a test tell a real press
 * from a touch that merely ended. The toggle test builds its own control on the plain screens
 * fixture.
 */
#include <gtest/gtest.h>

#include "core/sound_controller.h"
#include "tests/ui/screens_fixture.h"
#include "ui/controls.h"

using namespace engine;
using screens_test::ScreensTest;
using ui::UIButton;
using ui::UIToggleSpriteSwap;

namespace {

class ControlsTest : public ScreensTest {
 protected:
  GameObject* canvas = nullptr;
  UIButton* button = nullptr;
  Image* image = nullptr;
  int presses = 0, ups = 0;

  void SetUp() override {
    ScreensTest::SetUp();
    canvas = MakeCanvas();
    GameObject* go = MakeElement("Play", canvas, {540, 960}, {600, 300});
    image = go->GetComponent<Image>();
    // Colour and height are set before the Step below, because they become the pose a release
    // returns to. Pressing halves red and green to 0.4 and 0.3 and lowers y from 20 to 15.
    image->Color = {0.8f, 0.6f, 0.4f, 1};
    go->transform()->SetLocalPosition({0, 20, 0});
    button = go->AddComponent<UIButton>();
    button->AddPressListener([this] { ++presses; });
    button->onFingerUp.listeners.push_back([this] { ++ups; });
    Step();  // Start remembers the resting pose
  }
  Vector2 Centre() const { return Px(540, 960); }
};

TEST_F(ControlsTest, PressDarkensDipsAndShrinksThenReleaseRestoresAndClicks) {
  Press(Centre());
  RunSeconds(0.15f);
  EXPECT_NEAR(image->Color.x, 0.4f, 1e-3);
  EXPECT_NEAR(image->Color.y, 0.3f, 1e-3);
  EXPECT_NEAR(image->Color.w, 1.0f, 1e-3) << "opacity is kept";
  EXPECT_NEAR(image->transform()->LocalPosition().y, 15, 1e-3);
  EXPECT_NEAR(image->transform()->LocalScale().x, 0.98f, 1e-4);
  EXPECT_EQ(presses, 0) << "no press before the finger lifts";

  Release(Centre());
  RunSeconds(0.15f);
  EXPECT_EQ(presses, 1);
  EXPECT_NEAR(image->Color.x, 0.8f, 1e-3);
  EXPECT_NEAR(image->transform()->LocalPosition().y, 20, 1e-3);
  EXPECT_NEAR(image->transform()->LocalScale().x, 1.0f, 1e-4);
}

TEST_F(ControlsTest, PressFeedbackRunsOnRealTimeWhileTheGameIsPaused) {
  // Scaled time stands still at 0, so only feedback driven by real time can reach the pressed pose
  // below.
  Time::SetTimeScale(0);
  Press(Centre());
  RunSeconds(0.15f);
  EXPECT_NEAR(image->transform()->LocalPosition().y, 15, 1e-3);
  EXPECT_NEAR(image->Color.x, 0.4f, 1e-3);
}

// How far a finger strays before it lifts decides whether the touch still counts as a press.
TEST_F(ControlsTest, DragDistanceDecidesPressAndEarlySpringBack) {
  struct Case {
    float dx;
    int presses;
    bool springsBackBeforeLift;
  };
  // A 30 pixel drag still presses. At 120 the press is lost but the button stays down until the
  // lift. At 450 it springs back during the drag, so finger-up is raised then and again at the
  // lift.
  const Case cases[] = {{30, 1, false}, {120, 0, false}, {450, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    // The cases share one button and its listeners, so the counts start over.
    presses = ups = 0;
    // Start left of centre so the finger ends on the button when it can.
    const Vector2 from = Px(540 - std::min(c.dx, 280.0f), 960);
    Press(from);
    // Four equal moves make a gradual stroke. The longest runs from x 260 to 710 and stays on the
    // button, which spans 240 to 840, so distance alone springs it back.
    for (int i = 1; i <= 4; ++i) Move(from + Vector2(c.dx * i / 4.0f, 0));
    RunSeconds(0.15f);
    EXPECT_EQ(ups, c.springsBackBeforeLift ? 1 : 0) << "finger-up raised during the drag";
    if (c.springsBackBeforeLift) {
      EXPECT_NEAR(image->transform()->LocalPosition().y, 20, 1e-3);
    }
    Release(from + Vector2(c.dx, 0));
    RunSeconds(0.15f);
    EXPECT_EQ(presses, c.presses);
    EXPECT_EQ(ups, c.springsBackBeforeLift ? 2 : 1) << "the lift releases once more";
    EXPECT_NEAR(image->transform()->LocalPosition().y, 20, 1e-3);
  }
}

// The press sound: the button's own clip, else the sound controller's button click, and none
// for a silent button.
TEST_F(ControlsTest, FingerDownPlaysTheButtonsOwnClipOrTheSharedClick) {
  // Each clip lasts a second, so a channel started by the press is still playing when IsPlaying is
  // read.
  auto click = AudioClip::FromSamples("click", 1, 22050, std::vector<int16_t>(22050, 900));
  auto pop = AudioClip::FromSamples("pop", 1, 22050, std::vector<int16_t>(22050, 400));
  GameObject* soundGo = GameObject::Create("Sound");
  auto* channel = GameObject::Create("efxSource1", soundGo->transform())->AddComponent<AudioSource>();
  auto* sound = soundGo->AddComponent<core::SoundController>();
  sound->efxSource1 = channel;
  sound->SfxButton.asset = click;
  struct Case {
    bool soundOn;
    std::shared_ptr<AudioClip> own;
    std::shared_ptr<AudioClip> heard;
  };
  const Case cases[] = {{true, nullptr, click}, {true, pop, pop}, {false, pop, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own ? c.own->Name() : "shared");
    // Wipes what the case before left on the channel; otherwise the silent case would still find
    // the pop clip there.
    channel->Stop();
    channel->SetClip(std::shared_ptr<AudioClip>());
    button->soundOn = c.soundOn;
    button->sfxPress.asset = c.own;
    Press(Centre());
    EXPECT_EQ(channel->Clip().asset, c.heard);
    EXPECT_EQ(channel->IsPlaying(), c.heard != nullptr);
    Release(Centre());
  }
}

TEST_F(ControlsTest, AOneTimeControlPressesOnlyOnce) {
  button->IsOneTimeInteractable = true;
  Tap(Centre());
  Tap(Centre());
  Tap(Centre());
  EXPECT_EQ(presses, 1);
}

TEST_F(ControlsTest, ResetStateDropsAHalfPlayedPressAtOnce) {
  Press(Centre());
  // Three frames are 0.05 s, so the press feedback is still under way. The finger is never lifted,
  // and the wait after the reset shows that nothing moves the pose again.
  Step(3);
  button->ResetState();
  RunSeconds(0.2f);
  EXPECT_NEAR(image->transform()->LocalPosition().y, 20, 1e-4);
  EXPECT_NEAR(image->Color.x, 0.8f, 1e-4);
  EXPECT_NEAR(image->transform()->LocalScale().x, 1.0f, 1e-4);
}

TEST_F(ScreensTest, AToggleTapFlipsAndTellsButSettingFromCodeStaysQuiet) {
  GameObject* c = MakeCanvas();
  GameObject* go = MakeElement("Switch", c, {540, 960}, {300, 150});
  auto* toggle = go->AddComponent<UIToggleSpriteSwap>();
  std::vector<bool> told;
  toggle->ValueListeners.push_back([&](bool on) { told.push_back(on); });
  Step();
  ASSERT_TRUE(toggle->IsOn());
  const Vector4 onColour = go->GetComponent<Image>()->Color;

  Tap(Px(540, 960));
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(told, std::vector<bool>{false});
  EXPECT_NE(go->GetComponent<Image>()->Color, onColour) << "the off picture shows";

  // Two changes from code, on and then off again, must leave the single entry that the tap added.
  toggle->SetIsOn(true);
  toggle->Toggle();
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(told.size(), 1u) << "code changes raise no event";
}

}  // namespace
