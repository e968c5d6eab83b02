// Internal: whether a GL context is current, shared by the GL renderer and the lazily uploaded
// resources (textures, meshes). Not for game code.
#pragma once

#include <cstdint>

namespace engine::gl_context {

// Non-zero while a GL context is current; a new value for every context, so resources made for
// an earlier context (a closed window, a test's renderer) are re-created rather than reused.
uint64_t Generation();
void SetCurrent(bool live);
// Whether the window system has a GL context current on this thread (GLX or EGL).
bool AnyCurrent();

}  // namespace engine::gl_context
