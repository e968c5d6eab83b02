// Images and texts: the geometry they emit in their own local space.
#include <algorithm>
#include <cmath>

#include "platform/ui/ui_internal.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Mesh builder

void UiMeshBuilder::SetTexture(uint32_t key) {
  // Keeping the same key returns before any flush, so consecutive runs with one texture stay in a
  // single batch.
  if (key == texture) return;
  // The callback gets the old key, because the pending indices were built for it; flushing after
  // the assignment would pair them with the wrong texture.
  if (flush && !indices.empty()) flush(texture);
  texture = key;
}

// `uv.min` is the texture coordinate of the rectangle's upper-left corner (v runs downwards).
void UiMeshBuilder::Quad(const UiRect& r, const UiRect& uv, const Vector4& color) {
  // Read before the vertices are added, so the indices stay right when the builder already holds
  // geometry.
  const auto base = static_cast<uint32_t>(vertices.size());
  // Corners go lower-left, upper-left, upper-right, lower-right. Positions have y up and v runs
  // down, so the lower edge takes uv.max.y.
  vertices.push_back({{r.min.x, r.min.y}, {uv.min.x, uv.max.y}, color});
  vertices.push_back({{r.min.x, r.max.y}, {uv.min.x, uv.min.y}, color});
  vertices.push_back({{r.max.x, r.max.y}, {uv.max.x, uv.min.y}, color});
  vertices.push_back({{r.max.x, r.min.y}, {uv.max.x, uv.max.y}, color});
  // Two triangles share the diagonal from lower-left to upper-right; both wind clockwise with y
  // up.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

namespace {
// Cuts a textured quad to `clip`, keeping the texture where it was.
void ClippedQuad(UiMeshBuilder& mesh, const UiRect& r, const UiRect& uv, const Vector4& color, const UiRect& clip) {
  // When the rectangles do not overlap, max ends up below min, which the next test rejects
  // together with mere touching.
  UiRect c{glm::max(r.min, clip.min), glm::min(r.max, clip.max)};
  if (c.max.x <= c.min.x || c.max.y <= c.min.y) return;
  const Vector2 size = r.Size();
  const Vector2 uvSize = uv.Size();
  // Linear along x: with r from 0 to 100 and uv from 0 to 1, a cut at x = 60 samples u = 0.6, so
  // the image is cropped and not squeezed.
  auto u = [&](float x) { return size.x > 0 ? uv.min.x + (x - r.min.x) / size.x * uvSize.x : uv.min.x; };
  // Measured down from the top edge, since v is smallest there.
  auto v = [&](float y) { return size.y > 0 ? uv.min.y + (r.max.y - y) / size.y * uvSize.y : uv.min.y; };
  mesh.Quad(c, UiRect{{u(c.min.x), v(c.max.y)}, {u(c.max.x), v(c.min.y)}}, color);
}

// Nine quads: fixed corners (`border` in local units, `uvBorder` in texture units; left,
// bottom, right, top), stretched edges and middle.
void NineSlice(UiMeshBuilder& mesh, const UiRect& r, const Vector4& border, const Vector4& uvBorder,
               const Vector4& color, const UiRect& clip) {
  const Vector2 size = r.Size();
  // Borders wider than the rectangle shrink together so the corners meet.
  float sx = border.x + border.z > size.x && border.x + border.z > 0 ? size.x / (border.x + border.z) : 1.0f;
  float sy = border.y + border.w > size.y && border.y + border.w > 0 ? size.y / (border.y + border.w) : 1.0f;
  // One factor for both axes keeps the corners' proportions. Borders of 80 + 80 in a 100 by 400
  // rectangle give sx = 0.625 and sy = 1, so every border shrinks by 0.625 and the left and right
  // ones meet at 50.
  const float s = std::min(sx, sy);
  const float xs[4] = {r.min.x, r.min.x + border.x * s, r.max.x - border.z * s, r.max.x};
  const float ys[4] = {r.min.y, r.min.y + border.y * s, r.max.y - border.w * s, r.max.y};
  // The texture cuts use the unshrunk borders, so a shrunken corner still shows its whole picture.
  const float us[4] = {0, uvBorder.x, 1 - uvBorder.z, 1};
  const float vs[4] = {1, 1 - uvBorder.y, uvBorder.w, 0};  // v of ys[] (v runs downwards)
  for (int yi = 0; yi < 3; ++yi) {
    for (int xi = 0; xi < 3; ++xi) {
      // A zero border, or a middle squeezed away by shrinking, leaves an empty band that needs no
      // quad.
      if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi]) continue;
      // Each cell is clipped on its own, so a linear fill can cut through a corner without moving
      // the texture. The upper cut supplies the smaller v.
      ClippedQuad(mesh, UiRect{{xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}},
                  UiRect{{us[xi], vs[yi + 1]}, {us[xi + 1], vs[yi]}}, color, clip);
    }
  }
}

