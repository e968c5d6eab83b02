// Texture: an RGBA8 image the renderer and the interface draw with.
//
// Loaded from a PNG (or any format stb_image reads) through AssetLoader<Texture> by a path under
// assets/ ("textures/ui/button.png"), or made from pixels in memory (font atlases, generated
// gradients). The pixels stay on the CPU side; the GL texture is created lazily on the first
// GlId() call once a GL context is live, so textures may be made before the window opens. In a
// headless run (null renderer) GlId() stays 0 and everything else works the same.
// Rows are stored top row first, as in the image file; GL uploads them as they are, so texture
// coordinate v = 0 is the top row of the image (the built-in meshes and the interface assume it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Clamp, Repeat };

class Texture {
 public:
  // A copy of `rgba` (width * height * 4 bytes, top row first). Null when the size is not
  // positive or the pixels are missing (logged).
  static std::shared_ptr<Texture> FromPixels(int width, int height, const uint8_t* rgba,
                                             std::string name = "pixels");
  // Decodes an image file under the assets root. Null (and a logged error naming the file) when
  // it is missing or not an image.
  static std::shared_ptr<Texture> Load(const std::string& assetPath);
  // A 1x1 white texture: what an untextured material samples.
  static const std::shared_ptr<Texture>& White();

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width_; }   // [Units: px]
  int Height() const { return height_; } // [Units: px]
  const std::string& Name() const { return name_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  // Replaces the pixels (same size or new size); the GL copy is refreshed on the next GlId().
  void SetPixels(int width, int height, const uint8_t* rgba);
  void SetFilter(TextureFilter f);
  void SetWrap(TextureWrap w);
  TextureFilter Filter() const { return filter_; }
  TextureWrap Wrap() const { return wrap_; }

  // The GL texture name, uploading first if needed; 0 without a live GL context (headless).
  uint32_t GlId() const;

 private:
  Texture() = default;
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  TextureFilter filter_ = TextureFilter::Linear;
  TextureWrap wrap_ = TextureWrap::Repeat;
  mutable uint32_t glId_ = 0;
  mutable uint64_t glContext_ = 0;  // the context generation the GL name belongs to
  mutable bool dirty_ = true;
};

// Registers AssetLoader<Texture> (Texture::Load); RegisterRenderComponents() calls it too.
void RegisterTextureLoader();

}  // namespace engine
