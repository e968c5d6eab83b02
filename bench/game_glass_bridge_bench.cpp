// Frame cost, headless, of the busiest glass-bridge level (template 5: ten opponents, seven
// pairs and more by season) in the real "Game" scene: every opponent jumping and falling and
// every breaking pane's shards in flight at once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "app/runtime.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "games/glass_bridge/glass_bridge.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/engine.h"
#include "platform/object/scene.h"
#include "platform/render/renderer.h"
#include "platform/storage/settings_store.h"

namespace {

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<app::GameRuntime> runtime;

  Game() {
    engine::SetLogQuiet(true);
    dir = std::filesystem::temp_directory_path() / "sp-bench-glass-bridge";
    std::filesystem::remove_all(dir);
    engine::Prefs::Open(dir);
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
    app::RegisterAllComponents();
    renderer = engine::CreateRenderer(/*headless=*/true);
    runtime = std::make_unique<app::GameRuntime>(true, dir);
  }
  ~Game() {
    runtime.reset();
    renderer.reset();
    engine.reset();
    engine::Prefs::Close();
    std::filesystem::remove_all(dir);
  }
  void StepUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 0; i < limit && !done(); ++i) engine->Step();
  }
};

// The level built from template `number` through the stage flow, set up and started.
games::GlassBridge* OpenBridge(Game& game, int number, int season) {
  engine::SceneManager::LoadScene("Splash");
  game.StepUntil([] { return engine::SceneManager::ActiveScene()->Name() == "Game"; });
  game.engine->Step();
  core::LevelController* levels = core::LevelController::Instance();
  core::StageController* stage = core::StageController::Instance();
  if (!levels || !stage) return nullptr;
  core::GlobalController::SeasonIndex = season;  // the scene start set the saved one
  levels->LoadLevel(number, 99, true);
  stage->StartGame();
  games::GlassBridge* bridge = nullptr;
  game.StepUntil([&] {
    bridge = dynamic_cast<games::GlassBridge*>(levels->Level.Get());
    return bridge && !bridge->listGlassPairs.empty();
  });
  if (!bridge) return nullptr;
  stage->StartLevel();
  return bridge;
}

void BM_GlassBridgeFrameAllInFlight(benchmark::State& state) {
  Game game;
  engine::Random::InitState(5);
  games::GlassBridge* bridge = OpenBridge(game, 5, static_cast<int>(state.range(0)));
  if (!bridge) {
    state.SkipWithError("no glass bridge at template 5");
    return;
  }
  // Every opponent sets off at once towards its own pane of the first pairs, half of them onto
  // the breaking one, and every breaking pane shatters.
  for (size_t i = 0; i < bridge->aiCharacters.size(); ++i) {
    const int pair = static_cast<int>(i % bridge->listGlassPairs.size());
    games::GlassPair* p = bridge->listGlassPairs[pair].Get();
    bridge->OnChooseStepAI(static_cast<int>(i), i % 2 ? p->RightIndex : 1 - p->RightIndex, pair);
  }
  for (auto& ref : bridge->listGlassPairs)
    if (games::GlassPair* p = ref.Get()) p->OnStep(1 - p->RightIndex);
  game.engine->Step();
  int frames = 0;
  for (auto _ : state) {
    game.engine->Step();
    ++frames;
  }
  state.counters["pairs"] = static_cast<double>(bridge->listGlassPairs.size());
  state.counters["opponents"] = static_cast<double>(bridge->aiCharacters.size());
  state.SetItemsProcessed(frames);
  core::GlobalController::CurrentStage = core::StageScreen::None;
  core::GlobalController::SeasonIndex = 0;
}
// Ten seconds of frames at 60 per second: the shards and the fallen fall all the while. The
// argument is the season (1: seven pairs; 5: the cap of ten).
BENCHMARK(BM_GlassBridgeFrameAllInFlight)->Arg(1)->Arg(5)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
