// The shipped scenes, loaded from the real assets the way a launch loads them, played through
// with the tap test level.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/data_controller.h"
#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "games/register.h"
#include "games/test_level/tap_level.h"
#include "platform/physics/physics.h"
#include "tests/ui/screens_fixture.h"
#include "ui/game_ui_controller.h"

using namespace engine;
using core::GlobalController;
using screens_test::ScreensTest;

namespace {

class ScenesTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    games::RegisterComponents();
    world_ = CreatePhysicsWorld();
    Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
    CaptureLog();
  }
  void TearDown() override {
    world_.reset();
    ScreensTest::TearDown();
    Assets::SetRoot("");
  }
  // Loads Splash and runs until Game is the active scene; false when it never opens.
  bool LaunchToGame(double limit = 15) {
    SceneManager::LoadScene("Splash");
    Step();
    while (Time::UnscaledTime() < limit) {
      Step();
      if (SceneManager::ActiveScene()->Name() == "Game") {
        Step(3);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }
  std::unique_ptr<PhysicsWorld> world_;
};

TEST_F(ScenesTest, AFirstLaunchOpensTheHomeScreenOnSeasonOneLevelOne) {
  ASSERT_TRUE(LaunchToGame());
  ui::GameUIController* screens = ui::GameUIController::Instance();
  ASSERT_NE(screens, nullptr);
  EXPECT_EQ(core::StageScreens::Current(), screens);
  ASSERT_TRUE(screens->startUI);
  RunSeconds(0.5f);
  EXPECT_FLOAT_EQ(screens->startUI->Alpha, 1.0f);
  EXPECT_TRUE(screens->startUI->BlocksRaycasts);
  EXPECT_FLOAT_EQ(screens->inGameUI->Alpha, 0.0f);
  EXPECT_FLOAT_EQ(screens->cover->Color.w, 0.0f) << "the curtain lifted";
  EXPECT_FALSE(screens->cover->RaycastTarget);
  EXPECT_EQ(screens->txtSeason->GetText(), "Season 1");
  EXPECT_EQ(screens->txtHomeLevel->GetText(), "Level 1");
  EXPECT_EQ(screens->txtCoin->GetText(), "0");
  EXPECT_TRUE(screens->baseGround->ActiveInHierarchy());
  EXPECT_FALSE(screens->btnToggleUI->ActiveSelf()) << "test toggle hidden outside test mode";
  EXPECT_NE(screens->avatarCharacter->animController.Get(), nullptr) << "the avatar stands on the podium";
  for (const auto& line : logged_) ADD_FAILURE() << "logged: " << line;
}

TEST_F(ScenesTest, PlayThenARightHalfTapWinsTheTestLevel) {
  ASSERT_TRUE(LaunchToGame());
  RunSeconds(0.5f);
  ui::GameUIController* screens = ui::GameUIController::Instance();
  ASSERT_NE(screens, nullptr);
  // Through the real event system: the play button, then tap to start, then the deciding tap.
  Tap(Px(540, 430 + 110));
  RunSeconds(1.0f);
  ASSERT_EQ(GlobalController::CurrentStage, core::StageScreen::InGame);
  core::LevelController* levels = core::LevelController::Instance();
  ASSERT_NE(levels, nullptr);
  ASSERT_TRUE(levels->Level) << "the level was built behind the curtain";
  EXPECT_TRUE(screens->tapToStart->ActiveSelf());
  Tap(Px(540, 960));
  EXPECT_FALSE(screens->tapToStart->ActiveSelf());
  Step(2);
  Input::Inject(PointerEvent{PointerPhase::Press, 0, {900, 960}});
  Input::Update();
  Step();
  Input::Inject(PointerEvent{PointerPhase::Release, 0, {900, 960}});
  Input::Update();
  Step();
  core::StageController* stage = core::StageController::Instance();
  ASSERT_NE(stage, nullptr);
  EXPECT_TRUE(stage->IsOver);
  RunSeconds(1.5f);
  EXPECT_EQ(GlobalController::CurrentLevelIndex, 2) << "a win moves on";
  EXPECT_TRUE(screens->resultLabel->ActiveSelf());
  EXPECT_FLOAT_EQ(screens->resultWin->Alpha, 1.0f);
}

}  // namespace
