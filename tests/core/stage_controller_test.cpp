/*
 * Plays whole rounds of the stage flow: boot with a saved game, start, win or lose, take the
 * result, reload, then check what was saved, paid, logged and shown. Boot writes the save, builds
 * the persistent controllers and loads a Game scene from a temporary folder; PlayAndEnd decides
 * the level and WaitForReload waits for the scene that follows. Recorders take the place of the
 * screens and the analytics, so tests compare strings instead of looking at a UI. Static
 * GlobalController fields outlive a reload, which carries replay counts between attempts, so SetUp
 * must reset them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/constants.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/register.h"
#include "core/stage_controller.h"
#include "platform/object/json_record.h"
#include "platform/storage/settings_store.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using namespace core;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// A level that is decided by the test, as a mini-game would decide it.
class TapLevel final : public SingleLevelController {
  SP_COMPONENT(TapLevel)
 public:
  int setUps = 0, starts = 0;
  void SetUp() override {
    SingleLevelController::SetUp();
    ++setUps;
  }
  // Starting decides nothing, so a round stays open until the test calls the stage's End.
  void StartLevel() override { ++starts; }
};

class TestRewardRoom final : public RewardRoomLink {
  SP_COMPONENT(TestRewardRoom)
 public:
  // Static, so tests can read the last amounts without a pointer to the component. They keep their
  // values from one test to the next, so read them only after the room has been set up in the same
  // test.
  static inline int shownEarning = 0, shownEarningX = 0;
  void SetUp(int e, int x) override {
    shownEarning = e;
    shownEarningX = x;
  }
};

class TestRewardUi final : public RewardRoomUiLink {
  SP_COMPONENT(TestRewardUi)
 public:
  void UpdateCashAmount(int, std::function<void()> then) override {
    // The continuation runs at once, with no counting animation, so whatever waits on it goes on
    // within the same call.
    if (then) then();
  }
};

// The screen manager: transitions complete at once; the rate-us dialog waits for the test.
class Screens final : public StageScreens {
 public:
  std::vector<std::string> calls;
  std::function<void()> rateClose, ratePositive;
  void SwitchStageUI(bool fade) override { calls.push_back(fade ? "switch+fade" : "switch"); }
  void ShowLevelBreak(std::function<void()> cb, float, float) override {
    calls.push_back("break");
    if (cb) cb();
  }
  void ShowNewDay() override { calls.push_back("newday"); }
  void SetInGameUIActive(bool) override {}
  void SetEndResultLabelActive(bool, bool) override {}
  void ShowGameEnd(bool win) override { calls.push_back(win ? "gameend win" : "gameend lose"); }
  void ClearResultScreen(std::function<void()> cb) override {
    calls.push_back("clear");
    if (cb) cb();
  }
  void ShowRateUs(std::function<void()> onClose, std::function<void()> onPositive) override {
    calls.push_back("rateus");
    // Both callbacks are kept and neither is called, so the move to the next level stays pending
    // until the test calls rateClose.
    rateClose = std::move(onClose);
    ratePositive = std::move(onPositive);
  }
  void UpdateLevelProgress(float) override {}
};

class Events final : public StageAnalytics {
 public:
  std::vector<std::string> log;
  void LogLevelComplete(int level, int) override { log.push_back("complete " + std::to_string(level)); }
  void LogLevelFail(int level, int, int attempts) override {
    log.push_back("fail " + std::to_string(level) + " attempts " + std::to_string(attempts));
  }
  void LogLevelSkip(int level, int, int attempts) override {
    log.push_back("skip " + std::to_string(level) + " attempts " + std::to_string(attempts));
  }
  // Only the name is kept, so a check such as Has("checkpoint_005") ignores the two parameters.
  void LogCustomEvent(const std::string& name, const std::string&, const std::string&) override { log.push_back(name); }
  void LogEarnCurrency(const std::string& c, int amount, const std::string& source) override {
    log.push_back("earn " + c + " " + std::to_string(amount) + " " + source);
  }
  void LogAttributionEvent(const std::string& e, const std::string& p, const std::string& v) override {
    log.push_back(e + " " + p + "=" + v);
  }
};

class StageFlowTest : public EngineTest {
 protected:
  TempDir dir, assets;
  Screens screens;
  Events events;

  void SetUp() override {
    EngineTest::SetUp();
    core::RegisterComponents();
    ComponentRegistry::Register<TapLevel>();
    ComponentRegistry::Register<TestRewardRoom>();
    ComponentRegistry::Register<TestRewardUi>();
    Assets::SetRoot(assets.Path());
    ASSERT_TRUE(Prefs::Open(dir.Path()));
    GlobalController::CurrentStage = StageScreen::None;
    GlobalController::CurrentLevelIndex = GlobalController::ReplayingLevel = GlobalController::ReplayCount = 0;
    GlobalController::ForTesting = true;  // rewarded videos are granted at once
    GlobalController::IsRated = false;
    StageScreens::SetCurrent(&screens);
    StageAnalytics::SetCurrent(&events);
    // Ten templates; template 1 and 6 start a season.
    for (int n = 1; n <= 10; ++n)
      assets.Write("resources/StageLevel/Level_" + std::to_string(n) + ".json",
                   R"({"name": "Level_)" + std::to_string(n) + R"(", "components": [{"type": "TapLevel", "IsNewSeason": )" +
                       (n == 1 || n == 6 ? "true" : "false") + "}]}");
    // The references #room and #ui point at the objects with those ids below. The reward room
    // starts inactive, so finding it after a win shows that the stage switched it on.
    assets.Write("scenes/Game.json", R"({"objects": [
        {"name": "Levels", "components": [{"type": "LevelController"}]},
        {"name": "Stage", "components": [{"type": "StageController", "useSavedLevel": true, "levelLimit": 10,
            "BonusEarning": 0, "rewardRoom": "#room", "uiReward": "#ui"}]},
        {"name": "RewardRoom", "id": "room", "active": false, "components": [{"type": "TestRewardRoom"}]},
        {"name": "RewardUi", "id": "ui", "components": [{"type": "TestRewardUi"}]}]})");
  }
  void TearDown() override {
    // Both globals point at members of this fixture, so they are cleared before those members are
    // destroyed.
    StageScreens::SetCurrent(nullptr);
    StageAnalytics::SetCurrent(nullptr);
    GlobalController::ForTesting = false;
    GlobalController::CurrentStage = StageScreen::None;
    Prefs::Close();
    EngineTest::TearDown();
    Assets::SetRoot("");
  }

  // Starts as after the splash: the persistent root exists, then "Game" loads.
  void Boot(const std::string& savedData = "") {
    Prefs::SetInt(Constants::Key::DataReset, 0);
    // The save has to be in place before the scene below creates the DataController; an empty
    // string writes nothing, which leaves the test without a saved game.
    if (!savedData.empty()) Prefs::SetString(Constants::Key::GameData, savedData);
    LoadSceneText("Splash", R"({"objects": [{"name": "Root", "components": [{"type": "DontDestroyController"}],
        "children": [{"name": "Catalogue", "components": [{"type": "AssetController"}]},
                     {"name": "Data", "components": [{"type": "DataController"}]},
                     {"name": "Global", "components": [{"type": "GlobalController"}]}]}]})");
    // Marks the run as begun in the splash; with "Game" here the stage would go to the splash
    // scene first, as the last test shows.
    GlobalController::StartSceneName = "Splash";
    SceneManager::LoadScene("Game");
    Step(2);
  }
  // Looked up on every call, because a reload replaces the stage and a pointer kept across it
  // would dangle.
  StageController* Stage() { return StageController::Instance(); }
  GameData& Data() { return DataController::Instance()->Data; }
  // Plays the current level to the end and waits out the result screens.
  void PlayAndEnd(bool win) {
    // A freshly booted stage waits on the home screen; after a reload it may already be in game,
    // and then StartGame is left out.
    if (GlobalController::CurrentStage != StageScreen::InGame) Stage()->StartGame();
    RunSeconds(0.2f);
    Stage()->StartLevel();
    Stage()->End(win);
    RunSeconds(4);
  }
  // Waits for the asynchronous reload of "Game".
  void WaitForReload() {
    // The ended stage keeps IsOver set until the reload replaces it, so the wait ends at the first
    // stage that is not over. Call this only after an End: with a running stage it returns after
    // two frames. It gives up after 200 tries, at least 0.4 s of sleeping, without failing by
    // itself, so the checks that follow have to notice.
    for (int i = 0; i < 200 && (!Stage() || Stage()->IsOver); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Step(2);
  }
  bool Has(const std::string& e) const {
    // Compares whole entries, so "complete 5" does not match "complete 50".
    return std::find(events.log.begin(), events.log.end(), e) != events.log.end();
  }
};

// Templates 1 to 5 form the first season, as template 6 starts the next. The win offers 500, or
// five times that, 2500, for the video. Level 6 is already saved once the level has ended, before
// the player takes a payout.
TEST_F(StageFlowTest, AWonLevelFiveSavesLevelSixAndPaysTheSeasonEarning) {
  Boot(R"({"LevelIndex":5,"LevelCycleCount":1})");
  ASSERT_NE(Stage(), nullptr);
  EXPECT_EQ(GlobalController::CurrentStage, StageScreen::Home);
  EXPECT_EQ(GlobalController::CurrentLevelIndex, 5);
  EXPECT_EQ(GlobalController::SeasonIndex, 1);
  PlayAndEnd(true);
  EXPECT_TRUE(Has("complete 5"));
  EXPECT_TRUE(Has("checkpoint_005"));
  EXPECT_TRUE(Has("af_level_achieved af_level=005"));
  EXPECT_EQ(Data().LevelIndex, 6);
  EXPECT_NE(Prefs::GetString(Constants::Key::GameData).find("\"LevelIndex\":6"), std::string::npos) << "saved";
  EXPECT_EQ(TestRewardRoom::shownEarning, 500);
  EXPECT_EQ(TestRewardRoom::shownEarningX, 2500);
  EXPECT_TRUE(GameObject::Find("RewardRoom")) << "the reward room is shown";

  // Level 6 is even and the game not rated: the rate-us dialog holds the move on.
  Stage()->Next();
  // The coins are booked while the dialog is still open, so the rating gate delays the next level
  // and not the payout.
  EXPECT_EQ(Data().Coin, 500);
  EXPECT_TRUE(Has("earn cash 500 levelpass"));
  ASSERT_TRUE(screens.rateClose);
  screens.rateClose();
  WaitForReload();
  EXPECT_EQ(GlobalController::CurrentLevelIndex, 6) << "the reloaded scene plays the next level";
  ASSERT_NE(Stage(), nullptr);
  EXPECT_FALSE(Stage()->IsOver);
}

// The win moves the saved level from 3 to 4, an even number that would open the dialog through
// Next, so a count of 0 shows that the video path passes the gate by.
TEST_F(StageFlowTest, TheVideoPaysFiveTimesInsteadAndSkipsTheRatingGate) {
  Boot(R"({"LevelIndex":3,"LevelCycleCount":1,"Coin":10})");
  PlayAndEnd(true);
  Stage()->WatchAdsEarnX();
  EXPECT_EQ(Data().Coin, 10 + 2500);
  EXPECT_TRUE(Has("earn cash 2500 x5watchads"));
  EXPECT_EQ(std::count(screens.calls.begin(), screens.calls.end(), "rateus"), 0);
}

TEST_F(StageFlowTest, TheRatingGateOpensOnEvenSavedLevelsUntilAnswered) {
  Boot(R"({"LevelIndex":2})");
  PlayAndEnd(true);  // saved level becomes 3: odd, no dialog
  Stage()->Next();
  EXPECT_EQ(std::count(screens.calls.begin(), screens.calls.end(), "rateus"), 0);
  WaitForReload();
  PlayAndEnd(true);  // saved level 4: the dialog
  Stage()->Next();
  // The list of calls is never cleared, so the counts in this test are totals since it began.
  EXPECT_EQ(std::count(screens.calls.begin(), screens.calls.end(), "rateus"), 1);
  GlobalController::IsRated = true;
  screens.rateClose();
  WaitForReload();
  PlayAndEnd(true);
  PlayAndEnd(true);  // a second End is ignored; nothing changes
  Stage()->Next();
  EXPECT_EQ(std::count(screens.calls.begin(), screens.calls.end(), "rateus"), 1) << "answered: never again";
}

// The attempts figure counts earlier restarts, not the current try: the first loss logs 0 and
// Restart raises the counter afterwards, so the three losses in the loop log 0, 1 and 2. The
// fourth loss is skipped with 3 logged, then the counter returns to 0 and level 5 is saved.
TEST_F(StageFlowTest, RestartsAreCountedAndASkipLogsThemAndMovesOn) {
  Boot(R"({"LevelIndex":4})");
  for (int i = 0; i < 3; ++i) {
    PlayAndEnd(false);
    EXPECT_TRUE(Has("fail 4 attempts " + std::to_string(i)));
    Stage()->Restart();
    WaitForReload();
  }
  EXPECT_EQ(GlobalController::ReplayCount, 3);
  EXPECT_EQ(GlobalController::ReplayingLevel, 4);
  PlayAndEnd(false);
  Stage()->OnLevelSkip();  // test mode grants the video at once
  EXPECT_TRUE(Has("skip 4 attempts 3"));
  EXPECT_EQ(GlobalController::ReplayCount, 0);
  EXPECT_EQ(Data().LevelIndex, 5);
  EXPECT_EQ(Data().Coin, 0) << "a skip pays nothing";
  WaitForReload();
  EXPECT_EQ(GlobalController::CurrentLevelIndex, 5);
}

// Winning level 5 leads to level 6, whose template carries IsNewSeason, so the reload lands on the
// home screen instead of in the level.
TEST_F(StageFlowTest, MovingOnToANewSeasonReturnsHomeWithTheNextSeason) {
  Boot(R"({"LevelIndex":5,"LevelCycleCount":1})");
  PlayAndEnd(true);
  Stage()->WatchAdsEarnX();  // moves on to level 6, which starts a season
  WaitForReload();
  EXPECT_EQ(GlobalController::CurrentStage, StageScreen::Home);
  EXPECT_EQ(GlobalController::SeasonIndex, 2) << "the home screen shows the new season";
  Stage()->StartGame();
  EXPECT_NE(std::find(screens.calls.begin(), screens.calls.end(), "newday"), screens.calls.end());
}

TEST_F(StageFlowTest, PlayWithNoTemplateForTheLevelKeepsTheHomeScreen) {
  CaptureLog();
  Boot(R"({"LevelIndex":45})");  // level 45 of a 10-template cycle is template 5...
  // Both the file and the loaded copies have to go; if either stayed, the template could still be
  // found. Level 45 maps to (45 - 1) % 10 + 1 = 5.
  std::filesystem::remove(assets.Path() / "resources/StageLevel/Level_5.json");
  Resources::UnloadAll();
  SceneManager::LoadScene("Game");
  Step(2);
  Stage()->StartGame();
  RunSeconds(1);
  EXPECT_EQ(GlobalController::CurrentStage, StageScreen::Home);
  EXPECT_TRUE(Logged("no level template"));
}

// Boot is not used, since it would set the start scene to "Splash". The splash scene is written to
// disk here because SetUp writes only Game.json, and it holds no StageController, so a null
// Instance shows that the game scene's stage is gone.
TEST_F(StageFlowTest, AStartInsideGameGoesToTheSplashFirst) {
  assets.Write("scenes/Splash.json", R"({"objects": [{"name": "SplashMarker"}]})");
  GlobalController::StartSceneName = "Game";
  SceneManager::LoadScene("Game");
  Step(3);
  EXPECT_EQ(SceneManager::ActiveScene()->Name(), "Splash");
  EXPECT_EQ(StageController::Instance(), nullptr);
}

}  // namespace
