// The interface's texture table: a white pixel, sprites from files, font atlases and the
// procedural rounded rectangles buttons and panels are drawn with.
#include <algorithm>
#include <cmath>
#include <set>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

#include "platform/base/log.h"
#include "platform/object/scene.h"
#include "platform/ui/ui_internal.h"

namespace engine {

namespace {
// A texture's key is its index in entries, and the maps only remember keys. Index 0 is always the
// white texel, so key 0 doubles as "no texture".
struct Table {
  std::vector<UiTextures::Entry> entries;
  std::unordered_map<std::string, uint32_t> sprites;
  std::unordered_map<int, uint32_t> rounded;
  std::set<std::string> missing;
  Table() { Reset(); }
  // Keys handed out earlier lose their meaning here, because new entries reuse the same indices.
  void Reset() {
    entries.clear();
    sprites.clear();
    rounded.clear();
    missing.clear();
    UiTextures::Entry white;
    white.width = white.height = 1;
    white.pixels = {255, 255, 255, 255};
    white.loaded = true;
    white.name = "white";
    entries.push_back(std::move(white));
  }
};
Table& T() {
  static Table t;
  return t;
}
}  // namespace

uint32_t UiTextures::Add(Entry e) {
  // Growing the vector can move the entries, so pointers from Info and Pixels must not be kept
  // across an Add.
  T().entries.push_back(std::move(e));
  return static_cast<uint32_t>(T().entries.size() - 1);
}

void UiTextures::Update(uint32_t key, Entry e) {
  // The white entry cannot be replaced, and unknown keys are ignored.
  if (key == 0 || key >= T().entries.size()) return;
  // Counting on from the old entry lets a holder of the earlier version see that the content
  // changed.
  e.version = T().entries[key].version + 1;
  T().entries[key] = std::move(e);
}

const UiTextures::Entry* UiTextures::Info(uint32_t key) {
  return key < T().entries.size() ? &T().entries[key] : nullptr;
}

uint32_t UiTextures::Sprite(const std::string& path) {
  if (path.empty()) return 0;
  auto& t = T();
  // Failures are stored as key 0 too, so a missing file is not looked up again until Clear.
  if (auto it = t.sprites.find(path); it != t.sprites.end()) return it->second;
  const std::string file = (Assets::Root() / path).string();
  Entry e;
  int comp = 0;
  // Reads only the size, which layout needs; decoding waits for the first Pixels call.
  if (!stbi_info(file.c_str(), &e.width, &e.height, &comp)) {
    if (t.missing.insert(path).second)
      LogWarning("sprite {}: cannot be read under {} ({}), drawn as a plain colour", path, Assets::Root().string(),
                 stbi_failure_reason() ? stbi_failure_reason() : "missing");
    t.sprites[path] = 0;
    return 0;
  }
  e.name = path;
  const uint32_t key = Add(std::move(e));
  t.sprites[path] = key;
  return key;
}

const UiTextures::Entry* UiTextures::Pixels(uint32_t key) {
  auto& t = T();
  if (key >= t.entries.size()) return nullptr;
  Entry& e = t.entries[key];
  if (!e.loaded) {
    // Set before decoding, so a file that fails is not tried on every call.
    e.loaded = true;
    const std::string file = (Assets::Root() / e.name).string();
    int w = 0, h = 0, comp = 0;
    // The last argument asks for four channels whatever the file holds, which the copy below
    // relies on.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &comp, 4);
    if (!data) {
      LogWarning("sprite {}: cannot be decoded ({}), drawn white", e.name,
                 stbi_failure_reason() ? stbi_failure_reason() : "unknown");
      e.width = e.height = 1;
      e.pixels = {255, 255, 255, 255};
    } else {
      e.width = w;
      e.height = h;
      e.channels = 4;
      e.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
      stbi_image_free(data);
    }
  }
  return &e;
}

uint32_t UiTextures::RoundedRect(int radius) {
  radius = std::max(2, std::min(radius, 128));
  auto& t = T();
  if (auto it = t.rounded.find(radius); it != t.rounded.end()) return it->second;
  // A (2r+2)-texel square: four quarter discs around a one-texel-wide middle that stretches.
  const int side = radius * 2 + 2;
  Entry e;
  e.width = e.height = side;
  // Every texel is white and only alpha varies, so the vertex colour decides the shape's colour.
  e.pixels.assign(static_cast<size_t>(side) * side * 4, 255);
  const float c0 = static_cast<float>(radius), c1 = static_cast<float>(radius + 2);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // Clamps the texel centre to the inner square between c0 and c1. Beyond a corner, d is then
      // the distance to that arc's centre; beside a straight edge it is the distance to the
      // square.
      const float cx = px < c0 ? c0 : (px > c1 ? c1 : px);
      const float cy = py < c0 ? c0 : (py > c1 ? c1 : py);
      const float d = std::hypot(px - cx, py - cy);
      // The edge fades over one texel: with radius 10, distances 9.5, 10 and 10.5 give coverage 1,
      // 0.5 and 0.
      const float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
      e.pixels[(static_cast<size_t>(y) * side + x) * 4 + 3] = static_cast<uint8_t>(coverage * 255.0f + 0.5f);
    }
  }
  e.loaded = true;
  e.name = fmt::format("rounded@{}", radius);
  const uint32_t key = Add(std::move(e));
  t.rounded[radius] = key;
  return key;
}

void UiTextures::Clear() { T().Reset(); }

}  // namespace engine
