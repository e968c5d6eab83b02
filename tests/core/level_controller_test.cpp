/*
 * Checks which level template is chosen for a level number and how a playable copy of it is made.
 * The fixture writes small template files to a temporary asset folder, each with a LevelName that
 * tells the tests which one was loaded. LoadLevel only picks a template or a level already placed
 * in the scene, while SetUpLevel afterwards creates the live copy. Holiday, limited mode and the
 * folder override are static settings that alter the choice.
 */
#include <gtest/gtest.h>

#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/register.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using namespace core;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// The least a level needs to be loadable by type name; it adds no behaviour to its base.
class PlainLevel final : public SingleLevelController {
  SP_COMPONENT(PlainLevel)
};

class LevelControllerTest : public EngineTest {
 protected:
  TempDir assets;
  LevelController* levels = nullptr;

  void SetUp() override {
    EngineTest::SetUp();
    core::RegisterComponents();
    ComponentRegistry::Register<PlainLevel>();
    Assets::SetRoot(assets.Path());
    GlobalController::Holiday = -1;
    GlobalController::WillLimitLevel = false;
    // Templates 0 to 30 give 31 files, the figure GetLevelsCount must return. A number above 30
    // has no file of its own and loads only if it is cycled back into this range.
    for (int n = 0; n <= 30; ++n) WriteLevel(n);
  }
  void TearDown() override {
    GlobalController::Holiday = -1;
    GlobalController::WillLimitLevel = false;
    EngineTest::TearDown();
    Assets::SetRoot("");
  }
  // The extra text is inserted straight after the LevelName value inside the component, so it must
  // start with a comma. Writing the same number again replaces the earlier file.
  void WriteLevel(int n, const std::string& extra = "") {
    assets.Write("resources/StageLevel/Level_" + std::to_string(n) + ".json",
                 R"({"name": "Level_)" + std::to_string(n) + R"(", "components": [{"type": "PlainLevel", "LevelName": "T)" +
                     std::to_string(n) + "\"" + extra + "}]}");
  }
  // Loads the scene with the controller and, if given, levels placed under it. Template files and
  // static settings a test depends on are best prepared before this call.
  void StartScene(const std::string& children = "") {
    LoadSceneText("Game", R"({"objects": [{"name": "Levels", "components": [{"type": "LevelController"}],
                                           "children": [)" + children + "]}]}");
    levels = LevelController::Instance();
    ASSERT_NE(levels, nullptr);
  }
  // The name comes from the template's data, not its object name, so it shows which file was used
  // even when the returned level number differs.
  std::string Loaded() const { return levels->LoadedLevel ? levels->LoadedLevel->LevelName : "none"; }
};

struct CycleCase {
  int level, limit;
  const char* expected;
};
class LevelCycleTest : public LevelControllerTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(LevelCycleTest, LevelNumbersCycleThroughTheTemplates) {
  StartScene();
  const CycleCase& c = GetParam();
  // The returned number is the one asked for, not the template's: level 31 returns 31 although T1
  // is loaded.
  EXPECT_EQ(levels->LoadLevel(c.level, c.limit, false), c.level);
  EXPECT_EQ(Loaded(), c.expected);
}

// With a limit the template is (level - 1) % limit + 1, so 60 gives 59 % 30 + 1 = 30 and 61 gives
// 1. A limit of 0 turns cycling off and the number is used as it is, which also makes template 0
// reachable.
INSTANTIATE_TEST_SUITE_P(Numbers, LevelCycleTest,
                         ::testing::Values(CycleCase{30, 30, "T30"}, CycleCase{31, 30, "T1"}, CycleCase{60, 30, "T30"},
                                           CycleCase{61, 30, "T1"}, CycleCase{5, 0, "T5"}, CycleCase{0, 0, "T0"}));

TEST_F(LevelControllerTest, LimitedModeSkipsListedTemplatesAndReturnsTheLevelPlayed) {
  StartScene();
  GlobalController::WillLimitLevel = true;
  levels->LimitLevels = {3, 4};
  // With a limit of 10, level 13 maps to template 3 and 14 to template 4, both listed. Level 15
  // maps to 5, so 15 is returned and becomes the current level.
  EXPECT_EQ(levels->LoadLevel(13, 10, false), 15);
  EXPECT_EQ(Loaded(), "T5");
  EXPECT_EQ(levels->CurrentLevel, 15);
  GlobalController::WillLimitLevel = false;
  EXPECT_EQ(levels->LoadLevel(13, 10, false), 13) << "the list only counts in limited mode";
}

