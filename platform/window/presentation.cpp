/*
 * Start creates the modules and registers them with the engine as bare pointers, while
 * Presentation keeps ownership. The destructor therefore has to unregister them before they are
 * freed, and `added_` tells it whether there is anything to unregister. Finish does nothing
 * without a renderer or a screenshot path.
 */
#include "platform/window/presentation.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstring>

#include "platform/base/log.h"
#include "platform/input/input.h"

namespace engine {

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
      // Leaves GetScript null after a failed Start, as if no script had been given.
      script_.reset();
      return false;
    }
  } else {
    Screen::SetSize(options.width, options.height);
  }
  input_ = CreateInputModule();
  renderer_ = CreateRenderer(options.headless);
  // The handler holds a bare renderer pointer, so it must not be called once `renderer_` is reset.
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
