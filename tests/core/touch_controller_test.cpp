/*
 * Checks which commands a touch on the play area sends to the player's character, depending on
 * whether the level has started, whether it takes taps and whether a joystick is attached. SetUp
 * builds a canvas with a touch pad and a joystick, plus the stage, level and character. Gesture
 * then calls the pad's pointer handlers directly, and the character writes down what reaches it.
 * The parameterised test compares that list in order; the last test covers states in which nothing
 * may arrive.
 */
#include "core/touch_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// Adds no behaviour to the base class; the tests only need a live level whose readiness they can
// set.
class ReadyLevel final : public core::SingleLevelController {
  SP_COMPONENT(ReadyLevel)
};

// The player's character as the touch input sees it: every command written down.
class RecordingCharacter final : public Component, public core::Steerable {
  SP_COMPONENT(RecordingCharacter)
 public:
  std::vector<std::string> calls;
  void HandleControl(const Vector2& m) override {
    // Each axis is rounded to a whole number, so a stick at 0.95 is written as 1 and one at 0.2 as
    // 0. The cast to int also turns -0 into 0.
    calls.push_back("control " + std::to_string(static_cast<int>(std::round(m.x))) + "," +
                    std::to_string(static_cast<int>(std::round(m.y))));
  }
  void OnRelease(float delay) override { calls.push_back("release " + std::to_string(static_cast<int>(delay))); }
};

struct Case {
  const char* name;
  bool started;      // the player's start tap has started the level
  bool levelReady;   // the live level takes taps
  bool withJoystick;
  std::vector<std::string> expected;  // for press, drag right, drag back, release
};

class TouchControllerTest : public testing_support::EngineTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterUiComponents();
    Screen::SetSize(1080, 1920);
    Canvas::SetScreenSize({1080, 1920});
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    // The touch element and, on a sibling that takes no touches, the floating joystick.
    auto* pad = GameObject::Create("TouchPad", canvas->transform());
    auto* padRect = pad->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the pad over the whole canvas, so the
    // positions used in Gesture lie on it.
    padRect->AnchorMin = {0, 0};
    padRect->AnchorMax = {1, 1};
    padRect->SizeDelta = {0, 0};
    pad->AddComponent<Image>();
    touch_ = pad->AddComponent<core::TouchController>();

    auto* area = GameObject::Create("Joystick", canvas->transform());
    auto* areaRect = area->AddComponent<RectTransform>();
    areaRect->AnchorMin = {0, 0};
    areaRect->AnchorMax = {1, 1};
    areaRect->SizeDelta = {0, 0};
    stick_ = area->AddComponent<Joystick>();
    auto* base = GameObject::Create("Base", area->transform());
    auto* baseRect = base->AddComponent<RectTransform>();
    baseRect->SizeDelta = {200, 200};
    auto* handle = GameObject::Create("Handle", base->transform());
    auto* handleRect = handle->AddComponent<RectTransform>();
    handleRect->SizeDelta = {80, 80};
    stick_->Background = baseRect;
    stick_->Handle = handleRect;
    touch_->joystick = stick_;
    Step();

    // No test steps a frame after these objects are created, so the flags it sets on them are what
    // the touch handlers see.
    stage_ = GameObject::Create("Stage")->AddComponent<core::StageController>();
    levels_ = GameObject::Create("Levels")->AddComponent<core::LevelController>();
    level_ = GameObject::Create("Level")->AddComponent<ReadyLevel>();
    levels_->Level = level_;
    character_ = GameObject::Create("Player")->AddComponent<RecordingCharacter>();
    stage_->MainCharacter = character_;
  }

  // One full touch: press at x 540, begin the drag at 560, pull right to 900, come back to 560 and
  // let go. The click comes last, after the release, and must add no command of its own.
  void Gesture() {
    PointerEventData e;
    e.position = {540, 1000};
    e.pressPosition = e.position;
    touch_->OnPointerDown(&e);
    e.position = {560, 1000};
    touch_->OnBeginDrag(&e);
    e.position = {900, 1000};
    touch_->OnDrag(&e);
    // Read at the far end of the drag, 360 pixels right of the press and well past the base's
    // half-width of 100; after the return it would no longer show the full push.
    dragInput_ = stick_->InputVector();
    e.position = {560, 1000};
    touch_->OnDrag(&e);
    touch_->OnEndDrag(&e);
    touch_->OnPointerUp(&e);
    touch_->OnPointerClick(&e);
  }

  core::TouchController* touch_ = nullptr;
  Joystick* stick_ = nullptr;
  core::StageController* stage_ = nullptr;
  core::LevelController* levels_ = nullptr;
  ReadyLevel* level_ = nullptr;
  RecordingCharacter* character_ = nullptr;
  Vector2 dragInput_{0};
};

