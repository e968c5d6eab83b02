// TrueType fonts through stb_truetype, and text layout with the rich-text tags.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "platform/base/log.h"
#include "platform/object/scene.h"
#include "platform/ui/ui_internal.h"

#ifndef SP_UI_FONT_NAME
#define SP_UI_FONT_NAME "DejaVuSans-Bold.ttf"
#endif
#ifndef SP_UI_BUILD_FONT_DIR
#define SP_UI_BUILD_FONT_DIR ""
#endif
#ifndef SP_UI_FONT_PATH
// Full path tried last, and only when the default font is asked for.
#define SP_UI_FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace engine {

// stbtt_fontinfo points into data, so the bytes must stay in place for as long as info is used.
struct UiFont::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  // Turns font units into fractions of the em, so that a metric times the font size gives pixels.
  float emScale = 1;
};

// Defined here because destroying impl_ needs the complete Impl type.
UiFont::~UiFont() = default;

std::shared_ptr<UiFont> UiFont::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogError("font {}: cannot be opened", path);
    return nullptr;
  }
  std::shared_ptr<UiFont> font(new UiFont());
  font->impl_ = std::make_unique<Impl>();
  auto& d = font->impl_->data;
  d.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file is turned away before stb is handed its data pointer.
  const int offset = d.empty() ? -1 : stbtt_GetFontOffsetForIndex(d.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font->impl_->info, d.data(), offset)) {
    LogError("font {}: not a TrueType font, text drawn with it stays invisible", path);
    return nullptr;
  }
  font->path_ = path;
  // Metrics are stored for a size of one pixel. With 2048 units per em, an ascent of 1536 becomes
  // 0.75 and a descent of -512 becomes -0.25; the descent keeps its negative sign.
  font->impl_->emScale = stbtt_ScaleForMappingEmToPixels(&font->impl_->info, 1.0f);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&font->impl_->info, &asc, &desc, &gap);
  font->ascent_ = asc * font->impl_->emScale;
  font->descent_ = desc * font->impl_->emScale;
  font->lineGap_ = gap * font->impl_->emScale;
  return font;
}

// In em units, cached per code point. A character the font lacks gets the advance of stb's glyph
// 0, the missing-glyph shape.
float UiFont::Advance(uint32_t cp) const {
  if (auto it = advanceCache_.find(cp); it != advanceCache_.end()) return it->second;
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &adv, &lsb);
  const float a = adv * impl_->emScale;
  advanceCache_[cp] = a;
  return a;
}

// In em units like Advance, and usually negative, as it pulls a pair together.
float UiFont::Kern(uint32_t cp, uint32_t next) const {
  return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(cp), static_cast<int>(next)) * impl_->emScale;
}

const UiFont::Atlas& UiFont::AtlasFor(int pixelSize) {
  // Sizes outside 8 to 256 share the atlas at the limit: a request for 300 returns the 256 one,
  // whose pixelSize says 256.
  pixelSize = std::clamp(pixelSize, 8, 256);
  if (auto it = atlases_.find(pixelSize); it != atlases_.end()) return *it->second;
  auto atlas = std::make_unique<Atlas>();
  atlas->pixelSize = pixelSize;
  // Printable ASCII and Latin-1; the game's texts need no more.
  const int firsts[2] = {32, 160};
  const int counts[2] = {95, 96};
  std::vector<stbtt_packedchar> packed(95 + 96);
  // Estimates the area: a padded cell for each of 191 glyphs, 0.7 of it really used. For size 32
  // the cell is 42, the need about 235847 pixels, so 256 is too small and side becomes 512.
  const float cell = pixelSize * 1.25f + 2;
  int side = 256;
  while (side < 4096 && side * side < static_cast<int>(cell * cell * 191 * 0.7f)) side *= 2;
  int w = side, h = side;
  std::vector<uint8_t> pixels;
  for (;;) {
    // Wiped for each attempt, since h has changed and the last try may have left glyphs behind.
    pixels.assign(static_cast<size_t>(w) * h, 0);
    stbtt_pack_context pc{};
    // Stride 0 means tightly packed rows. One pixel of padding keeps linear filtering from picking
    // up a neighbouring glyph.
    stbtt_PackBegin(&pc, pixels.data(), w, h, 0, 1, nullptr);
    stbtt_pack_range ranges[2];
    for (int r = 0; r < 2; ++r) {
      ranges[r] = {};
      // STBTT_POINT_SIZE makes stb scale by the em, as emScale does. A plain size would scale by
      // ascent minus descent, and glyphs would no longer fit their advances.
      ranges[r].font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
      ranges[r].first_unicode_codepoint_in_range = firsts[r];
      ranges[r].num_chars = counts[r];
      ranges[r].chardata_for_range = packed.data() + (r == 0 ? 0 : 95);
    }
    const int ok = stbtt_PackFontRanges(&pc, impl_->data.data(), 0, ranges, 2);
    stbtt_PackEnd(&pc);
    // If the glyphs do not fit, only the height doubles, for example 512 by 512 to 512 by 1024. At
    // 4096 the result is taken as it is.
    if (ok || h >= 4096) break;
    h *= 2;
  }
  atlas->width = w;
  atlas->height = h;
  for (int r = 0; r < 2; ++r) {
    for (int i = 0; i < counts[r]; ++i) {
      const stbtt_packedchar& p = packed[(r == 0 ? 0 : 95) + i];
      Atlas::Glyph g;
      g.u0 = p.x0 / static_cast<float>(w);
      g.v0 = p.y0 / static_cast<float>(h);
      g.u1 = p.x1 / static_cast<float>(w);
      g.v1 = p.y1 / static_cast<float>(h);
      // Offsets in pixels at this atlas size, from the pen position on the baseline with y
      // downwards, so y0 is negative for ink above the baseline.
      g.x0 = p.xoff;
      g.y0 = p.yoff;
      g.x1 = p.xoff2;
      g.y1 = p.yoff2;
      atlas->glyphs[static_cast<uint32_t>(firsts[r] + i)] = g;
    }
  }
  UiTextures::Entry e;
  e.width = w;
  e.height = h;
  // One byte of coverage per pixel, with no colour of its own.
  e.channels = 1;
  e.pixels = std::move(pixels);
  e.loaded = true;
  // The size is part of the name, so atlases of one font can be told apart.
  e.name = fmt::format("{}@{}", path_, pixelSize);
  atlas->texture = UiTextures::Add(std::move(e));
  // The atlas lives on the heap, so the returned reference stays good when the map grows.
  return *atlases_.emplace(pixelSize, std::move(atlas)).first->second;
}

