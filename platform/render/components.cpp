/*
 * Implements the drawable components and the scene-wide render state. Enabling a mesh renderer,
 * light, sprite or blob shadow enlists it under its type and disabling delists it, and All()
 * exposes that list. Meshes and materials stay shared until a caller asks for a mutable one, which
 * gives the component its own copy. RenderSettings keeps no list: it copies its fields into one
 * static state.
 */
#include "platform/render/components.h"

#include <algorithm>

#include "platform/object/game_object.h"
#include "platform/render/render_internal.h"
#include "platform/physics/physics.h"

namespace engine {

using render_internal::Delist;
using render_internal::ListOf;
using render_internal::Enlist;

// ---- MeshFilter ----

Mesh& MeshFilter::MutableMesh() {
  // Copies only while the mesh is shared or missing; later calls return the same object, so edits
  // accumulate.
  if (!own_ || !mesh.asset) {
    auto copy = mesh.asset ? std::make_shared<Mesh>(mesh.asset->Data(), mesh.asset->Name() + " (Instance)")
                           : std::make_shared<Mesh>(MeshData{}, "procedural");
    mesh.asset = std::move(copy);
    // The path named the shared asset, which the copy is free to differ from.
    mesh.path.clear();
    own_ = true;
  }
  return *mesh.asset;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> m) {
  mesh.asset = std::move(m);
  mesh.path = mesh.asset ? mesh.asset->Name() : std::string();
  // Marks the new mesh as shared, so the next MutableMesh call copies it instead of editing the
  // caller's object.
  own_ = false;
}

// ---- MeshRenderer ----

void MeshRenderer::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("mesh", mesh);
  v("material", material);
  v("color", color);
  v("castShadow", castShadow);
}

void MeshRenderer::Awake() {
  // A negative red means no colour was given. SetColor goes through GetMaterial, so a given colour
  // creates this object's own material.
  if (color.x >= 0) SetColor(color);
}

void MeshRenderer::OnEnable() { Enlist(this); }
void MeshRenderer::OnDisable() { Delist(this); }

std::shared_ptr<Material> MeshRenderer::GetSharedMaterial() const {
  return material.asset ? material.asset : Material::Default();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  material.asset = std::move(m);
  material.path = material.asset ? material.asset->name : std::string();
  // Drops the own instance, along with any colour or offset set on it; otherwise DrawnMaterial
  // would keep returning it.
  own_.reset();
}

Material& MeshRenderer::GetMaterial() {
  if (!own_) own_ = GetSharedMaterial()->Copy();
  return *own_;
}

const Mesh* MeshRenderer::DrawnMesh() const {
  // A filter that holds no mesh yet does not hide the renderer's own field.
  if (auto* f = GetComponent<MeshFilter>(); f && f->GetMesh()) return f->GetMesh().get();
  return mesh.Get();
}

const Material& MeshRenderer::DrawnMaterial() const {
  // Only reads, so drawing never creates an own instance the way GetMaterial does.
  if (own_) return *own_;
  return material.asset ? *material.asset : *Material::Default();
}

const std::vector<MeshRenderer*>& MeshRenderer::All() { return ListOf<MeshRenderer>(); }

// ---- Light ----

void Light::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("lightType", type);
  v("color", color);
  v("intensity", intensity);
  v("range", range);
}
void Light::OnEnable() { Enlist(this); }
void Light::OnDisable() { Delist(this); }
const std::vector<Light*>& Light::All() { return ListOf<Light>(); }

// ---- RenderSettings ----

void RenderSettings::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("ambientSkyColor", ambientSkyColor);
  v("ambientEquatorColor", ambientEquatorColor);
  v("ambientGroundColor", ambientGroundColor);
  v("fog", fog);
  v("fogColor", fogColor);
  v("fogStart", fogStart);
  v("fogEnd", fogEnd);
  v("skybox", skybox);
}

void RenderSettings::OnEnable() {
  // The copy happens only on enabling: later edits to the fields do not reach the state, and
  // run-time changes go through Current().
  State& s = Current();
  s.ambientSky = ambientSkyColor;
  s.ambientEquator = ambientEquatorColor;
  s.ambientGround = ambientGroundColor;
  s.fog = fog;
  s.fogColor = fogColor;
  s.fogStart = fogStart;
  s.fogEnd = fogEnd;
  s.skybox = skybox.asset;
}

RenderSettings::State& RenderSettings::Current() {
  static State s;
  return s;
}

// ---- SpriteRenderer ----

void SpriteRenderer::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("texture", texture);
  v("color", color);
  v("size", size);
  v("billboard", billboard);
  v("additive", additive);
}
void SpriteRenderer::OnEnable() { Enlist(this); }
void SpriteRenderer::OnDisable() { Delist(this); }
const std::vector<SpriteRenderer*>& SpriteRenderer::All() { return ListOf<SpriteRenderer>(); }

// ---- BlobShadow ----

namespace {
BlobShadow::GroundProbe& Probe() {
  static BlobShadow::GroundProbe p;
  return p;
}
}  // namespace

void BlobShadow::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("size", size);
  v("opacity", opacity);
  v("groundHeight", groundHeight);
  v("fadeHeight", fadeHeight);
}
void BlobShadow::OnEnable() { Enlist(this); }
void BlobShadow::OnDisable() { Delist(this); }
const std::vector<BlobShadow*>& BlobShadow::All() { return ListOf<BlobShadow>(); }
// Applies to all blob shadows. Passing an empty function brings back the physics ray.
void BlobShadow::SetGroundProbe(GroundProbe probe) { Probe() = std::move(probe); }

namespace {
// The first collider under the object that is not part of it (its own capsule, its limbs).
bool PhysicsGround(const Transform* owner, const Vector3& from, float& groundY) {
  if (!PhysicsWorld::Current()) return false;
  RaycastHit hits[8];
  // Starting 5 cm higher lets an object standing exactly on a surface still hit it. The loop takes
  // the first foreign hit, so it relies on hits ordered nearest first.
  const int n = Physics::RaycastAll(from + Vector3(0, 0.05f, 0), vec3::down, hits, 200.0f);
  for (int i = 0; i < n; ++i) {
    if (hits[i].transform && hits[i].transform->IsChildOf(owner)) continue;
    groundY = hits[i].point.y;
    return true;
  }
  return false;
}
}  // namespace

bool BlobShadow::Placement(Vector3& centre, float& diameter, float& alpha) const {
  const Vector3 p = transform()->Position();
  float ground = groundHeight;
  float y = 0;
  if (Probe() ? Probe()(p, y) : PhysicsGround(transform(), p, y)) ground = y;
  const float height = p.y - ground;
  if (height < -0.05f) return false;  // below the ground: nothing to shade
  // With fadeHeight 4 and height 1, fade is 0.75, giving 0.9 of the size and 0.75 of the opacity.
  // A fadeHeight of zero or less turns fading off.
  const float fade = fadeHeight > 0 ? Clamp01(1 - height / fadeHeight) : 1.0f;
  // The 1 cm lift keeps the disc from flickering against the ground at equal depth.
  centre = {p.x, ground + 0.01f, p.z};
  diameter = size * (0.6f + 0.4f * fade);
  alpha = opacity * fade;
  return alpha > 0.001f;
}

}  // namespace engine
