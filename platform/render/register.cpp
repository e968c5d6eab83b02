#include "platform/render/render_internal.h"
#include "platform/render/texture.h"

namespace engine {

namespace render_internal {
void SimulateEffects(RenderStats&) {}
}  // namespace render_internal

void RegisterRenderComponents() { RegisterTextureLoader(); }

}  // namespace engine
