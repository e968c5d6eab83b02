// Every candy-carving template played through the shipped scenes by the autoplay driver with the
// candy bot, which only taps the screen: set to win it breaks the whole pressed outline, set to
// lose it cracks the shape; either way the candy decides the level before its clock runs out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "characters/register.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "games/bots/auto_player.h"
#include "games/candy_carve/candy_carve.h"
#include "games/register.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/services/ads.h"
#include "platform/services/remote_config.h"
#include "services/ads/ad_overlay.h"
#include "services/register.h"
#include "tests/ui/screens_fixture.h"

using namespace engine;
using core::GlobalController;
using games::AutoPlayer;
using games::AutoPlayMode;
using games::AutoPlayOptions;

namespace {

struct BotCase {
  int level;  // template number under StageLevel/
  AutoPlayMode mode;
};

// Every template under StageLevel/ whose root carries the candy carving, with both aims.
std::vector<BotCase> CandyTemplates() {
  std::vector<BotCase> out;
  const auto folder = std::filesystem::path(SP_SOURCE_DIR) / "assets" / "resources" / "StageLevel";
  for (int n = 1;; ++n) {
    std::ifstream file(folder / ("Level_" + std::to_string(n) + ".json"));
    if (!file) break;
    const nlohmann::json root = nlohmann::json::parse(file, nullptr, false);
    if (root.is_discarded() || !root.contains("components")) continue;
    for (const auto& c : root["components"])
      if (c.value("type", "") == "CandyCarve") {
        out.push_back({n, AutoPlayMode::Win});
        out.push_back({n, AutoPlayMode::Lose});
      }
  }
  return out;
}

std::string CaseName(const testing::TestParamInfo<BotCase>& info) {
  return "Level" + std::to_string(info.param.level) + (info.param.mode == AutoPlayMode::Win ? "Win" : "Lose");
}

class CandyCarveBotTest : public screens_test::ScreensTest, public testing::WithParamInterface<BotCase> {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    services::RegisterComponents();
    chars::RegisterComponents();
    games::RegisterComponents();
    es_.reset();
    input_ = CreateInputModule();
    engine_->AddModule(input_.get());
    es_ = CreateEventSystem({});
    world_ = CreatePhysicsWorld();
    ads_ = CreateLocalAdNetwork(LocalAdNetworkConfig{});
    engine_->AddModule(ads_.get());
    Ads::SetMediation(ads_.get());
    Ads::SetAppOpen(ads_.get());
    overlay_ = std::make_unique<services::AdOverlay>(*ads_);
    ads_->SetOverlayView(overlay_.get());
    data_.Write("remote_config.json", R"({"values": {"inter_ads_interval": 20}, "fetch": "success"})");
    RemoteConfig::SetDataDirectory(data_.Path());
    core::LevelController::TemplatePathOverride = "StageLevel/";
    Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
  }
  void TearDown() override {
    if (player_) engine_->RemoveModule(player_.get());
    player_.reset();
    ads_->SetOverlayView(nullptr);
    overlay_.reset();
    Ads::SetMediation(nullptr);
    Ads::SetAppOpen(nullptr);
    engine_->RemoveModule(ads_.get());
    world_.reset();
    es_.reset();
    engine_->RemoveModule(input_.get());
    core::LevelController::TemplatePathOverride.clear();
    GlobalController::ReplayingLevel = 0;
    GlobalController::ReplayCount = 0;
    ScreensTest::TearDown();
    Assets::SetRoot("");
  }

  testing_support::TempDir data_;
  std::unique_ptr<EngineModule> input_;
  std::unique_ptr<PhysicsWorld> world_;
  std::unique_ptr<LocalAdNetwork> ads_;
  std::unique_ptr<services::AdOverlay> overlay_;
  std::unique_ptr<AutoPlayer> player_;
};

TEST_P(CandyCarveBotTest, TheBotWinsOrLosesWithinTheClock) {
  const BotCase c = GetParam();
  GlobalController::ReplayingLevel = c.level;  // the stage plays this level, as a replay does
  AutoPlayOptions o;
  o.Mode = c.mode;
  o.Levels = 1;
  player_ = std::make_unique<AutoPlayer>(o);
  engine_->AddModule(player_.get());
  double carvingFrom = -1, decidedAt = -1;
  int duration = 0;
  SceneManager::LoadScene("Splash");
  while (!player_->Finished() && !player_->Stalled() && Time::UnscaledTime() < 240) {
    Step();
    if (auto* levels = core::LevelController::Instance())
      if (auto* candy = dynamic_cast<games::CandyCarve*>(levels->Level.Get())) {
        duration = candy->duration;
        if (carvingFrom < 0 && candy->IsLevelReady()) carvingFrom = Time::GameTime();
        if (carvingFrom >= 0 && decidedAt < 0 && !candy->IsLevelReady()) decidedAt = Time::GameTime();
      }
    if (SceneManager::ActiveScene()->Name() == "Splash") std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_FALSE(player_->Stalled()) << player_->StallReason();
  ASSERT_TRUE(player_->Finished()) << "no outcome in time";
  ASSERT_GT(duration, 0) << "template " << c.level << " is not a candy carving";
  ASSERT_GE(carvingFrom, 0) << "the carving never started";
  ASSERT_GE(decidedAt, 0);
  EXPECT_LT(decidedAt - carvingFrom, duration) << "decided by the candy, not by the clock";
  const auto& r = player_->Records().front();
  EXPECT_EQ(r.Template, c.level);
  EXPECT_EQ(r.Kind, "CarveCandy");
  EXPECT_EQ(r.Win, c.mode == AutoPlayMode::Win);
}

INSTANTIATE_TEST_SUITE_P(Templates, CandyCarveBotTest, testing::ValuesIn(CandyTemplates()), CaseName);

TEST(CandyCarveTemplates, TheShippedLevelsTwoFourAndSixAreCandyCarvings) {
  std::vector<int> levels;
  for (const BotCase& c : CandyTemplates())
    if (c.mode == AutoPlayMode::Win) levels.push_back(c.level);
  EXPECT_EQ(levels, (std::vector<int>{2, 4, 6}));
}

}  // namespace