constexpr float kTau = 2 * kPi;

// The point where a ray from the centre at `angle` (clockwise from straight up) leaves `r`.
Vector2 EdgePoint(const UiRect& r, float angle) {
  const Vector2 c = r.Center();
  const Vector2 h = r.Size() * 0.5f;
  // Sine goes with x because angle 0 points up and growing angles turn towards +x.
  const Vector2 d(std::sin(angle), std::cos(angle));
  float t = 1e30f;
  // t becomes the distance to the nearer pair of sides. A ray almost parallel to a pair skips it,
  // which avoids dividing by nearly zero; sine and cosine are never both that small, so the large
  // start value gets replaced. With half size 50 by 20 at 45 degrees, the top side wins and the
  // offset is (20, 20).
  if (std::fabs(d.x) > 1e-6f) t = std::min(t, h.x / std::fabs(d.x));
  if (std::fabs(d.y) > 1e-6f) t = std::min(t, h.y / std::fabs(d.y));
  return c + d * t;
}

// Builds a triangle fan: one vertex at the centre, then boundary points in the order of the sweep.
void RadialFill(UiMeshBuilder& mesh, const UiRect& r, float amount, int origin, bool clockwise,
                const Vector4& color) {
  if (amount <= 0) return;
  const Vector2 h = r.Size() * 0.5f;
  if (h.x <= 0 || h.y <= 0) return;
  // Each origin step is a quarter turn clockwise from the top, so 1 starts at the right; values
  // out of range are clamped to 0..3.
  const float start = std::clamp(origin, 0, 3) * kTau / 4;
  const float sweep = std::min(amount, 1.0f) * kTau;
  // The boundary is straight between the corners, so the fan needs the corners and the ends.
  const float a = std::atan2(h.x, h.y);
  // Clockwise from the top: upper-right, lower-right, lower-left, upper-left. For a square, a is
  // 45 degrees.
  const float corners[4] = {a, kPi - a, kPi + a, kTau - a};
  std::vector<float> steps{0};
  for (int turn = 0; turn < 2; ++turn)
    for (float corner : corners) {
      // How far the sweep must turn from its start to reach this corner, in the direction of the
      // fill.
      float rel = clockwise ? corner - start : start - corner;
      // fmod keeps the sign of its argument, so the added turns make it positive first. Clockwise
      // from the right (90 degrees), a square's upper-right corner gives -45, which wraps to 315.
      rel = std::fmod(rel + 2 * kTau, kTau) + turn * kTau;
      // The bounds are strict because both ends are in the list already. A square filled clockwise
      // from the top by 0.25 sweeps 90 degrees and takes only the corner at 45, giving steps 0,
      // 45, 90 and two triangles.
      if (rel > 0 && rel < sweep) steps.push_back(rel);
    }
  steps.push_back(sweep);
  // The corners were added in a fixed order, not in the order the sweep meets them; unsorted steps
  // would make the triangles overlap.
  std::sort(steps.begin(), steps.end());
  auto uvOf = [&](const Vector2& p) {
    return Vector2((p.x - r.min.x) / (2 * h.x), (r.max.y - p.y) / (2 * h.y));
  };
  const Vector2 c = r.Center();
  const auto centre = static_cast<uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back({c, uvOf(c), color});
  for (float s : steps) {
    const Vector2 p = EdgePoint(r, clockwise ? start + s : start - s);
    mesh.vertices.push_back({p, uvOf(p), color});
  }
  // The vertex count is taken from this fan's centre on, since the mesh may hold earlier geometry.
  // Clockwise fills wind like Quad's triangles, counter-clockwise ones the opposite way.
  for (uint32_t i = 1; i + 1 < mesh.vertices.size() - centre; ++i) {
    mesh.indices.push_back(centre);
    mesh.indices.push_back(centre + i);
    mesh.indices.push_back(centre + i + 1);
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Graphic

void Graphic::Fields(FieldVisitor& v) {
  // The quoted names are the keys used in scene and template files, so changing one breaks
  // existing data.
  Component::Fields(v);
  v("color", Color);
  v("raycastTarget", RaycastTarget);
}

void Graphic::Methods(MethodTable<Graphic>& m) {
  m.Add("SetRaycastTarget", &Graphic::SetRaycastTarget);
  m.Add("SetAlpha", &Graphic::SetAlpha);
}

// ---------------------------------------------------------------------------------------------
// Image

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("sprite", Sprite);
  v("cornerRadius", CornerRadius);
  v("imageType", Kind);
  v("border", Border);
  v("fillMethod", Method);
  v("fillOrigin", FillOrigin);
  v("fillClockwise", FillClockwise);
  v("fillAmount", FillAmount);
  v("preserveAspect", PreserveAspect);
}

// Repeats the two Graphic operations, because this table is filled without calling
// Graphic::Methods.
void Image::Methods(MethodTable<Image>& m) {
  m.Add("SetRaycastTarget", &Graphic::SetRaycastTarget);
  m.Add("SetAlpha", &Graphic::SetAlpha);
  m.Add("SetFillAmount", &Image::SetFillAmount);
  m.Add("SetSprite", &Image::SetSprite);
}

UiRect Image::DrawRect(const UiRect& rect) const {
  if (!PreserveAspect || Sprite.empty()) return rect;
  // A sprite that cannot be read has key 0, whose entry is one texel square, so it is fitted as a
  // square.
  const auto* info = UiTextures::Info(UiTextures::Sprite(Sprite));
  if (!info || info->width <= 0 || info->height <= 0) return rect;
  const Vector2 size = rect.Size();
  const float aspect = static_cast<float>(info->width) / info->height;
  Vector2 fitted = size;
  // The axis with room to spare shrinks: a square sprite in a 400 by 200 box is drawn 200 by 200.
  // The small minimum avoids dividing by a zero height.
  if (size.x / std::max(size.y, 1e-6f) > aspect) fitted.x = size.y * aspect;
  else fitted.y = size.x / aspect;
  const Vector2 c = rect.Center();
  return {c - fitted * 0.5f, c + fitted * 0.5f};
}

void Image::Populate(UiMeshBuilder& mesh, const UiRect& full, float pixelsPerUnit) {
  // From here on borders, radius and fill are measured on the fitted rectangle, not the element's
  // full one.
  const UiRect r = DrawRect(full);
  const Vector4 color = Color * Tint;
  const Vector2 size = r.Size();
  uint32_t key = UiTextures::Sprite(Sprite);
  Vector4 border(0), uvBorder(0);
  bool sliced = false;
  if (key != 0 && Kind == ImageType::Sliced) {
    const auto* info = UiTextures::Info(key);
    if (info && info->width > 0 && info->height > 0) {
      border = Border;  // one sprite texel per canvas unit
      // Turns sprite pixels into fractions of the texture: a 16 px border on a 64 px wide sprite
      // becomes 0.25.
      uvBorder = Vector4(Border.x / info->width, Border.y / info->height, Border.z / info->width,
                         Border.w / info->height);
      sliced = true;
    }
  } else if (key == 0 && CornerRadius > 0) {
    // Limited to half the shorter side so opposite corners cannot overlap: radius 30 on a 100 by
    // 40 box becomes 20.
    const float radius = std::min(CornerRadius, std::min(size.x, size.y) * 0.5f);
    // The texture radius follows the size on screen, so corners stay sharp: 12 units at 2 pixels
    // per unit ask for 24 texels. The limits equal those in RoundedRect; if they differed, the
    // side computed below would not match the texture.
    const int texels = std::clamp(static_cast<int>(std::lround(radius * pixelsPerUnit)), 2, 128);
    key = UiTextures::RoundedRect(texels);
    // Must equal the side RoundedRect builds. For 24 texels it is 50, so each border covers 0.48
    // of the texture.
    const float side = texels * 2.0f + 2.0f;
    border = Vector4(radius);
    uvBorder = Vector4(texels / side);
    sliced = true;
  }
  // Has to come before any geometry is added, so that what is pending goes out under its own
  // texture.
  mesh.SetTexture(key);

  UiRect clip = r;
  if (Kind == ImageType::Filled) {
    // Clamped again because data loading and direct writes to the field bypass SetFillAmount.
    const float f = Clamp01(FillAmount);
    if (f <= 0) return;
    if (Method == FillMethod::Radial360) {
      // The fan spreads the whole texture over the rectangle, so the slice borders worked out
      // above have no effect on a radial fill.
      RadialFill(mesh, r, f, FillOrigin, FillClockwise, color);
      return;
    }
    const int axis = Method == FillMethod::Horizontal ? 0 : 1;
    // Only the clip shrinks, so the picture is revealed and not squeezed: 200 units at 0.25 from
    // the left show the first 50. Any origin other than 0 fills from the right or top.
    if (FillOrigin == 0) clip.max[axis] = r.min[axis] + size[axis] * f;
    else clip.min[axis] = r.max[axis] - size[axis] * f;
  }
  if (sliced) NineSlice(mesh, r, border, uvBorder, color, clip);
  else ClippedQuad(mesh, r, UiRect{{0, 0}, {1, 1}}, color, clip);
}

// ---------------------------------------------------------------------------------------------
// Text

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("text", text_);
  v("font", Font);
  v("fontSize", FontSize);
  v("alignment", Alignment);
  v("lineSpacing", LineSpacing);
  v("richText", RichText);
  v("wrap", Wrap);
  v("bestFit", BestFit);
  v("minSize", MinSize);
  v("maxSize", MaxSize);
  v("outlineColor", OutlineColor);
  v("outlineWidth", OutlineWidth);
  v("shadowColor", ShadowColor);
  v("shadowOffset", ShadowOffset);
}

