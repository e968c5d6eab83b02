// Internal to the render module: what the GL and null renderers share.
#pragma once

#include <memory>

#include "platform/render/renderer.h"

namespace engine {

std::unique_ptr<Renderer> CreateNullRenderer();
std::unique_ptr<Renderer> CreateGlRenderer();  // null when the context is unusable (logged)

namespace render_internal {
// Advances particles and trails by this frame's game time (both renderers run it).
void SimulateEffects(RenderStats& stats);
}  // namespace render_internal

}  // namespace engine
