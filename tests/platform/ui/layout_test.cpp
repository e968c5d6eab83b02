#include <gtest/gtest.h>

#include "tests/platform/ui/ui_fixture.h"

using namespace engine;
using ui_test::UiTest;

namespace {

TEST_F(UiTest, CanvasScalerMatchesWidthOnNarrowScreensAndHeightOtherwise) {
  struct Case {
    const char* ratio;
    int w, h;
    float match;   // the portrait rule
    float scale;   // screen px per canvas unit with that match
    Vector2 canvas;
  };
  const Case cases[] = {
      {"9:16", 1080, 1920, 1, 1.0f, {1080, 1920}},
      {"9:16 half size", 540, 960, 1, 0.5f, {1080, 1920}},
      {"9:19.5", 1080, 2340, 0, 1.0f, {1080, 2340}},
      {"3:4", 1536, 2048, 1, 2048.0f / 1920.0f, {1440, 1920}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    const Vector2 screen(static_cast<float>(c.w), static_cast<float>(c.h));
    EXPECT_EQ(CanvasScaler::MatchForScreen(screen), c.match);
    Screen::SetSize(c.w, c.h);
    GameObject* go = MakeCanvas();
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->MatchWidthOrHeight = CanvasScaler::MatchForScreen(screen);
    const Canvas* canvas = go->GetComponent<Canvas>();
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
    EXPECT_NEAR(canvas->CanvasSize().x, c.canvas.x, 0.05f);
    EXPECT_NEAR(canvas->CanvasSize().y, c.canvas.y, 0.05f);
    Destroy(go);
    Step();
  }
}

TEST_F(UiTest, CanvasScalerBlendsWidthAndHeightInLogSpace) {
  CanvasScaler s;
  s.MatchWidthOrHeight = 0.5f;
  // 3:4 at 1536x2048: width ratio 1.4222, height ratio 1.0667; halfway is their geometric mean.
  EXPECT_NEAR(s.ScaleFactor({1536, 2048}), std::sqrt((1536.0f / 1080) * (2048.0f / 1920)), 1e-4f);
  s.MatchWidthOrHeight = 7;  // out of range: treated as 1
  EXPECT_NEAR(s.ScaleFactor({1536, 2048}), 2048.0f / 1920, 1e-4f);
}

TEST_F(UiTest, RectTransformPlacesStretchedAndPivotedElementsInCanvasUnits) {
  Screen::SetSize(540, 960);
  GameObject* canvasGo = MakeCanvas();
  canvasGo->AddComponent<CanvasScaler>()->MatchWidthOrHeight = 1;  // 0.5 px per unit
  // A panel stretched over the top half, inset 20 on every side.
  GameObject* panel = GameObject::Create("panel", canvasGo->transform());
  auto* pr = panel->AddComponent<RectTransform>();
  pr->AnchorMin = {0, 0.5f};
  pr->AnchorMax = {1, 1};
  pr->SizeDelta = {-40, -40};
  // A 100x50 badge pinned by its upper-right corner to the panel's upper-right corner.
  GameObject* badge = GameObject::Create("badge", panel->transform());
  auto* br = badge->AddComponent<RectTransform>();
  br->AnchorMin = br->AnchorMax = {1, 1};
  br->Pivot = {1, 1};
  br->SizeDelta = {100, 50};
  br->AnchoredPosition = {-10, -10};

  std::array<Vector2, 4> c;
  pr->GetWorldCorners(c);
  EXPECT_EQ(c[0], Vector2(20, 980));
  EXPECT_EQ(c[2], Vector2(1060, 1900));
  br->GetWorldCorners(c);
  EXPECT_EQ(c[0], Vector2(950, 1840));
  EXPECT_EQ(c[2], Vector2(1050, 1890));
  br->GetScreenCorners(c);
  EXPECT_EQ(c[2], Vector2(525, 15)) << "upper-right corner in screen pixels, y down";
  EXPECT_EQ(br->ScreenToLocal({500, 25}), Vector2(-50, -20));

  // Scaling the panel about its pivot (its centre) carries the badge along.
  panel->transform()->SetLocalScale({0.5f, 0.5f, 1});
  br->GetWorldCorners(c);
  EXPECT_EQ(c[2], Vector2(540 + (1050 - 540) * 0.5f, 1440 + (1890 - 1440) * 0.5f));
}

}  // namespace

namespace {

TEST_F(UiTest, GridLayoutPlacesActiveChildrenInRowsAndFitsItsHeight) {
  GameObject* canvas = MakeCanvas();
  GameObject* content = GameObject::Create("content", canvas->transform());
  auto* cr = content->AddComponent<RectTransform>();
  cr->AnchorMin = cr->AnchorMax = {0, 1};
  cr->Pivot = {0, 1};
  cr->SizeDelta = {740, 0};
  auto* grid = content->AddComponent<GridLayout>();
  grid->CellSize = {200, 100};
  grid->Spacing = {20, 10};
  grid->Padding = {30, 30, 5, 5};
  grid->Alignment = 1;
  grid->FitHeight = true;
  GameObject* hidden = GameObject::Create("hidden", content->transform());  // takes no cell
  hidden->AddComponent<RectTransform>();
  hidden->SetActive(false);
  std::vector<RectTransform*> tiles;
  for (int i = 0; i < 5; ++i) {
    GameObject* t = GameObject::Create("tile", content->transform());
    tiles.push_back(t->AddComponent<RectTransform>());
  }
  grid->Rebuild();
  // 680 units inside the padding hold 3 columns of 200 + 20 (640 wide, centred: 20 each side);
  // the last row of two (420 wide) is centred too.
  EXPECT_EQ(tiles[0]->AnchoredPosition, Vector2(30 + 20, -5));
  EXPECT_EQ(tiles[2]->AnchoredPosition, Vector2(30 + 20 + 440, -5));
  EXPECT_EQ(tiles[3]->AnchoredPosition, Vector2(30 + 130, -115));
  EXPECT_EQ(tiles[4]->AnchoredPosition, Vector2(30 + 130 + 220, -115));
  EXPECT_EQ(cr->SizeDelta.y, 2 * 100 + 10 + 10);
  std::array<Vector2, 4> c;
  tiles[4]->GetWorldCorners(c);
  EXPECT_EQ(c[1], Vector2(380, 1920 - 115)) << "upper-left corner in canvas units";
}

}  // namespace