// ---------------------------------------------------------------------------------------------
// FontLibrary

namespace {
// fonts is keyed by the name asked for, so a name that fell back to the default has an entry too.
// missing remembers that the default itself was not found.
struct FontCache {
  std::unordered_map<std::string, std::shared_ptr<UiFont>> fonts;
  std::set<std::string> missing;
};
FontCache& Fonts() {
  static FontCache c;
  return c;
}
}  // namespace

const std::string& FontLibrary::DefaultFontName() {
  static const std::string name = SP_UI_FONT_NAME;
  return name;
}

// Searched in this order and without descending, which is why subfolders are listed by themselves.
std::vector<std::string> FontLibrary::SystemFontFolders() {
  return {"/usr/share/fonts/truetype/comfortaa", "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype",
          "/usr/local/share/fonts"};
}

// Candidates run from the most specific to the most general, and the first that loads wins. Both
// success and failure are remembered, so files are searched and messages logged once per name
// until Clear.
std::shared_ptr<UiFont> FontLibrary::Get(const std::string& requested) {
  const std::string name = requested.empty() ? DefaultFontName() : requested;
  auto& cache = Fonts();
  if (auto it = cache.fonts.find(name); it != cache.fonts.end()) return it->second;
  if (cache.missing.count(name)) return nullptr;
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates;
  if (fs::path(name).is_absolute()) candidates.push_back(name);
  candidates.push_back(Assets::Root() / "fonts" / name);
  if (*SP_UI_BUILD_FONT_DIR) candidates.push_back(fs::path(SP_UI_BUILD_FONT_DIR) / name);
  for (const auto& folder : SystemFontFolders()) candidates.push_back(fs::path(folder) / name);
  if (requested.empty()) candidates.push_back(SP_UI_FONT_PATH);
  std::error_code ec;
  for (const auto& c : candidates) {
    // With the error code overload, a folder that cannot be read counts as no file instead of
    // throwing.
    if (!fs::is_regular_file(c, ec)) continue;
    // A file that exists but does not load does not end the search.
    if (auto font = UiFont::Load(c.string())) {
      cache.fonts[name] = font;
      return font;
    }
  }
  if (!requested.empty()) {
    LogWarning("font '{}': not found under {}/fonts or the system font folders, using the default font", name,
               Assets::Root().string());
    // Recurses one level only, as an empty request never enters this branch.
    auto fallback = Get("");
    cache.fonts[name] = fallback;
    return fallback;
  }
  LogError("default font '{}': not found under {}/fonts or the system font folders; texts are not drawn", name,
           Assets::Root().string());
  cache.missing.insert(name);
  return nullptr;
}

// Fonts still held elsewhere live on through their shared_ptr; the next Get searches the disk
// again.
void FontLibrary::Clear() {
  Fonts().fonts.clear();
  Fonts().missing.clear();
}

// ---------------------------------------------------------------------------------------------
// Layout

