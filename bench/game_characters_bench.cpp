// Frame cost, headless, of a crowd of characters made from the shipped templates on a real
// physics world: every one running about on its capsule mover, and with the aggressive range
// test (a sphere query each physics step) and the chase switched on.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/runtime.h"
#include "characters/plonko_character.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/engine.h"
#include "platform/object/scene.h"
#include "platform/physics/physics.h"

namespace {

// The characters in `crowd` are plain pointers that this struct does not delete; `engine` and
// `world` are owned here and given up in a fixed order by the destructor.
struct Field {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::PhysicsWorld> world;
  std::vector<chars::PlonkoCharacter*> crowd;

  Field(int count, bool aggressive) {
    engine::SetLogQuiet(true);
    engine::Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
    app::RegisterAllComponents();
    engine::Layers::LoadProject();
    world = engine::CreatePhysicsWorld();
    engine::SceneManager::LoadSceneFromText("Field", R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground",
         "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]}]})");
    engine->Step();
    const engine::GameObject* tpl = engine::Resources::Load("Characters/Opponent");
    std::vector<chars::PlonkoCharacter*> all;
    for (int i = 0; i < count; ++i) {
      // Eight characters to a row, 3 m apart: number 10 stands at x = 2 * 3 - 12 = -6 and z = 1 *
      // 3 - 12 = -9.
      const engine::Vector3 at(static_cast<float>(i % 8) * 3 - 12, 0, static_cast<float>(i / 8) * 3 - 12);
      engine::GameObject* go = engine::Instantiate(tpl, at, engine::QuatIdentity());
      auto* c = go->GetComponent<chars::PlonkoCharacter>();
      c->ID = i;
      // The skins repeat once the index passes the last type, so a crowd can be larger than the
      // number of types.
      c->CharacterSkin = static_cast<chars::PlonkoCharacterType>(i % chars::kPlonkoCharacterTypeCount);
      c->IsAggressive = aggressive;
      c->SetUp(false);
      crowd.push_back(c);
    }
    // A second loop, because the chase targets are the full crowd, which exists only after the
    // first one has ended.
    for (chars::PlonkoCharacter* c : crowd) {
      if (aggressive) {
        c->SetChaseTargets(crowd);
        c->isHunting = true;
      }
      c->HandleControl({engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f)});
    }
    // Half a second of frames at 60 per second, run before the timed loop so that start-up work
    // stays out of the result.
    for (int i = 0; i < 30; ++i) engine->Step();
  }
  // The physics world goes before the engine, whatever order the fields are declared in.
  ~Field() {
    world.reset();
    engine.reset();
  }
};

void BM_CharacterCrowdFrame(benchmark::State& state) {
  // Seeded before the field is built, because its constructor draws each character's direction
  // from this generator.
  engine::Random::InitState(7);
  Field field(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) field.engine->Step();
  // Items are character-frames: 30 characters over 1000 iterations count as 30000, so crowds of
  // different size can be compared per character.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CharacterCrowdFrame)
    ->ArgNames({"characters", "aggressive"})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({30, 0})
    ->Args({30, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
