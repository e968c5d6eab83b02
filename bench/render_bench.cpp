// Frame render time at 540x960 under the GL renderer (software GL under Xvfb in CI): 50
// characters' worth of primitive meshes (body, head, arms, legs, each with its own colour) on a
// floor with blob shadows, plus 200 live particles, and optionally a full screen of interface
// (a grid of rounded tiles with labels, a title bar and a button row) drawn as the overlay. Measures Renderer::Render up to glFinish,
// so the driver's work is counted, not only the command submission. Without a display the
// benchmark is skipped with a message (SDL_VIDEODRIVER=offscreen draws without one).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

#include "platform/engine.h"
#include "platform/object/game_object.h"
#include "platform/object/scene.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"
#include "platform/render/effects.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"

using namespace engine;

namespace {

void AddPart(Transform* parent, const char* mesh, Vector3 pos, Vector3 scale, Color color) {
  auto* go = GameObject::Create(mesh, parent);
  go->transform()->SetLocalPosition(pos);
  go->transform()->SetLocalScale(scale);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh.asset = Mesh::Builtin(mesh);
  r->SetColor(color);
}

void BuildScene(int characters, int particles) {
  auto* cam = GameObject::Create("cam");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 14, -12});
  cam->transform()->SetEulerAngles({48, 0, 0});
  cam->AddComponent<Camera>()->fieldOfView = 55;
  auto* sun = GameObject::Create("sun");
  sun->transform()->SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  auto* lamp = GameObject::Create("lamp");
  lamp->transform()->SetPosition({0, 2, 0});
  auto* pl = lamp->AddComponent<Light>();
  pl->type = LightType::Point;
  pl->range = 8;
  auto* floor = GameObject::Create("floor");
  floor->transform()->SetLocalScale({3, 1, 3});
  auto* fr = floor->AddComponent<MeshRenderer>();
  fr->mesh.asset = Mesh::Builtin("plane");
  fr->SetColor({0.55f, 0.82f, 0.7f, 1});
  for (int i = 0; i < characters; ++i) {
    auto* c = GameObject::Create("character");
    c->transform()->SetPosition({(i % 10) * 2.0f - 9, 0, (i / 10) * 2.5f - 5});
    c->transform()->SetEulerAngles({0, i * 37.0f, 0});
    const Color body(0.3f + (i % 7) * 0.1f, 0.5f, 0.9f - (i % 5) * 0.12f, 1);
    AddPart(c->transform(), "capsule", {0, 1.0f, 0}, {0.7f, 0.45f, 0.5f}, body);
    AddPart(c->transform(), "sphere", {0, 1.75f, 0}, {0.55f, 0.55f, 0.55f}, {1, 0.85f, 0.7f, 1});
    AddPart(c->transform(), "cylinder", {-0.45f, 1.05f, 0}, {0.16f, 0.3f, 0.16f}, body);
    AddPart(c->transform(), "cylinder", {0.45f, 1.05f, 0}, {0.16f, 0.3f, 0.16f}, body);
    AddPart(c->transform(), "cylinder", {-0.16f, 0.3f, 0}, {0.2f, 0.3f, 0.2f}, {0.2f, 0.2f, 0.3f, 1});
    AddPart(c->transform(), "cylinder", {0.16f, 0.3f, 0}, {0.2f, 0.3f, 0.2f}, {0.2f, 0.2f, 0.3f, 1});
    auto* shadow = c->AddComponent<BlobShadow>();
    shadow->size = 1.2f;
  }
  auto* fx = GameObject::Create("fx");
  fx->transform()->SetPosition({0, 1, 0});
  fx->SetActive(false);
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->rateOverTime = static_cast<float>(particles);
  ps->maxParticles = particles;
  ps->startLifetime = {1.5f, 1.5f};
  ps->startSize = {0.2f, 0.4f};
  ps->shape = ParticleShape::Sphere;
  ps->blend = ParticleBlend::Additive;
  fx->SetActive(true);
}

void BuildInterface() {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<CanvasScaler>()->MatchWidthOrHeight = 0;
  auto add = [&](Transform* parent, Vector2 anchor, Vector2 size, Color color, float radius) {
    GameObject* go = GameObject::Create("panel", parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->AnchorMin = rt->AnchorMax = anchor;
    rt->SizeDelta = size;
    auto* img = go->AddComponent<Image>();
    img->Color = color;
    img->CornerRadius = radius;
    return go;
  };
  add(canvas->transform(), {0.5f, 0.95f}, {1080, 200}, {0.1f, 0.1f, 0.2f, 0.8f}, 0);
  for (int i = 0; i < 24; ++i) {
    GameObject* tile = add(canvas->transform(), {0.2f + (i % 3) * 0.3f, 0.82f - (i / 3) * 0.09f}, {300, 150},
                           {1, 1, 1, 0.85f}, 30);
    GameObject* label = GameObject::Create("label", tile->transform());
    auto* lr = label->AddComponent<RectTransform>();
    lr->AnchorMin = {0, 0};
    lr->AnchorMax = {1, 1};
    auto* text = label->AddComponent<Text>();
    text->SetText("LEVEL " + std::to_string(i + 1));
    text->FontSize = 44;
  }
  for (int i = 0; i < 3; ++i) add(canvas->transform(), {0.2f + i * 0.3f, 0.06f}, {280, 140}, {1, 0.6f, 0.2f, 1}, 60);
}

void BM_RenderFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if ((!display || !*display) && !(driver && *driver)) {
    state.SkipWithError("no display: run under Xvfb (DISPLAY=:99) or with SDL_VIDEODRIVER=offscreen");
    return;
  }
  Assets::SetRoot(SP_SOURCE_DIR "/assets");
  Engine engine;
  RegisterRenderComponents();
  // One window for every run: opening and closing the video system again and again is not what
  // is measured, and X servers under load do not always take it.
  static std::string error;
  static std::unique_ptr<Window> window = [] {
    WindowConfig wc;
    wc.vsync = false;
    wc.resizable = false;
    return OpenWindow(wc, &error);
  }();
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto renderer = CreateRenderer(false);
  if (!renderer->HasGL()) {
    state.SkipWithError("no GL renderer");
    return;
  }
  const int characters = static_cast<int>(state.range(0));
  const int particles = static_cast<int>(state.range(1));
  BuildScene(characters, particles);
  RegisterUiComponents();
  std::unique_ptr<EventSystem> ui;
  if (state.range(2)) {
    ui = CreateEventSystem();
    BuildInterface();
  }
  // Warm up: uploads, and particles up to their steady count.
  for (int i = 0; i < 120; ++i) {
    engine.Step();
    renderer->Render();
  }
  glFinish();
  for (auto _ : state) {
    renderer->Render();
    glFinish();
  }
  state.counters["drawCalls"] = renderer->Stats().drawCalls;
  state.counters["instances"] = renderer->Stats().instances;
  state.counters["particles"] = renderer->Stats().particles;
  ui.reset();
  renderer.reset();
  SceneManager::Shutdown();
}

}  // namespace

// Arguments: characters, particles, interface (0/1).
BENCHMARK(BM_RenderFrame)
    ->Args({50, 200, 0})
    ->Args({50, 200, 1})
    ->Args({50, 0, 0})
    ->Args({0, 200, 0})
    ->Args({0, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
