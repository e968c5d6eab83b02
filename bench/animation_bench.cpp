// Animation costs: a crowd of humanoid bodies running (whole frames, with the kinematic ragdoll
// parts following; and the animators' sampling alone), the same crowd while every body
// cross-fades, and instantiating a body. Run: build/bin/animation_bench
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/engine.h"
#include "platform/object/scene.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"

using namespace engine;

namespace {

struct Crowd {
  explicit Crowd(int n) {
    Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
    SetLogQuiet(true);
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterAnimationComponents();
    physics = CreatePhysicsWorld();
    GameObject* tpl = Resources::Load("Bodies/CameraMan");
    for (int i = 0; i < n; ++i) {
      GameObject* body = Instantiate(tpl, Vector3(i % 10, 0, i / 10), QuatIdentity());
      Animator* a = body->GetComponent<Animator>();
      a->Play(i % 2 ? "run00" : "run01", 0, (i % 7) / 7.0f);
      animators.push_back(a);
    }
    engine.Step();
  }
  ~Crowd() { physics.reset(); }
  Engine engine;
  std::unique_ptr<PhysicsWorld> physics;  // the ragdoll parts follow the animation as kinematic bodies
  std::vector<Animator*> animators;
};

void BM_FrameOfRunningBodies(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  for (auto _ : state) crowd.engine.Step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfRunningBodies)->Arg(12)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_SampleRunningBodies(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (Animator* a : crowd.animators) a->Advance(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SampleRunningBodies)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_FrameOfCrossFadingBodies(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    // A fresh 0.25 s fade every 15 frames keeps every body blending two clips.
    if (frame++ % 15 == 0)
      for (size_t i = 0; i < crowd.animators.size(); ++i)
        crowd.animators[i]->CrossFade((frame / 15 + i) % 2 ? "run00" : "idle00", 0.25f);
    crowd.engine.Step();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfCrossFadingBodies)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_InstantiateBody(benchmark::State& state) {
  Crowd crowd(0);
  GameObject* tpl = Resources::Load("Bodies/CameraMan");
  for (auto _ : state) {
    GameObject* body = Instantiate(tpl);
    Destroy(body);
    crowd.engine.Step();
  }
}
BENCHMARK(BM_InstantiateBody)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
