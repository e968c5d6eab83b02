// Every candy-carving template played through the shipped scenes by the autoplay driver with the
// candy bot, which only taps the screen: set to win it breaks the whole pressed outline, set to
// lose it cracks the shape; either way the candy decides the level before its clock runs out.
#include <gtest/gtest.h>

#include <vector>

#include "games/candy_carve/candy_carve.h"
#include "tests/games/shipped_scenes_fixture.h"

using namespace engine;
using core::GlobalController;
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
  for (const auto& t : shipped_scenes::TemplatesWith("CandyCarve")) {
    out.push_back({t.level, AutoPlayMode::Win});
    out.push_back({t.level, AutoPlayMode::Lose});
  }
  return out;
}

std::string CaseName(const testing::TestParamInfo<BotCase>& info) {
  return "Level" + std::to_string(info.param.level) + (info.param.mode == AutoPlayMode::Win ? "Win" : "Lose");
}

class CandyCarveBotTest : public shipped_scenes::ShippedScenesTest, public testing::WithParamInterface<BotCase> {};

TEST_P(CandyCarveBotTest, TheBotWinsOrLosesWithinTheClock) {
  const BotCase c = GetParam();
  GlobalController::ReplayingLevel = c.level;  // the stage plays this level, as a replay does
  AutoPlayOptions o;
  o.Mode = c.mode;
  o.Levels = 1;
  double carvingFrom = -1, decidedAt = -1;
  int duration = 0;
  PlayFromSplash(o, [&] {
    if (auto* levels = core::LevelController::Instance())
      if (auto* candy = dynamic_cast<games::CandyCarve*>(levels->Level.Get())) {
        duration = candy->duration;
        if (carvingFrom < 0 && candy->IsLevelReady()) carvingFrom = Time::GameTime();
        if (carvingFrom >= 0 && decidedAt < 0 && !candy->IsLevelReady()) decidedAt = Time::GameTime();
      }
  });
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
