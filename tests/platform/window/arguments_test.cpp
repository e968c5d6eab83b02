#include <gtest/gtest.h>

#include "platform/window/presentation.h"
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

struct Argv {
  std::vector<std::string> storage;
  std::vector<char*> ptrs;
  int argc;
  explicit Argv(std::vector<std::string> args) : storage(std::move(args)) {
    for (auto& s : storage) ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
    argc = static_cast<int>(storage.size());
  }
  std::vector<std::string> Left() const { return {ptrs.begin(), ptrs.begin() + argc}; }
};

TEST(PresentationArguments, TakesItsFlagsAndLeavesTheRestInOrder) {
  Argv a({"game", "--headless", "--window", "720x1280", "--seconds", "2", "--script=run.txt", "--screenshot",
          "out/end.png", "--scene", "Home"});
  PresentationOptions o;
  std::string error;
  ASSERT_TRUE(Presentation::TakeArguments(a.argc, a.ptrs.data(), o, &error)) << error;
  EXPECT_EQ(a.Left(), (std::vector<std::string>{"game", "--headless", "--seconds", "2", "--scene", "Home"}));
  EXPECT_EQ(a.ptrs[a.argc], nullptr);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.script, "run.txt");
  EXPECT_EQ(o.exitScreenshot, "out/end.png");
}

TEST(PresentationArguments, BadOrMissingValuesAreOneLineErrors) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"game", "--window", "big"}, "--window big"},
      {{"game", "--script"}, "--script needs a value"},
      {{"game", "--screenshot="}, "--screenshot needs a file path"},
  };
  for (const auto& [args, message] : cases) {
    Argv a(args);
    PresentationOptions o;
    std::string error;
    EXPECT_FALSE(Presentation::TakeArguments(a.argc, a.ptrs.data(), o, &error)) << message;
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
