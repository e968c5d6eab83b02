/*
 * Builds and caches the meshes and materials that get drawn. Mesh data comes from the shape
 * generators or the text parser, enters through the Mesh constructor or a setter, and ends in
 * Changed, which renews the version and bounds. Both Load functions keep weak caches, so equal
 * paths share one object while somebody holds it, whereas built-in meshes stay for the rest of the
 * run. Material JSON is read member by member into maps of colours and floats and an ordered list
 * of texture properties, with a bad member logged and skipped.
 */
#include "platform/render/mesh.h"

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <sstream>
#include <unordered_map>

#include "platform/base/log.h"
#include "platform/object/fields.h"
#include "platform/object/scene.h"
#include "platform/render/gl_context.h"

namespace engine {

// ---------------------------------------------------------------- Mesh

Mesh::Mesh(MeshData data, std::string name) : data_(std::move(data)), name_(std::move(name)) { Changed(); }

// GL names mean something only in the context that made them. After a context change the same
// numbers could belong to other objects, so they are deleted only if the generation still matches;
// 0 means nothing was uploaded.
Mesh::~Mesh() {
  if (gl.context != 0 && gl.context == gl_context::Generation()) {
    GLuint vao = gl.vao, b[2] = {gl.vbo, gl.ibo};
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(2, b);
  }
}

// Every path that alters data_ has to end here, or the version stays the same and the bounds go
// stale. The bounds walk visits all positions on each call, so several setters in a row pay for it
// several times.
void Mesh::Changed() {
  ++version_;
  if (data_.positions.empty()) {
    boundsMin_ = boundsMax_ = Vector3(0);
    return;
  }
  // Starting from a real vertex instead of zero keeps the origin out of the box when the mesh lies
  // away from it.
  boundsMin_ = boundsMax_ = data_.positions[0];
  for (const auto& p : data_.positions) {
    boundsMin_ = glm::min(boundsMin_, p);
    boundsMax_ = glm::max(boundsMax_, p);
  }
}

void Mesh::SetData(MeshData data) {
  data_ = std::move(data);
  Changed();
}
// A changed vertex count drops normals and colours but resizes the uvs. With an equal count the
// old normals stay, so call RecalculateNormals after bending a surface. Indices are left alone, so
// a shorter list needs SetTriangles as well.
void Mesh::SetVertices(const std::vector<Vector3>& positions) {
  data_.positions = positions;
  if (data_.normals.size() != positions.size()) data_.normals.clear();
  if (data_.uvs.size() != positions.size()) data_.uvs.resize(positions.size());
  if (data_.colors.size() != positions.size()) data_.colors.clear();
  Changed();
}
void Mesh::SetUVs(const std::vector<Vector2>& uvs) {
  data_.uvs = uvs;
  Changed();
}
void Mesh::SetTriangles(const std::vector<uint32_t>& indices) {
  data_.indices = indices;
  Changed();
}

// Adds each triangle's cross product to its three corners. That vector's length is twice the
// triangle's area, so large faces weigh more in the average. Smoothing follows shared indices:
// corners stored as separate vertices keep a hard edge.
void Mesh::RecalculateNormals() {
  data_.normals.assign(data_.positions.size(), Vector3(0));
  for (size_t i = 0; i + 2 < data_.indices.size(); i += 3) {
    const uint32_t a = data_.indices[i], b = data_.indices[i + 1], c = data_.indices[i + 2];
    if (a >= data_.positions.size() || b >= data_.positions.size() || c >= data_.positions.size()) continue;
    const Vector3 n = glm::cross(data_.positions[b] - data_.positions[a], data_.positions[c] - data_.positions[a]);
    data_.normals[a] += n;
    data_.normals[b] += n;
    data_.normals[c] += n;
  }
  // A vertex used by no face, or whose faces cancel out, has a sum near zero that cannot be
  // normalized, so it points up instead.
  for (auto& n : data_.normals) n = glm::length(n) > 1e-12f ? glm::normalize(n) : vec3::up;
  Changed();
}

namespace {

// Adds a parallelogram with corner o and edges u and v, using four vertices of its own so that
// edges to neighbouring quads stay hard. Texture v is 1 at o and 0 at the far end of the v edge.
// Neither the order of u and v nor their signs can turn the face inside out, because the winding
// is chosen from n.
void AddQuad(MeshData& m, Vector3 o, Vector3 u, Vector3 v, Vector3 n) {
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  const Vector3 p[4] = {o, o + u, o + u + v, o + v};
  const Vector2 t[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(p[i]);
    m.normals.push_back(n);
    m.uvs.push_back(t[i]);
  }
  // Wind counter-clockwise seen from the side the normal points to.
  if (glm::dot(glm::cross(u, v), n) > 0) m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  else m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

MeshData MakeCube() {
  MeshData m;
  const Vector3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  // Here Z x Y is -X, which opposes the normal X, so AddQuad takes its second index order; the
  // other five faces do the same.
  AddQuad(m, {0.5f, -0.5f, -0.5f}, Z, Y, X);
  AddQuad(m, {-0.5f, -0.5f, 0.5f}, -Z, Y, -X);
  AddQuad(m, {-0.5f, 0.5f, -0.5f}, X, Z, Y);
  AddQuad(m, {-0.5f, -0.5f, 0.5f}, X, -Z, -Y);
  AddQuad(m, {0.5f, -0.5f, 0.5f}, -X, Y, Z);
  AddQuad(m, {-0.5f, -0.5f, -0.5f}, X, Y, -Z);
  return m;
}

// A surface of revolution around Y from a profile of (radius, y) points; rings are smooth.
void AddLathe(MeshData& m, const std::vector<Vector2>& profile, const std::vector<Vector2>& normals, int segments,
              float vTop, float vBottom) {
  // Needs one normal per profile point. Each row holds segments + 1 vertices: the last repeats the
  // position of the first but has u = 1 instead of 0, so the texture does not run backwards across
  // the seam.
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  const int rows = static_cast<int>(profile.size());
  for (int r = 0; r < rows; ++r) {
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * s / segments;
      const float ca = std::cos(a), sa = std::sin(a);
      m.positions.push_back({profile[r].x * sa, profile[r].y, profile[r].x * ca});
      m.normals.push_back(glm::normalize(Vector3(normals[r].x * sa, normals[r].y, normals[r].x * ca)));
      // Texture v is spread evenly over the row numbers, not over height or arc length. The check
      // on rows avoids dividing by zero for a single row.
      m.uvs.push_back({static_cast<float>(s) / segments, Lerp(vTop, vBottom, rows > 1 ? float(r) / (rows - 1) : 0)});
    }
  }
  for (int r = 0; r + 1 < rows; ++r) {
    for (int s = 0; s < segments; ++s) {
      // With base 0 and 16 segments a row is 17 vertices long, so r = 1, s = 2 gives a = 19, b =
      // 20, c = 36 and d = 37.
      const uint32_t a = base + r * (segments + 1) + s, b = a + 1, c = a + (segments + 1), d = c + 1;
      // Profile runs top to bottom: (a, c, b) faces outwards.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  }
}

// The disc brings its own rim vertices with a flat normal, which keeps the edge to a lathe wall
// sharp. The rim repeats its first point at the end, so a + 1 is valid for the last segment too.
void AddDisc(MeshData& m, float y, float radius, bool up, int segments) {
  const uint32_t centre = static_cast<uint32_t>(m.positions.size());
  const Vector3 n = up ? vec3::up : vec3::down;
  m.positions.push_back({0, y, 0});
  m.normals.push_back(n);
  m.uvs.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * s / segments;
    m.positions.push_back({radius * std::sin(a), y, radius * std::cos(a)});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a)});
  }
  for (int s = 0; s < segments; ++s) {
    // The angle runs from +Z towards +X, so centre, a, b is counter-clockwise seen from above; the
    // downward disc swaps the last two.
    const uint32_t a = centre + 1 + s, b = a + 1;
    if (up) m.indices.insert(m.indices.end(), {centre, a, b});
    else m.indices.insert(m.indices.end(), {centre, b, a});
  }
}

