// Engine core costs: a frame of many updating objects, a full tween pool, and copying a large
// template. Run: build/bin/core_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "platform/object/json_fields.h"
#include "platform/object/scene.h"
#include "platform/tween/tween.h"

using namespace engine;

namespace {

// The smallest useful workload: one multiply and add per frame. At 90 per second, a 1/60 s frame
// adds 1.5 to the angle.
class Spin final : public Component {
  SP_COMPONENT(Spin)
 public:
  float angle = 0;
  float speed = 90;
  void Update() override { angle += speed * Time::DeltaTime(); }
  // Names the values a template can set; the "speed" key written by WriteBigTemplate matches the
  // one here.
  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("speed", speed);
    v("angle", angle);
  }
};

void BM_FrameOf10000UpdatingObjects(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 10000; ++i) GameObject::Create("o")->AddComponent<Spin>();
  engine.Step();  // Start for all of them
  for (auto _ : state) engine.Step();
  // Counts objects, not frames, so the reported rate is object updates per second.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameOf10000UpdatingObjects)->Unit(benchmark::kMicrosecond);

void BM_FrameWith2000Tweens(benchmark::State& state) {
  Engine engine;
  std::vector<Transform*> targets;
  for (int i = 0; i < 1000; ++i) targets.push_back(GameObject::Create("t")->transform());
  float sink = 0;
  auto refill = [&] {
    // The active count doubles as the index of the next tween, so each start must raise it or the
    // loop would not end. Even n starts a Value tween and odd n a MoveY: n = 1001 puts a MoveY on
    // targets[1].
    while (engine.Tweens().ActiveCount() < 2000) {
      const int n = engine.Tweens().ActiveCount();
      Transform* t = targets[n % targets.size()];
      if (n % 2) {
        // A length of 1000 s at 1/60 s per update is 60000 updates before the tween ends.
        Tweens::MoveY(t, 5, 1000).SetEase(Ease::OutQuad);
      } else {
        Tweens::Value(t->gameObject(), 0, 1, 1000, [&sink](float v) { sink += v; });
      }
    }
  };
  refill();
  // The tween phase alone, with a frame's worth of game time to advance.
  Time::State().deltaTime = Time::State().unscaledDeltaTime = 1.0f / 60.0f;
  for (auto _ : state) {
    // Called without engine.Step(), which is why the delta times were filled in by hand.
    engine.Tweens().Update();
  }
  // Keeps the sum observable, so the compiler cannot drop the work of the callbacks.
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FrameWith2000Tweens)->Unit(benchmark::kMicrosecond);

// A 500-object template: 50 branches of 9 children, each object with a component whose
// handle points at another object of the tree (so remapping has work to do).
std::filesystem::path WriteBigTemplate() {
  Json root;
  root["name"] = "Big";
  root["id"] = "root";
  Json children = Json::array();
  // 50 branches and 450 leaves make the 500 objects; the root comes on top.
  for (int b = 0; b < 50; ++b) {
    Json branch;
    branch["name"] = "Branch";
    branch["id"] = "b" + std::to_string(b);
    branch["components"] = Json::array({Json{{"type", "Spin"}, {"speed", b}}});
    Json leaves = Json::array();
    for (int l = 0; l < 9; ++l) {
      // Leaves give no speed, so they keep the default of 90, while branch b gets speed b.
      leaves.push_back(Json{{"name", "Leaf"}, {"position", {l, 0, b}}, {"components", Json::array({Json{{"type", "Spin"}}})}});
    }
    branch["children"] = leaves;
    children.push_back(branch);
  }
  root["children"] = children;
  const auto dir = std::filesystem::temp_directory_path() / "sp-bench-assets";
  std::filesystem::create_directories(dir / "resources");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the caller loads it.
  std::ofstream(dir / "resources" / "Big.json") << root.dump();
  return dir;
}

void BM_Instantiate500ObjectTemplate(benchmark::State& state) {
  Engine engine;
  // Registered before the load, because the template refers to the component by its type name.
  ComponentRegistry::Register<Spin>();
  Assets::SetRoot(WriteBigTemplate());
  const GameObject* tpl = Resources::Load("Big");
  for (auto _ : state) {
    GameObject* copy = Instantiate(tpl);
    benchmark::DoNotOptimize(copy);
    // Clearing away the copy stays outside the timing, so only Instantiate is measured, yet copies
    // do not pile up between iterations.
    state.PauseTiming();
    Destroy(copy);
    engine.Step();
    state.ResumeTiming();
  }
  Assets::SetRoot("");
}
BENCHMARK(BM_Instantiate500ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_LoadInstantiateDestroy500ObjectTemplate(benchmark::State& state) {
  Engine engine;
  ComponentRegistry::Register<Spin>();
  Assets::SetRoot(WriteBigTemplate());
  for (auto _ : state) {
    // Drops the loaded templates, so each iteration pays for loading Big again. Unlike the
    // benchmark above, destruction and the frame step are timed too.
    Resources::UnloadAll();
    const GameObject* tpl = Resources::Load("Big");
    GameObject* copy = Instantiate(tpl);
    Destroy(copy);
    engine.Step();
  }
  // The asset root outlives the engine object here, so it is reset for whichever benchmark runs
  // next.
  Assets::SetRoot("");
}
BENCHMARK(BM_LoadInstantiateDestroy500ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
