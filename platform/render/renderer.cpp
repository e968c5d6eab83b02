/*
 * Drives a frame in fixed order: fresh stats, the subclass's DrawFrame, then the overlays in the
 * order they were added, then FinishFrame. It also tracks the newest renderer as the current one.
 */
#include "platform/render/renderer.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/render/components.h"

namespace engine {

namespace {
Renderer* g_current = nullptr;
}

Renderer::Renderer() { g_current = this; }
Renderer::~Renderer() {
  // A replacement built before this one is destroyed stays current.
  if (g_current == this) g_current = nullptr;
}
Renderer* Renderer::Current() { return g_current; }

void Renderer::AddOverlay(OverlayPass* pass) {
  // Refusing duplicates keeps a pass from drawing twice per frame.
  if (!pass || std::find(overlays_.begin(), overlays_.end(), pass) != overlays_.end()) return;
  overlays_.push_back(pass);
}

void Renderer::RemoveOverlay(OverlayPass* pass) { std::erase(overlays_, pass); }

void Renderer::OnSceneUnloading(Scene&) { RenderSettings::Current() = RenderSettings::State{}; }

void Renderer::Render() {
  const int w = Screen::Width(), h = Screen::Height();
  stats_ = {};
  DrawFrame(w, h);
  BeginOverlays(w, h);
  // Copy: a pass may remove itself while drawing.
  const auto passes = overlays_;
  // The second lookup skips passes removed earlier in this loop; ones added during it start next
  // frame.
  for (OverlayPass* p : passes)
    if (std::find(overlays_.begin(), overlays_.end(), p) != overlays_.end()) p->DrawOverlay(w, h);
  FinishFrame(w, h);
}

}  // namespace engine
