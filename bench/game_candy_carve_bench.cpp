// Frame cost, headless, of the busiest candy-carving level (template 6: four boxes of honeycomb
// candy, every piece its own collider) in the real "Game" scene, at the moment of a win: the
// whole ring and the rest of the outside tumble away as bodies at once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "app/runtime.h"
#include "core/constants.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "games/candy_carve/candy_carve.h"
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
    dir = std::filesystem::temp_directory_path() / "sp-bench-candy-carve";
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

// Template `number` built through the stage flow, a box chosen and the carving under way.
games::CandyCarve* OpenCandy(Game& game, int number) {
  engine::SceneManager::LoadScene("Splash");
  game.StepUntil([] { return engine::SceneManager::ActiveScene()->Name() == "Game"; });
  game.engine->Step();
  core::LevelController* levels = core::LevelController::Instance();
  core::StageController* stage = core::StageController::Instance();
  if (!levels || !stage) return nullptr;
  levels->LoadLevel(number, 99, true);
  stage->StartGame();
  games::CandyCarve* candy = nullptr;
  game.StepUntil([&] {
    candy = dynamic_cast<games::CandyCarve*>(levels->Level.Get());
    return candy && candy->IsReadyToStart();
  });
  if (!candy) return nullptr;
  candy->OnStartLevelTap();
  game.StepUntil([&] { return !candy->listCandyBoxes.empty() && candy->listCandyBoxes[0]->IsReady; });
  candy->OnBoxChosen(candy->listCandyBoxes[0].Get());
  game.StepUntil([&] { return candy->IsLevelReady(); });
  return candy->IsLevelReady() ? candy : nullptr;
}

void BM_CandyCarveFrameAllFalling(benchmark::State& state) {
  Game game;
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
