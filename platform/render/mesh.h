// Meshes and materials: the shared, read-only assets MeshRenderer draws.
//
// Mesh: CPU-side MeshData (kept readable: physics, navigation and game code read vertices back)
// plus a version the GL renderer compares to re-upload after a change. Built-in meshes by path
// "builtin:cube" | "builtin:sphere" | "builtin:capsule" | "builtin:cylinder" | "builtin:plane"
// | "builtin:quad" (unit sized, centred on the origin; plane 10x10 in XZ facing +Y, quad 1x1 in
// XY facing -Z, i.e. towards a camera looking along +Z; capsule 1 wide, 2 tall), or files
// "meshes/<file>" in this text format:
//   # comment
//   v x y z [nx ny nz [u v]]     one vertex per line (normal and uv optional)
//   f i j k [l ...]              a face of vertex indices from 0, counter-clockwise seen from
//                                outside; more than three make a fan around the first
// Faces without normals get smooth normals averaged from the faces around each vertex.
//
// Material: assets/materials/<name>.json
//   { "shader": "lit"|"unlit", "color": "#RRGGBB(AA)", "mainTex": "textures/x.png",
//     "mode": "opaque"|"fade"|"transparent", "properties": { "_Name": value, ... } }
// where a property value is a number (float), a "#RRGGBB" colour or [r,g,b(,a)], or a texture
// path. "color" is the property "_Color", "mainTex" is "_MainTex". Every texture property has
// an offset and a scale. Copy() makes a per-object instance (MeshRenderer::GetMaterial does).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/mesh_data.h"
#include "platform/render/texture.h"

namespace engine {

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(MeshData data, std::string name = "mesh");
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const MeshData& Data() const { return data_; }
  const std::string& Name() const { return name_; }
  // Replaces parts of the mesh (a vision cone re-cut every frame). Positions first: normals,
  // uvs and colours must then have the same count or be empty.
  void SetData(MeshData data);
  void SetVertices(const std::vector<Vector3>& positions);
  void SetUVs(const std::vector<Vector2>& uvs);
  void SetTriangles(const std::vector<uint32_t>& indices);
  // Fills the normals from the faces (smooth).
  void RecalculateNormals();
  uint64_t Version() const { return version_; }
  // Local bounds.
  Vector3 BoundsMin() const { return boundsMin_; }
  Vector3 BoundsMax() const { return boundsMax_; }

  // The built-in meshes, shared; null for an unknown name.
  static std::shared_ptr<Mesh> Builtin(const std::string& name);
  // "builtin:<name>" or a mesh file under the assets root. Null (logged) when missing or bad.
  static std::shared_ptr<Mesh> Load(const std::string& path);
  // Parses the text format; false with `error` = "line N: problem".
  static bool ParseText(const std::string& text, MeshData& out, std::string* error);

  // GL side, for the renderer.
  struct GlBuffers {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0, context = 0;
    int indexCount = 0;
  };
  mutable GlBuffers gl;

 private:
  void Changed();
  MeshData data_;
  std::string name_;
  uint64_t version_ = 1;
  Vector3 boundsMin_{0}, boundsMax_{0};
};

enum class MaterialMode { Opaque, Fade, Transparent };
enum class ShaderKind { Lit, Unlit, Sky };

class Material {
 public:
  struct TextureProperty {
    std::string name;
    std::shared_ptr<Texture> texture;
    std::string path;
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};
  };

  Material();
  std::shared_ptr<Material> Copy() const;
  std::string name = "material";
  ShaderKind shader = ShaderKind::Lit;
  MaterialMode mode = MaterialMode::Opaque;
  bool IsTransparent() const { return mode != MaterialMode::Opaque; }

  // "_Color" is the main colour; unknown names are kept as their own properties.
  void SetColor(const std::string& property, const Color& c);
  Color GetColor(const std::string& property = "_Color") const;
  bool HasColor(const std::string& property) const { return colors_.count(property) > 0; }
  void SetFloat(const std::string& property, float v) { floats_[property] = v; }
  float GetFloat(const std::string& property, float fallback = 0) const;
  // "_MainTex" is the main texture; a new name adds a texture property at the end.
  void SetTexture(const std::string& property, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> GetTexture(const std::string& property = "_MainTex") const;
  void SetTextureOffset(const std::string& property, const Vector2& offset);
  Vector2 GetTextureOffset(const std::string& property = "_MainTex") const;
  void SetTextureScale(const std::string& property, const Vector2& scale);
  Vector2 GetTextureScale(const std::string& property = "_MainTex") const;
  // Texture properties in declaration order ("_MainTex" first when the material has one).
  const std::vector<TextureProperty>& TextureProperties() const { return textures_; }
  // Empty when the material has no texture property.
  std::string FirstTexturePropertyName() const { return textures_.empty() ? std::string() : textures_[0].name; }

  // Parses material JSON; `name` names the file in messages. Never null: bad members are logged
  // and keep their defaults.
  static std::shared_ptr<Material> Parse(const std::string& json, const std::string& name);
  // "materials/<name>" (".json" optional). Null (logged) when the file is missing.
  static std::shared_ptr<Material> Load(const std::string& path);
  // The shared white lit material used when a renderer names none.
  static const std::shared_ptr<Material>& Default();

 private:
  TextureProperty* FindTexture(const std::string& property);
  const TextureProperty* FindTexture(const std::string& property) const;
  std::map<std::string, Color> colors_;
  std::map<std::string, float> floats_;
  std::vector<TextureProperty> textures_;
};

// Registers AssetLoader<Mesh> and AssetLoader<Material>.
void RegisterMeshAndMaterialLoaders();

}  // namespace engine
