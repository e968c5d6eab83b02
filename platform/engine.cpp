/*
 * Runs the frame loop over the clock, component lifecycle, modules, scheduler and tweens. Step
 * updates the process-wide TimeState first, because the later phases work from it, and FixedSteps
 * turns the scaled frame time into equal steps. One Engine may exist at a time, reached through
 * Get.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/base/random.h"
#include "platform/object/lifecycle.h"
#include "platform/object/scene.h"
#include "platform/time/scheduler.h"
#include "platform/tween/tween.h"

namespace engine {
namespace {
Engine* g_engine = nullptr;
}

Engine::Engine(const EngineConfig& config)
    : config_(config), scheduler_(std::make_unique<Scheduler>()), tweens_(std::make_unique<TweenManager>()) {
  assert(!g_engine && "only one Engine at a time");
  g_engine = this;
  // Time, random and lifecycle state outlive an Engine, so they are reset here for a new one to
  // start fresh.
  Time::State() = TimeState{};
  Random::InitState(config.seed);
  Lifecycle::Reset();
}

Engine::~Engine() {
  SceneManager::Shutdown();
  Lifecycle::FlushDestroyQueue();
  scheduler_->Clear();
  tweens_->CancelAll();
  Lifecycle::Reset();
  // Cleared last, so code that runs during the teardown above can still call Get.
  g_engine = nullptr;
}

Engine& Engine::Get() {
  assert(g_engine && "no Engine exists");
  return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

// Modules are not owned, and adding one twice has no effect. The frame loops iterate this vector
// directly, so hooks must not add or remove modules.
void Engine::AddModule(EngineModule* module) {
  if (std::find(modules_.begin(), modules_.end(), module) == modules_.end()) modules_.push_back(module);
}

void Engine::RemoveModule(EngineModule* module) {
  modules_.erase(std::remove(modules_.begin(), modules_.end(), module), modules_.end());
}

void Engine::FixedSteps() {
  TimeState& ts = Time::State();
  if (ts.timeScale <= 0) return;
  // The remainder carries over. With steps of 0.02 and frames of 1/60, the first frame runs none
  // and the second, at 0.0333, runs one and leaves 0.0133.
  fixedAccumulator_ += ts.deltaTime;
  // A float step of 0.02 does not add up exactly; the epsilon keeps 50 steps in one second.
  while (fixedAccumulator_ + 1e-7 >= ts.fixedDeltaTime) {
    fixedAccumulator_ -= ts.fixedDeltaTime;
    ts.fixedTime += ts.fixedDeltaTime;
    ts.inFixedStep = true;
    Lifecycle::RunFixedUpdate();
    for (EngineModule* m : modules_) m->FixedStep(ts.fixedDeltaTime);
    ts.inFixedStep = false;
    Lifecycle::RunPendingStarts();
  }
}

void Engine::Step(float realDelta) {
  TimeState& ts = Time::State();
  float dt = config_.deterministicClock ? config_.fixedFrameTime : realDelta;
  // Clamping also limits how many fixed steps a long stall can trigger.
  dt = std::clamp(dt, 0.0f, ts.maxDeltaTime);
  ++ts.frameCount;
  ts.unscaledDeltaTime = dt;
  ts.unscaledTime += dt;
  ts.deltaTime = dt * ts.timeScale;
  ts.time += ts.deltaTime;

  Lifecycle::RunPendingStarts();
  FixedSteps();
  for (EngineModule* m : modules_) m->PreUpdate();
  Lifecycle::RunPendingStarts();
  Lifecycle::RunUpdate();
  scheduler_->ResumeRoutines();
  scheduler_->RunTimedCalls();
  tweens_->Update();
  Lifecycle::RunLateUpdate();
  for (EngineModule* m : modules_) m->Render();
  scheduler_->ResumeEndOfFrame();
  for (EngineModule* m : modules_) m->EndFrame();
  Lifecycle::FlushDestroyQueue();
  SceneManager::ProcessPendingLoads();
}

void Engine::RunFor(float seconds) {
  // The small margin keeps rounding in the summed frame times from adding an extra frame.
  const double end = Time::UnscaledTime() + seconds - 1e-6;
  while (Time::UnscaledTime() < end && !quitRequested_) Step(config_.fixedFrameTime);
}

}  // namespace engine
