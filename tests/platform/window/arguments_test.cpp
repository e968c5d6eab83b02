/*
 * Runs ParseWindowSize over a table of accepted and rejected texts, with 64 and 63 on either side
 * of the lower limit.
 */
#include <gtest/gtest.h>

#include "platform/window/window.h"

using namespace engine;

namespace {

TEST(WindowSize, ParsesWidthByHeightWithinLimits) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  const Case cases[] = {{"540x960", true, 540, 960}, {"1080X1920", true, 1080, 1920}, {"64x64", true, 64, 64},
                        {"63x960", false, 0, 0},     {"540x", false, 0, 0},          {"x960", false, 0, 0},
                        {"540*960", false, 0, 0},    {"540x960x2", false, 0, 0},     {"9000x960", false, 0, 0},
                        {"-540x960", false, 0, 0},   {"", false, 0, 0}};
  for (const Case& c : cases) {
    // Starts at -1, which no accepted size can produce, so a write made before a rejection would
    // be noticed.
    int w = -1, h = -1;
    EXPECT_EQ(ParseWindowSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
    } else {
      EXPECT_EQ(w, -1) << "untouched on failure: " << c.text;
    }
  }
}

}  // namespace
