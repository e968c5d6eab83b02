/*
 * Checks the geometry that the interface hands to the renderer. The tests build a canvas tree,
 * call BuildDrawList for a 1080x1920 screen and read the vertices and batches that come back.
 * Quads take four vertices each and lie in the list in drawing order, so a test picks out an
 * element by its vertex range and measures it with Bounds. Canvas positions count y upward while
 * vertices use pixels with y down, so a canvas height h appears at 1920 - h.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui_internal.h"
#include "tests/platform/ui/ui_fixture.h"

using namespace engine;
using ui_test::UiTest;

namespace {

// The pixel bounds and colour of everything one batch range drew.
struct Drawn {
  // The limits start inverted, so the first vertex replaces both. An empty range leaves them that
  // way, with vertices at 0.
  Vector2 min{1e9f}, max{-1e9f};
  Vector4 color{0};
  Vector4 clip{0};
  int vertices = 0;
};
// Positions are merged over the range, but colour and clip are those of its last vertex, so they
// mean something only for a range that shares them, such as a single quad. The range must lie
// inside the list.
Drawn Bounds(const UiDrawList& list, size_t firstVertex, size_t count) {
  Drawn d;
  for (size_t i = firstVertex; i < firstVertex + count; ++i) {
    const UiVertex& v = list.vertices[i];
    d.min = glm::min(d.min, v.position);
    d.max = glm::max(d.max, v.position);
    d.color = v.color;
    d.clip = v.clip;
    ++d.vertices;
  }
  return d;
}

TEST_F(UiTest, FadeGroupAlphaMultipliesDownTheTreeIntoTheVertices) {
  GameObject* canvas = MakeCanvas();
  GameObject* outer = MakeElement("outer", canvas, {540, 960}, {400, 400}, false);
  // With its image off, the outer object adds no quad, yet its group still fades what is below it.
  // The four vertices are the inner quad alone.
  outer->GetComponent<Image>()->SetEnabled(false);
  outer->AddComponent<CanvasGroup>()->Alpha = 0.5f;
  GameObject* inner = MakeElement("inner", outer, {200, 200}, {100, 100}, false);
  inner->AddComponent<CanvasGroup>()->Alpha = 0.5f;
  inner->GetComponent<Image>()->Color = {1, 0, 0, 0.8f};
  const UiDrawList& list = es_->BuildDrawList(1080, 1920);
  ASSERT_EQ(list.vertices.size(), 4u);
  // 0.5 from the outer group, 0.5 from the inner group and 0.8 from the image's own colour
  // multiply to 0.2. The red channel is left as it was.
  EXPECT_NEAR(list.vertices[0].color.w, 0.2f, 1e-6f);
  EXPECT_EQ(list.vertices[0].color.x, 1);
  // A fully transparent group draws nothing.
  outer->GetComponent<CanvasGroup>()->Alpha = 0;
  EXPECT_TRUE(es_->BuildDrawList(1080, 1920).vertices.empty());
}

TEST_F(UiTest, FilledImagesCoverTheirFillAmount) {
  struct Case {
    FillMethod method;
    // The side the fill starts from: for Horizontal, 0 is the left and 1 the right; for Vertical,
    // 0 is the bottom.
    int origin;
    float amount;
    Vector2 min, max;  // pixel bounds of the drawn part (y down)
  };
  // A 400x200 bar whose lower-left corner is at canvas (100, 100): pixels x 100..500, y 1620..1820.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, {100, 1620}, {200, 1820}},
      {FillMethod::Horizontal, 1, 0.25f, {400, 1620}, {500, 1820}},
      {FillMethod::Vertical, 0, 0.5f, {100, 1720}, {500, 1820}},
      {FillMethod::Radial360, 0, 0.5f, {300, 1620}, {500, 1820}},  // clockwise from the top: right half
  };
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeElement("fill", canvas, {300, 200}, {400, 200}, false);
  auto* image = go->GetComponent<Image>();
  image->Kind = ImageType::Filled;
  for (const Case& c : cases) {
    // Marks a failure with the method and origin of its case, the method in the tens and the
    // origin in the units.
    SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.origin);
    image->Method = c.method;
    image->FillOrigin = c.origin;
    image->FillAmount = c.amount;
    const UiDrawList& list = es_->BuildDrawList(1080, 1920);
    // The image is the only thing on the canvas, so the whole list is its filled part. A quarter
    // of 400 is 100 pixels, giving x 100 to 200 from the left or 400 to 500 from the right; half
    // of the height of 200 leaves y 1720 to 1820.
    const Drawn d = Bounds(list, 0, list.vertices.size());
    EXPECT_NEAR(d.min.x, c.min.x, 1e-3f);
    EXPECT_NEAR(d.min.y, c.min.y, 1e-3f);
    EXPECT_NEAR(d.max.x, c.max.x, 1e-3f);
    EXPECT_NEAR(d.max.y, c.max.y, 1e-3f);
  }
  image->FillAmount = 0;
  EXPECT_TRUE(es_->BuildDrawList(1080, 1920).vertices.empty());
}

TEST_F(UiTest, RoundedRectanglesAreNineSlicedWithFixedCorners) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeElement("btn", canvas, {540, 960}, {400, 120}, false);
  go->GetComponent<Image>()->CornerRadius = 30;
  const UiDrawList& list = es_->BuildDrawList(1080, 1920);
  // Nine slices of one quad each, all from one texture and therefore in a single batch.
  ASSERT_EQ(list.vertices.size(), 9u * 4);
  ASSERT_EQ(list.batches.size(), 1u);
  const auto* tex = UiTextures::Info(list.batches[0].texture);
  ASSERT_NE(tex, nullptr);
  // Two corners of 30 texels plus 2 between them make 62. The corners are drawn at their own size
  // while the middle stretches to fit the element.
  EXPECT_EQ(tex->width, 2 * 30 + 2);
  // The first quad is the lower-left corner: 30 units square, the texture's lower-left corner.
  const Drawn corner = Bounds(list, 0, 4);
  EXPECT_NEAR(corner.max.x - corner.min.x, 30, 1e-3f);
  EXPECT_NEAR(corner.max.y - corner.min.y, 30, 1e-3f);
  const UiTextures::Entry* px = UiTextures::Pixels(list.batches[0].texture);
  EXPECT_EQ(px->pixels[3], 0) << "the corner texel is outside the rounded edge";
  // Pixels are four bytes with alpha last, stored row by row, so this is the alpha of texel (31,
  // 31) in the 62 texel wide image.
  EXPECT_EQ(px->pixels[(31 * tex->width + 31) * 4 + 3], 255) << "the middle is solid";
}

TEST_F(UiTest, MasksClipChildrenAndSiblingOrderIsDrawingOrder) {
  // The front canvas is made first but has the higher sort order, so creation order alone would
  // give the wrong result.
  GameObject* canvas = MakeCanvas("Front", 2);
  GameObject* back = MakeCanvas("Back", 1);
  MakeElement("b", back, {100, 100}, {50, 50}, false);
  GameObject* view = MakeElement("view", canvas, {540, 960}, {200, 200}, false);
  view->AddComponent<RectMask>();
  MakeElement("first", view, {100, 100}, {600, 20}, false);
  MakeElement("second", view, {100, 120}, {20, 20}, false);
  const UiDrawList& list = es_->BuildDrawList(1080, 1920);
  // Four quads: "b", the view's own image, "first" and "second", in that order.
  ASSERT_EQ(list.vertices.size(), 16u);
  // "b" is centred on (100, 100) and 50 wide, so it starts at x = 75 and its top edge is at 1920 -
  // 125 = 1795.
  EXPECT_EQ(Bounds(list, 0, 4).min, Vector2(75, 1795)) << "the canvas of lower sort order draws first";
  const Drawn viewQuad = Bounds(list, 4, 4);
  const Drawn first = Bounds(list, 8, 4);
  const Drawn second = Bounds(list, 12, 4);
  EXPECT_EQ(viewQuad.clip.x, -1e30f) << "the mask's own image is not clipped";
  // The clip holds left, top, right and bottom in pixels: the 200 unit view around (540, 960). It
  // travels with the vertices of every child of the mask.
  EXPECT_EQ(first.clip, Vector4(440, 860, 640, 1060));
  EXPECT_EQ(second.clip, first.clip);
  // "second" starts at 440 + 100 - 10 = 530, while "first" is 600 wide and starts further left, so
  // the comparison tells which quad is which.
  EXPECT_GT(second.min.x, first.min.x) << "later siblings come later in the list";
}

TEST_F(UiTest, TextEmitsGlyphQuadsFromAnAlphaAtlas) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeElement("label", canvas, {540, 960}, {800, 400}, false);
  // Turned off so that the list holds nothing but glyphs.
  go->GetComponent<Image>()->SetEnabled(false);
  auto* text = go->AddComponent<Text>();
  // Spaces, the line break and the size tags draw nothing: ten letters in the first line and the
  // "3" make 11 glyphs.
  text->SetText("TIME TO HIDE\n<size=180>3</size>");
  text->FontSize = 60;
  text->Alignment = TextAnchor::MiddleCenter;
  text->OutlineWidth = 2;
  const UiDrawList& list = es_->BuildDrawList(1080, 1920);
  ASSERT_FALSE(list.batches.empty());
  for (const auto& b : list.batches) EXPECT_TRUE(b.alphaTexture);
  // 11 visible glyphs, each drawn 8 times for the outline and once itself.
  EXPECT_EQ(list.vertices.size(), 11u * 9 * 4);
  // The label is 800 wide around x = 540, so the text has to stay between 140 and 940. The centre
  // gets some slack because glyph quads need not be symmetric about the middle of a line.
  const Drawn all = Bounds(list, 0, list.vertices.size());
  EXPECT_GT(all.min.x, 140);
  EXPECT_LT(all.max.x, 940);
  EXPECT_NEAR((all.min.x + all.max.x) / 2, 540, 12);
}

}  // namespace
