// Presentation: what the app adds to the engine to be seen and played, in one place. Opens the
// window (unless headless), adds the modules in the order the frame needs them (window events,
// scripted input, input update, renderer), plays a --script file, and writes the --screenshot
// file when the run ends. Headless runs get the null renderer and the same input path, so a
// script plays the same with and without a window.
#pragma once

#include <memory>
#include <string>

#include "platform/input/script.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"

namespace engine {

struct PresentationOptions {
  bool headless = false;
  int width = 540;              // --window WxH [Units: window points]
  int height = 960;
  std::string script;           // --script FILE
  std::string exitScreenshot;   // --screenshot FILE
};

class Presentation {
 public:
  Presentation() = default;
  ~Presentation();
  Presentation(const Presentation&) = delete;
  Presentation& operator=(const Presentation&) = delete;


  // Needs a live Engine. False with a one-line reason when the window cannot open (no display:
  // the reason says so) or the script is malformed; nothing is added to the engine then.
  bool Start(const PresentationOptions& options, std::string* error);
  // At the end of the run: draws the final state once more for the --screenshot file.
  void Finish();

  Window* GetWindow() const { return window_.get(); }
  Renderer* GetRenderer() const { return renderer_.get(); }
  ScriptPlayer* GetScript() const { return script_.get(); }

 private:
  PresentationOptions options_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<ScriptPlayer> script_;
  std::unique_ptr<EngineModule> input_;
  std::unique_ptr<Renderer> renderer_;
  bool added_ = false;
};

}  // namespace engine
