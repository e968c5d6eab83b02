// Internal to the render module: what the GL and null renderers share.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/render/renderer.h"

namespace engine {

std::unique_ptr<Renderer> CreateNullRenderer();
std::unique_ptr<Renderer> CreateGlRenderer();  // null when the context is unusable (logged)

namespace render_internal {
// Advances particles and trails by this frame's game time (both renderers run it).
void SimulateEffects(RenderStats& stats);

// The live components of one type, for the renderers to walk (order is not kept).
template <class T>
std::vector<T*>& ListOf() {
  static std::vector<T*> v;
  return v;
}
template <class T>
void Enlist(T* c) {
  ListOf<T>().push_back(c);
}
template <class T>
void Delist(T* c) {
  auto& v = ListOf<T>();
  if (auto it = std::find(v.begin(), v.end(), c); it != v.end()) {
    *it = v.back();
    v.pop_back();
  }
}
}  // namespace render_internal

}  // namespace engine
