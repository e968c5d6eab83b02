// Costs of the loop around the levels: reloading the "Game" scene straight into a level, start-up
// to the home screen (headless, first launch: no splash wait), and a save of the progress.
#include <benchmark/benchmark.h>

#include "bench/game_bench.h"
#include "core/data_controller.h"
#include "core/global_controller.h"

namespace {

void BM_StartToHomeScreen(benchmark::State& state) {
  for (auto _ : state) {
    bench_support::BenchGame game("game");
    engine::SceneManager::LoadScene("Splash");
    game.StepUntilScene("Game");
    if (core::GlobalController::CurrentStage != core::StageScreen::Home) state.SkipWithError("no home screen");
    state.PauseTiming();
    core::GlobalController::CurrentStage = core::StageScreen::None;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToHomeScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReloadGameSceneIntoALevel(benchmark::State& state) {
  bench_support::BenchGame game("game");
  core::LevelController::TemplatePathOverride = "TestLevel/";
  engine::SceneManager::LoadScene("Splash");
  game.StepUntilScene("Game");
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
  bench_support::BenchGame game("game");
  engine::SceneManager::LoadScene("Splash");
  game.StepUntilScene("Game");
  core::DataController* data = core::DataController::Instance();
  for (auto _ : state) {
    ++data->Data.Coin;
    data->SaveData();
  }
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