TEST_P(TouchControllerTest, SendsTheCommandsTheLevelAllows) {
  const Case& c = GetParam();
  if (c.started) stage_->CurrentStage = core::StageScreen::InGame;
  level_->SetLevelReady(c.levelReady);
  // Clears only the controller's reference; the joystick object itself stays alive.
  if (!c.withJoystick) touch_->joystick.Reset();
  Gesture();
  EXPECT_EQ(character_->calls, c.expected);
  // The joystick follows the finger whatever the character is told.
  if (c.withJoystick) {
    EXPECT_GT(dragInput_.x, 0.9f);
  }
}

// In the ready case the press sends 0,1, the pull to 900 sends 1,0 and the return to 560 sends
// 0,0, as 20 pixels from the press is a small push. When the level is not ready, the tap and the
// release both drop out; without a joystick the drags do.
INSTANTIATE_TEST_SUITE_P(
    Touches, TouchControllerTest,
    ::testing::Values(
        Case{"BeforeTheStartTapOnlyTheJoystickMoves", false, true, true, {}},
        Case{"ReadyLevelTapMovesAheadDragSteersReleaseStops", true, true, true,
             {"control 0,1", "control 1,0", "control 0,0", "release 0"}},
        Case{"LevelNotReadyOnlyDragsSteer", true, false, true, {"control 1,0", "control 0,0"}},
        Case{"WithoutJoystickTapAndReleaseOnly", true, true, false, {"control 0,1", "release 0"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A plain TEST_F may use the parameterised fixture as long as nothing calls GetParam, which is
// valid only inside a TEST_P. The recorded calls are never cleared, so each check also covers the
// gestures before it.
TEST_F(TouchControllerTest, NothingReachesACharacterThatIsNotRegisteredOrNotSteerable) {
  stage_->CurrentStage = core::StageScreen::InGame;
  level_->SetLevelReady(true);
  // Only the stage's reference is dropped; the character still exists and would record a command
  // if one reached it.
  stage_->MainCharacter.Reset();
  Gesture();
  EXPECT_TRUE(character_->calls.empty());
  // A registered component that is not a steerable character is ignored, not crashed on.
  stage_->MainCharacter = level_;
  Gesture();
  EXPECT_TRUE(character_->calls.empty());
  // Once the outcome is taken the character is no longer steered.
  stage_->MainCharacter = character_;
  stage_->IsOver = true;
  Gesture();
  EXPECT_TRUE(character_->calls.empty());
  // Undone so that the missing level is the only reason left for silence below.
  stage_->IsOver = false;
  // Without a live level (the home screen) there is no play area: not even the joystick moves.
  stage_->MainCharacter = character_;
  levels_->Level.Reset();
  Gesture();
  EXPECT_TRUE(character_->calls.empty());
  // Every Gesture overwrites dragInput_, so this zero comes from the touch without a level and not
  // from an earlier one.
  EXPECT_EQ(dragInput_, Vector2(0));
  EXPECT_FALSE(stick_->Background->gameObject()->ActiveSelf());
}

}  // namespace
