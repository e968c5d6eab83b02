// Frame cost, headless, of the busiest candy-carving level (template 6: four boxes of honeycomb
// candy, every piece its own collider) in the real "Game" scene, at the moment of a win: the
// whole ring and the rest of the outside tumble away as bodies at once.
#include <benchmark/benchmark.h>

#include "bench/game_bench.h"
#include "core/constants.h"
#include "games/candy_carve/candy_carve.h"
#include "platform/base/random.h"

namespace {

// Template `number` built through the stage flow, a box chosen and the carving under way.
games::CandyCarve* OpenCandy(bench_support::BenchGame& game, int number) {
  games::CandyCarve* candy =
      game.OpenLevel<games::CandyCarve>(number, [](games::CandyCarve& c) { return c.IsReadyToStart(); });
  if (!candy) return nullptr;
  candy->OnStartLevelTap();
  game.StepUntil([&] { return !candy->listCandyBoxes.empty() && candy->listCandyBoxes[0]->IsReady; });
  candy->OnBoxChosen(candy->listCandyBoxes[0].Get());
  game.StepUntil([&] { return candy->IsLevelReady(); });
  return candy->IsLevelReady() ? candy : nullptr;
}

void BM_CandyCarveFrameAllFalling(benchmark::State& state) {
  bench_support::BenchGame game("candy-carve");
  engine::Random::InitState(6);
  games::CandyCarve* candy = OpenCandy(game, 6);
  if (!candy) {
    state.SkipWithError("no candy carving at template 6");
    return;
  }
  games::CandyBox* box = candy->currentCandyBox.Get();
  const auto ring = box->listPieceToBreak;
  for (auto& p : ring)
    if (p) p->Break();  // the last one completes the candy and drops the rest of the outside
  int frames = 0;
  for (auto _ : state) {
    game.engine->Step();
    ++frames;
  }
  int pieces = 0;
  for (auto& b : candy->listCandyBoxes) pieces += static_cast<int>(b->listPieces.size());
  state.counters["pieces"] = static_cast<double>(pieces);
  state.counters["falling"] = static_cast<double>(box->listOuterPieces.size());
  state.SetItemsProcessed(frames);
  core::GlobalController::CurrentStage = core::StageScreen::None;
}
// One second of frames at 60 per second, from the winning tap on: the broken pieces are in the air.
BENCHMARK(BM_CandyCarveFrameAllFalling)->Iterations(60)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
