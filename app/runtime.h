// Everything the game adds to the engine beside presentation: the registered component types
// of every layer, and the simulation, sound and service modules in the order the frame needs
// them (after window, input and renderer, which Presentation adds).
#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine.h"

namespace engine {
class PhysicsWorld;
class NavigationModule;
class AudioModule;
class EventSystem;
class LocalAdNetwork;
}  // namespace engine

namespace services {
class AdOverlay;
}  // namespace services

namespace app {

// Registers every component type that scene and template files may name.
void RegisterAllComponents();

class GameRuntime {
 public:
  // `dataDir` holds the ad network's ads.json, remote_config.json and the event log.
  GameRuntime(bool headless, const std::filesystem::path& dataDir);
  ~GameRuntime();
  GameRuntime(const GameRuntime&) = delete;
  GameRuntime& operator=(const GameRuntime&) = delete;

  engine::AudioModule* Audio() const { return audio_.get(); }

 private:
  std::unique_ptr<engine::PhysicsWorld> physics_;
  std::unique_ptr<engine::NavigationModule> navigation_;
  std::unique_ptr<engine::EventSystem> events_;
  std::unique_ptr<engine::AudioModule> audio_;
  std::unique_ptr<engine::EngineModule> services_;
  std::unique_ptr<engine::EngineModule> eventLog_;
  std::unique_ptr<engine::LocalAdNetwork> ads_;
  std::unique_ptr<services::AdOverlay> adOverlay_;
  int pauseListener_ = 0;
  int resumeListener_ = 0;
};

}  // namespace app
