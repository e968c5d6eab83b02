/*
 * Checks text layout at two levels. TextLayoutTest calls LayoutText directly with the default font
 * and measures the lines and glyphs it returns, while the UiTest cases go through a Text component
 * and the font library's fallback. Expected text widths and heights come from other layouts or
 * from the font's own ascent, so they don't depend on the metrics of one particular font.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui_internal.h"
#include "tests/platform/ui/ui_fixture.h"

using namespace engine;
using ui_test::UiTest;

namespace {

// Rebuilds a line's text from its range in the shared glyph array. Each codepoint is narrowed to
// one char, so this suits ASCII text only.
std::string Glyphs(const TextLayout& l, const LaidLine& line) {
  std::string s;
  for (int i = line.firstGlyph; i < line.firstGlyph + line.glyphCount; ++i)
    s += static_cast<char>(l.glyphs[i].codepoint);
  return s;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = FontLibrary::Get("");
    ASSERT_NE(font_, nullptr) << "the default interface font must be installed (tools/install-deps.sh)";
  }
  // Lays out into a fresh TextLayout on each call. The default 1000x1000 box is meant to be roomy,
  // so wrapping appears only where a test passes a narrower one.
  TextLayout Lay(const std::string& text, float size = 60, Vector2 box = {1000, 1000}, TextAnchor a = TextAnchor::UpperLeft) {
    TextStyle style;
    style.fontSize = size;
    style.alignment = a;
    TextLayout out;
    LayoutText(font_.get(), text, style, box, out);
    return out;
  }
  std::shared_ptr<UiFont> font_;
};

TEST_F(TextLayoutTest, SizeMarkupGrowsItsLineAndLeavesTheOthers) {
  const TextLayout l = Lay("TIME TO HIDE\n<size=180>3</size>");
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(Glyphs(l, l.lines[0]), "TIME TO HIDE");
  EXPECT_EQ(Glyphs(l, l.lines[1]), "3");
  // Line height is proportional to font size: 180 / 60 = 3.
  EXPECT_NEAR(l.lines[1].height, 3 * l.lines[0].height, 1e-3f);
  EXPECT_EQ(l.glyphs.back().size, 180);
  EXPECT_EQ(l.glyphs.front().size, 60);
  EXPECT_NEAR(l.size.y, l.lines[0].height + l.lines[1].height, 1e-3f);
  // The big digit's baseline sits below the first line by its own ascent, not the small one's.
  EXPECT_NEAR(l.lines[1].baseline - l.lines[1].top, font_->Ascent() * 180, 1e-3f);
}

TEST_F(TextLayoutTest, ColourSpansColourOnlyTheirCharactersAndNest) {
  const TextLayout l = Lay("<color=#FF0000>3</color>/<size=30><color=#00FF0080>5</color></size>");
  // Markup produces no glyphs of its own, which leaves just "3", "/" and "5".
  ASSERT_EQ(l.glyphs.size(), 3u);
  EXPECT_EQ(l.glyphs[0].color, Vector4(1, 0, 0, 1));
  EXPECT_EQ(l.glyphs[1].color, Vector4(1, 1, 1, 1));
  // The last two hex digits are alpha: 80 hex is 128, so about 0.502.
  EXPECT_NEAR(l.glyphs[2].color.w, 128 / 255.0f, 1e-4f);
  EXPECT_EQ(l.glyphs[2].size, 30);
}

TEST_F(TextLayoutTest, UnknownOrMalformedTagsStayVisible) {
  // Two ways to fail: a tag name that isn't known, and a known tag whose value isn't a number.
  const TextLayout l = Lay("a<blink>b<size=x>c");
  std::string all;
  for (const auto& g : l.glyphs) all += static_cast<char>(g.codepoint);
  EXPECT_EQ(all, "a<blink>b<size=x>c");
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksWordsLongerThanTheBox) {
  const float w = Lay("Survive").size.x;
  const float w2 = Lay("Survive in").size.x;
  // One unit wider than "Survive in", so the first two words fit and "30s" has to move down.
  const TextLayout wrapped = Lay("Survive in 30s", 60, {w2 + 1, 1000});
  ASSERT_EQ(wrapped.lines.size(), 2u);
  EXPECT_EQ(Glyphs(wrapped, wrapped.lines[0]), "Survive in");
  EXPECT_EQ(Glyphs(wrapped, wrapped.lines[1]), "30s");
  EXPECT_NEAR(wrapped.lines[0].width, w2, 1e-3f) << "the space before the break takes no width";
  // With no space to break at, the word itself is split; at 60% of its width it needs two lines.
  const TextLayout broken = Lay("Survive", 60, {w * 0.6f, 1000});
  ASSERT_EQ(broken.lines.size(), 2u);
  for (const auto& line : broken.lines) EXPECT_LE(line.width, w * 0.6f + 1e-3f);
}

TEST_F(TextLayoutTest, AlignmentPlacesEachLineInTheBox) {
  const Vector2 box(1000, 600);
  const TextLayout centred = Lay("00:90\nx5", 60, box, TextAnchor::MiddleCenter);
  // The first glyph's x is the line's left edge, so adding half the line's width must give the box
  // centre, 500, for the long line and the short one alike.
  for (const auto& line : centred.lines)
    EXPECT_NEAR(centred.glyphs[line.firstGlyph].x + line.width / 2, 500, 1e-3f);
  EXPECT_NEAR(centred.lines[0].top, (600 - centred.size.y) / 2, 1e-3f);
  const TextLayout right = Lay("x5", 60, box, TextAnchor::LowerRight);
  EXPECT_NEAR(right.glyphs[0].x + right.lines[0].width, 1000, 1e-3f);
  EXPECT_NEAR(right.lines[0].top + right.lines[0].height, 600, 1e-3f);
}

TEST_F(UiTest, BestFitShrinksTheFontUntilTheTextFitsItsBox) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeElement("label", canvas, {540, 960}, {300, 100}, false);
  auto* text = go->AddComponent<Text>();
  text->SetText("Thank you for your rating!");
  text->BestFit = true;
  text->MinSize = 10;
  text->MaxSize = 120;
  const UiRect rect = go->GetComponent<RectTransform>()->LocalRect();
  const int32_t size = text->ResolvedFontSize(rect);
  // Staying strictly below MaxSize also keeps size + 1 within the allowed range, so the last check
  // fails to fit because of the box and not because of the limit.
  EXPECT_LT(size, 120);
  EXPECT_GE(size, 10);
  auto font = FontLibrary::Get("");
  TextStyle style;
  TextLayout l;
  style.fontSize = static_cast<float>(size);
  LayoutText(font.get(), text->GetText(), style, rect.Size(), l);
  EXPECT_LE(l.size.y, 100.01f);
  style.fontSize = static_cast<float>(size + 1);
  LayoutText(font.get(), text->GetText(), style, rect.Size(), l);
  EXPECT_GT(l.size.y, 100.0f) << "one size up no longer fits: the largest fitting size was chosen";
}

TEST_F(UiTest, MissingFontIsLoggedAndTheDefaultIsUsed) {
  CaptureLog();
  auto font = FontLibrary::Get("NoSuchFont-Bold.ttf");
  EXPECT_TRUE(Logged("NoSuchFont-Bold.ttf"));
  // Compares pointers: the fallback is the same shared font object, not a second copy.
  EXPECT_EQ(font, FontLibrary::Get(""));
}

}  // namespace
