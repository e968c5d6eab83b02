/*
 * Loads a whole interface from JSON text and checks that it lays out, reacts to taps and calls
 * back into game code. Menu is the receiver: its method table supplies the names that the scene's
 * onClick and onValueChanged entries refer to, and its fields keep what arrived so the test can
 * read it. The test registers Menu, loads the scene, taps computed pixels and then builds a draw
 * list, all on one scene, so later checks build on earlier steps.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/ui_fixture.h"

using namespace engine;
using ui_test::UiTest;

namespace {

class Menu : public Component {
  SP_COMPONENT(Menu)
 public:
  int level = 0;
  bool sound = true;
  std::string typed;
  static void Methods(MethodTable<Menu>& m) {
    m.Add("Play", &Menu::Play);
    m.Add("SetSound", &Menu::SetSound);
    m.Add("OnLevelInput", &Menu::OnLevelInput);
  }
  void Play(int n) { level = n; }
  void SetSound(bool on) { sound = on; }
  void OnLevelInput(const std::string& s) { typed = s; }
};

// A home screen written as data: a scaled canvas, a fade group, a rounded button bound to an
// operation, a toggle sending its state.
const char* kScene = R"({ "objects": [
  { "name": "menu", "id": "menu", "components": [ { "type": "Menu" } ] },
  { "name": "Canvas", "components": [
      { "type": "RectTransform" },
      { "type": "Canvas", "sortOrder": 3 },
      { "type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1 } ],
    "children": [
      { "name": "home", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "CanvasGroup", "alpha": 1, "blocksRaycasts": true } ],
        "children": [
          { "name": "btnPlay", "components": [
              { "type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                "sizeDelta": [500, 160], "anchoredPosition": [0, 200] },
              { "type": "Image", "color": "#FFB020", "cornerRadius": 40, "imageType": 0 },
              { "type": "Button", "onClick": [ { "target": "#menu", "component": "Menu", "method": "Play", "int": 4 } ] } ] },
          { "name": "tgSound", "components": [
              { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                "sizeDelta": [120, 120], "anchoredPosition": [-40, -40] },
              { "type": "Image", "sprite": "ui/missing-icon.png" },
              { "type": "Toggle", "isOn": true,
                "onValueChanged": [ { "target": "#menu", "component": "Menu", "method": "SetSound", "dynamic": true } ] } ] }
        ] }
    ] }
] })";

TEST_F(UiTest, ScreensWrittenAsDataLayOutAndCallTheirBoundOperations) {
  // Comes before the load because the scene text names Menu only by its type string.
  ComponentRegistry::Register<Menu>();
  Screen::SetSize(540, 960);
  // Capturing starts before the load so that any complaint about an unknown member ends up in
  // logged_.
  CaptureLog();
  LoadSceneText("Home", kScene);
  auto* menu = GameObject::FindObjectOfType<Menu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(logged_.empty()) << "every member is known: " << (logged_.empty() ? "" : logged_.front());

  // Half-size screen: the button's 500x160 reference units are 250x80 pixels, 100 px above the
  // bottom edge.
  Tap({270, 960 - 100 - 40});
  EXPECT_EQ(menu->level, 4);
  // At 0.5 px per unit the 120-unit toggle is 60 px wide and its 40-unit margin is 20 px, so its
  // centre lies 50 px in from the right and top edges, at (490, 50).
  Tap({540 - 20 - 30, 20 + 30});
  EXPECT_FALSE(menu->sound);
  es_->BuildDrawList(540, 960);
  EXPECT_TRUE(Logged("ui/missing-icon.png")) << "a missing sprite is named in the log";

  // Fading the home screen out and letting touches through: the button no longer reacts.
  auto* home = GameObject::Find("home")->GetComponent<CanvasGroup>();
  home->Alpha = 0;
  home->BlocksRaycasts = false;
  // Cleared so that a tap still reaching the button would show up as 4 again.
  menu->level = 0;
  Tap({270, 960 - 100 - 40});
  EXPECT_EQ(menu->level, 0);
}

}  // namespace