MeshData MakeSphere(float radius, float halfGap, int rings, int segments) {
  // halfGap > 0 splits the sphere at the equator into two caps: a capsule's ends.
  MeshData m;
  // rings must be even so that row rings / 2 falls on the equator. For the capsule (radius 0.5,
  // halfGap 0.5, 12 rings) row 6 is pushed twice, at y 0.5 and -0.5, and the lathe joins the two
  // as the straight wall. The poles land at 1 and -1, giving 14 rows and a height of 2. With no
  // gap there are 13 rows.
  std::vector<Vector2> profile, normals;
  for (int r = 0; r <= rings; ++r) {
    const float phi = kPi * r / rings;  // 0 at the top
    // Exact poles: sin(pi) is not quite 0 in floats and would leave slivers wound inside out.
    const Vector2 n = r == 0 ? Vector2(0, 1) : r == rings ? Vector2(0, -1) : Vector2(std::sin(phi), std::cos(phi));
    const float shift = r <= rings / 2 ? halfGap : -halfGap;
    if (halfGap > 0 && r == rings / 2) {
      profile.push_back({radius * n.x, radius * n.y + halfGap});
      normals.push_back(n);
      profile.push_back({radius * n.x, radius * n.y - halfGap});
      normals.push_back(n);
      continue;
    }
    profile.push_back({radius * n.x, radius * n.y + shift});
    normals.push_back(n);
  }
  AddLathe(m, profile, normals, segments, 0, 1);
  return m;
}

