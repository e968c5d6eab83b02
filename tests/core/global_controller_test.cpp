/*
 * Checks how the global controller stands between the game and ads, haptics, store reviews and
 * social links. The fixture swaps in an ad service that writes down each call, so tests can tell a
 * request that was passed on from one the controller answered itself. The device services run as
 * an engine module and keep their own counters, which are read back for haptics, reviews and the
 * leaderboard. Much of the controller's state is static and is therefore set again for each test.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/register.h"
#include "platform/services/device_services.h"
#include "platform/storage/settings_store.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using namespace core;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// Calls are kept in the order they arrive. A rewarded request is recorded even when no reward
// follows, so the list shows what was asked for and the callback shows what was granted.
class RecordingAds final : public AdService {
 public:
  std::vector<std::string> calls;
  bool rewardReady = true;
  void ShowBanner() override { calls.push_back("banner"); }
  void HideBanner() override { calls.push_back("hide"); }
  void ShowInter() override { calls.push_back("inter"); }
  void ShowMREC() override { calls.push_back("mrec"); }
  void ShowRewarded(std::function<void()> reward) override {
    calls.push_back("rewarded");
    // The reward runs inside the call, so tests can check the count without stepping a frame.
    if (rewardReady && reward) reward();
  }
};

class GlobalControllerTest : public EngineTest {
 protected:
  TempDir dir;
  RecordingAds ads;
  std::unique_ptr<EngineModule> services = CreateDeviceServicesModule();
  GlobalController* global = nullptr;

  // The order matters. The services module and the ad service are in place before the scene
  // creates the controller, and the settings are stored before the save data is read. Without the
  // reset marker the stored record would be ignored, and its LevelCycleCount of 4 would not reach
  // SeasonIndex.
  void SetUp() override {
    EngineTest::SetUp();
    core::RegisterComponents();
    engine_->AddModule(services.get());
    ASSERT_TRUE(Prefs::Open(dir.Path()));
    Prefs::SetInt(Constants::Key::DataReset, 0);
    Prefs::SetString(Constants::Key::GameData, R"({"LevelCycleCount":4})");
    GlobalController::SetAdService(&ads);
    GlobalController::ForTesting = false;
    GlobalController::IsHapticOn = true;
    Haptics::ResetRecord();
    InAppReview::Reset();
    // The persistent root in its fixed order: catalogue, save data, global state.
    LoadSceneText("Splash", R"({"objects": [{"name": "Root", "components": [{"type": "DontDestroyController"}],
        "children": [{"name": "Catalogue", "components": [{"type": "AssetController"}]},
                     {"name": "Data", "components": [{"type": "DataController"}]},
                     {"name": "Global", "components": [{"type": "GlobalController"}]}]}]})");
    global = GlobalController::Instance();
    ASSERT_NE(global, nullptr);
  }
  // The controller holds a plain pointer to a member of this fixture, so it is cleared before that
  // member goes away. The module is taken out while the engine still exists.
  void TearDown() override {
    GlobalController::SetAdService(nullptr);
    GlobalController::ForTesting = false;
    engine_->RemoveModule(services.get());
    Prefs::Close();
    EngineTest::TearDown();
  }
};

TEST_F(GlobalControllerTest, CreationReadsTheSeasonFromTheSaveDataAndPreparesServices) {
  EXPECT_EQ(GlobalController::SeasonIndex, 4);
  EXPECT_EQ(GlobalController::StartSceneName, "Game");
  EXPECT_EQ(engine_->Tweens().Capacity(), 2000);
  EXPECT_TRUE(Haptics::IsInitialized());
}

TEST_F(GlobalControllerTest, TestModeGrantsRewardsAtOnceAndShowsNoAds) {
  GlobalController::ForTesting = true;
  int rewarded = 0;
  global->ShowRewardedVideo([&] { ++rewarded; });
  global->ShowBanner();
  global->ShowInterstitial();
  global->ShowMREC();
  global->HideBanner();
  // The reward arrives although the recorder has no "rewarded" entry: test mode grants it without
  // asking the ad service.
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(ads.calls, std::vector<std::string>{"hide"}) << "hiding the banner still goes through";
}

TEST_F(GlobalControllerTest, OutsideTestModeTheAdLayerDecides) {
  int rewarded = 0;
  global->ShowRewardedVideo([&] { ++rewarded; });
  ads.rewardReady = false;
  global->ShowRewardedVideo([&] { ++rewarded; });
  EXPECT_EQ(rewarded, 1) << "no ad ready: no callback";
  global->ShowInterstitial();
  // Both rewarded requests reach the service, but only the first one pays out, so the list has two
  // entries where the count is 1.
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"rewarded", "rewarded", "inter"}));
}

TEST_F(GlobalControllerTest, HapticsFollowTheSetting) {
  GlobalController::Haptic(HapticType::Success);
  GlobalController::IsHapticOn = false;
  GlobalController::Haptic(HapticType::Failure);
  // The second request is dropped before it reaches the device layer, so the count stays at 1 and
  // the last type is still Success.
  EXPECT_EQ(Haptics::PlayCount(), 1);
  EXPECT_EQ(Haptics::LastPlayed(), HapticType::Success);
}

TEST_F(GlobalControllerTest, RatingStoresTheAnswerAndLaunchesTheReviewAfterTheRequest) {
  GlobalController::IsRated = false;
  global->RateGame();
  // The answer is kept at once and does not wait for the review flow, which needs a further frame.
  EXPECT_TRUE(GlobalController::IsRated);
  EXPECT_EQ(Prefs::GetInt(Constants::Key::RateGame), 1);
  EXPECT_EQ(InAppReview::LaunchCount(), 0) << "the request completes on a later frame";
  Step();
  EXPECT_EQ(InAppReview::LaunchCount(), 1);
  InAppReview::SetFailNextRequest(true);
  // The count is compared with the 1 left by the first round, so an unchanged value means the
  // failed request launched nothing.
  global->RateGame();
  Step();
  EXPECT_EQ(InAppReview::LaunchCount(), 1) << "a failed request ends the flow silently";
}

TEST_F(GlobalControllerTest, SocialLinksReportTheirMissionNumbers) {
  std::vector<int> missions;
  // Each link reports its number through this callback before returning: Instagram 0, Twitter 1,
  // YouTube 2 and Facebook 3.
  MissionSuccessEvent e = [&](int m) { missions.push_back(m); };
  global->LikePageInstagram(e);
  global->FollowTwitter(e);
  global->SubscribeYoutube(e);
  global->LikePageFacebook(e);
  // An empty callback is accepted, and the list keeps its four entries.
  global->LikePageFacebook(nullptr);
  EXPECT_EQ(missions, (std::vector<int>{0, 1, 2, 3}));
  global->ShowLeaderboard();
  EXPECT_EQ(Social::LeaderboardShownCount(), 0) << "not signed in";
}

TEST(Constants, TextsWithTheEmptyAppName) {
  EXPECT_NE(Constants::SharingContent.find("awesome  game!"), std::string::npos);
  EXPECT_EQ(Constants::RateUsContent[1], "Like ? \nRate it please!");
  EXPECT_EQ(Constants::Key::GameData, "com.survivalparty.game..gamedata");
}

}  // namespace
