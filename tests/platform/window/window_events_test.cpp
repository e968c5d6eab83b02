// SDL events through the window module into the engine: pushed into SDL's queue, taken up by
// the window's PreUpdate and the input update of the same frame. Uses SDL's offscreen driver, so
// no display is needed; skipped where it cannot open.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/input/input.h"
#include "platform/window/window.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// Opens a real 200x400 window and adds it and the input module to the engine, so that each Step()
// carries pushed SDL events all the way to Input and Application. The fixture owns both modules
// and the engine is handed plain pointers.
class WindowEventsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Has to be set before OpenWindow, as SDL reads the variable when its video subsystem starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Input::Reset();
    Application::ResetListeners();
    WindowConfig wc;
    wc.width = 200;
    wc.height = 400;
    std::string error;
    window_ = OpenWindow(wc, &error);
    // The skip returns from SetUp here, leaving input_ null and no module added; TearDown tests
    // window_ for that reason.
    if (!window_) GTEST_SKIP() << error;
    input_ = CreateInputModule();
    engine_->AddModule(window_.get());
    engine_->AddModule(input_.get());
  }
  void TearDown() override {
    // Modules leave the engine before their owners are reset, so it isn't left holding a dangling
    // pointer.
    if (window_) {
      engine_->RemoveModule(window_.get());
      engine_->RemoveModule(input_.get());
    }
    window_.reset();
    unsetenv("SDL_VIDEODRIVER");
    // Input and Application state is static and outlives the fixture, so listeners, keys and a
    // pause left by one test would leak into the next.
    Input::Reset();
    Application::ResetListeners();
    Application::SetPaused(false);
    EngineTest::TearDown();
  }
  // A failed ASSERT returns only from this helper, so the calling test carries on after the
  // failure is recorded.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // SDL_Event is a union, and motion and button events keep x and y in different members, so the
  // coordinates must go into the one that matches the type.
  static SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  std::unique_ptr<Window> window_;
  std::unique_ptr<EngineModule> input_;
};

TEST_F(WindowEventsTest, MouseAndFingersBecomeOnePointerStreamInFramebufferPixels) {
  EXPECT_EQ(Screen::Width(), window_->DrawableWidth());
  // Mouse events use window units, while the engine expects framebuffer pixels. If the drawable
  // were 400x800, sx and sy would be 2 and the press at (10, 20) would arrive at (20, 40).
  const float sx = static_cast<float>(window_->DrawableWidth()) / 200, sy = static_cast<float>(window_->DrawableHeight()) / 400;
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  Push(Mouse(SDL_MOUSEMOTION, 30, 40));
  Push(Mouse(SDL_MOUSEBUTTONUP, 30, 40));
  Push(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
  Step();
  const auto& ev = Input::FrameEvents();
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].phase, PointerPhase::Press);
  EXPECT_EQ(ev[0].pointerId, 0);
  EXPECT_EQ(ev[0].position, Vector2(10 * sx, 20 * sy));
  EXPECT_EQ(ev[1].phase, PointerPhase::Move);
  EXPECT_EQ(ev[2].phase, PointerPhase::Release);
  EXPECT_EQ(ev[3].phase, PointerPhase::Press);
  // Pointer 0 is the mouse, so SDL's finger id 77 is mapped to 1 and not passed through.
  EXPECT_EQ(ev[3].pointerId, 1) << "touches count from 1";
  EXPECT_EQ(ev[3].position, Vector2(0.5f * window_->DrawableWidth(), 0.25f * window_->DrawableHeight()));
  Push(Finger(SDL_FINGERUP, 77, 0.5f, 0.25f));
  Step();
  ASSERT_EQ(Input::FrameEvents().size(), 1u);
  EXPECT_EQ(Input::FrameEvents()[0].pointerId, 1) << "the same finger keeps its id";
}

TEST_F(WindowEventsTest, FocusPausesEscapeGoesBackAndCloseQuits) {
  std::vector<std::string> trace;
  Application::OnPause([&] { trace.push_back("pause"); });
  Application::OnResume([&] { trace.push_back("resume"); });
  Application::OnBack([&] { trace.push_back("back"); });
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  Push(key);
  // Both events are handled in this one frame: losing focus pauses first, and Escape still reaches
  // the back listener while paused.
  Step();
  EXPECT_TRUE(Application::IsPaused());
  EXPECT_TRUE(Input::GetKeyDown("Escape"));
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(focus);
  Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"pause", "back", "resume"}));
  // Going back only notifies the listener; the quit request comes from SDL_QUIT below.
  EXPECT_FALSE(engine_->QuitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  Step();
  EXPECT_TRUE(engine_->QuitRequested());
}

TEST_F(WindowEventsTest, AResizeUpdatesTheScreenSize) {
  // Works because opening the window leaves its GL context current on this thread.
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  ASSERT_NE(w, nullptr);
  SDL_SetWindowSize(w, 300, 500);
  // The event's own size fields stay 0, so the size checked below must have been read from the
  // window.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  Push(e);
  Step();
  EXPECT_EQ(window_->DrawableWidth(), Screen::Width());
  // Cross-multiplied to compare shapes without division, so a high-density drawable such as
  // 600x1000 passes as well as 300x500.
  EXPECT_EQ(Screen::Height() * 300, Screen::Width() * 500) << "the new 3:5 shape";
  EXPECT_GE(Screen::Width(), 300);
}

TEST_F(WindowEventsTest, KeysArriveByNameAndRepeatsAreDropped) {
  const std::pair<SDL_Keycode, const char*> keys[] = {
      {SDLK_BACKSPACE, "Backspace"}, {SDLK_RETURN, "Return"}, {SDLK_KP_ENTER, "Return"}, {SDLK_a, "A"},
      {SDLK_7, "7"},                 {SDLK_KP_4, "4"},        {SDLK_KP_0, "0"},         {SDLK_SPACE, "Space"}};
  for (auto [code, name] : keys) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    Push(e);
    // The repeat goes into the same frame as the first press, so a count of 1 shows that it was
    // dropped.
    e.key.repeat = 1;
    Push(e);
    Step();
    ASSERT_EQ(Input::FrameKeyEvents().size(), 1u) << name;
    EXPECT_EQ(Input::FrameKeyEvents()[0].key, name);
    // The release gets a frame of its own, so it can't be counted with the next key's press.
    e.type = SDL_KEYUP;
    e.key.repeat = 0;
    Push(e);
    Step();
  }
}

}  // namespace
