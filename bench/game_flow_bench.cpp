// Costs of the loop around the levels: reloading the "Game" scene straight into a level, start-up
// to the home screen (headless, first launch: no splash wait), and a save of the progress.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/runtime.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "platform/base/log.h"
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
    dir = std::filesystem::temp_directory_path() / "sp-bench-game";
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
  // Steps until the active scene is `name` (and one frame more for its Start handlers).
  void StepUntil(const std::string& name) {
    for (int i = 0; i < 600 && engine::SceneManager::ActiveScene()->Name() != name; ++i) engine->Step();
    engine->Step();
  }
};

void BM_StartToHomeScreen(benchmark::State& state) {
  for (auto _ : state) {
    Game game;
    engine::SceneManager::LoadScene("Splash");
    game.StepUntil("Game");
    if (core::GlobalController::CurrentStage != core::StageScreen::Home) state.SkipWithError("no home screen");
    state.PauseTiming();
    core::GlobalController::CurrentStage = core::StageScreen::None;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToHomeScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReloadGameSceneIntoALevel(benchmark::State& state) {
  Game game;
  core::LevelController::TemplatePathOverride = "TestLevel/";
  engine::SceneManager::LoadScene("Splash");
  game.StepUntil("Game");
  core::GlobalController::CurrentStage = core::StageScreen::InGame;
  for (auto _ : state) {
    engine::SceneManager::LoadScene("Game");
    game.engine->Step();  // the load takes effect at the end of this frame
    game.engine->Step();  // Start handlers: the stage controller builds the level
  }
  core::LevelController::TemplatePathOverride.clear();
  core::GlobalController::CurrentStage = core::StageScreen::None;
}
BENCHMARK(BM_ReloadGameSceneIntoALevel)->Unit(benchmark::kMillisecond);

void BM_SaveData(benchmark::State& state) {
  Game game;
  engine::SceneManager::LoadScene("Splash");
  game.StepUntil("Game");
  core::DataController* data = core::DataController::Instance();
  for (auto _ : state) {
    ++data->Data.Coin;
    data->SaveData();
  }
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
