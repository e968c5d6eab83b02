// Apart from the rest: the X11 headers behind GLX define macros (None, Bool...) that clash with
// engine names.
#include <epoxy/egl.h>
#include <epoxy/glx.h>

#include "platform/render/gl_context.h"

namespace engine::gl_context {

bool AnyCurrent() {
  if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) return true;
  return glXGetCurrentContext() != nullptr;
}

}  // namespace engine::gl_context
