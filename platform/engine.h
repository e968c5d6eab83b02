// The engine: owns the frame loop and the process-wide systems (scenes, routines, tweens,
// the modules for physics, navigation, audio, rendering).
//
// One frame, in this order (the only place it is written down):
//   1. clock: frame time measured (or fixed, headless), clamped to MaxDeltaTime, scaled.
//   2. Start for components enabled since the last frame.
//   3. fixed steps, as many as the accumulated game time asks (none at time scale 0); each:
//        FixedUpdate handlers, then the modules' FixedStep (physics simulates, then trigger and
//        contact events are dispatched), then Start for components enabled meanwhile.
//   4. modules' PreUpdate (input, pointer events), then Start for newly enabled components.
//   5. Update handlers.
//   6. resumed routines, then timed calls.
//   7. tweens.
//   8. LateUpdate handlers.
//   9. modules' Render.
//  10. routines waiting for the end of the frame.
//  11. deferred destruction (objects and components queued by Destroy).
//  12. pending scene loads take effect.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/time/time.h"

namespace engine {

class Scheduler;
class TweenManager;
class Scene;

// A subsystem that takes part in the frame. All hooks are optional.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void FixedStep(float /*dt*/) {}
  virtual void PreUpdate() {}
  virtual void Render() {}
  virtual void EndFrame() {}
  // Called before a scene's objects are destroyed on unload.
  virtual void OnSceneUnloading(Scene& /*scene*/) {}
};

struct EngineConfig {
  bool deterministicClock = true;  // headless: every frame lasts `fixedFrameTime`
  float fixedFrameTime = 1.0f / 60.0f;
  uint64_t seed = 1;
};

class Engine {
 public:
  explicit Engine(const EngineConfig& config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();
  static bool Exists();

  // Runs one frame. `realDelta` is the measured frame time for a real clock; ignored when the
  // clock is deterministic.
  void Step(float realDelta = 0);
  // Runs frames until `seconds` of real (frame-stepped) time have passed.
  void RunFor(float seconds);

  void AddModule(EngineModule* module);
  void RemoveModule(EngineModule* module);
  const std::vector<EngineModule*>& Modules() const { return modules_; }

  Scheduler& Routines() { return *scheduler_; }
  TweenManager& Tweens() { return *tweens_; }
  const EngineConfig& Config() const { return config_; }

  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

 private:
  void FixedSteps();

  EngineConfig config_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<TweenManager> tweens_;
  std::vector<EngineModule*> modules_;
  double fixedAccumulator_ = 0;
  bool quitRequested_ = false;
};

}  // namespace engine