void Text::Methods(MethodTable<Text>& m) {
  m.Add("SetText", &Text::SetText);
  m.Add("SetAlpha", &Graphic::SetAlpha);
}

namespace {
// The size is a parameter so that best fit can try sizes without touching the component. Outline
// and shadow are absent, as Populate adds them after the layout.
TextStyle StyleOf(const Text& t, float size) {
  TextStyle s;
  s.fontSize = size;
  s.color = t.Color;
  s.lineSpacing = t.LineSpacing;
  s.richText = t.RichText;
  s.wrap = t.Wrap;
  s.alignment = t.Alignment;
  return s;
}
}  // namespace

int32_t Text::ResolvedFontSize(const UiRect& rect) const {
  if (!BestFit) return FontSize;
  // Best fit runs a few layouts; the answer holds while the text, box and limits stay.
  const Vector2 boxKey = rect.Size();
  // A negative size marks a cache that was never filled.
  if (fitCache_.size >= 0 && fitCache_.text == text_ && fitCache_.box == boxKey && fitCache_.minSize == MinSize &&
      fitCache_.maxSize == MaxSize && fitCache_.font == Font && fitCache_.wrap == Wrap)
    return fitCache_.size;
  const int32_t fitted = FitFontSize(rect);
  // The values must follow the order in which FitCache declares its members.
  fitCache_ = {text_, boxKey, MinSize, MaxSize, Font, Wrap, fitted};
  return fitted;
}

