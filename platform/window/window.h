// The window: an SDL2 window with an OpenGL context, its events turned into engine input, and
// the presentation of each frame.
//
// Portrait 540x960 by default, resizable, high-DPI aware: Screen (platform/input/input.h) holds
// the drawable size in pixels, which is what the renderer draws and the pointer reports.
// Asks for an OpenGL 3.3 core context and falls back to what the driver offers (a 3.x
// compatibility context, as some Mesa drivers give). Vsync when available; otherwise EndFrame
// paces frames to the target frame rate (Time::TargetFrameRate, 60).
//
// When in the frame: PreUpdate (step 4) pumps SDL events: the close button asks the engine to
// quit, focus loss and gain pause and resume the Application, resizes update Screen, mouse and
// finger events and keys are injected into Input (add this module before the input module).
// EndFrame presents the frame the renderer drew.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"

namespace engine {

struct WindowConfig {
  int width = 540;   // [Units: window points]
  int height = 960;  // [Units: window points]
  std::string title = "Survival Party";
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  // benchmarks and tools draw offscreen in a hidden window
};

class Window : public EngineModule {
 public:
  ~Window() override = default;
  virtual int DrawableWidth() const = 0;   // [Units: px]
  virtual int DrawableHeight() const = 0;  // [Units: px]
  virtual bool HasVsync() const = 0;
  // "3.3 core", "3.1 compatibility"...: what the driver gave.
  virtual std::string ContextDescription() const = 0;
};

// Opens the window and makes its GL context current. Null, with a one-line reason in `error`,
// when there is no display or no usable GL context. SDL's offscreen driver (GL without a
// display) is used only when asked for with SDL_VIDEODRIVER=offscreen.
std::unique_ptr<Window> OpenWindow(const WindowConfig& config, std::string* error);
inline std::unique_ptr<Window> CreateWindowModule(const WindowConfig& config, std::string* error) {
  return OpenWindow(config, error);
}

// Parses "WxH" (for --window); false on anything else or a size outside 64..8192.
bool ParseWindowSize(const std::string& text, int& width, int& height);

}  // namespace engine
