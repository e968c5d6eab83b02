/*
 * Turns GLSL source into a linked program in two steps, Compile for a stage and Link for the pair.
 * Both return 0 on failure after deleting their own GL object, so a failed Compile can be handed
 * straight to Link, which then frees the other stage.
 */
#include "platform/render/gl_shader.h"

#include <epoxy/gl.h>

#include "platform/base/log.h"

namespace engine::gl_shader {

unsigned Compile(unsigned stage, const std::string& source, const std::string& name) {
  GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    LogError("shader {}: does not compile: {}", name, log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

unsigned Link(unsigned vertex, unsigned fragment, const std::string& name,
              std::initializer_list<const char*> attributes) {
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vertex);
  glAttachShader(p, fragment);
  GLuint location = 0;
  // A binding only takes effect at the next link, so this has to come before glLinkProgram.
  for (const char* a : attributes) glBindAttribLocation(p, location++, a);
  glLinkProgram(p);
  // GL keeps an attached shader alive until its program is deleted, so this only drops our
  // handles.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    LogError("shader {}: does not link: {}", name, log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace engine::gl_shader
