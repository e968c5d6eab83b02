/*
 * Opens an SDL window with a GL context and turns SDL's event queue into engine input. OpenWindow
 * does the steps that can fail and undoes them on failure; on success SdlWindow takes over the
 * window, the context and the video subsystem. In each frame PreUpdate drains the queue through
 * Handle, and EndFrame swaps buffers and paces the loop when there is no vsync. RefreshSize keeps
 * the window and drawable sizes that the pointer conversions depend on, so it has to run after
 * each resize.
 */
#include "platform/window/window.h"

#include <SDL.h>
#include <fmt/format.h>

#include <charconv>
#include <cstring>
#include <chrono>
#include <thread>

#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/time/time.h"

namespace engine {

namespace {

// Engine name of a key, or an empty string for keys the engine has no name for, which Handle
// drops. Keys with the same meaning share a name, such as both Enter keys, or the back key and
// Escape.
std::string KeyName(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return "Escape";
    case SDLK_SPACE: return "Space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Return";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    case SDLK_DELETE: return "Delete";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    default: break;
  }
  // Letter keycodes are consecutive, so the offset picks the capital: SDLK_c gives 'A' + 2, "C".
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
  // On the keypad 0 comes after 9 in SDL's numbering, so it needs its own test below.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return std::string(1, static_cast<char>('1' + (k - SDLK_KP_1)));
  if (k == SDLK_KP_0) return "0";
  return {};
}

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* w, SDL_GLContext ctx, bool vsync, std::string desc)
      : window_(w), context_(ctx), vsync_(vsync), desc_(std::move(desc)) {
    RefreshSize();
    lastPresent_ = std::chrono::steady_clock::now();
  }
  ~SdlWindow() override {
    // The context goes before the window it was made for, and the video subsystem last, matching
    // the SDL_InitSubSystem call in OpenWindow.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  int DrawableWidth() const override { return drawW_; }
  int DrawableHeight() const override { return drawH_; }
  bool HasVsync() const override { return vsync_; }
  std::string ContextDescription() const override { return desc_; }

  void PreUpdate() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
  }

  void EndFrame() override {
    SDL_GL_SwapWindow(window_);
    if (vsync_) return;
    // No vsync: sleep out the rest of the frame so we do not spin the CPU at hundreds of fps.
    const int fps = Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : 60;
    const auto frame = std::chrono::microseconds(1000000 / fps);
    const auto target = lastPresent_ + frame;
    const auto now = std::chrono::steady_clock::now();
    if (now < target) std::this_thread::sleep_for(target - now);
    // `now` was read before the sleep. On time, the schedule advances by exactly one frame, so
    // oversleeping does not add up. When late it restarts from `now`, so no burst of short frames
    // follows. With 16.7 ms frames and a last present at 0, arriving at 10 stores 16.7, while
    // arriving at 30 stores 30.
    lastPresent_ = std::max(target, now);
  }

 private:
  // Reads both sizes because they differ on high-DPI displays: points for the window, pixels for
  // the drawable. Screen gets the pixels.
  void RefreshSize() {
    SDL_GetWindowSize(window_, &winW_, &winH_);
    SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
    Screen::SetSize(drawW_, drawH_);
  }
  // Mouse positions come in window points; the engine works in framebuffer pixels.
  Vector2 FromWindow(float x, float y) const {
    // A window 540 points wide with 1080 pixels gives a factor of 2, so x = 100 becomes 200. The
    // test avoids dividing by a zero size.
    const float sx = winW_ > 0 ? static_cast<float>(drawW_) / winW_ : 1.0f;
    const float sy = winH_ > 0 ? static_cast<float>(drawH_) / winH_ : 1.0f;
    return {x * sx, y * sy};
  }
  // Gives each finger a small id that stays the same until it lifts. Ids start at 1 because the
  // mouse reports as pointer 0.
  int TouchId(SDL_FingerID f) {
    for (auto& [finger, id] : fingers_)
      if (finger == f) return id;
    fingers_.push_back({f, nextTouch_++});
    return fingers_.back().second;
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        Engine::Get().RequestQuit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::SetPaused(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::SetPaused(false);
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
          RefreshSize();
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE) Engine::Get().RequestQuit();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches also arrive as synthetic mouse events; the finger events carry them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        Input::Inject(PointerEvent{e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Press : PointerPhase::Release, 0,
                                   FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::Inject(PointerEvent{PointerPhase::Move, 0,
                                   FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const int id = TouchId(e.tfinger.fingerId);
        const PointerPhase phase = e.type == SDL_FINGERDOWN   ? PointerPhase::Press
                                   : e.type == SDL_FINGERUP ? PointerPhase::Release
                                                            : PointerPhase::Move;
        // Finger coordinates are normalised to the window.
        Input::Inject(PointerEvent{phase, id, {e.tfinger.x * drawW_, e.tfinger.y * drawH_}});
        // The finger is forgotten only after its Release has gone out, so Press, Move and Release
        // carry the same id.
        if (e.type == SDL_FINGERUP) std::erase_if(fingers_, [&](auto& f) { return f.first == e.tfinger.fingerId; });
        // Numbering restarts only when no finger is left, so a new touch cannot take the id of one
        // still down. If 1 and 2 are down and 1 lifts, the next finger gets 3.
        if (fingers_.empty()) nextTouch_ = 1;
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat is dropped, so holding a key gives one Down and one Up.
        if (e.key.repeat) break;
        std::string name = KeyName(e.key.keysym.sym);
        if (!name.empty()) Input::Inject(KeyEvent{e.type == SDL_KEYDOWN ? KeyPhase::Down : KeyPhase::Up, name});
        break;
      }
      case SDL_APP_WILLENTERBACKGROUND:
        Application::SetPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        Application::SetPaused(false);
        break;
      default:
        break;
    }
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  bool vsync_;
  std::string desc_;
  int winW_ = 0, winH_ = 0, drawW_ = 0, drawH_ = 0;
  std::vector<std::pair<SDL_FingerID, int>> fingers_;
  int nextTouch_ = 1;
  std::chrono::steady_clock::time_point lastPresent_;
};

}  // namespace

std::unique_ptr<Window> OpenWindow(const WindowConfig& config, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why;
    return nullptr;
  };
  // Stops SDL from turning touches into mouse events and the reverse; otherwise one tap could
  // reach Input twice.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(fmt::format("cannot open a window: no display available ({})", SDL_GetError()));
  // Without a display SDL quietly falls back to drawing offscreen; that is no window for a
  // player. Only an explicit SDL_VIDEODRIVER=offscreen (benchmarks, tools) gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // The fallback driver is accepted only when SDL_VIDEODRIVER names exactly that driver, so asking
  // for "offscreen" does not let "dummy" through.
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strcmp(asked, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("cannot open a window: no display available (DISPLAY is not set or not reachable)");
  }

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

  // 3.3 core first; then whatever the driver gives by default.
  struct Attempt {
    int major, minor, profile;
    const char* name;
  };
  const Attempt attempts[] = {{3, 3, SDL_GL_CONTEXT_PROFILE_CORE, "core"},
                              {3, 0, 0, "compatibility"}};
  for (const Attempt& a : attempts) {
    // Clears what the previous attempt set; without it the core profile mask would carry over to
    // the second attempt, which sets none.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    if (a.profile) SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // SDL applies GL attributes when the window is created, so each attempt needs a new window.
    SDL_Window* w = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     config.width, config.height, flags);
    if (!w) {
      // Copied before the shutdown call, because SDL_GetError points into a buffer that later SDL
      // calls may overwrite.
      std::string why = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return fail(fmt::format("cannot open a window: {}", why));
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    // A refused context closes just this window. Video stays up for the next attempt.
    if (!ctx) {
      SDL_DestroyWindow(w);
      continue;
    }
    SDL_GL_MakeCurrent(w, ctx);
    int major = 0, minor = 0;
    // The driver may give a newer version than the one requested, so the description uses what it
    // reports.
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    // SDL returns 0 when the swap interval is accepted. If it is refused, `vsync` is false and
    // EndFrame sleeps instead.
    const bool vsync = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!config.vsync) SDL_GL_SetSwapInterval(0);
    std::string desc = fmt::format("{}.{} {}", major, minor, a.name);
    Log("window {}x{} ({}): OpenGL {}{}", config.width, config.height, driver ? driver : "?", desc,
        vsync ? ", vsync" : "");
    return std::make_unique<SdlWindow>(w, ctx, vsync, desc);
  }
  std::string why = SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return fail(fmt::format("cannot open a window: no usable OpenGL 3 context ({})", why));
}

// Both numbers must use up all of their side of the first x, so "540x", "540x960px" and
// "540x960x2" fail. `width` and `height` are written only on success.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  auto r1 = std::from_chars(text.data(), text.data() + x, w);
  auto r2 = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
  if (r1.ec != std::errc() || r1.ptr != text.data() + x || r2.ec != std::errc() ||
      r2.ptr != text.data() + text.size())
    return false;
  // Also rejects negative numbers, which from_chars accepts.
  if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace engine
