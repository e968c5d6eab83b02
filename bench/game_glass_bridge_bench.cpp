// Frame cost, headless, of the busiest glass-bridge level (template 5: ten opponents, seven
// pairs and more by season) in the real "Game" scene: every opponent jumping and falling and
// every breaking pane's shards in flight at once.
#include <benchmark/benchmark.h>

#include "bench/game_bench.h"
#include "core/global_controller.h"
#include "games/glass_bridge/glass_bridge.h"
#include "platform/base/random.h"

namespace {

// The level built from template `number` through the stage flow, set up and started.
games::GlassBridge* OpenBridge(bench_support::BenchGame& game, int number, int season) {
  games::GlassBridge* bridge = game.OpenLevel<games::GlassBridge>(number, [&](games::GlassBridge& b) {
    core::GlobalController::SeasonIndex = season;  // the scene start set the saved one
    return !b.listGlassPairs.empty();
  });
  if (bridge) core::StageController::Instance()->StartLevel();
  return bridge;
}

void BM_GlassBridgeFrameAllInFlight(benchmark::State& state) {
  bench_support::BenchGame game("glass-bridge");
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
