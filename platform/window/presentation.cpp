#include "platform/window/presentation.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstring>

#include "platform/base/log.h"
#include "platform/input/input.h"

namespace engine {

bool Presentation::TakeArguments(int& argc, char** argv, PresentationOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf(
          "Window and scripted runs:\n"
          "  --window WxH        window size in points (default 540x960, portrait)\n"
          "  --screenshot FILE   write the last frame to FILE (PNG) when the run ends\n"
          "  --script FILE       play timed input from FILE (lines 'at T tap X Y', 'at T drag X1 Y1 X2 Y2 D',\n"
          "                      'at T press|move|release X Y', 'at T key NAME', 'at T screenshot FILE',\n"
          "                      'at T quit'; T in seconds, X Y in 1080x1920 reference pixels)\n\n");
    }
    std::string name = arg, value;
    bool inlineValue = false;
    if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    if (name != "--window" && name != "--screenshot" && name != "--script") {
      argv[out++] = argv[i];
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) return fail(fmt::format("{} needs a value", name));
      value = argv[++i];
    }
    if (name == "--window") {
      if (!ParseWindowSize(value, options.width, options.height))
        return fail(fmt::format("--window {}: expected WIDTHxHEIGHT, each 64..8192 (for example 540x960)", value));
    } else if (name == "--screenshot") {
      if (value.empty()) return fail("--screenshot needs a file path");
      options.exitScreenshot = value;
    } else {
      if (value.empty()) return fail("--script needs a file path");
      options.script = value;
    }
  }
  argc = out;
  argv[argc] = nullptr;
  return true;
}

Presentation::~Presentation() {
  if (added_ && Engine::Exists()) {
    for (EngineModule* m : {static_cast<EngineModule*>(window_.get()), static_cast<EngineModule*>(script_.get()),
                            input_.get(), static_cast<EngineModule*>(renderer_.get())})
      if (m) Engine::Get().RemoveModule(m);
  }
  // The renderer's GL objects go before the window's context.
  renderer_.reset();
  window_.reset();
}

bool Presentation::Start(const PresentationOptions& options, std::string* error) {
  options_ = options;
  if (!options.script.empty()) {
    script_ = CreateScriptPlayer(options.script, error);
    if (!script_) return false;
  }
  if (!options.headless) {
    WindowConfig wc;
    wc.width = options.width;
    wc.height = options.height;
    window_ = OpenWindow(wc, error);
    if (!window_) {
      script_.reset();
      return false;
    }
  } else {
    Screen::SetSize(options.width, options.height);
  }
  input_ = CreateInputModule();
  renderer_ = CreateRenderer(options.headless);
  if (script_) script_->SetScreenshotHandler([r = renderer_.get()](const std::string& p) { r->RequestScreenshot(p); });
  Engine& e = Engine::Get();
  if (window_) e.AddModule(window_.get());
  if (script_) e.AddModule(script_.get());
  e.AddModule(input_.get());
  e.AddModule(renderer_.get());
  added_ = true;
  return true;
}

void Presentation::Finish() {
  if (!renderer_ || options_.exitScreenshot.empty()) return;
  renderer_->RequestScreenshot(options_.exitScreenshot);
  if (renderer_->HasGL()) renderer_->Render();
}

}  // namespace engine