MeshData MakeCylinder() {
  MeshData m;
  // Both normals are horizontal, so the wall is shaded as a straight tube; the caps add separate
  // vertices at the same rim.
  AddLathe(m, {{0.5f, 1}, {0.5f, -1}}, {{1, 0}, {1, 0}}, 16, 0, 1);
  AddDisc(m, 1, 0.5f, true, 16);
  AddDisc(m, -1, 0.5f, false, 16);
  return m;
}

MeshData MakePlane() {
  MeshData m;
  const int n = 10;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      // Eleven points per side make 100 cells of size 1, from -5 to 5.
      m.positions.push_back({-5.0f + x, 0, -5.0f + z});
      m.normals.push_back(vec3::up);
      m.uvs.push_back({static_cast<float>(x) / n, 1.0f - static_cast<float>(z) / n});
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // c lies one step along +Z from a and b one step along +X, so a, c, b faces up.
      const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

MeshData MakeQuad() {
  MeshData m;
  // Here u x v equals the normal, so the first index order is used. The corner at x = 0.5 gets u =
  // 0 from AddQuad and 1 after the flip below.
  AddQuad(m, {0.5f, -0.5f, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  // uvs: x from the viewer's left; AddQuad starts at the right end of the -Z face.
  for (auto& uv : m.uvs) uv.x = 1 - uv.x;
  return m;
}

}  // namespace

// Every caller gets the same object, so a setter called on it changes that shape for all users.
// The cache holds strong references and never lets go. Unknown names are not cached.
std::shared_ptr<Mesh> Mesh::Builtin(const std::string& name) {
  static std::unordered_map<std::string, std::shared_ptr<Mesh>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  MeshData d;
  if (name == "cube") d = MakeCube();
  // Segment counts stay multiples of four so the silhouettes reach their full unit size.
  else if (name == "sphere") d = MakeSphere(0.5f, 0, 12, 16);
  else if (name == "capsule") d = MakeSphere(0.5f, 0.5f, 12, 16);
  else if (name == "cylinder") d = MakeCylinder();
  else if (name == "plane") d = MakePlane();
  else if (name == "quad") d = MakeQuad();
  else return nullptr;
  // The stored name is the path that Load accepts for this mesh.
  auto mesh = std::make_shared<Mesh>(std::move(d), "builtin:" + name);
  cache[name] = mesh;
  return mesh;
}

// Fills a local mesh and moves it to out only once all lines have passed, so out is untouched on
// failure. Parsing stops at the first bad line.
bool Mesh::ParseText(const std::string& text, MeshData& out, std::string* error) {
  MeshData m;
  bool anyNormal = false, anyUv = false;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // Captures lineNo by reference, so the message names the line being read at the time of the
  // call.
  auto fail = [&](const std::string& why) {
    if (error) *error = fmt::format("line {}: {}", lineNo, why);
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (auto h = line.find('#'); h != std::string::npos) line.resize(h);
    std::istringstream ws(line);
    std::string tag;
    if (!(ws >> tag)) continue;
    std::vector<double> nums;
    std::string w;
    while (ws >> w) {
      double d = 0;
      // The whole word must be consumed, so "1.5x" is refused instead of being read as 1.5.
      auto r = std::from_chars(w.data(), w.data() + w.size(), d);
      if (r.ec != std::errc() || r.ptr != w.data() + w.size()) return fail(fmt::format("'{}' is not a number", w));
      nums.push_back(d);
    }
    if (tag == "v") {
      if (nums.size() != 3 && nums.size() != 6 && nums.size() != 8)
        return fail("a vertex is 'v x y z [nx ny nz [u v]]'");
      m.positions.push_back(Vector3(nums[0], nums[1], nums[2]));
      // Normals and uvs get an entry for every vertex, given or not, to keep the three arrays
      // parallel. The two flags decide later whether the placeholders are replaced or dropped.
      m.normals.push_back(nums.size() >= 6 ? Vector3(nums[3], nums[4], nums[5]) : Vector3(0));
      m.uvs.push_back(nums.size() == 8 ? Vector2(nums[6], nums[7]) : Vector2(0));
      anyNormal |= nums.size() >= 6;
      anyUv |= nums.size() == 8;
    } else if (tag == "f") {
      if (nums.size() < 3) return fail("a face needs at least three vertex indices");
      // Only vertices already read count, so a face must come after its corners. The test runs on
      // the doubles because casting a negative or oversized one to uint32_t is undefined.
      for (double d : nums)
        if (d < 0 || d >= static_cast<double>(m.positions.size()) || d != std::floor(d))
          return fail(fmt::format("vertex index {} is not one of the {} vertices above", d, m.positions.size()));
      // "f 0 1 2 3" becomes the triangles 0 1 2 and 0 2 3. A fan like this covers convex faces
      // correctly.
      for (size_t i = 1; i + 1 < nums.size(); ++i)
        m.indices.insert(m.indices.end(), {static_cast<uint32_t>(nums[0]), static_cast<uint32_t>(nums[i]),
                                           static_cast<uint32_t>(nums[i + 1])});
    } else {
      return fail(fmt::format("unknown entry '{}' (expected v or f)", tag));
    }
  }
  // Empty text and a file of vertices alone both end up here.
  if (m.indices.empty()) {
    lineNo = 0;
    if (error) *error = "no faces";
    return false;
  }
  if (!anyUv) m.uvs.clear();
  out = std::move(m);
  // Runs only when no vertex line gave a normal. The temporary Mesh lends its RecalculateNormals
  // to plain data.
  if (!anyNormal) {
    Mesh tmp(out);
    tmp.RecalculateNormals();
    out = tmp.Data();
  }
  return true;
}

std::shared_ptr<Mesh> Mesh::Load(const std::string& path) {
  if (path.rfind("builtin:", 0) == 0) {
    auto m = Builtin(path.substr(8));
    if (!m) LogError("mesh '{}': no such built-in mesh (cube, sphere, capsule, cylinder, plane, quad)", path);
    return m;
  }
  // Weak entries let a mesh go with its last user; the next Load reads the file again and replaces
  // the expired entry. Failures are not stored, so each later call tries the file anew.
  static std::unordered_map<std::string, std::weak_ptr<Mesh>> cache;
  if (auto it = cache.find(path); it != cache.end())
    if (auto m = it->second.lock()) return m;
  std::string text;
  if (!Assets::ReadText(path, text)) return nullptr;  // logged
  MeshData data;
  std::string error;
  if (!ParseText(text, data, &error)) {
    LogError("mesh '{}': {}, not loaded", path, error);
    return nullptr;
  }
  auto m = std::make_shared<Mesh>(std::move(data), path);
  cache[path] = m;
  return m;
}

// ---------------------------------------------------------------- Material

Material::Material() { colors_["_Color"] = Color(1); }

// Colours, floats, offsets and scales become independent, while the textures themselves stay
// shared with the source.
std::shared_ptr<Material> Material::Copy() const {
  auto m = std::make_shared<Material>(*this);
  m->name = name + " (Instance)";
  return m;
}

void Material::SetColor(const std::string& property, const Color& c) { colors_[property] = c; }
// A property that was never set reads as white and is not added by asking.
Color Material::GetColor(const std::string& property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color(1) : it->second;
}
float Material::GetFloat(const std::string& property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

// The pointer leads into textures_, so it is good only until a property is added.
Material::TextureProperty* Material::FindTexture(const std::string& property) {
  for (auto& t : textures_)
    if (t.name == property) return &t;
  return nullptr;
}
const Material::TextureProperty* Material::FindTexture(const std::string& property) const {
  for (auto& t : textures_)
    if (t.name == property) return &t;
  return nullptr;
}

// A null texture keeps the entry along with its offset and scale, and just empties the path.
void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> texture) {
  TextureProperty* t = FindTexture(property);
  if (!t) {
    TextureProperty p;
    p.name = property;
    // The main texture leads, as the first texture property of a shader conventionally does.
    if (property == "_MainTex") textures_.insert(textures_.begin(), p);
    else textures_.push_back(p);
    // Inserting may have moved the elements, so the entry is looked up afresh.
    t = FindTexture(property);
  }
  // Read the name first: the move on the next line empties the parameter.
  t->path = texture ? texture->Name() : std::string();
  t->texture = std::move(texture);
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const {
  const TextureProperty* t = FindTexture(property);
  return t ? t->texture : nullptr;
}
void Material::SetTextureOffset(const std::string& property, const Vector2& offset) {
  // Creates the entry with no texture if need be, so the lookup below cannot return null and an
  // offset may be set before its texture.
  if (!FindTexture(property)) SetTexture(property, nullptr);
  FindTexture(property)->offset = offset;
}
Vector2 Material::GetTextureOffset(const std::string& property) const {
  const TextureProperty* t = FindTexture(property);
  return t ? t->offset : Vector2(0);
}
void Material::SetTextureScale(const std::string& property, const Vector2& scale) {
  if (!FindTexture(property)) SetTexture(property, nullptr);
  FindTexture(property)->scale = scale;
}
Vector2 Material::GetTextureScale(const std::string& property) const {
  const TextureProperty* t = FindTexture(property);
  return t ? t->scale : Vector2(1);
}

namespace {
// Accepts "#RRGGBB", "#RRGGBBAA" or an array of 3 or 4 numbers, which are taken as they are,
// without scaling from 255. out is written only on success.
bool JsonColor(const nlohmann::json& j, Color& out) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    unsigned v = 0;
    auto r = std::from_chars(s.data() + 1, s.data() + s.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    // Six digits get an opaque alpha: "#FF8000" becomes 0xFF8000FF, which unpacks to 1, 0.502, 0,
    // 1.
    if (s.size() == 7) v = (v << 8) | 0xFF;
    out = Color(((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f);
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (auto& e : j)
      if (!e.is_number()) return false;
    out = Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
    return true;
  }
  return false;
}
// Uses the registered loader if there is one and Texture::Load otherwise, so parsing works before
// registration. A null result is still stored by the callers, which keeps the property present.
std::shared_ptr<Texture> LoadTextureFor(const std::string& material, const std::string& path) {
  auto t = AssetLoader<Texture>::load ? AssetLoader<Texture>::load(path) : Texture::Load(path);
  if (!t) LogError("material '{}': texture '{}' missing, drawn untextured", material, path);
  return t;
}
}  // namespace

std::shared_ptr<Material> Material::Parse(const std::string& text, const std::string& name) {
  auto m = std::make_shared<Material>();
  m->name = name;
  // The false argument turns off exceptions; broken text comes back as a discarded value instead.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogError("material '{}': not a JSON object, using a white lit material", name);
    return m;
  }
  // This JSON type iterates keys in sorted order, not file order. "color" therefore comes before
  // "properties", and a "_Color" given in the latter wins.
  for (auto& [key, value] : j.items()) {
    if (key == "shader") {
      const std::string s = value.is_string() ? value.get<std::string>() : "";
      if (s == "lit") m->shader = ShaderKind::Lit;
      else if (s == "unlit") m->shader = ShaderKind::Unlit;
      else if (s == "sky") m->shader = ShaderKind::Sky;
      else LogError("material '{}': shader must be \"lit\", \"unlit\" or \"sky\", using lit", name);
    } else if (key == "mode") {
      const std::string s = value.is_string() ? value.get<std::string>() : "";
      if (s == "opaque") m->mode = MaterialMode::Opaque;
      else if (s == "fade") m->mode = MaterialMode::Fade;
      else if (s == "transparent") m->mode = MaterialMode::Transparent;
      else LogError("material '{}': mode must be \"opaque\", \"fade\" or \"transparent\", using opaque", name);
    } else if (key == "color") {
      Color c;
      if (JsonColor(value, c)) m->SetColor("_Color", c);
      else LogError("material '{}': color must be \"#RRGGBB\" or [r, g, b(, a)]", name);
    } else if (key == "mainTex") {
      if (value.is_string()) m->SetTexture("_MainTex", LoadTextureFor(name, value.get<std::string>()));
      else LogError("material '{}': mainTex must be a texture path", name);
    } else if (key == "properties" && value.is_object()) {
      for (auto& [pname, pv] : value.items()) {
        Color c;
        // The order matters: a string is tried as a colour first, and only one that is not a
        // colour counts as a texture path.
        if (pv.is_number()) m->SetFloat(pname, pv.get<float>());
        else if (JsonColor(pv, c)) m->SetColor(pname, c);
        else if (pv.is_string()) m->SetTexture(pname, LoadTextureFor(name, pv.get<std::string>()));
        else LogError("material '{}': property '{}' must be a number, a colour or a texture path", name, pname);
      }
    } else {
      LogWarning("material '{}': unknown member '{}' ignored", name, key);
    }
  }
  return m;
}

std::shared_ptr<Material> Material::Load(const std::string& path) {
  std::string file = path;
  // The length test comes first because size() - 5 would wrap around for shorter names. Adding the
  // suffix gives "a" and "a.json" one cache entry, whose material is named after the path that
  // loaded it.
  if (file.size() < 5 || file.substr(file.size() - 5) != ".json") file += ".json";
  static std::unordered_map<std::string, std::weak_ptr<Material>> cache;
  if (auto it = cache.find(file); it != cache.end())
    if (auto m = it->second.lock()) return m;
  std::string text;
  if (!Assets::ReadText(file, text)) return nullptr;
  auto m = Parse(text, path);
  // Parse never returns null, so a file with broken JSON is cached as a white lit material while
  // in use.
  cache[file] = m;
  return m;
}

// Built on first use and shared by all callers; take a Copy before changing anything.
const std::shared_ptr<Material>& Material::Default() {
  static std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>();
    d->name = "default";
    return d;
  }();
  return m;
}

// Both go through the caching Load functions, so lookups by asset type and direct calls share the
// same objects.
void RegisterMeshAndMaterialLoaders() {
  AssetLoader<Mesh>::load = [](const std::string& p) { return Mesh::Load(p); };
  AssetLoader<Material>::load = [](const std::string& p) { return Material::Load(p); };
}

}  // namespace engine
