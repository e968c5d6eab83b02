/*
 * Holds images in CPU memory and turns them into GL textures on demand. Setters only change the
 * CPU side and mark the texture dirty; GlId does the upload, and must therefore run with the GL
 * context current. A generation number, shared by all textures, tells each one whether its GL name
 * still belongs to the live context.
 */
#include "platform/render/texture.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/base/log.h"
#include "platform/object/fields.h"
#include "platform/object/scene.h"
#include "platform/render/gl_context.h"

namespace engine {

namespace gl_context {
namespace {
uint64_t g_generation = 0;
uint64_t g_counter = 0;
}  // namespace
uint64_t Generation() { return g_generation; }
// Zero means no live context. The counter never goes back, so a reopened context gets a new number
// (1, then 0, then 2) and names from the old one are recognised as stale.
void SetCurrent(bool live) { g_generation = live ? ++g_counter : 0; }
}  // namespace gl_context

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const uint8_t* rgba, std::string name) {
  if (width <= 0 || height <= 0 || !rgba) {
    LogError("texture '{}': no pixels or a size of {}x{}, not created", name, width, height);
    return nullptr;
  }
  std::shared_ptr<Texture> t(new Texture());
  t->name_ = std::move(name);
  t->SetPixels(width, height, rgba);
  return t;
}

std::shared_ptr<Texture> Texture::Load(const std::string& assetPath) {
  const auto full = Assets::Root() / assetPath;
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    LogError("texture '{}': file not found under {}", assetPath, Assets::Root().string());
    return nullptr;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb_image expand the result to four channels whatever the file holds, which
  // is the layout SetPixels copies; n only receives the file's own channel count.
  unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    LogError("texture '{}': not a readable image ({})", assetPath, stbi_failure_reason());
    return nullptr;
  }
  auto t = FromPixels(w, h, data, assetPath);
  stbi_image_free(data);
  return t;
}

const std::shared_ptr<Texture>& Texture::White() {
  static const uint8_t white[4] = {255, 255, 255, 255};
  static std::shared_ptr<Texture> t = FromPixels(1, 1, white, "white");
  return t;
}

Texture::~Texture() {
  // A name from an earlier context may by now belong to another texture, so it is deleted only
  // while its own context is live.
  if (glId_ && glContext_ == gl_context::Generation() && glContext_ != 0) {
    GLuint id = glId_;
    glDeleteTextures(1, &id);
  }
}

void Texture::SetPixels(int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba) {
    LogError("texture '{}': SetPixels with no pixels or a size of {}x{}, ignored", name_, width, height);
    return;
  }
  width_ = width;
  height_ = height;
  // Casting first keeps the product out of int: 30000 x 30000 x 4 is 3,600,000,000 bytes, more
  // than a 32-bit int holds.
  pixels_.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
  dirty_ = true;
}

void Texture::SetFilter(TextureFilter f) {
  filter_ = f;
  // The choice of mipmaps depends on the filter, so a change goes through the full upload again.
  dirty_ = true;
}
void Texture::SetWrap(TextureWrap w) {
  wrap_ = w;
  dirty_ = true;
}

uint32_t Texture::GlId() const {
  const uint64_t gen = gl_context::Generation();
  if (gen == 0) return 0;
  if (glContext_ != gen) {  // made for another (closed) context: that name is gone
    glId_ = 0;
    glContext_ = gen;
    dirty_ = true;
  }
  if (!dirty_) return glId_;
  if (!glId_) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glId_ = id;
  }
  // An upload leaves this texture bound on the active unit, while the early returns above bind
  // nothing, so callers must do their own binding.
  glBindTexture(GL_TEXTURE_2D, glId_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  // The minifying filter below follows the same flag, because a mipmap filter on a texture without
  // its mip levels makes it incomplete. A 1x1 or 1x256 image gets plain linear filtering.
  const bool mips = filter_ == TextureFilter::Linear && width_ > 1 && height_ > 1;
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  const GLint minF = filter_ == TextureFilter::Nearest ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  const GLint magF = filter_ == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
  const GLint wrap = wrap_ == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  dirty_ = false;
  return glId_;
}

void RegisterTextureLoader() {
  AssetLoader<Texture>::load = [](const std::string& path) { return Texture::Load(path); };
}

}  // namespace engine
