// The shipped scenes, loaded from the real assets the way a launch loads them, played through
// with the tap test level.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/constants.h"
#include "core/data_controller.h"
#include "core/sound_controller.h"
#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "games/register.h"
#include "platform/services/ads.h"
#include "platform/services/remote_config.h"
#include "services/register.h"
#include "games/test_level/tap_level.h"
#include "platform/physics/physics.h"
#include "tests/ui/screens_fixture.h"
#include "ui/game_ui_controller.h"

using namespace engine;
using core::GlobalController;
using screens_test::ScreensTest;

namespace {

// Runs the shipped scenes headlessly on the fixture's stepped clock. The temporary folder data_
// holds what the ad network and the remote settings keep on disk, while scenes and assets come
// from the source tree. Each test begins with LaunchToGame and then drives the screens by taps.
class ScenesTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    services::RegisterComponents();  // the persistent root carries the ad and telemetry controllers
    games::RegisterComponents();
    world_ = CreatePhysicsWorld();
    // The ad network and the remote settings the app provides beside the scenes.
    ads_ = CreateLocalAdNetwork(data_.Path());
    // The engine and the two Ads slots get a raw pointer to the network that ads_ owns, so
    // TearDown must take all three back before the fixture's members are destroyed.
    engine_->AddModule(ads_.get());
    Ads::SetMediation(ads_.get());
    Ads::SetAppOpen(ads_.get());
    data_.Write("remote_config.json", R"({"values": {"inter_ads_interval": 20}, "fetch": "success"})");
    RemoteConfig::SetDataDirectory(data_.Path());
    core::LevelController::TemplatePathOverride = "TestLevel/";  // as --level-path does
    // The root is switched after the base SetUp and before any scene is loaded, so that "Splash"
    // resolves in the real assets folder.
    Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
    // Capturing starts before the launch, so messages from Splash and from the switch to Game are
    // collected too.
    CaptureLog();
  }
  void TearDown() override {
    Ads::SetMediation(nullptr);
    Ads::SetAppOpen(nullptr);
    engine_->RemoveModule(ads_.get());
    world_.reset();
    // The override is static and would otherwise carry over into tests that run later in the same
    // process.
    core::LevelController::TemplatePathOverride.clear();
    ScreensTest::TearDown();
    Assets::SetRoot("");
  }
  // Loads Splash and runs until Game is the active scene; false when it never opens.
  bool LaunchToGame(double limit = 15) {
    SceneManager::LoadScene("Splash");
    Step();
    // The limit is compared with the unscaled clock itself, not with the time since this call, so
    // it assumes a clock that starts near zero for the test.
    while (Time::UnscaledTime() < limit) {
      Step();
      if (SceneManager::ActiveScene()->Name() == "Game") {
        // A few more frames run in the new scene before the test looks at its objects.
        Step(3);
        return true;
      }
      // Gives other threads a little real time between steps.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }
  std::unique_ptr<PhysicsWorld> world_;
  testing_support::TempDir data_;
  std::unique_ptr<LocalAdNetwork> ads_;
};

TEST_F(ScenesTest, AFirstLaunchOpensTheHomeScreenOnSeasonOneLevelOne) {
  ASSERT_TRUE(LaunchToGame());
  ui::GameUIController* screens = ui::GameUIController::Instance();
  ASSERT_NE(screens, nullptr);
  EXPECT_EQ(core::StageScreens::Current(), screens);
  ASSERT_TRUE(screens->startUI);
  // The alphas below are compared with their exact end values, so the opening fades must finish
  // within this half second.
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
  // A clean launch logs nothing; each captured line becomes its own failure, so the report shows
  // them all.
  for (const auto& line : logged_) ADD_FAILURE() << "logged: " << line;
}

// The shipped dialogs are wired to their switches and stars: the gear opens settings, the music
// switch mutes the music channel and stores the setting, five stars take the positive path.
TEST_F(ScenesTest, TheHomeScreenDialogsWorkFromTheirButtons) {
  ASSERT_TRUE(LaunchToGame());
  RunSeconds(0.5f);
  ui::GameUIController* screens = ui::GameUIController::Instance();
  ASSERT_NE(screens, nullptr);
  auto* settings = GameObject::FindObjectOfType<ui::UISettings>();
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(settings->canvas);
  core::SoundController* sound = core::SoundController::Instance();
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->musicSource);

  // The dialog is opened by a direct call, but its switch and close button are hit by screen
  // position. Moving them in the scene means updating these coordinates.
  settings->Show();
  Tap({860, 980});  // the music switch
  EXPECT_FALSE(GlobalController::IsBgmOn);
  // The default of -1 tells a setting that was never stored apart from a stored 0.
  EXPECT_EQ(Prefs::GetInt(core::Constants::Key::IsBgmOn, -1), 0);
  EXPECT_FLOAT_EQ(sound->musicSource->Volume(), 0.0f);
  Tap({970, 550});  // close
  EXPECT_FALSE(settings->canvas->BlocksRaycasts);

  int closed = 0, positive = 0;
  // Both callbacks count their calls, so the checks catch a callback that runs twice as well as
  // one that runs by mistake.
  screens->ShowRateUs([&] { ++closed; }, [&] { ++positive; });
  RunSeconds(0.3f);
  Tap({840, 1050});  // the fifth star
  RunSeconds(0.3f);
  EXPECT_EQ(positive, 1);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(Prefs::GetInt(core::Constants::Key::RateUs), 1);
}

