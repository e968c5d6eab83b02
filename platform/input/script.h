// Scripted runs: a text file of timed input and capture commands, played into Input.
//
//   # comments and blank lines are fine
//   at 0.5 tap 540 960            press, and release one frame later
//   at 1 press 100 200
//   at 1.2 move 300 200
//   at 1.5 release 300 200
//   at 2 drag 540 1500 540 600 0.4   press at the start, move every frame, release at the end
//   at 3 key Escape               key down, and up one frame later
//   at 3.5 screenshot out/a.png   the frame drawn at that time
//   at 4 quit
//
// T is in seconds of frame-stepped real time since the player was created (it ignores the time
// scale, so a paused game does not stall the script). Coordinates are in the interface's
// 1080x1920 reference space and are scaled to the actual screen, so one script works at any
// window size. Commands run in the first frame at or after their time; commands of the same time
// run in file order. A malformed line fails the whole script before anything runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine.h"

namespace engine {

struct ScriptCommand {
  enum class Kind { Tap, Press, Move, Release, Drag, Key, Screenshot, Quit };
  Kind kind = Kind::Tap;
  float time = 0;      // [Units: s]
  Vector2 from{};      // [Units: reference px, 1080x1920]
  Vector2 to{};        // drag end
  float duration = 0;  // drag [Units: s]
  std::string text;    // key name or screenshot path
  int line = 0;        // 1-based line in the file
};

inline constexpr float kScriptReferenceWidth = 1080;
inline constexpr float kScriptReferenceHeight = 1920;

// Parses a script. On success fills `out` (sorted by time, file order kept for equal times)
// and returns true. Otherwise returns false with `error` = "<name>:<line>: <problem>: <text>".
bool ParseScript(const std::string& text, const std::string& name, std::vector<ScriptCommand>& out,
                 std::string* error);

class ScriptPlayer : public EngineModule {
 public:
  explicit ScriptPlayer(std::vector<ScriptCommand> commands);
  // Where `screenshot` commands go (the app passes Renderer::RequestScreenshot). Without one they
  // are logged and skipped.
  void SetScreenshotHandler(std::function<void(const std::string&)> fn) { screenshot_ = std::move(fn); }
  bool Finished() const;
  void PreUpdate() override;

 private:
  struct Drag {
    Vector2 from, to;
    float start, end;
  };
  Vector2 ToScreen(Vector2 reference) const;
  void Run(const ScriptCommand& c);

  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  double startTime_ = -1;
  std::vector<Vector2> pendingReleases_;  // taps released the frame after
  std::vector<std::string> pendingKeyUps_;
  std::vector<Drag> drags_;
  std::function<void(const std::string&)> screenshot_;
};

// Reads and parses the file. Null with `error` set (a missing file, or the first bad line).
std::unique_ptr<ScriptPlayer> CreateScriptPlayer(const std::string& path, std::string* error);

}  // namespace engine
