/*
 * Chooses the GL renderer unless headless, and falls back to the null one when GL creation fails.
 */
#include "platform/base/log.h"
#include "platform/render/render_internal.h"
#include "platform/render/texture.h"

namespace engine {

std::unique_ptr<Renderer> CreateRenderer(bool headless) {
  if (!headless) {
    if (auto r = CreateGlRenderer()) return r;
    LogError("renderer: no usable GL context, drawing nothing (null renderer)");
  }
  return CreateNullRenderer();
}

}  // namespace engine