TEST_F(LevelControllerTest, AnOverriddenFolderCyclesThroughTheTemplatesItHolds) {
  for (int n = 1; n <= 3; ++n)
    assets.Write("resources/Other/Level_" + std::to_string(n) + ".json",
                 R"({"name": "Level_)" + std::to_string(n) + R"(", "components": [{"type": "PlainLevel", "LevelName": "O)" +
                     std::to_string(n) + "\"}]}");
  LevelController::TemplatePathOverride = "Other/";
  StartScene();
  // The folder holds three templates, so level 4 wraps to (4 - 1) % 3 + 1 = 1.
  EXPECT_EQ(levels->LoadLevel(4, 6, false), 4);
  EXPECT_EQ(Loaded(), "O1") << "the scene's limit of 6 would ask for a template the folder lacks";
  EXPECT_EQ(levels->LoadLevel(3, 6, false), 3);
  EXPECT_EQ(Loaded(), "O3");
  // Cleared here because TearDown resets only the holiday and limited mode; a leftover path would
  // send later tests to this folder.
  LevelController::TemplatePathOverride.clear();
}

TEST_F(LevelControllerTest, HolidayReplacementByHolidayIndex) {
  assets.Write("resources/Holiday/Spooky.json", R"({"name": "Spooky", "components": [{"type": "PlainLevel", "LevelName": "Spooky"}]})");
  assets.Write("resources/Holiday/Snowy.json", R"({"name": "Snowy", "components": [{"type": "PlainLevel", "LevelName": "Snowy"}]})");
  // The holiday value is a position in this list: 0 is Snowy and 1 is Spooky. Position 2 is past
  // the end and falls back to the template.
  WriteLevel(7, R"(, "HolidayReplaceLevel": ["$Holiday/Snowy", "$Holiday/Spooky"])");
  StartScene();
  GlobalController::Holiday = 1;
  levels->LoadLevel(7, 30, false);
  EXPECT_EQ(Loaded(), "Spooky");
  GlobalController::Holiday = 2;
  levels->LoadLevel(7, 30, false);
  EXPECT_EQ(Loaded(), "T7") << "no entry for that holiday: the template itself";
}

TEST_F(LevelControllerTest, AHandPlacedLevelIsPlayedUnlessAChangeIsForced) {
  StartScene(R"({"name": "Level_12", "components": [{"type": "PlainLevel", "LevelName": "placed"}]})");
  // The placed level wins over the requested 3, and its number is taken from the object name
  // Level_12, since LevelName holds no number here.
  EXPECT_EQ(levels->LoadLevel(3, 30, false), 12);
  EXPECT_EQ(Loaded(), "placed");
  EXPECT_EQ(levels->CurrentLevel, 12);
  EXPECT_EQ(levels->LoadLevel(3, 30, true), 3);
  EXPECT_EQ(Loaded(), "T3");
  Step();
  EXPECT_EQ(GameObject::Find("Level_12"), nullptr) << "the placed level was destroyed";
}

TEST_F(LevelControllerTest, SetUpCreatesOneLiveLevelUnderTheController) {
  StartScene();
  EXPECT_EQ(levels->GetLevelsCount(), 31);
  levels->LoadLevel(2, 30, false);
  levels->SetUpLevel();
  // The second call has to replace the first copy, not add to it. The child count is read without
  // stepping a frame, so the old copy must already be gone from the controller's children.
  levels->SetUpLevel();
  ASSERT_TRUE(levels->Level);
  EXPECT_EQ(levels->transform()->ChildCount(), 1);
  EXPECT_EQ(levels->Level->transform()->Parent(), levels->transform());
  EXPECT_NE(levels->Level.Get(), levels->LoadedLevel.Get()) << "a live copy, not the template";
}

TEST_F(LevelControllerTest, AMissingTemplateLeavesNothingToPlay) {
  CaptureLog();
  StartScene();
  // A limit of 0 keeps 45 from being cycled to an existing template, so the load fails. SetUpLevel
  // must then cope with having no template.
  levels->LoadLevel(45, 0, false);
  EXPECT_FALSE(levels->LoadedLevel);
  levels->SetUpLevel();
  EXPECT_FALSE(levels->Level);
  EXPECT_TRUE(Logged("Level_45"));
}

}  // namespace
