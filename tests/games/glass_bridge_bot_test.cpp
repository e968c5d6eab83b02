// Every glass-bridge template played through the shipped scenes by the autoplay driver with the
// glass bridge's bot, which only taps the screen: set to win it crosses, set to lose it falls.
// Each template runs at several seasons (longer bridges) and with several random seeds (other
// holding panes, other opponents' choices).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "core/constants.h"
#include "games/glass_bridge/glass_bridge.h"
#include "platform/base/random.h"
#include "platform/storage/settings_store.h"
#include "tests/games/shipped_scenes_fixture.h"

using namespace engine;
using core::GlobalController;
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
  for (const auto& t : shipped_scenes::TemplatesWith("GlassBridge"))
    out.push_back({t.level, t.component.value("IsNewSeason", false)});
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

using shipped_scenes::ShippedScenesTest;

class GlassBridgeBotTest : public ShippedScenesTest, public testing::WithParamInterface<BotCase> {};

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
  int pairs = 0, expectedPairs = -1, season = -1;
  PlayFromSplash(o, [&] {
    if (auto* levels = core::LevelController::Instance())
      if (auto* bridge = dynamic_cast<games::GlassBridge*>(levels->Level.Get()); bridge && !bridge->listGlassPairs.empty()) {
        pairs = static_cast<int>(bridge->listGlassPairs.size());
        season = GlobalController::SeasonIndex;
        expectedPairs = games::GlassBridge::BridgeLength(bridge->startBridgeLength, c.season,
                                                         static_cast<int>(bridge->aiCharacters.size()),
                                                         bridge->maxBridgeLength);
      }
  });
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
TEST_F(ShippedScenesTest, EachLevelShowsOneStartPrompt) {
  for (int level : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "template " << level);
    GlobalController::ReplayingLevel = level;
    AutoPlayOptions o;
    o.Levels = 1;
    int most = 0;
    PlayFromSplash(o, [&] {
      if (GlobalController::CurrentStage == core::StageScreen::InGame) most = std::max(most, StartPromptsShown());
    }, 120);
    ASSERT_FALSE(player_->Stalled()) << player_->StallReason();
    ASSERT_TRUE(player_->Finished()) << "no outcome in time";
    EXPECT_TRUE(player_->Records().front().Win);
    EXPECT_EQ(most, 1) << "start prompts shown at once";
  }
}

TEST(GlassBridgeTemplates, TheShippedLevelsOneThreeAndFiveAreGlassBridges) {
  std::vector<int> levels;
  for (const BridgeTemplate& t : GlassBridgeTemplates()) levels.push_back(t.level);
  EXPECT_EQ(levels, (std::vector<int>{1, 3, 5}));
}

}  // namespace
