// Every glass-bridge template played through the shipped scenes by the autoplay driver with the
// glass bridge's bot, which only taps the screen: set to win it crosses, set to lose it falls.
// Each template runs at several seasons (longer bridges) and with several random seeds (other
// holding panes, other opponents' choices).
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "characters/register.h"
#include "core/constants.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "games/bots/auto_player.h"
#include "games/glass_bridge/glass_bridge.h"
#include "games/register.h"
#include "platform/base/random.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/services/ads.h"
#include "platform/services/remote_config.h"
#include "platform/storage/settings_store.h"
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
  int level;         // template number under StageLevel/
  bool newSeason;    // the template opens a season
  int season;        // the season it is played in
  uint64_t seed;
  AutoPlayMode mode;
};

struct BridgeTemplate {
  int level;
  bool newSeason;
};

// Every template under StageLevel/ whose root carries the glass bridge.
std::vector<BridgeTemplate> GlassBridgeTemplates() {
  std::vector<BridgeTemplate> out;
  const auto folder = std::filesystem::path(SP_SOURCE_DIR) / "assets" / "resources" / "StageLevel";
  for (int n = 1;; ++n) {
    std::ifstream file(folder / ("Level_" + std::to_string(n) + ".json"));
    if (!file) break;
    const nlohmann::json root = nlohmann::json::parse(file, nullptr, false);
    if (root.is_discarded() || !root.contains("components")) continue;
    for (const auto& c : root["components"])
      if (c.value("type", "") == "GlassBridge") out.push_back({n, c.value("IsNewSeason", false)});
  }
  return out;
}

// Each template at seasons 1, 2, 3 and 5, three seeds each, with both aims.
std::vector<BotCase> BotCases() {
  std::vector<BotCase> out;
  for (const BridgeTemplate& t : GlassBridgeTemplates())
    for (int season : {1, 2, 3, 5})
      for (uint64_t seed : {1u, 2u, 3u})
        for (AutoPlayMode mode : {AutoPlayMode::Win, AutoPlayMode::Lose})
          out.push_back({t.level, t.newSeason, season, seed, mode});
  return out;
}

std::string CaseName(const testing::TestParamInfo<BotCase>& info) {
  const BotCase& c = info.param;
  return "Level" + std::to_string(c.level) + "Season" + std::to_string(c.season) + "Seed" + std::to_string(c.seed) +
         (c.mode == AutoPlayMode::Win ? "Win" : "Lose");
}

class ShippedLevelTest : public screens_test::ScreensTest {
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
    // The shipped level folder: level N plays template N.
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

class GlassBridgeBotTest : public ShippedLevelTest, public testing::WithParamInterface<BotCase> {};

TEST_P(GlassBridgeBotTest, TheBotWinsOrLosesAsItIsSet) {
  const BotCase c = GetParam();
  // The stored progress sets the season: a template opening a season adds one to the cycle count.
  Prefs::SetInt(core::Constants::Key::DataReset, 0);
  Prefs::SetString(core::Constants::Key::GameData,
                   fmt::format(R"({{"LevelIndex": {}, "LevelCycleCount": {}}})", c.level, c.season - (c.newSeason ? 1 : 0)));
  GlobalController::ReplayingLevel = c.level;  // the stage plays this level, as a replay does
  Random::InitState(c.seed);
  AutoPlayOptions o;
  o.Mode = c.mode;
  o.Seed = c.seed;
  o.Levels = 1;
  player_ = std::make_unique<AutoPlayer>(o);
  engine_->AddModule(player_.get());
  int pairs = 0, expectedPairs = -1, season = -1;
  SceneManager::LoadScene("Splash");
  while (!player_->Finished() && !player_->Stalled() && Time::UnscaledTime() < 240) {
    Step();
    if (auto* levels = core::LevelController::Instance())
      if (auto* bridge = dynamic_cast<games::GlassBridge*>(levels->Level.Get()); bridge && !bridge->listGlassPairs.empty()) {
        pairs = static_cast<int>(bridge->listGlassPairs.size());
        season = GlobalController::SeasonIndex;
        expectedPairs = games::GlassBridge::BridgeLength(bridge->startBridgeLength, c.season,
                                                         static_cast<int>(bridge->aiCharacters.size()),
                                                         bridge->maxBridgeLength);
      }
    if (SceneManager::ActiveScene()->Name() == "Splash") std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_FALSE(player_->Stalled()) << player_->StallReason();
  ASSERT_TRUE(player_->Finished()) << "no outcome in time";
  ASSERT_GT(pairs, 0) << "template " << c.level << " built no glass bridge";
  EXPECT_EQ(season, c.season);
  EXPECT_EQ(pairs, expectedPairs) << "the season's bridge length";
  const auto& r = player_->Records().front();
  EXPECT_EQ(r.Template, c.level);
  EXPECT_EQ(r.Kind, "GlassBridge");
  EXPECT_EQ(r.Win, c.mode == AutoPlayMode::Win);
}

INSTANTIATE_TEST_SUITE_P(Templates, GlassBridgeBotTest, testing::ValuesIn(BotCases()), CaseName);

// "TAP TO START" labels showing now, anywhere on screen.
int StartPromptsShown() {
  int n = 0;
  for (Text* t : GameObject::FindObjectsOfType<Text>())
    if (t->GetText() == "TAP TO START" && t->gameObject()->ActiveInHierarchy()) ++n;
  return n;
}

// One start prompt per level: the levels whose display brings its own (the glass bridge, candy
// carving) keep the screens' shared overlay hidden, and still start and play to a win.
TEST_F(ShippedLevelTest, EachLevelShowsOneStartPrompt) {
  for (int level : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "template " << level);
    GlobalController::ReplayingLevel = level;
    AutoPlayOptions o;
    o.Levels = 1;
    player_ = std::make_unique<AutoPlayer>(o);
    engine_->AddModule(player_.get());
    int most = 0;
    SceneManager::LoadScene("Splash");
    const double until = Time::UnscaledTime() + 120;
    while (!player_->Finished() && !player_->Stalled() && Time::UnscaledTime() < until) {
      Step();
      if (GlobalController::CurrentStage == core::StageScreen::InGame) most = std::max(most, StartPromptsShown());
      if (SceneManager::ActiveScene()->Name() == "Splash") std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_FALSE(player_->Stalled()) << player_->StallReason();
    ASSERT_TRUE(player_->Finished()) << "no outcome in time";
    EXPECT_TRUE(player_->Records().front().Win);
    EXPECT_EQ(most, 1) << "start prompts shown at once";
    engine_->RemoveModule(player_.get());
    player_.reset();
  }
}

TEST(GlassBridgeTemplates, TheShippedLevelsOneThreeAndFiveAreGlassBridges) {
  std::vector<int> levels;
  for (const BridgeTemplate& t : GlassBridgeTemplates()) levels.push_back(t.level);
  EXPECT_EQ(levels, (std::vector<int>{1, 3, 5}));
}

}  // namespace