int32_t Text::FitFontSize(const UiRect& rect) const {
  auto font = FontLibrary::Get(Font);
  TextLayout layout;
  const Vector2 box = rect.Size();
  // Swapped limits are tolerated: minimum 40 and maximum 20 both become 20. The size never drops
  // below 1.
  const int lo = std::max(1, std::min(MinSize, MaxSize));
  // Largest size that fits, found by bisection: layout height grows with the size.
  int a = lo, b = std::max(lo, MaxSize);
  auto fits = [&](int size) {
    LayoutText(font.get(), text_, StyleOf(*this, static_cast<float>(size)), box, layout);
    // With wrapping on, only the height decides; without it the width must fit too. The small
    // margin absorbs rounding.
    return layout.size.y <= box.y + 0.01f && (Wrap || layout.size.x <= box.x + 0.01f);
  };
  // Trying the maximum first also sets up the search, which relies on b being a size that does not
  // fit.
  if (fits(b)) return b;
  // b never fits, and a fits or is still the lower limit. With limits 10 and 40 and 23 the largest
  // fit, the tries are 25, 17, 21, 23 and 24, ending at 23.
  while (b - a > 1) {
    const int mid = (a + b) / 2;
    if (fits(mid)) a = mid;
    else b = mid;
  }
  // The lower limit is returned even if the text overflows at that size.
  return a;
}

