/*
 * Advances particles and trails for a renderer's frame, and registers the render module's asset
 * loaders and component types with the engine.
 */
#include "platform/object/component.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"
#include "platform/render/effects.h"
#include "platform/render/render_internal.h"
#include "platform/render/tap_recolor.h"
#include "platform/render/texture.h"
#include "platform/time/time.h"

namespace engine {

namespace render_internal {
// Call it once per frame: particles move by the frame's time step, so a second call would run them
// at double speed, while trails get the absolute game time. Particle counts are added to stats,
// which Renderer::Render clears before DrawFrame.
void SimulateEffects(RenderStats& stats) {
  const float dt = Time::DeltaTime();
  // Copy: a system is never removed while simulating, but keep the walk safe anyway.
  const auto systems = ParticleSystem::All();
  for (ParticleSystem* ps : systems) {
    ps->Simulate(dt);
    stats.particles += ps->ParticleCount();
  }
  const double now = Time::GameTime();
  for (TrailRenderer* t : TrailRenderer::All()) t->Simulate(now);
}
}  // namespace render_internal

// ComponentRegistry learns of these types only through this list, so a further render component
// needs its own line here.
void RegisterRenderComponents() {
  RegisterTextureLoader();
  RegisterMeshAndMaterialLoaders();
  ComponentRegistry::Register<Camera>();
  ComponentRegistry::Register<MeshFilter>();
  ComponentRegistry::Register<MeshRenderer>();
  ComponentRegistry::Register<Light>();
  ComponentRegistry::Register<RenderSettings>();
  ComponentRegistry::Register<SpriteRenderer>();
  ComponentRegistry::Register<BlobShadow>();
  ComponentRegistry::Register<ParticleSystem>();
  ComponentRegistry::Register<TrailRenderer>();
  ComponentRegistry::Register<TapToRecolor>();
}

}  // namespace engine
