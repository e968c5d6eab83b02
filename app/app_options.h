// The game's command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct AppOptions {
  std::filesystem::path dataDir;  // settings, logs
  bool headless = false;
  float dt = 1.0f / 60.0f;        // [Units: s] frame time of the deterministic clock
  uint64_t seed = 0;              // 0 on the command line: picked from the clock
  std::optional<double> seconds;  // [Units: s] simulated time to run
  std::optional<int64_t> frames;
  bool dumpState = false;
  bool forTesting = false;
  bool limitLevels = false;
  int holiday = -1;
  std::string scene = "Splash";
  bool quiet = false;
  std::optional<int> level;          // --level N: the saved level, set before the game scene starts
  std::string levelPath;             // --level-path DIR/: where level templates are read from
  int windowWidth = 540;             // --window WxH [Units: window points]
  int windowHeight = 960;
  std::string script;                // --script FILE: timed input
  std::string screenshot;            // --screenshot FILE: PNG of the last frame
  std::optional<int> autoplay;       // --autoplay N: the bots play N levels, then the run ends
  std::string autoplayMode = "win";  // --autoplay-mode win|lose|mixed: the bots' aim
};

// Fills `options` from argv. Returns -1 to go on, or the exit status to leave with right away:
// 0 after --help, 2 after an unknown flag or a bad value (the usage is printed).
int ParseCommandLine(int argc, char** argv, AppOptions& options);

// The default data directory: $XDG_DATA_HOME/survival-party, else ~/.local/share/survival-party.
std::filesystem::path DefaultDataDirectory();

// Creates the directory if missing and checks that it is writable; false with a reason if not.
bool PrepareDataDirectory(const std::filesystem::path& dir, std::string& error);

}  // namespace app
