// The whole game, headless, for the game_* benchmarks: a fresh data directory, the engine, the
// null renderer and the runtime the app starts with, and helpers that drive the stage flow.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/runtime.h"
#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "platform/base/log.h"
#include "platform/engine.h"
#include "platform/object/scene.h"
#include "platform/render/renderer.h"
#include "platform/storage/settings_store.h"

namespace bench_support {

struct BenchGame {
  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<app::GameRuntime> runtime;

  // `name` keeps the data directories of different benchmarks apart.
  explicit BenchGame(const std::string& name) {
    engine::SetLogQuiet(true);
    dir = std::filesystem::temp_directory_path() / ("sp-bench-" + name);
    std::filesystem::remove_all(dir);
    engine::Prefs::Open(dir);
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
    app::RegisterAllComponents();
    renderer = engine::CreateRenderer(/*headless=*/true);
    runtime = std::make_unique<app::GameRuntime>(true, dir);
  }
  ~BenchGame() {
    runtime.reset();
    renderer.reset();
    engine.reset();
    engine::Prefs::Close();
    std::filesystem::remove_all(dir);
  }
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  void StepUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 0; i < limit && !done(); ++i) engine->Step();
  }
  // Steps until the active scene is `name`, then one frame more for its Start handlers.
  void StepUntilScene(const std::string& name) {
    StepUntil([&] { return engine::SceneManager::ActiveScene()->Name() == name; }, 600);
    engine->Step();
  }

  // From the splash into the "Game" scene (then `beforeLevel`, for state the scene start sets),
  // then the level of template `number` built through the stage flow; the live level once
  // `ready` says it is, else nullptr.
  template <class Level>
  Level* OpenLevel(int number, const std::function<bool(Level&)>& ready,
                   const std::function<void()>& beforeLevel = {}) {
    engine::SceneManager::LoadScene("Splash");
    StepUntilScene("Game");
    core::LevelController* levels = core::LevelController::Instance();
    core::StageController* stage = core::StageController::Instance();
    if (!levels || !stage) return nullptr;
    if (beforeLevel) beforeLevel();
    levels->LoadLevel(number, 99, true);
    stage->StartGame();
    Level* level = nullptr;
    StepUntil([&] {
      level = dynamic_cast<Level*>(levels->Level.Get());
      return level && ready(*level);
    });
    return level && ready(*level) ? level : nullptr;
  }
};

}  // namespace bench_support
