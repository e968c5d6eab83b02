// Rendering: the renderer module (OpenGL 3.3 core through libepoxy, or a null twin for headless
// runs), its overlay hook for the interface, screenshots, and the registration of the render
// components (camera.h, mesh_renderer.h, light.h, effects.h).
//
// When in the frame: the renderer is an EngineModule; its Render hook (step 9 of the frame, see
// platform/engine.h) draws every enabled camera in order of depth, each camera's opaque objects
// batched by material and mesh (instanced), then blob shadows, then transparent objects,
// particles, trails and sprites back to front; then the overlays in order of addition; then,
// if a screenshot was asked for, reads the finished frame back and writes it. The window module
// presents the frame afterwards (its EndFrame).
//
// Who owns what: the app owns the renderer (CreateRenderer) and adds it to the engine; overlay
// passes are owned by whoever adds them and must be removed before they die. Components are
// owned by their objects; the renderer only keeps the lists of enabled ones.
//
// Data format (scene and template files; every member optional; enums are integers):
//   Camera          { "orthographic": false, "fieldOfView": 60, "orthographicSize": 5,
//                     "nearClipPlane": 0.3, "farClipPlane": 1000, "clearFlags": 0 sky | 1 colour |
//                     2 depth only | 3 nothing, "backgroundColor": "#RRGGBB", "depth": 0,
//                     "rect": [x, y, w, h] (fractions, from the top-left), "cullingMask": -1 }
//   MeshRenderer    { "mesh": "builtin:cube" | "meshes/<file>", "material": "materials/<name>",
//                     "color": "#RRGGBB" (own instance of the material), "castShadow": true }
//   MeshFilter      { "mesh": ... }                 code may change its mesh every frame
//   Light           { "lightType": 0 directional | 1 point, "color", "intensity": 1, "range": 10 }
//   RenderSettings  { "ambientSkyColor", "ambientEquatorColor", "ambientGroundColor", "fog": false,
//                     "fogColor", "fogStart", "fogEnd", "skybox": "materials/<sky>" }
//   SpriteRenderer  { "texture": "textures/x.png", "color", "size": [w, h], "billboard": false,
//                     "additive": false }
//   BlobShadow      { "size": 1, "opacity": 0.45, "groundHeight": 0, "fadeHeight": 4 }
//   ParticleSystem  see effects.h: "duration", "loop", "playOnAwake", "startLifetime": [min, max],
//                     "startSpeed": [min, max], "startSize": [min, max], "startColor",
//                     "colorOverLifetime": [{"time", "color"}], "sizeOverLifetime": [{"time",
//                     "value"}], "gravityModifier", "rateOverTime", "bursts": [{"time", "count"}],
//                     "maxParticles", "shape": 0 sphere | 1 cone | 2 box, "radius", "angle",
//                     "boxSize", "simulationSpace": 0 local | 1 world | 2 custom,
//                     "customSimulationSpace": "#id", "startRotation3D", "startRotation",
//                     "blend": 0 alpha | 1 additive, "texture"
//   TrailRenderer   { "time": 0.5, "startWidth", "endWidth", "startColor", "endColor",
//                     "minVertexDistance", "emitting", "additive" }
//   TapToRecolor    { "radius": 1, "colors": ["#RRGGBB", ...] }   (tool and check scenes)
//
// The null renderer keeps the same components and bookkeeping (particles still simulate, camera
// conversions still work against the screen size in platform/input/screen.h) and draws nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace engine {

// Something drawn over the 3D scene every frame (the interface). The renderer calls
// DrawOverlay after all cameras, with this GL state: the default framebuffer bound, the viewport
// covering it (0, 0, framebufferWidth, framebufferHeight), depth test and depth writes off,
// face culling off, blending on with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) for colour and
// (ONE, ONE_MINUS_SRC_ALPHA) for alpha, scissor and stencil off, no program or vertex array bound,
// texture unit 0 active with no texture bound. A pass may
// change any of it; the renderer sets its own state again before its next use. The null renderer
// calls DrawOverlay too (with no GL context), so a pass must not call GL when
// Renderer::HasGL() is false.
class OverlayPass {
 public:
  virtual ~OverlayPass() = default;
  virtual void DrawOverlay(int framebufferWidth, int framebufferHeight) = 0;
};

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;   // mesh instances drawn (opaque and transparent)
  int particles = 0;   // live particles drawn
  int cameras = 0;
};

class Renderer : public EngineModule {
 public:
  ~Renderer() override;
  // The renderer of the running app (the last one created), or null.
  static Renderer* Current();

  virtual bool HasGL() const = 0;

  // Overlays draw after the scene in the order they were added. Adding one twice is ignored.
  void AddOverlay(OverlayPass* pass);
  void RemoveOverlay(OverlayPass* pass);

  // Writes the next finished frame to `path` as a PNG (rows top first). In a headless run there
  // is nothing to capture: the request is logged and dropped.
  virtual void RequestScreenshot(const std::string& path) = 0;
  // Screenshots written so far (their paths), for scripted runs and tests.
  const std::vector<std::string>& WrittenScreenshots() const { return written_; }

  // What the last frame drew.
  const RenderStats& Stats() const { return stats_; }

  void Render() override;
  // A scene going away takes its ambient light, fog and sky with it (RenderSettings back to
  // the defaults until the next scene's RenderSettings or code sets them).
  void OnSceneUnloading(Scene& scene) override;

 protected:
  Renderer();
  virtual void DrawFrame(int width, int height) = 0;
  virtual void BeginOverlays(int /*width*/, int /*height*/) {}
  virtual void FinishFrame(int /*width*/, int /*height*/) {}

  std::vector<OverlayPass*> overlays_;
  std::vector<std::string> written_;
  RenderStats stats_;
};

// The GL renderer when `headless` is false and a GL context is current (the window module made
// one); otherwise (headless, or no context: logged) the null renderer.
std::unique_ptr<Renderer> CreateRenderer(bool headless);

// Registers Camera, MeshRenderer, MeshFilter, Light, RenderSettings, ParticleSystem,
// TrailRenderer, SpriteRenderer, BlobShadow, TapToRecolor and the asset loaders for meshes, materials and
// textures.
void RegisterRenderComponents();

}  // namespace engine
