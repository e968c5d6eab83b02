// Internal to the interface module: fonts and text layout, the texture table, the draw list and
// the renderer interface its GL backend implements. Game code uses platform/ui/ui.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/ui.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Fonts

// One TrueType file. Metrics work without GL; glyph atlases are baked per pixel size on demand.
class UiFont {
 public:
  // Loads a font file; null (and a logged error naming the file) when unreadable.
  static std::shared_ptr<UiFont> Load(const std::string& path);
  ~UiFont();

  const std::string& Path() const { return path_; }
  // Per unit of font size (em = 1): ascent (> 0), descent (< 0), line gap.
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }
  float LineGap() const { return lineGap_; }
  // [Units: em] advance of a codepoint, and the kerning before `next`.
  float Advance(uint32_t cp) const;
  float Kern(uint32_t cp, uint32_t next) const;

  struct Atlas {
    int pixelSize = 0;
    int width = 0, height = 0;
    uint32_t texture = 0;  // UiTextures key
    struct Glyph {
      float u0, v0, u1, v1;
      float x0, y0, x1, y1;  // [Units: px at pixelSize] box relative to the pen, y down
    };
    std::unordered_map<uint32_t, Glyph> glyphs;
  };
  // The atlas for a pixel size (clamped to 8..256), baking it the first time.
  const Atlas& AtlasFor(int pixelSize);

 private:
  UiFont() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0;
  mutable std::unordered_map<uint32_t, float> advanceCache_;
  std::unordered_map<int, std::unique_ptr<Atlas>> atlases_;
};

class FontLibrary {
 public:
  // A font by file name (under <assets>/fonts, the build's fonts folder, then the system font
  // folders) or path; the
  // default font for an empty name. Null when nothing can be found (logged once per name); text
  // then lays out with fixed fallback metrics and is not drawn.
  static std::shared_ptr<UiFont> Get(const std::string& name);
  static const std::string& DefaultFontName();
  // Folders searched after <assets>/fonts.
  static std::vector<std::string> SystemFontFolders();
  static void Clear();
};

// ---------------------------------------------------------------------------------------------
// Text layout

struct TextStyle {
  float fontSize = 40;
  Vector4 color{1, 1, 1, 1};
  float lineSpacing = 1;
  bool richText = true;
  bool wrap = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
};

struct LaidGlyph {
  uint32_t codepoint = 0;
  float x = 0;         // [Units: canvas] pen position, from the rectangle's left
  float baseline = 0;  // [Units: canvas] from the rectangle's top, downwards
  float size = 0;      // font size of this glyph
  float advance = 0;
  Vector4 color{1};
};
struct LaidLine {
  float width = 0, height = 0;
  float top = 0;       // from the rectangle's top, downwards
  float baseline = 0;  // from the rectangle's top, downwards
  int firstGlyph = 0, glyphCount = 0;
};
struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  std::vector<LaidLine> lines;
  Vector2 size{0};  // [Units: canvas] widest line, sum of line heights
};

// Lays `text` out in a box `boxSize` wide and high (width <= 0: no wrapping). Rich-text tags
// change size and colour for their span; the line height follows the biggest size on a line.
// `font` may be null (fallback metrics).
void LayoutText(const UiFont* font, const std::string& text, const TextStyle& style, const Vector2& boxSize,
                TextLayout& out);

// ---------------------------------------------------------------------------------------------
// Textures

// Pixel data the interface draws with, by small integer key. Key 0 is a white pixel. The GL
// backend uploads an entry when its version changes.
class UiTextures {
 public:
  struct Entry {
    int width = 0, height = 0;
    int channels = 4;  // 1 (alpha, font atlases) or 4 (RGBA)
    std::vector<uint8_t> pixels;
    uint32_t version = 1;
    std::string name;
    bool loaded = false;  // pixels present (sprites decode on first draw)
  };
  // A sprite file under the assets root; its size is read from the header without decoding.
  // 0 (logged once) when missing.
  static uint32_t Sprite(const std::string& path);
  // The pixel data of an entry, decoding a sprite on first use.
  static const Entry* Pixels(uint32_t key);
  static const Entry* Info(uint32_t key);
  static uint32_t Add(Entry e);
  static void Update(uint32_t key, Entry e);
  // A 9-slice rounded rectangle of `radius` texels (white, antialiased edge).
  static uint32_t RoundedRect(int radius);
  static void Clear();
};

// ---------------------------------------------------------------------------------------------
// Draw list

struct UiVertex {
  Vector2 position;  // [Units: px] framebuffer, y down
  Vector2 uv;
  Vector4 color;
  Vector4 clip;      // [Units: px] min x, min y, max x, max y
};
struct UiBatch {
  uint32_t texture = 0;
  bool alphaTexture = false;  // font atlas: the texture's one channel is coverage
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};
class UiDrawList {
 public:
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiBatch> batches;
  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
};

// Builds the draw list of every root canvas (by sort order, each in sibling order).
void BuildUiDrawList(const Vector2& framebuffer, UiDrawList& out);

// Hit-testing walk, shared by the event system: graphics under a screen point, topmost first.
void RaycastCanvases(const Vector2& screen, std::vector<RaycastHit2D>& out);

class UiRenderer {
 public:
  virtual ~UiRenderer() = default;
  virtual void Draw(const UiDrawList& list, int framebufferWidth, int framebufferHeight) = 0;
};
// The OpenGL (GLSL ES 3.00 compatible) backend; needs a current context when it draws.
std::unique_ptr<UiRenderer> CreateGlUiRenderer();

// UTF-8 decoding shared by layout and input filters.
uint32_t DecodeUtf8(const std::string& s, size_t& i);

}  // namespace engine
