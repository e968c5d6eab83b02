// The interface's OpenGL backend: one small shader (within GLSL ES 3.00), one streamed vertex
// buffer, one draw call per texture run. It runs after the 3D scene into the same framebuffer.
#include <epoxy/gl.h>

#include <unordered_map>

#include "platform/render/gl_shader.h"
#include "platform/base/log.h"
#include "platform/ui/ui_internal.h"

namespace engine {

namespace {
// Positions are pixels from the top left, y downwards, so y is flipped for GL. In an 800 by 600
// viewport, (0, 0) maps to (-1, 1) and (800, 600) to (1, -1). Init puts the version line in front.
const char* kVertexBody = R"(
in vec2 aPos;
in vec2 aUv;
in vec4 aColor;
in vec4 aClip;
uniform vec2 uViewport;
out vec2 vPos;
out vec2 vUv;
out vec4 vColor;
out vec4 vClip;
void main() {
  vPos = aPos;
  vUv = aUv;
  vColor = aColor;
  vClip = aClip;
  gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// vClip holds the left, top, right and bottom edges in pixels. Clipping here instead of by scissor
// lets quads with different masks share a draw call. An alpha texture supplies only coverage, and
// the vertex gives the colour.
const char* kFragmentBody = R"(
in vec2 vPos;
in vec2 vUv;
in vec4 vColor;
in vec4 vClip;
uniform sampler2D uTex;
uniform int uAlphaTexture;
out vec4 fragColor;
void main() {
  if (vPos.x < vClip.x || vPos.y < vClip.y || vPos.x > vClip.z || vPos.y > vClip.w) discard;
  vec4 t = texture(uTex, vUv);
  if (uAlphaTexture == 1) t = vec4(1.0, 1.0, 1.0, t.r);
  fragColor = vColor * t;
}
)";

// GL objects are created at the first Draw that has something to show and textures when first
// used, so the constructor needs no context. Draw does, and so does the destructor once Init has
// succeeded.
class GlUiRenderer final : public UiRenderer {
 public:
  ~GlUiRenderer() override {
    if (!ready_) return;
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
  }

  void Draw(const UiDrawList& list, int w, int h) override {
    if (list.indices.empty()) return;
    if (!ready_ && !failed_) Init();
    if (!ready_) return;
    // Only these three switches are restored at the end. The viewport, blend function and texture
    // binding stay as set here, so later drawing must set its own.
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended with a factor of one so that the framebuffer keeps its coverage: 0.5 over 1
    // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, w, h);
    glUseProgram(program_);
    glUniform2f(viewportLoc_, static_cast<float>(w), static_cast<float>(h));
    glUniform1i(texLoc_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    // The element buffer binding belongs to the vertex array, so it must come after
    // glBindVertexArray.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    // Batches are drawn in list order, because blending makes later ones cover earlier ones.
    for (const UiBatch& b : list.batches) {
      glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
      glUniform1i(alphaLoc_, b.alphaTexture ? 1 : 0);
      // The offset is in bytes: firstIndex 6 starts at byte 24.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
    glUseProgram(0);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    if (!blend) glDisable(GL_BLEND);
  }

 private:
  // Remembers which version and name were last uploaded, so that an unchanged image is not sent
  // again.
  struct GlTexture {
    GLuint id = 0;
    uint32_t version = 0;
    std::string name;
  };

  void Init() {
    const std::string header =
        epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision mediump float;\n";
    const GLuint vs = gl_shader::Compile(GL_VERTEX_SHADER, header + kVertexBody, "interface vertex");
    const GLuint fs = gl_shader::Compile(GL_FRAGMENT_SHADER, header + kFragmentBody, "interface fragment");
    // The order of these names has to agree with attribute indexes 0 to 3 below.
    program_ = gl_shader::Link(vs, fs, "interface", {"aPos", "aUv", "aColor", "aClip"});
    if (!program_) {
      LogError("the interface is not drawn: its shader cannot be built");
      // Stops further attempts, so the error is logged once and not every frame.
      failed_ = true;
      return;
    }
    viewportLoc_ = glGetUniformLocation(program_, "uViewport");
    texLoc_ = glGetUniformLocation(program_, "uTex");
    alphaLoc_ = glGetUniformLocation(program_, "uAlphaTexture");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, clip)));
    glBindVertexArray(0);
    ready_ = true;
  }

  // An unknown key shows entry 0 under its own texture. When its real image arrives, the version
  // or name differs and the texture is filled again under the same id.
  GLuint TextureFor(uint32_t key) {
    const UiTextures::Entry* e = UiTextures::Pixels(key);
    if (!e) e = UiTextures::Pixels(0);
    GlTexture& t = textures_[key];
    if (t.id && t.version == e->version && t.name == e->name) return t.id;
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // Rows are tightly packed. With the default alignment of 4, a one-channel image 5 pixels wide
    // would be read as 8 bytes per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (e->channels == 1)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, e->width, e->height, 0, GL_RED, GL_UNSIGNED_BYTE, e->pixels.data());
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e->width, e->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, e->pixels.data());
    // No mipmaps are uploaded, and GL's default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.version = e->version;
    t.name = e->name;
    return t.id;
  }

  bool ready_ = false, failed_ = false;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLint viewportLoc_ = -1, texLoc_ = -1, alphaLoc_ = -1;
  // Entries stay until the destructor; nothing is evicted.
  std::unordered_map<uint32_t, GlTexture> textures_;
};
}  // namespace

std::unique_ptr<UiRenderer> CreateGlUiRenderer() { return std::make_unique<GlUiRenderer>(); }

}  // namespace engine
