// The autoplay driver on the shipped scenes with the tap test levels: launched from the splash,
// it plays through the home screen, the levels, the result and reward screens and the ads with
// taps alone, the way --autoplay does.
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/data_controller.h"
#include "games/test_level/tap_bot.h"
#include "tests/games/shipped_scenes_fixture.h"
#include "ui/shop.h"

using namespace engine;
using core::GlobalController;
using games::AutoPlayer;
using games::AutoPlayMode;
using games::AutoPlayOptions;
using games::AutoPlayRecord;

namespace {

class AutoPlayerTest : public shipped_scenes::ShippedScenesTest {
 protected:
  // Interstitials never close by themselves: only a tap on the close button gets past one.
  LocalAdNetworkConfig AdConfig() const override {
    LocalAdNetworkConfig ads;
    ads.Interstitial.Duration = 10000;
    ads.Interstitial.CloseAllowedAfter = 3;
    return ads;
  }
  std::string LevelFolder() const override { return "TestLevel/"; }
  void TearDown() override {
    games::TapBot::Register();  // a test may have replaced the tap level's bot
    ShippedScenesTest::TearDown();
  }

  // Launches from the splash and lets the driver play until it is done, stalls or `limit`
  // unscaled seconds pass.
  void Play(const AutoPlayOptions& options, double limit = 200, const std::function<void()>& eachFrame = {}) {
    PlayFromSplash(options, [&] {
      if (eachFrame) eachFrame();
      if (ads_->IsFullscreenAdShowing() && ads_->ShowingFormat() == AdFormat::Interstitial) sawInterstitial_ = true;
    }, limit);
  }
  static int SavedLevel() { return core::DataController::Instance()->Data.LevelIndex; }

  bool sawInterstitial_ = false;
};

TEST_F(AutoPlayerTest, AimingToWinPlaysThroughThreeLevelsAndTakesEachPayout) {
  AutoPlayOptions o;
  o.Levels = 3;
  Play(o);
  ASSERT_FALSE(player_->Stalled()) << player_->StallReason();
  ASSERT_TRUE(player_->Finished());
  const auto& r = player_->Records();
  ASSERT_EQ(r.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r[i].Level, i + 1);
    EXPECT_EQ(r[i].Template, i + 1);
    EXPECT_EQ(r[i].Kind, "TapLevel");
    EXPECT_TRUE(r[i].Win) << "level " << i + 1;
    EXPECT_GT(r[i].Seconds, 0.1);
    EXPECT_LT(r[i].Seconds, 5.0) << "the tap level is decided by the first tap after its start";
    EXPECT_EQ(r[i].Coins, 500 * (i + 1)) << "the plain payout of season 1, once per win";
  }
  EXPECT_EQ(SavedLevel(), 4);
  EXPECT_TRUE(sawInterstitial_) << "the second win's interstitial passes the throttle";
  EXPECT_FALSE(ads_->IsFullscreenAdShowing()) << "closed by its button, which is the only way out of it here";
  EXPECT_EQ(AutoPlayer::FormatLine(r[1]),
            "level 2 template 2 TapLevel win " + fmt::format("{:.1f}", r[1].Seconds) + "s coins 1000");
}

TEST_F(AutoPlayerTest, AimingToLoseReplaysTheSameLevelAndEarnsNothing) {
  AutoPlayOptions o;
  o.Mode = AutoPlayMode::Lose;
  o.Levels = 3;
  Play(o);
  ASSERT_FALSE(player_->Stalled()) << player_->StallReason();
  const auto& r = player_->Records();
  ASSERT_EQ(r.size(), 3u);
  for (const AutoPlayRecord& a : r) {
    EXPECT_EQ(a.Level, 1) << "a replay plays the same level";
    EXPECT_FALSE(a.Win);
    EXPECT_EQ(a.Coins, 0);
  }
  EXPECT_EQ(SavedLevel(), 1);
  EXPECT_EQ(GlobalController::ReplayCount, 2) << "the first two losses were replayed through the retry button";
}

// The starting-skin offer over the home screen is answered with the free skin before Play.
TEST_F(AutoPlayerTest, AnswersTheStartingSkinOfferOnTheHomeScreen) {
  bool offered = false;
  AutoPlayOptions o;
  o.Levels = 1;
  Play(o, 60, [&] {
    if (offered || GlobalController::CurrentStage != core::StageScreen::Home) return;
    if (auto* shop = GameObject::FindObjectOfType<ui::Shop>(true)) {
      shop->ShowStartingOffer();
      offered = true;
    }
  });
  ASSERT_TRUE(offered);
  ASSERT_FALSE(player_->Stalled()) << player_->StallReason();
  ASSERT_EQ(player_->Records().size(), 1u);
  EXPECT_EQ(Prefs::GetInt(core::Constants::Key::SkinOX, 0), 1) << "the offer was answered";
  EXPECT_EQ(core::DataController::Instance()->Data.SkinID, 0) << "with the free skin, no video";
}

// With a mixed aim a win moves to the next level and a loss replays the same one, whatever the
// draw; the seed gives both outcomes within six attempts.
TEST_F(AutoPlayerTest, MixedAimsAdvanceOnlyOnWins) {
  AutoPlayOptions o;
  o.Mode = AutoPlayMode::Mixed;
  o.Seed = 7;
  o.Levels = 6;
  Play(o, 400);
  ASSERT_FALSE(player_->Stalled()) << player_->StallReason();
  const auto& r = player_->Records();
  ASSERT_EQ(r.size(), 6u);
  int wins = 0, coins = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(r[i].Level, r[i - 1].Level + (r[i - 1].Win ? 1 : 0)) << "attempt " << i;
    }
    if (r[i].Win) {
      ++wins;
      EXPECT_GT(r[i].Coins, coins) << "attempt " << i;
    } else {
      EXPECT_EQ(r[i].Coins, coins) << "attempt " << i;
    }
    coins = r[i].Coins;
  }
  EXPECT_GT(wins, 0);
  EXPECT_LT(wins, 6);
}

// A level nobody can finish ends the run with a reason instead of running for ever.
struct StallCase {
  const char* name;
  games::BotFactory factory;
  const char* reason;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class AutoPlayerStallTest : public AutoPlayerTest, public testing::WithParamInterface<StallCase> {};

class IdleBot final : public games::LevelBot {
 public:
  void Think(float, games::BotHands&) override {}
};

TEST_P(AutoPlayerStallTest, StopsWithTheReason) {
  games::RegisterBot("TapLevel", GetParam().factory);
  AutoPlayOptions o;
  o.Levels = 2;
  o.StallLimit = 20;
  Play(o, 120);
  ASSERT_TRUE(player_->Stalled());
  EXPECT_TRUE(player_->Records().empty());
  EXPECT_NE(player_->StallReason().find(GetParam().reason), std::string::npos) << player_->StallReason();
  EXPECT_NE(player_->StallReason().find("level 1 (template 1, TapLevel)"), std::string::npos) << player_->StallReason();
}

INSTANTIATE_TEST_SUITE_P(
    Levels, AutoPlayerStallTest,
    testing::Values(StallCase{"NoBot", [](core::SingleLevelController&, games::BotAim) { return nullptr; },
                              "no bot plays this kind of level"},
                    StallCase{"NoOutcome",
                              [](core::SingleLevelController&, games::BotAim) -> std::unique_ptr<games::LevelBot> {
                                return std::make_unique<IdleBot>();
                              },
                              "no outcome after 20 s"}),
    [](const testing::TestParamInfo<StallCase>& i) { return i.param.name; });

}  // namespace
