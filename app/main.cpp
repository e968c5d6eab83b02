// survival-party: the game's entry point. Parses the command line, prepares the data directory
// (settings, log), builds the engine with its modules and runs the frame loop until the game
// quits, a --seconds/--frames limit is reached, or a signal arrives; then flushes the settings.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "app/app_options.h"
#include "app/runtime.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/constants.h"
#include "games/bots/auto_player.h"
#include "platform/base/enum_info.h"
#include "platform/base/log.h"
#include "platform/engine.h"
#include "platform/object/json_fields.h"
#include "platform/object/scene.h"
#include "platform/storage/settings_store.h"
#include "platform/window/presentation.h"

namespace {

// The handler only sets this flag, because little else is allowed inside a signal handler. The
// frame loop reads it between frames, so a frame in progress is completed first.
volatile std::sig_atomic_t g_signalled = 0;
void OnSignal(int) { g_signalled = 1; }

// Prints the state line of --dump-state.
void DumpState() {
  // Reads the active scene and the engine clock, so it has to run while the engine still exists.
  engine::Json j;
  j["scene"] = engine::SceneManager::ActiveScene()->Name();
  j["frames"] = engine::Time::FrameCount();
  j["time"] = engine::JsonFieldWriter::ShortFloat(static_cast<float>(engine::Time::GameTime()));
  j["realtime"] = engine::JsonFieldWriter::ShortFloat(static_cast<float>(engine::Time::UnscaledTime()));
  j["GlobalController"] = core::GlobalController::DumpStatics();
  // The progress record exactly as stored, and the screen shown.
  j["GameData"] = engine::Json::parse(engine::Prefs::GetString(core::Constants::Key::GameData, "null"), nullptr, false);
  j["screen"] = engine::EnumName(core::GlobalController::CurrentStage);
  std::fputs((j.dump() + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  app::AppOptions options;
  // Zero is an exit status too (after --help); only -1 means go on.
  if (const int code = app::ParseCommandLine(argc, argv, options); code >= 0) return code;

  std::string error;
  if (!app::PrepareDataDirectory(options.dataDir, error)) {
    std::fprintf(stderr, "survival-party: %s\n", error.c_str());
    return 1;
  }
  // The log lives in the data directory, so this has to follow PrepareDataDirectory.
  engine::SetLogFile((options.dataDir / "survival-party.log").string());
  engine::SetLogQuiet(options.quiet);
  engine::Log("Survival Party starting (data in {}, seed {}{})", options.dataDir.string(), options.seed,
              options.headless ? ", headless" : "");
  if (!engine::Prefs::Open(options.dataDir)) {
    engine::LogError("settings could not be opened in {}; this run keeps them in memory only",
                     options.dataDir.string());
  }

  // These statics are set before the engine is built and the first scene is loaded, so game code
  // starts with them in place.
  core::GlobalController::ForTesting = options.forTesting;
  core::GlobalController::WillLimitLevel = options.limitLevels;
  core::GlobalController::Holiday = options.holiday;
  if (!options.levelPath.empty()) {
    core::LevelController::TemplatePathOverride = options.levelPath;
    // Adds the missing slash, so TestLevel and TestLevel/ both give TestLevel/. Calling back()
    // needs the non-empty check above.
    if (core::LevelController::TemplatePathOverride.back() != '/') core::LevelController::TemplatePathOverride += '/';
  }
  if (options.level) {
    // As the level selector does: the saved level becomes N (also lower), nothing is replayed.
    const int level = *options.level;
    // Installed now but run when the saved data is loaded. It clears itself afterwards, so a
    // second load does not put the level back to N and discard progress made since.
    core::DataController::AfterLoad = [level](core::DataController& data) {
      data.Data.LevelIndex = level;
      core::GlobalController::ReplayingLevel = 0;
      data.SaveData();
      core::DataController::AfterLoad = nullptr;
    };
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  int exitCode = 0;
  {
    // The enclosing block sets the lifetimes: autoplay, runtime, presentation and engine are
    // destroyed in that order, the reverse of their declaration, before the settings are saved and
    // closed below.
    engine::Engine engine(engine::EngineConfig{
        .deterministicClock = options.headless,
        .fixedFrameTime = options.dt,
        .seed = options.seed,
    });
    app::RegisterAllComponents();

    // ---- presentation: window, input, renderer, scripted run, screenshots ----
    engine::Presentation presentation;
    const engine::PresentationOptions presentOptions{
        .headless = options.headless,
        .width = options.windowWidth,
        .height = options.windowHeight,
        .script = options.script,
        .exitScreenshot = options.screenshot,
    };
    if (std::string why; !presentation.Start(presentOptions, &why)) {
      std::fprintf(stderr, "survival-party: %s\n", why.c_str());
      if (why.rfind("cannot open a window", 0) == 0)
        std::fprintf(stderr, "survival-party: run with --headless to play without a window\n");
      exitCode = 1;
      // The failure does not return early; it sets the exit code and lets the normal shutdown run.
      engine.RequestQuit();  // the frame loop below does not run
    }
    // ---- end of presentation ----
    // Nothing more to start when the window could not open.
    std::optional<app::GameRuntime> runtime;
    // Built after presentation.Start, which keeps its modules behind the window, input and
    // renderer ones. It stays empty after a failed start.
    if (exitCode == 0) runtime.emplace(options.headless, options.dataDir);

    engine::SceneManager::LoadScene(options.scene);

    // --autoplay: the bots play through the screens; one line per level on stdout.
    std::unique_ptr<games::AutoPlayer> autoplay;
    if (options.autoplay && exitCode == 0) {
      games::AutoPlayOptions ao;
      // ParseCommandLine already limits the text to win, lose or mixed; the fallback covers a text
      // that ParseMode does not know.
      ao.Mode = games::AutoPlayer::ParseMode(options.autoplayMode).value_or(games::AutoPlayMode::Win);
      ao.Seed = options.seed;
      ao.Levels = *options.autoplay;
      autoplay = std::make_unique<games::AutoPlayer>(ao);
      // Flushed per level, so a program reading the output through a pipe sees each result as it
      // happens.
      autoplay->OnLevelDone = [](const games::AutoPlayRecord& r) {
        std::fputs((games::AutoPlayer::FormatLine(r) + "\n").c_str(), stdout);
        std::fflush(stdout);
      };
      // The engine gets a raw pointer while autoplay keeps ownership, so the module is removed
      // again after the loop.
      engine.AddModule(autoplay.get());
    }

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto frameBudget = std::chrono::duration<double>(1.0 / 60.0);
    while (!engine.QuitRequested() && !g_signalled) {
      // Limits are tested before stepping: with --frames 3 the loop leaves once the counter reads
      // 3, without starting another frame.
      if (options.frames && engine::Time::FrameCount() >= *options.frames) break;
      // The small margin absorbs rounding in the clock: with --seconds 1, a reading of 0.9999995
      // already ends the run instead of costing one more frame.
      if (options.seconds && engine::Time::UnscaledTime() >= *options.seconds - 1e-6) break;
      if (autoplay && (autoplay->Finished() || autoplay->Stalled())) break;
      if (options.headless) {
        // No measured time and no sleep: the engine was configured with a deterministic clock and
        // --dt, so real time does not matter here.
        engine.Step();
      } else {
        const auto now = Clock::now();
        // Measured from the start of the previous frame to the start of this one, so it includes
        // the previous sleep.
        engine.Step(std::chrono::duration<float>(now - last).count());
        last = now;
        const auto spent = Clock::now() - now;
        // Sleeps off the rest of the 16.7 ms budget: a 4 ms step leaves about 12.7 ms. A slower
        // step gets no sleep, and the next delta grows instead.
        if (spent < frameBudget) std::this_thread::sleep_for(frameBudget - spent);
      }
    }
    if (g_signalled) engine::Log("signal received: quitting cleanly");
    if (autoplay) {
      engine.RemoveModule(autoplay.get());
      if (autoplay->Stalled()) {
        std::fprintf(stderr, "survival-party: autoplay: %s\n", autoplay->StallReason().c_str());
        exitCode = 1;
      } else if (!autoplay->Finished()) {
        // Reached when a signal, a frame or time limit, or a quit request ended the run before all
        // N levels were played; it counts as a failure.
        std::fprintf(stderr, "survival-party: autoplay stopped after %zu of %d levels\n", autoplay->Records().size(),
                     *options.autoplay);
        exitCode = 1;
      }
    }
    // Skipped after any failure above, so a stalled or cut-short autoplay run writes no exit
    // screenshot.
    if (exitCode == 0) presentation.Finish();  // presentation: the --screenshot at exit
    if (options.dumpState) DumpState();
  }

  // Placed after the block so that anything stored during teardown is still saved.
  if (!engine::Prefs::Save()) {
    engine::LogError("settings could not be flushed to disk");
    exitCode = exitCode ? exitCode : 0;
  }
  engine::Prefs::Close();
  engine::Log("Survival Party stopped after {} frames", engine::Time::FrameCount());
  engine::SetLogFile("");
  return exitCode;
}
