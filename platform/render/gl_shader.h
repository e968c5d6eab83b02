// Internal: compiling and linking GLSL programs, shared by the scene renderer and the
// interface's GL backend. Needs a current GL context. Not for game code.
#pragma once

#include <initializer_list>
#include <string>

namespace engine::gl_shader {

// One compiled stage (GL_VERTEX_SHADER / GL_FRAGMENT_SHADER); 0, logged with `name`, when the
// source does not compile.
unsigned Compile(unsigned stage, const std::string& source, const std::string& name);
// A linked program from two compiled stages (which it deletes), the attribute names bound to
// locations 0, 1, 2... first; 0, logged with `name`, when a stage is missing or linking fails.
unsigned Link(unsigned vertex, unsigned fragment, const std::string& name,
              std::initializer_list<const char*> attributes = {});

}  // namespace engine::gl_shader
