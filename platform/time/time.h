// Game time, real time and the frame clock.
//
// Game time follows the time scale; real ("unscaled") time does not. Inside a fixed step,
// DeltaTime() is the fixed step length. A single frame's time is clamped to MaxDeltaTime so a
// hitch does not fling characters. In headless runs the clock is deterministic: every frame
// lasts exactly the configured frame time, real time included.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct TimeState {
  double time = 0;               // [Units: s] game time since start
  double unscaledTime = 0;       // [Units: s] real time since start, frame-stepped
  double fixedTime = 0;          // [Units: s] game time of the last fixed step
  float deltaTime = 0;           // [Units: s] scaled frame time
  float unscaledDeltaTime = 0;   // [Units: s]
  float timeScale = 1;           // [Limit: >= 0]
  float fixedDeltaTime = 0.02f;  // [Units: s]
  float maxDeltaTime = 1.0f / 3.0f;
  int targetFrameRate = 60;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static double GameTime() { return State().time; }
  static float DeltaTime() { return State().inFixedStep ? State().fixedDeltaTime : State().deltaTime; }
  static float UnscaledDeltaTime() { return State().unscaledDeltaTime; }
  static double UnscaledTime() { return State().unscaledTime; }
  // Real time since start-up: the same clock as UnscaledTime in this engine.
  static double RealtimeSinceStartup() { return State().unscaledTime; }
  static float FixedDeltaTime() { return State().fixedDeltaTime; }
  static float TimeScale() { return State().timeScale; }
  static void SetTimeScale(float scale) { State().timeScale = scale < 0 ? 0 : scale; }
  static int64_t FrameCount() { return State().frameCount; }
  static int TargetFrameRate() { return State().targetFrameRate; }
  static void SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
  static bool InFixedStep() { return State().inFixedStep; }

  // Today's local calendar date as an ISO 8601 text ("2026-12-23"). Tests may pin it.
  static std::string TodayIso();
  static void SetTodayOverride(const std::string& isoDate);  // empty: the system clock
  // The local wall-clock time now, formatted with strftime (file stamps, log names).
  static std::string FormatLocalNow(const char* strftimeFormat);

  static TimeState& State();
};

}  // namespace engine
