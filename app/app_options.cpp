/*
 * Turns argv into an AppOptions and finds and prepares the folder the game stores its data in.
 * ParseCommandLine declares the options on a CLI11 parser, which writes most values straight into
 * the caller's struct. The data folder, seed and window size go through locals first and are
 * settled only after a successful parse. DefaultDataDirectory supplies the folder when --data-dir
 * is absent, and PrepareDataDirectory is a separate step that touches the disk, to be called with
 * the parsed result.
 */
#include "app/app_options.h"

#include <CLI/CLI.hpp>

#include "platform/window/window.h"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace app {

std::filesystem::path DefaultDataDirectory() {
  // An empty variable counts as unset, so XDG_DATA_HOME="" falls through to HOME instead of giving
  // a path relative to the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "survival-party";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "survival-party";
  // Last resort when neither variable has a value: a folder under the working directory.
  return std::filesystem::current_path() / "survival-party-data";
}

bool PrepareDataDirectory(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing, and an existing
  // directory is not an error.
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "cannot create the data directory " + dir.string() + ": " +
            (ec ? ec.message() : std::string("a file of that name is in the way"));
    return false;
  }
  // Writability is checked by writing, not by permission bits (root writes through those).
  const auto probe = dir / (".write-test-" + std::to_string(::getpid()));
  {
    // The process id in the name keeps two instances starting together from sharing a probe file.
    // The inner block closes the stream before the file is removed.
    std::ofstream out(probe);
    out << "ok";
    if (!out) {
      error = "the data directory " + dir.string() + " is not writable";
      return false;
    }
  }
  // A failed removal lands in ec and is ignored, since the directory has already proved writable.
  std::filesystem::remove(probe, ec);
  return true;
}

int ParseCommandLine(int argc, char** argv, AppOptions& o) {
  CLI::App cli{"Survival Party: seven survival mini-games for phones held upright.", "survival-party"};
  std::string dataDir;
  // Optional, so that an explicit --seed 0 can be told from no --seed at all.
  std::optional<uint64_t> seed;
  cli.add_option("--data-dir", dataDir, "where settings and logs live (default: ~/.local/share/survival-party)");
  cli.add_flag("--headless", o.headless,
               "no window and no audio device; deterministic clock, as fast as the machine allows");
  cli.add_option("--dt", o.dt, "frame time of the deterministic clock in seconds (default 1/60)")
      ->check(CLI::Range(0.001f, 0.334f));
  cli.add_option("--seed", seed, "seed of every random draw (a headless run with the same seed repeats)");
  auto* seconds = cli.add_option("--seconds", o.seconds, "run for this many simulated seconds, then quit")
                      ->check(CLI::PositiveNumber);
  auto* frames = cli.add_option("--frames", o.frames, "run this many frames, then quit")->check(CLI::PositiveNumber);
  // A run has one length limit at most; giving both is a parse error, which ends in status 2.
  seconds->excludes(frames);
  cli.add_flag("--dump-state", o.dumpState, "on exit print one JSON line with the game's state");
  cli.add_flag("--for-testing", o.forTesting, "test mode: no ads, rewarded actions granted at once, everything unlocked");
  cli.add_flag("--limit-levels", o.limitLevels, "limited mode: listed levels skipped, seasons frozen");
  cli.add_option("--holiday", o.holiday, "holiday theme: -1 none, 0 Christmas, 1 Halloween, 2 New Year")
      ->check(CLI::Range(-1, 2));
  cli.add_option("--scene", o.scene, "scene to start in (default Splash)");
  cli.add_option("--level", o.level, "start at this level (sets the saved level, as the level selector does)")
      ->check(CLI::Range(1, 9999));
  cli.add_option("--level-path", o.levelPath,
                 "folder of the level templates under assets/resources (default StageLevel/; TestLevel/ for tests)");
  std::string window;
  cli.add_option("--window", window, "window size in points, portrait (default 540x960)")
      ->check(CLI::Validator(
          [](std::string& v) {
            // These sizes are thrown away: the validator only accepts or rejects, and an empty
            // string means accepted.
            int w, h;
            return engine::ParseWindowSize(v, w, h) ? std::string()
                                                    : "expected WIDTHxHEIGHT, each 64..8192 (for example 540x960)";
          },
          "WxH"));
  auto* script = cli.add_option("--script", o.script,
                 "play timed input from FILE: lines 'at T tap|press|move|release X Y', 'at T drag X1 Y1 X2 Y2 D', "
                 "'at T key NAME', 'at T screenshot FILE', 'at T quit' (T in s, X Y in 1080x1920 reference pixels)");
  cli.add_option("--screenshot", o.screenshot, "write the last frame to FILE (PNG) when the run ends");
  auto* autoplay = cli.add_option("--autoplay", o.autoplay,
                                  "the bots play N levels from the current save (a replay counts), one line each, "
                                  "then the run ends")
                       ->check(CLI::Range(1, 1000000));
  cli.add_option("--autoplay-mode", o.autoplayMode, "the bots' aim with --autoplay: win (default), lose, or mixed "
                                                   "(a random aim per level, drawn from --seed)")
      ->check(CLI::IsMember({"win", "lose", "mixed"}))
      ->needs(autoplay);
  cli.add_flag("--quiet", o.quiet, "only warnings and errors on the terminal (the log file has everything)");

  script->excludes(autoplay);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp derives from ParseError, so this handler must stay first or --help would exit
    // with 2.
    std::fputs(cli.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "survival-party: %s\n\n%s", e.what(), cli.help().c_str());
    return 2;
  }
  // Without --window the struct keeps its 540x960. The text has already passed the validator here.
  if (!window.empty()) engine::ParseWindowSize(window, o.windowWidth, o.windowHeight);
  o.dataDir = dataDir.empty() ? DefaultDataDirectory() : std::filesystem::path(dataDir);
  // The low bit is set only on the clock value, making it odd and so never zero: 1000 becomes
  // 1001. A seed from the command line is used unchanged.
  o.seed = seed ? *seed
                : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
  return -1;
}

}  // namespace app
