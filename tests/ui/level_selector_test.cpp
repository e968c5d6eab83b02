/*
 * Checks the level picker used to jump between levels and the list of level tiles. The widget
 * keeps a selected number that its step buttons and text field change, and loading it writes that
 * number to the saved progress and the current level. The tiles compare their own level with the
 * saved progress when they are switched on. Settings are therefore written before the scene loads,
 * and the current level is set before the first step.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/register.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/engine_fixture.h"
#include "ui/level_selector.h"
#include "ui/shop_register.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// The list starts switched off so that a test can set the progress before the tiles read it. It
// must stay the last root object, because the tile test reaches it by that position.
constexpr const char* kScene = R"({"objects": [
  {"name": "Data", "components": [{"type": "DataController"}]},
  {"name": "Levels", "components": [{"type": "LevelController"}]},
  {"name": "Widget", "components": [{"type": "LevelSelectorWidget", "inpLevel": "#field"}],
   "children": [{"name": "Field", "id": "field", "components": [{"type": "InputField", "contentType": 0}]}]},
  {"name": "List", "active": false, "components": [{"type": "LevelSelectorUI", "grid": "#grid"}],
   "children": [{"name": "Grid", "id": "grid", "components": [{"type": "RectTransform"}], "children": [
      {"name": "L1", "components": [{"type": "LevelItem", "Level": 1, "btnPlay": "#p1", "unknownMark": "#u1"}],
       "children": [{"name": "P1", "id": "p1"}, {"name": "U1", "id": "u1"}]},
      {"name": "L9", "components": [{"type": "LevelItem", "Level": 9, "btnPlay": "#p9", "unknownMark": "#u9"}],
       "children": [{"name": "P9", "id": "p9"}, {"name": "U9", "id": "u9"}]}]}]}]})";

class LevelSelectorTest : public EngineTest {
 protected:
  TempDir dir;
  void SetUp() override {
    EngineTest::SetUp();
    core::RegisterComponents();
    RegisterUiComponents();
    ui::RegisterShopComponents();
    ASSERT_TRUE(Prefs::Open(dir.Path()));
    Prefs::SetInt(core::Constants::Key::DataReset, 0);
    // The saved progress of 40 differs from the current level of 3 set below, so the first test
    // can tell which of the two the widget starts from.
    Prefs::SetString(core::Constants::Key::GameData, R"({"LevelIndex": 40})");
    LoadSceneText("Game", kScene);
    core::LevelController::Instance()->CurrentLevel = 3;  // as resolved at this scene start
    Step();  // Start
    widget = GameObject::FindObjectOfType<ui::LevelSelectorWidget>();
    ASSERT_NE(widget, nullptr);
  }
  void TearDown() override {
    // The settings store is closed while its temporary folder still exists, since `dir` is
    // destroyed only after TearDown.
    Prefs::Close();
    EngineTest::TearDown();
  }
  ui::LevelSelectorWidget* widget = nullptr;
};

TEST_F(LevelSelectorTest, StartsAtTheResolvedLevelAndStepsNeverBelowOne) {
  EXPECT_EQ(widget->selectedLevel, 3);
  EXPECT_EQ(widget->inpLevel->GetText(), "3");
  struct Case {
    int from, step, to;
  };
  // The result is the sum, raised to 1 when it falls lower: 3 - 5 gives -2 and ends at 1, while 7
  // - 6 lands on 1 exactly.
  for (const Case c : {Case{3, -5, 1}, Case{1, 1, 2}, Case{7, -6, 1}, Case{1, -1, 1}, Case{5, 10, 15}}) {
    SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.step));
    widget->selectedLevel = c.from;
    widget->OnLevelAlter(c.step);
    EXPECT_EQ(widget->selectedLevel, c.to);
    EXPECT_EQ(widget->inpLevel->GetText(), std::to_string(c.to));
  }
}

TEST_F(LevelSelectorTest, TypedTextThatIsNotANumberReadsAsZeroAndLoadsLevelOne) {
  struct Case {
    const char* text;
    int read;
  };
  // Trailing letters spoil the whole number, so "4x" reads as 0 and not 4. A negative number is
  // kept as typed, because the lower limit is applied on loading and not on input.
  for (const Case c : {Case{"abc", 0}, Case{"12", 12}, Case{"", 0}, Case{"4x", 0}, Case{"-3", -3}}) {
    SCOPED_TRACE(c.text);
    widget->inpLevel->SetText(c.text);
    // The argument differs from the field's text to show that the value is read from the field.
    widget->OnLevelInput("ignored");
    EXPECT_EQ(widget->selectedLevel, c.read);
  }
  widget->inpLevel->SetText("abc");
  widget->OnLevelInput("");
  // The text read as 0, and loading raises it to 1 before it writes it to the field and the
  // progress.
  widget->LoadSelectedLevel();
  EXPECT_EQ(widget->selectedLevel, 1);
  EXPECT_EQ(widget->inpLevel->GetText(), "1");
  EXPECT_EQ(core::DataController::Instance()->Data.LevelIndex, 1);
}

TEST_F(LevelSelectorTest, LoadingALowerLevelRewritesTheSavedProgress) {
  // A nonzero value is set first, so that the reset to 0 by loading can be seen.
  core::GlobalController::ReplayingLevel = 4;
  widget->selectedLevel = 2;
  widget->LoadSelectedLevel();
  EXPECT_EQ(core::DataController::Instance()->Data.LevelIndex, 2);
  EXPECT_EQ(core::LevelController::Instance()->CurrentLevel, 2);
  EXPECT_EQ(core::GlobalController::ReplayingLevel, 0);
  // The search runs on the stored text, so it depends on the saved form having no space after the
  // colon.
  EXPECT_NE(Prefs::GetString(core::Constants::Key::GameData).find("\"LevelIndex\":2"), std::string::npos)
      << "the choice is saved, not only kept in memory";
}

TEST_F(LevelSelectorTest, TilesShowPlayOnReachedLevelsAndAMarkOnTheOthers) {
  // With progress at 5, level 1 counts as reached and level 9 does not. The value has to be in
  // place before the list is switched on.
  core::DataController::Instance()->Data.LevelIndex = 5;
  GameObject* list = GameObject::Find("Widget")->GetScene()->Roots().back();
  list->SetActive(true);
  auto items = list->GetComponentsInChildren<ui::LevelItem>();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0]->btnPlay->ActiveSelf());
  EXPECT_FALSE(items[0]->unknownMark->ActiveSelf());
  EXPECT_FALSE(items[1]->btnPlay->ActiveSelf());
  EXPECT_TRUE(items[1]->unknownMark->ActiveSelf());
}

}  // namespace
