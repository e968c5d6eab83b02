/*
 * Tests input scripts from text to effect: ParseScript turns lines into time-sorted commands or an
 * error, and ScriptPlayer replays them on a running engine. The player injects events, the input
 * module's update applies them, and the tests read the outcome through Input, Application and the
 * engine. Play must come before the first frame, since it adds both modules. Script coordinates
 * refer to a 1080x1920 screen and are scaled to the current size.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/script.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using K = ScriptCommand::Kind;

namespace {

TEST(ScriptParser, ReadsEveryCommandSkipsCommentsAndSortsByTimeKeepingFileOrder) {
  const std::string text =
      "# warm-up\n"
      "\n"
      "at 2 drag 100 200 300 400 0.5   # swipe\n"
      "at 0.5 tap 540 960\n"
      "at 1 press 10 20\n"
      "at 1 move 30 40\n"
      "at 1 release 50 60\n"
      "  at 3 key Escape\n"
      "at 3.5 screenshot out/shot.png\n"
      "at 4 quit\n";
  std::vector<ScriptCommand> cmds;
  std::string error;
  ASSERT_TRUE(ParseScript(text, "s.txt", cmds, &error)) << error;
  ASSERT_EQ(cmds.size(), 8u);
  // The drag at 2 s is written first but lands fifth, behind the tap at 0.5 s and the three
  // commands at 1 s, which keep their file order.
  const K kinds[] = {K::Tap, K::Press, K::Move, K::Release, K::Drag, K::Key, K::Screenshot, K::Quit};
  for (size_t i = 0; i < cmds.size(); ++i) EXPECT_EQ(cmds[i].kind, kinds[i]) << "command " << i;
  // Line numbers start at 1 and count comments and blank lines: the tap follows the heading
  // comment, a blank line and the drag.
  EXPECT_EQ(cmds[0].line, 4);
  EXPECT_FLOAT_EQ(cmds[0].time, 0.5f);
  EXPECT_EQ(cmds[0].from, Vector2(540, 960));
  EXPECT_EQ(cmds[3].from, Vector2(50, 60));
  EXPECT_EQ(cmds[4].from, Vector2(100, 200));
  EXPECT_EQ(cmds[4].to, Vector2(300, 400));
  EXPECT_FLOAT_EQ(cmds[4].duration, 0.5f);
  EXPECT_EQ(cmds[5].text, "Escape");
  EXPECT_EQ(cmds[6].text, "out/shot.png");
}

TEST(ScriptParser, AMalformedLineFailsTheScriptNamingItsLineAndText) {
  struct Case {
    const char* line;
    const char* problem;
  };
  const Case cases[] = {
      {"tap 1 2", "expected 'at"},
      {"at", "missing command"},
      {"at x tap 1 2", "time must be"},
      {"at -1 tap 1 2", "time must be"},
      {"at 1 tap 1", "takes 2 numbers"},
      {"at 1 move 1 2 3", "takes 2 numbers"},
      {"at 1 press 1 y", "'y' is not a number"},
      {"at 1 drag 1 2 3 4", "takes 5 numbers"},
      {"at 1 drag 1 2 3 4 -1", "duration"},
      {"at 1 key", "key name"},
      {"at 1 screenshot", "file path"},
      {"at 1 quit now", "no arguments"},
      {"at 1 jump 1 2", "unknown command 'jump'"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("# header\nat 0 tap 1 1\n") + c.line + "\nat 9 quit\n";
    // One command is already in the list, so a size of 1 afterwards shows that neither the tap nor
    // the quit was added.
    std::vector<ScriptCommand> cmds{ScriptCommand{}};
    std::string error;
    EXPECT_FALSE(ParseScript(text, "run.script", cmds, &error)) << c.line;
    EXPECT_NE(error.find("run.script:3:"), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_NE(error.find(c.line), std::string::npos) << "the text of the line: " << error;
    EXPECT_EQ(cmds.size(), 1u) << "nothing is handed out from a bad script";
  }
}

TEST(ScriptParser, MissingFileIsAnError) {
  std::string error;
  EXPECT_EQ(CreateScriptPlayer("/nonexistent/dir/run.script", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/dir/run.script"), std::string::npos);
}

class ScriptPlayerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Input::Reset();
    Screen::SetSize(540, 960);
    input_ = CreateInputModule();
  }
  void TearDown() override {
    // player_ is null when a test never called Play. The engine was given raw pointers, so modules
    // are removed while their objects still exist.
    if (player_) engine_->RemoveModule(player_.get());
    engine_->RemoveModule(input_.get());
    Input::Reset();
    EngineTest::TearDown();
  }
  void Play(const std::string& text) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(ParseScript(text, "t", cmds, &error)) << error;
    player_ = std::make_unique<ScriptPlayer>(std::move(cmds));
    // The player goes in ahead of the input module, and the tests rely on its events being taken
    // up in the frame that injects them.
    engine_->AddModule(player_.get());
    engine_->AddModule(input_.get());
  }
  // Steps one frame and returns the pointer events the input update took up in it.
  std::vector<PointerEvent> Frame() {
    Step();
    return Input::FrameEvents();
  }
  std::unique_ptr<EngineModule> input_;
  std::unique_ptr<ScriptPlayer> player_;
};

TEST_F(ScriptPlayerTest, TapPressesAtItsFrameAndReleasesTheNextInScreenPixels) {
  Play("at 0.05 tap 1080 960\n");
  // Frames are 1/60 s; the player's clock starts at its first frame: 0, 1/60, 2/60, 3/60 >= 0.05.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Frame().empty()) << "frame " << i;
  auto press = Frame();
  ASSERT_EQ(press.size(), 1u);
  EXPECT_EQ(press[0].phase, PointerPhase::Press);
  // Both axes halve: x is 1080 * 540 / 1080 = 540 and y is 960 * 960 / 1920 = 480.
  EXPECT_EQ(press[0].position, Vector2(540, 480)) << "reference 1080x1920 scaled to 540x960";
  EXPECT_TRUE(Input::GetPointer(0).downThisFrame);
  auto release = Frame();
  ASSERT_EQ(release.size(), 1u);
  EXPECT_EQ(release[0].phase, PointerPhase::Release);
  EXPECT_TRUE(player_->Finished());
}

TEST_F(ScriptPlayerTest, DragPressesMovesEveryFrameAndReleasesAtTheEndPoint) {
  // At the reference size the scale is 1, so the drag's end at x = 600 can be compared without
  // conversion.
  Screen::SetSize(1080, 1920);
  Play("at 0 drag 0 0 600 0 0.1\n");
  std::vector<PointerEvent> all;
  // Ten frames last about 0.167 s, enough for the 0.1 s drag and its release.
  for (int i = 0; i < 10; ++i)
    for (const auto& e : Frame()) all.push_back(e);
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all.front().phase, PointerPhase::Press);
  EXPECT_EQ(all.back().phase, PointerPhase::Release);
  EXPECT_NEAR(all.back().position.x, 600, 1e-3);
  float lastX = -1;
  int moves = 0;
  for (size_t i = 1; i + 1 < all.size(); ++i) {
    ASSERT_EQ(all[i].phase, PointerPhase::Move);
    EXPECT_GE(all[i].position.x, lastX) << "moves run from start to end";
    lastX = all[i].position.x;
    ++moves;
  }
  EXPECT_GE(moves, 5) << "0.1 s at 60 fps moves about six times";
}

TEST_F(ScriptPlayerTest, KeyGoesDownThenUpAndQuitStopsTheEngine) {
  int backs = 0;
  Application::ResetListeners();
  Application::OnBack([&] { ++backs; });
  std::vector<std::string> shots;
  Play("at 0 key Escape\nat 0 screenshot a.png\nat 0.1 quit\n");
  // The handler must be set before the first step, because the screenshot is due at time 0 and
  // fires in that step.
  player_->SetScreenshotHandler([&](const std::string& p) { shots.push_back(p); });
  Step();
  EXPECT_TRUE(Input::GetKeyDown("Escape"));
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(shots, std::vector<std::string>{"a.png"});
  Step();
  EXPECT_TRUE(Input::GetKeyUp("Escape"));
  EXPECT_FALSE(Input::GetKey("Escape"));
  // After two frames the player's clock is at 1/60 s, short of the quit at 0.1 s; the next 0.2 s
  // carry it past.
  EXPECT_FALSE(engine_->QuitRequested());
  RunSeconds(0.2f);
  EXPECT_TRUE(engine_->QuitRequested());
  // The back listener holds a reference to the local backs, so it must go before this test
  // returns.
  Application::ResetListeners();
}

}  // namespace