Vector2 Text::PreferredSize() const {
  auto font = FontLibrary::Get(Font);
  TextLayout layout;
  TextStyle style = StyleOf(*this, static_cast<float>(FontSize));
  // Wrapping is turned off because the box passed below is empty. The measure uses FontSize even
  // when BestFit is on.
  style.wrap = false;
  LayoutText(font.get(), text_, style, Vector2(0), layout);
  return layout.size;
}

void Text::Populate(UiMeshBuilder& mesh, const UiRect& rect, float pixelsPerUnit) {
  auto font = FontLibrary::Get(Font);
  if (!font || text_.empty()) return;
  const int32_t baseSize = ResolvedFontSize(rect);
  TextLayout layout;
  const TextStyle style = StyleOf(*this, static_cast<float>(baseSize));
  LayoutText(font.get(), text_, style, rect.Size(), layout);
  // Glyph positions count from the upper-left corner with baselines growing downwards, hence the
  // subtractions in y below.
  const Vector2 origin(rect.min.x, rect.max.y);
  // Emits the whole text once, shifted by the offset; without an override colour each glyph keeps
  // its own.
  auto emit = [&](const Vector2& offset, const Vector4* overrideColor) {
    for (const LaidGlyph& g : layout.glyphs) {
      if (g.codepoint == ' ') continue;
      // Chosen per glyph, since rich text can mix sizes, and in screen pixels: 40 units at 1.5
      // pixels per unit ask for 60.
      const UiFont::Atlas& atlas = font->AtlasFor(static_cast<int>(std::lround(g.size * pixelsPerUnit)));
      auto it = atlas.glyphs.find(g.codepoint);
      if (it == atlas.glyphs.end()) continue;
      const UiFont::Atlas::Glyph& q = it->second;
      // Converts the atlas's pixel measures back to canvas units.
      const float k = g.size / atlas.pixelSize;
      mesh.SetTexture(atlas.texture);
      const float left = origin.x + g.x + q.x0 * k + offset.x;
      const float right = origin.x + g.x + q.x1 * k + offset.x;
      const float top = origin.y - g.baseline - q.y0 * k + offset.y;
      const float bottom = origin.y - g.baseline - q.y1 * k + offset.y;
      // The override's alpha is multiplied by the glyph's, so the shadow and outline of faded text
      // fade with it.
      Vector4 c = overrideColor ? Vector4(Vector3(*overrideColor), overrideColor->w * g.color.w) : g.color;
      mesh.Quad(UiRect{{left, bottom}, {right, top}}, UiRect{{q.u0, q.v0}, {q.u1, q.v1}}, c * Tint);
    }
  };
  // Shadow, outline and text are emitted in that order, so each covers the one before.
  if (ShadowOffset != Vector2(0) && ShadowColor.w > 0) emit(ShadowOffset, &ShadowColor);
  if (OutlineWidth > 0 && OutlineColor.w > 0) {
    const float w = OutlineWidth;
    // The factor 0.7 is close to one over the square root of two, which keeps the diagonal copies
    // about as far out as the straight ones: width 2 gives (1.4, 1.4), a length of 1.98.
    const Vector2 dirs[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {w * 0.7f, w * 0.7f}, {-w * 0.7f, w * 0.7f},
                             {w * 0.7f, -w * 0.7f}, {-w * 0.7f, -w * 0.7f}};
    for (const Vector2& d : dirs) emit(d, &OutlineColor);
  }
  emit(Vector2(0), nullptr);
}

}  // namespace engine
