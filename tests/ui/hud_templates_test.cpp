// The display templates as levels nest them: every reference the display needs is filled in,
// the panels start hidden, and the buttons reach the level.
#include <gtest/gtest.h>

#include "platform/object/scene.h"
#include "platform/time/time.h"
#include "tests/ui/hud_fixture.h"

using namespace engine;
using namespace hud_test;

namespace {

// The two type names are pasted into scene text, so they have to match the names under which the
// components are registered. A misspelt one shows up when the fixture looks for the level or its
// display.
struct TemplateCase {
  const char* path;
  const char* hudType;
  const char* levelType;
};

class HudTemplateTest : public HudTest, public ::testing::WithParamInterface<TemplateCase> {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // The level types have to be known before the scene is loaded, because the scene text names
    // them by string.
    ComponentRegistry::Register<BridgeLevel>();
    ComponentRegistry::Register<CandyLevel>();
    ComponentRegistry::Register<RedLevel>();
    const TemplateCase& c = GetParam();
    // The first case yields a BridgeLevel object with one child that takes the GlassBridge
    // template and adds a UIGlassBridge component to it. The reference "#level" points back at the
    // parent by id.
    LoadSceneText("HudTemplate", std::string(R"({"objects": [{"name": "Level", "id": "level", "components": [{"type": ")") +
                                     c.levelType + R"("}], "children": [{"name": "HUD", "id": "hud", "template": ")" +
                                     c.path + R"(", "components": [{"type": ")" + c.hudType +
                                     R"(", "theGame": "#level"}]}]}]})");
    GameObject* level = GameObject::Find("Level");
    ASSERT_NE(level, nullptr);
    level_ = level->GetComponent<core::SingleLevelController>();
    // A display of an unexpected type becomes null here and is caught by the assertion below, not
    // later in a test body.
    hud_ = dynamic_cast<ui::UISingleLevel*>(level_->ui.Get());
    ASSERT_NE(hud_, nullptr) << "the nested display links itself to the level";
  }
  // Taps the middle of an element through the event system.
  void TapObject(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    auto* rt = go->GetComponent<RectTransform>();
    // The centre goes from the element's own coordinates to screen pixels, so the tap follows the
    // element wherever the template places it.
    Tap(rt->LocalToScreen(rt->LocalRect().Center()));
  }
  ui::UISingleLevel* hud_ = nullptr;
};

TEST_P(HudTemplateTest, StartsWithEveryPieceInPlaceAndHidden) {
  EXPECT_EQ(hud_->Game(), level_);
  ASSERT_TRUE(hud_->touchPad);
  ASSERT_EQ(hud_->tut.size(), 3u);
  for (auto& t : hud_->tut) {
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->ActiveSelf());
  }
  ASSERT_TRUE(hud_->timer && hud_->txtClock && hud_->timeOutText && hud_->txtRevivalDelayCount);
  EXPECT_FALSE(hud_->timer->ActiveSelf());
  // The time-out text is hidden through the alpha of its colour, unlike the timer, which is
  // switched off as an object.
  EXPECT_NEAR(hud_->timeOutText->Color.w, 0, 1e-4f);
  ASSERT_TRUE(hud_->canvasRevive && hud_->revivalCountDownProgress && hud_->revivalCountDownProgress->fill);
  EXPECT_NEAR(hud_->canvasRevive->Alpha, 0, 1e-4f);
  EXPECT_FALSE(hud_->canvasRevive->BlocksRaycasts);
  ASSERT_TRUE(hud_->btnSkipRevive);
  EXPECT_FALSE(hud_->btnSkipRevive->ActiveSelf());
  ASSERT_EQ(hud_->canvasScalers.size(), 1u);
  EXPECT_TRUE(hud_->canvasScalers[0]);
}

TEST_P(HudTemplateTest, ReviveButtonsReachTheLevelWhileTheGameIsFrozen) {
  // With the time scale at zero, the offer and its later skip button can appear only if they count
  // unscaled time.
  Time::SetTimeScale(0);
  hud_->ShowRevivalOption([] { calls.push_back("cancel"); }, 5);
  StepSeconds(0.5f);
  TapObject("BtnRevive");
  EXPECT_EQ(calls.back(), "WatchAdsRevive");
  // The skip button starts switched off, so the wait gives it time to come up before it is tapped.
  StepSeconds(3);
  TapObject("BtnSkip");
  EXPECT_EQ(calls.back(), "SkipRevive");
}

INSTANTIATE_TEST_SUITE_P(Templates, HudTemplateTest,
                         ::testing::Values(TemplateCase{"UI/HUD/GlassBridge", "UIGlassBridge", "BridgeLevel"},
                                           TemplateCase{"UI/HUD/CarveCandy", "UICarveCandy", "CandyLevel"},
                                           TemplateCase{"UI/HUD/RedLight", "UIRedLight", "RedLevel"}),
                         [](const ::testing::TestParamInfo<TemplateCase>& info) {
                           // The display type doubles as the test name suffix, which must be
                           // unique and made of letters, digits or underscores.
                           return std::string(info.param.hudType);
                         });

// An empty subclass gives the hint test its own suite, so it runs for the bridge alone and the
// inherited fixture does not repeat the general tests.
class GlassBridgeTemplateTest : public HudTemplateTest {};

TEST_P(GlassBridgeTemplateTest, HintButtonAsksTheLevelOnceShown) {
  auto* bridge = dynamic_cast<ui::UIGlassBridge*>(hud_);
  ASSERT_NE(bridge, nullptr);
  ASSERT_TRUE(bridge->canvasBtnHint && bridge->eConfetti);
  TapObject("BtnHint");
  EXPECT_TRUE(calls.empty()) << "hidden, it takes no touches";
  bridge->ShowBtnHint();
  StepSeconds(0.3f);
  TapObject("BtnHint");
  EXPECT_EQ(calls, std::vector<std::string>{"WatchAdsHint"});
}

INSTANTIATE_TEST_SUITE_P(Bridge, GlassBridgeTemplateTest,
                         ::testing::Values(TemplateCase{"UI/HUD/GlassBridge", "UIGlassBridge", "BridgeLevel"}));

}  // namespace
