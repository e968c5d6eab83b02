#include "platform/base/log.h"
#include "platform/render/render_internal.h"

namespace engine {

std::unique_ptr<Renderer> CreateGlRenderer() {
  LogError("renderer: the GL backend is not built yet");
  return nullptr;
}

}  // namespace engine
