/*
 * Checks how command lines become AppOptions and how the data directory is prepared. Parse builds
 * an argv from a list of flags, swallows what the parser prints and returns its code: -1 when the
 * options were accepted, 0 for help, 2 for a refused line. Tests that look at defaults parse a
 * line without the flag into a fresh AppOptions.
 */
#include <gtest/gtest.h>

#include "app/app_options.h"
#include "tests/support/engine_fixture.h"

namespace {

int Parse(std::vector<std::string> args, app::AppOptions& o) {
  // The program name goes in before any pointer is taken, since a later insert could move the
  // strings and leave argv pointing at old storage.
  args.insert(args.begin(), "survival-party");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return code;
}

TEST(CommandLine, GoodFlagsAreTaken) {
  app::AppOptions o;
  // ASSERT stops the test on a refused line, before the optional seconds is dereferenced below.
  ASSERT_EQ(Parse({"--headless", "--seed", "9", "--seconds", "5", "--holiday", "1", "--for-testing", "--limit-levels",
                   "--data-dir", "/tmp/x", "--dump-state", "--dt", "0.02"},
                  o),
            -1);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_DOUBLE_EQ(*o.seconds, 5);
  EXPECT_EQ(o.holiday, 1);
  EXPECT_TRUE(o.forTesting && o.limitLevels && o.dumpState);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_FLOAT_EQ(o.dt, 0.02f);
}

TEST(CommandLine, WindowScriptAndScreenshotFlags) {
  app::AppOptions o;
  // The script is given as "--script=run.txt" and the other values as separate words, so both
  // spellings are covered; 720x1280 must split into width 720 and height 1280.
  ASSERT_EQ(Parse({"--window", "720x1280", "--script=run.txt", "--screenshot", "out/end.png", "--level", "12",
                   "--level-path", "TestLevel/"},
                  o),
            -1);
  EXPECT_EQ(o.windowWidth, 720);
  EXPECT_EQ(o.windowHeight, 1280);
  EXPECT_EQ(o.script, "run.txt");
  EXPECT_EQ(o.screenshot, "out/end.png");
  EXPECT_EQ(*o.level, 12);
  EXPECT_EQ(o.levelPath, "TestLevel/");
  app::AppOptions d;
  ASSERT_EQ(Parse({}, d), -1);
  EXPECT_EQ(d.windowWidth, 540);
  EXPECT_EQ(d.windowHeight, 960);
}

TEST(CommandLine, AutoplayTakesALevelCountAndAnAim) {
  app::AppOptions o;
  ASSERT_EQ(Parse({"--headless", "--autoplay", "10", "--autoplay-mode", "mixed", "--seed", "1"}, o), -1);
  EXPECT_EQ(*o.autoplay, 10);
  EXPECT_EQ(o.autoplayMode, "mixed");
  app::AppOptions d;
  ASSERT_EQ(Parse({"--autoplay", "2"}, d), -1);
  EXPECT_EQ(d.autoplayMode, "win") << "the bots aim to win unless told otherwise";
  app::AppOptions none;
  ASSERT_EQ(Parse({}, none), -1);
  EXPECT_FALSE(none.autoplay.has_value());
}

TEST(CommandLine, UnknownFlagsAndBadValuesExitWithStatusTwo) {
  // In the row with --frames and --seconds both values are well formed; it is the pair that must
  // be refused.
  const std::vector<std::vector<std::string>> bad = {
      {"--no-such-flag"}, {"--seed", "abc"}, {"--seconds", "-1"}, {"--holiday", "7"},
      {"--frames", "10", "--seconds", "1"}, {"--dt", "5"}, {"stray"}, {"--window", "big"},
      {"--script"}, {"--level", "0"},
      // autoplay: no count, a count below one, an unknown aim, an aim without autoplay, and
      // scripted input fighting the bots
      {"--autoplay"}, {"--autoplay", "0"}, {"--autoplay", "many"}, {"--autoplay", "3", "--autoplay-mode", "draw"},
      {"--autoplay-mode", "win"}, {"--autoplay", "3", "--script", "run.txt"}};
  for (const auto& args : bad) {
    app::AppOptions o;
    EXPECT_EQ(Parse(args, o), 2) << args[0];
  }
  app::AppOptions o;
  EXPECT_EQ(Parse({"--help"}, o), 0);
}

TEST(DataDirectory, CreatedWhenMissingAndRefusedWhenItCannotBe) {
  testing_support::TempDir tmp;
  std::string error;
  // Neither "a" nor "b" exists yet, so the parent has to be created as well.
  EXPECT_TRUE(app::PrepareDataDirectory(tmp.Path() / "a" / "b", error));
  EXPECT_TRUE(std::filesystem::is_directory(tmp.Path() / "a" / "b"));
  // A regular file where a parent directory is needed makes creation fail whatever the user's
  // rights, and the error text has to name it.
  tmp.Write("file", "x");
  EXPECT_FALSE(app::PrepareDataDirectory(tmp.Path() / "file" / "sub", error));
  EXPECT_NE(error.find("file"), std::string::npos);
}

}  // namespace