// From the play button through the real event system, tap to start, then the deciding tap.
struct TapCase {
  float x;  // [Units: px] of the 1080-wide screen
  bool win;
};
class DecidingTapTest : public ScenesTest, public testing::WithParamInterface<TapCase> {};

TEST_P(DecidingTapTest, RightHalfWinsAndLeftHalfLoses) {
  const TapCase c = GetParam();
  ASSERT_TRUE(LaunchToGame());
  RunSeconds(0.5f);
  ui::GameUIController* screens = ui::GameUIController::Instance();
  ASSERT_NE(screens, nullptr);
  Tap(Px(540, 430 + 110));
  RunSeconds(1.0f);
  ASSERT_EQ(GlobalController::CurrentStage, core::StageScreen::InGame);
  core::LevelController* levels = core::LevelController::Instance();
  ASSERT_NE(levels, nullptr);
  ASSERT_TRUE(levels->Level) << "the level was built behind the curtain";
  auto* level = dynamic_cast<games::TapLevel*>(levels->Level.Get());
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(screens->tapToStart->ActiveSelf());
  // This first tap only starts play; the level must still be waiting for the one that decides it.
  Tap(Px(540, 960));
  EXPECT_FALSE(screens->tapToStart->ActiveSelf());
  EXPECT_TRUE(level->IsWaitingForTap());
  Step(2);
  // Press and release go in as separate events with a frame after each, so the level sees a whole
  // tap spread over two frames.
  Input::Inject(PointerEvent{PointerPhase::Press, 0, {c.x, 960}});
  Input::Update();
  Step();
  Input::Inject(PointerEvent{PointerPhase::Release, 0, {c.x, 960}});
  Input::Update();
  Step();
  core::StageController* stage = core::StageController::Instance();
  ASSERT_NE(stage, nullptr);
  EXPECT_TRUE(stage->IsOver);
  // The losing result is given two seconds more than the winning one before its panel is checked.
  RunSeconds(c.win ? 1.5f : 3.5f);
  // A win moves the level index from 1 to 2, while a loss leaves it at 1 so that the same level
  // can be retried.
  EXPECT_EQ(GlobalController::CurrentLevelIndex, c.win ? 2 : 1);
  EXPECT_TRUE(screens->resultLabel->ActiveSelf());
  EXPECT_FLOAT_EQ((c.win ? screens->resultWin : screens->resultFail)->Alpha, 1.0f);
  EXPECT_FLOAT_EQ((c.win ? screens->resultFail : screens->resultWin)->Alpha, 0.0f);
  if (!c.win) {
    EXPECT_TRUE(screens->btnReplay->ActiveSelf());
    EXPECT_TRUE(screens->btnNextByAds->ActiveSelf());
    EXPECT_FALSE(screens->btnNext->ActiveSelf());
    EXPECT_TRUE(screens->resultButtons->BlocksRaycasts) << "retry and skip take touches";
  }
}

// 900 and 180 lie on either side of 540, the middle of the 1080-wide screen. The lambda names the
// runs Right and Left instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Halves, DecidingTapTest, testing::Values(TapCase{900, true}, TapCase{180, false}),
                         [](const testing::TestParamInfo<TapCase>& i) { return i.param.win ? "Right" : "Left"; });

}  // namespace
