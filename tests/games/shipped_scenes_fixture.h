// The shipped "Splash" and "Game" scenes with everything a level needs around it (input, event
// system, physics, the local ad network and its overlays, remote settings) and the autoplay
// driver, for tests that play level templates from the splash the way a player does.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "characters/register.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "games/bots/auto_player.h"
#include "games/register.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/services/ads.h"
#include "platform/services/remote_config.h"
#include "services/ads/ad_overlay.h"
#include "services/register.h"
#include "tests/ui/screens_fixture.h"

namespace shipped_scenes {

// A template under assets/resources/StageLevel/ whose root carries a given level controller.
struct ShippedTemplate {
  int level;               // template number
  nlohmann::json component;  // the controller's entry in the template
};

inline std::vector<ShippedTemplate> TemplatesWith(const std::string& controllerType) {
  std::vector<ShippedTemplate> out;
  const auto folder = std::filesystem::path(SP_SOURCE_DIR) / "assets" / "resources" / "StageLevel";
  for (int n = 1;; ++n) {
    std::ifstream file(folder / ("Level_" + std::to_string(n) + ".json"));
    if (!file) break;
    const nlohmann::json root = nlohmann::json::parse(file, nullptr, false);
    if (root.is_discarded() || !root.contains("components")) continue;
    for (const auto& c : root["components"])
      if (c.value("type", "") == controllerType) out.push_back({n, c});
  }
  return out;
}

class ShippedScenesTest : public screens_test::ScreensTest {
 protected:
  // What a test may choose before the scenes start: the ad network's behaviour and the folder
  // the levels come from (level N plays template N there).
  virtual engine::LocalAdNetworkConfig AdConfig() const { return {}; }
  virtual std::string LevelFolder() const { return "StageLevel/"; }

  void SetUp() override {
    ScreensTest::SetUp();
    services::RegisterComponents();
    chars::RegisterComponents();
    games::RegisterComponents();
    es_.reset();
    input_ = engine::CreateInputModule();
    engine_->AddModule(input_.get());
    es_ = engine::CreateEventSystem({});
    world_ = engine::CreatePhysicsWorld();
    ads_ = engine::CreateLocalAdNetwork(AdConfig());
    engine_->AddModule(ads_.get());
    engine::Ads::SetMediation(ads_.get());
    engine::Ads::SetAppOpen(ads_.get());
    overlay_ = std::make_unique<services::AdOverlay>(*ads_);
    ads_->SetOverlayView(overlay_.get());
    data_.Write("remote_config.json", R"({"values": {"inter_ads_interval": 20}, "fetch": "success"})");
    engine::RemoteConfig::SetDataDirectory(data_.Path());
    core::LevelController::TemplatePathOverride = LevelFolder();
    engine::Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
  }
  void TearDown() override {
    if (player_) engine_->RemoveModule(player_.get());
    player_.reset();
    ads_->SetOverlayView(nullptr);
    overlay_.reset();
    engine::Ads::SetMediation(nullptr);
    engine::Ads::SetAppOpen(nullptr);
    engine_->RemoveModule(ads_.get());
    world_.reset();
    es_.reset();
    engine_->RemoveModule(input_.get());
    core::LevelController::TemplatePathOverride.clear();
    core::GlobalController::ReplayingLevel = 0;
    core::GlobalController::ReplayCount = 0;
    ScreensTest::TearDown();
    engine::Assets::SetRoot("");
  }

  // Starts the app at the splash with a driver playing by `options`, and steps until the driver
  // has played them, stalls, or `limit` unscaled seconds pass; `eachFrame` runs after every
  // frame. The splash's background load of "Game" is given real time to finish.
  void PlayFromSplash(const games::AutoPlayOptions& options, const std::function<void()>& eachFrame = {},
                      double limit = 240) {
    if (player_) engine_->RemoveModule(player_.get());
    player_ = std::make_unique<games::AutoPlayer>(options);
    engine_->AddModule(player_.get());
    engine::SceneManager::LoadScene("Splash");
    const double until = engine::Time::UnscaledTime() + limit;
    while (!player_->Finished() && !player_->Stalled() && engine::Time::UnscaledTime() < until) {
      Step();
      if (eachFrame) eachFrame();
      if (engine::SceneManager::ActiveScene()->Name() == "Splash")
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

  testing_support::TempDir data_;
  std::unique_ptr<engine::EngineModule> input_;
  std::unique_ptr<engine::PhysicsWorld> world_;
  std::unique_ptr<engine::LocalAdNetwork> ads_;
  std::unique_ptr<services::AdOverlay> overlay_;
  std::unique_ptr<games::AutoPlayer> player_;
};

}  // namespace shipped_scenes