uint32_t DecodeUtf8(const std::string& s, size_t& i) {
  // The caller must pass i below s.size(). At least one byte is consumed, so a loop over the text
  // moves forward.
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // Keeps the payload bits of the lead byte. For C3 A9, extra is 1 and the mask 0x1F, leaving 3;
  // then 3 << 6 | 0x29 gives 0xE9.
  uint32_t cp = c & (0x3F >> extra);
  for (; extra > 0 && i < s.size(); --extra) {
    const auto n = static_cast<unsigned char>(s[i]);
    // The offending byte is not consumed, so it begins the next character.
    if ((n & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (n & 0x3F);
    ++i;
  }
  return cp;
}

namespace {
// One decoded character with the style in force at its place. The layout refers to characters by
// index into a list of these.
struct Ch {
  uint32_t cp;
  float size;
  Vector4 color;
};

bool ParseColor(const std::string& v, Vector4& out) {
  static const std::unordered_map<std::string, Vector4> named = {
      {"red", {1, 0, 0, 1}},   {"green", {0, 0.5f, 0, 1}}, {"blue", {0, 0, 1, 1}},      {"white", {1, 1, 1, 1}},
      {"black", {0, 0, 0, 1}}, {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}};
  if (auto it = named.find(v); it != named.end()) {
    out = it->second;
    return true;
  }
  // Accepts #RRGGBB and #RRGGBBAA. On failure out is left alone and the tag stays visible as text.
  if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return false;
  unsigned value = 0;
  for (size_t i = 1; i < v.size(); ++i) {
    const char c = v[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    value = value * 16 + d;
  }
  // Six digits get full alpha: #FF8000 becomes 0xFF8000FF, that is (1, 0.502, 0, 1).
  if (v.size() == 7) value = (value << 8) | 0xFF;
  out = {((value >> 24) & 0xFF) / 255.0f, ((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
         (value & 0xFF) / 255.0f};
  return true;
}

// Turns marked-up text into characters with their size and colour. Tags that are not
// understood stay in the text, as the player would otherwise never see the typo.
void ParseRich(const std::string& text, const TextStyle& style, std::vector<Ch>& out) {
  // The bottom entry is the style itself and is never popped, so back() is always valid and a
  // surplus closing tag is simply swallowed.
  std::vector<float> sizes{style.fontSize};
  std::vector<Vector4> colors{style.color};
  size_t i = 0;
  while (i < text.size()) {
    if (style.richText && text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      if (close != std::string::npos) {
        const std::string tag = text.substr(i + 1, close - i - 1);
        bool handled = true;
        if (tag.rfind("size=", 0) == 0) {
          char* end = nullptr;
          const float v = std::strtof(tag.c_str() + 5, &end);
          // The whole value must be a positive number: size=12px and size=0 are not understood.
          if (end && *end == '\0' && v > 0) sizes.push_back(v);
          else handled = false;
        } else if (tag == "/size") {
          if (sizes.size() > 1) sizes.pop_back();
        } else if (tag.rfind("color=", 0) == 0) {
          Vector4 c;
          // The tag's alpha is multiplied by the style's, so fading a text fades its coloured
          // parts too. A tag alpha of 0.5 in a style with 0.5 gives 0.25.
          if (ParseColor(tag.substr(6), c)) colors.push_back(Vector4(c.x, c.y, c.z, c.w * style.color.w));
          else handled = false;
        } else if (tag == "/color") {
          if (colors.size() > 1) colors.pop_back();
        } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
        } else {
          handled = false;
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    // For a tag not understood, only the < is taken here; the rest follows as ordinary characters.
    const uint32_t cp = DecodeUtf8(text, i);
    out.push_back({cp, sizes.back(), colors.back()});
  }
}

// Em-based metrics with fixed values when there is no font, so a text can be measured and laid out
// even then.
struct Metrics {
  const UiFont* font;
  float Advance(uint32_t cp) const {
    if (font) return font->Advance(cp);
    return cp == ' ' ? 0.3f : 0.55f;
  }
  float Ascent() const { return font ? font->Ascent() : 0.8f; }
  float Descent() const { return font ? font->Descent() : -0.2f; }
  float Gap() const { return font ? font->LineGap() : 0.0f; }
};
}  // namespace

// Works in three passes: break the characters into lines with pen positions, turn each line into
// glyphs from the top down, then shift everything to fit the alignment in the box.
void LayoutText(const UiFont* font, const std::string& text, const TextStyle& style, const Vector2& box,
                TextLayout& out) {
  out.glyphs.clear();
  out.lines.clear();
  out.size = Vector2(0);
  std::vector<Ch> chars;
  ParseRich(text, style, chars);
  const Metrics m{font};
  // A box without width turns wrapping off; otherwise each character would get its own line.
  const bool wrap = style.wrap && box.x > 0;

  struct LineRange {
    int begin, end;  // into chars, newline excluded
    // Gives a line without characters its height.
    float emptySize;
  };
  std::vector<LineRange> ranges;
  std::vector<float> xs(chars.size(), 0);  // pen x within its line
  auto adv = [&](int k) { return m.Advance(chars[k].cp) * chars[k].size; };

  int lineBegin = 0;
  float x = 0;
  bool lineHasInk = false;
  float sizeNow = style.fontSize;
  // The next line starts at end. For a line break the caller then steps past the newline itself.
  auto closeLine = [&](int end) {
    ranges.push_back({lineBegin, end, sizeNow});
    lineBegin = end;
    x = 0;
    lineHasInk = false;
  };
  const int n = static_cast<int>(chars.size());
  int i = 0;
  while (i < n) {
    const uint32_t cp = chars[i].cp;
    sizeNow = chars[i].size;
    if (cp == '\n') {
      closeLine(i);
      lineBegin = ++i;
      continue;
    }
    // Blanks move the pen but never wrap, so those before a wrapped word stay at the end of the
    // old line.
    if (cp == ' ' || cp == '\t') {
      xs[i] = x;
      x += adv(i);
      ++i;
      continue;
    }
    int j = i;
    float w = 0;
    while (j < n && chars[j].cp != ' ' && chars[j].cp != '\n' && chars[j].cp != '\t') w += adv(j++);
    // With a box of 100, the pen at 70 and a word of 40, the word moves down. Without the ink
    // test, a first word that is too wide would leave an empty line above it.
    if (wrap && lineHasInk && x + w > box.x) closeLine(i);
    for (int k = i; k < j; ++k) {
      // Splits a word wider than the whole box. With a box of 100 and ten characters of 30,
      // ignoring kerning, the lines hold 3, 3, 3 and 1. The ink test leaves at least one character
      // on each line.
      if (wrap && lineHasInk && x + adv(k) > box.x && w > box.x) closeLine(k);
      // Only within a line, so the first character is not pulled towards the end of the line
      // above.
      if (k > lineBegin && font) x += font->Kern(chars[k - 1].cp, chars[k].cp) * chars[k].size;
      xs[k] = x;
      x += adv(k);
      lineHasInk = true;
    }
    i = j;
  }
  // Also closes an empty last line, so an empty text or a trailing newline still has height.
  closeLine(n);

  float top = 0;
  for (const LineRange& r : ranges) {
    float maxSize = 0, width = 0;
    int inkEnd = r.begin;
    for (int k = r.begin; k < r.end; ++k) {
      maxSize = std::max(maxSize, chars[k].size);
      if (chars[k].cp != ' ' && chars[k].cp != '\t') {
        // Trailing blanks are cut from glyphs and width, so centred and right-aligned lines follow
        // the visible text.
        inkEnd = k + 1;
        width = xs[k] + adv(k);
      }
    }
    if (maxSize == 0) maxSize = r.emptySize;
    LaidLine line;
    // The largest character sets the height. Without a font, size 20 and spacing 1.2 give 1.0 * 20
    // * 1.2 = 24 with the baseline at 16, so extra spacing falls below the text.
    line.height = (m.Ascent() - m.Descent() + m.Gap()) * maxSize * style.lineSpacing;
    line.top = top;
    line.baseline = top + m.Ascent() * maxSize;
    line.width = width;
    line.firstGlyph = static_cast<int>(out.glyphs.size());
    for (int k = r.begin; k < inkEnd; ++k) {
      LaidGlyph g;
      g.codepoint = chars[k].cp;
      g.x = xs[k];
      g.baseline = line.baseline;
      g.size = chars[k].size;
      g.advance = adv(k);
      g.color = chars[k].color;
      out.glyphs.push_back(g);
    }
    line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
    out.lines.push_back(line);
    top += line.height;
    out.size.x = std::max(out.size.x, width);
  }
  out.size.y = top;

  // Relies on the alignment values running row by row, three to a row: 5 gives column 2 and row 1,
  // the right edge at middle height.
  const int col = static_cast<int>(style.alignment) % 3;
  const int row = static_cast<int>(style.alignment) / 3;
  // Negative when the text is taller than the box: 80 in a box of 50 gives -15 in the middle row,
  // so it sticks out equally above and below.
  const float dy = row == 0 ? 0 : row == 1 ? (box.y - out.size.y) * 0.5f : box.y - out.size.y;
  for (LaidLine& line : out.lines) {
    const float dx = col == 0 ? 0 : col == 1 ? (box.x - line.width) * 0.5f : box.x - line.width;
    line.top += dy;
    line.baseline += dy;
    for (int k = line.firstGlyph; k < line.firstGlyph + line.glyphCount; ++k) {
      out.glyphs[k].x += dx;
      out.glyphs[k].baseline += dy;
    }
  }
}

}  // namespace engine
