// The render components objects carry: meshes with materials, procedural meshes, lights, the
// scene's ambient light and sky, sprites and blob shadows. Particles and trails are in
// effects.h. Each keeps itself on its type's list of enabled components (OnEnable/OnDisable),
// which is what the renderer walks; a disabled renderer is simply not drawn.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/fields.h"
#include "platform/render/mesh.h"

namespace engine {

// Holds a mesh that code may change every frame (a vision cone). A MeshRenderer on the same
// object draws this mesh instead of its own "mesh" field.
class MeshFilter final : public Component {
  SP_COMPONENT(MeshFilter)
 public:
  AssetRef<Mesh> mesh;  // a shared mesh from data; MutableMesh() swaps in an own copy
  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("mesh", mesh);
  }
  // The object's own mesh, made on first call (a copy of the shared one, or empty); changes to
  // it are uploaded before the next draw.
  Mesh& MutableMesh();
  void SetMesh(std::shared_ptr<Mesh> m);
  const std::shared_ptr<Mesh>& GetMesh() const { return mesh.asset; }

 private:
  bool own_ = false;
};

class MeshRenderer final : public Component {
  SP_COMPONENT(MeshRenderer)
 public:
  AssetRef<Mesh> mesh;          // "builtin:cube" ... or "meshes/<file>"
  AssetRef<Material> material;  // "materials/<name>"; none: the default white lit material
  Color color{-1, -1, -1, -1};  // "#RRGGBB" in data: a per-object instance of the material with this _Color
  bool castShadow = true;       // kept for data; shadows are blob shadows (BlobShadow)

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // The material this renderer shares with others (changing it changes them all).
  std::shared_ptr<Material> GetSharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This object's own material: an instance copied from the shared one on first call.
  Material& GetMaterial();
  bool HasOwnMaterial() const { return own_ != nullptr; }
  // Shortcuts on GetMaterial().
  void SetColor(const Color& c) { GetMaterial().SetColor("_Color", c); }
  void SetTextureOffset(const std::string& property, const Vector2& offset) {
    GetMaterial().SetTextureOffset(property, offset);
  }

  // The mesh drawn: the MeshFilter's when there is one, else the "mesh" field.
  const Mesh* DrawnMesh() const;
  // The material drawn: the own instance when there is one, else the shared one.
  const Material& DrawnMaterial() const;

  static const std::vector<MeshRenderer*>& All();

 private:
  std::shared_ptr<Material> own_;
};

enum class LightType { Directional, Point };

class Light final : public Component {
  SP_COMPONENT(Light)
 public:
  LightType type = LightType::Directional;  // "lightType" in data; directional lights shine along +Z
  Color color{1, 1, 1, 1};
  float intensity = 1;  // [Limit: >= 0]
  float range = 10;     // point lights [Units: m]
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<Light*>& All();
};

// The scene's ambient light, fog and sky. One per scene (the first enabled one counts); the
// static state below is what the renderer uses and what code writes at run time.
class RenderSettings final : public Component {
  SP_COMPONENT(RenderSettings)
 public:
  Color ambientSkyColor{0.85f, 0.88f, 1.0f, 1};
  Color ambientEquatorColor{0.6f, 0.6f, 0.65f, 1};
  Color ambientGroundColor{0.35f, 0.3f, 0.3f, 1};
  bool fog = false;
  Color fogColor{0.8f, 0.85f, 0.9f, 1};
  float fogStart = 20;  // [Units: m]
  float fogEnd = 80;    // [Units: m]
  // Sky gradient (a material with shader "sky" and properties _TopColor, _HorizonColor,
  // _BottomColor); none: the default blue-to-white sky.
  AssetRef<Material> skybox;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;  // copies these values into the state below

  struct State {
    Color ambientSky{0.85f, 0.88f, 1.0f, 1};
    Color ambientEquator{0.6f, 0.6f, 0.65f, 1};
    Color ambientGround{0.35f, 0.3f, 0.3f, 1};
    bool fog = false;
    Color fogColor{0.8f, 0.85f, 0.9f, 1};
    float fogStart = 20, fogEnd = 80;
    std::shared_ptr<Material> skybox;
  };
  static State& Current();
  static void SetSkybox(std::shared_ptr<Material> sky) { Current().skybox = std::move(sky); }
};

// A textured quad in the world: drawn transparent, facing the camera when `billboard` is on,
// else lying in its object's XY plane facing -Z.
class SpriteRenderer final : public Component {
  SP_COMPONENT(SpriteRenderer)
 public:
  AssetRef<Texture> texture;  // none: a plain colour quad
  Color color{1, 1, 1, 1};
  Vector2 size{1, 1};         // [Units: m]
  bool billboard = false;
  bool additive = false;
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<SpriteRenderer*>& All();
};

// A soft dark disc on the ground under the object; smaller and fainter as it rises.
class BlobShadow final : public Component {
  SP_COMPONENT(BlobShadow)
 public:
  float size = 1;            // diameter on the ground [Units: m]
  float opacity = 0.45f;     // [Limit: 0..1]
  float groundHeight = 0;    // used when no ground probe finds a surface [Units: m]
  float fadeHeight = 4;      // height above the ground where it has faded out [Units: m]
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<BlobShadow*>& All();

  // The ground below the object: by default a downward ray into the physics world (the first
  // collider that is not the object or one of its children, triggers ignored). A probe set here
  // replaces the ray (tests, tools); when nothing is found the shadow lies at groundHeight.
  using GroundProbe = std::function<bool(const Vector3& from, float& groundY)>;
  static void SetGroundProbe(GroundProbe probe);
  // Where the disc lies now and how dark it is (opacity after the height fade).
  bool Placement(Vector3& centre, float& diameter, float& alpha) const;
};

}  // namespace engine
