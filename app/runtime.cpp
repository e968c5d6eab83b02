#include "app/runtime.h"

#include "characters/register.h"
#include "core/register.h"
#include "games/register.h"
#include "platform/services/ads.h"
#include "platform/services/event_log.h"
#include "platform/services/remote_config.h"
#include "scene/decoration.h"
#include "services/ads/ad_overlay.h"
#include "services/register.h"
#include "ui/register.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/object/scene.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/services/device_services.h"
#include "platform/ui/ui.h"

namespace app {

void RegisterAllComponents() {
  engine::RegisterRenderComponents();
  engine::RegisterPhysicsComponents();
  engine::RegisterNavigationComponents();
  engine::RegisterAnimationComponents();
  engine::RegisterAudioComponents();
  engine::RegisterUiComponents();
  core::RegisterComponents();
  scene::RegisterComponents();
  services::RegisterComponents();
  chars::RegisterComponents();
  ui::RegisterComponents();
  games::RegisterComponents();
}

GameRuntime::GameRuntime(bool headless, const std::filesystem::path& dataDir) {
  engine::Engine& engine = engine::Engine::Get();
  // Interface events first: a tap decided this frame reaches the game before it updates.
  events_ = engine::CreateEventSystem();
  physics_ = engine::CreatePhysicsWorld();
  navigation_ = engine::CreateNavigationModule();
  audio_ = engine::CreateAudioModule(headless);
  engine.AddModule(audio_.get());
  services_ = engine::CreateDeviceServicesModule();
  engine.AddModule(services_.get());
  // Telemetry records into dataDir/events.sqlite3; remote settings come from remote_config.json
  // there, which starts as a copy of the shipped defaults.
  const auto remote = engine::RemoteConfig::FileIn(dataDir);
  std::error_code ec;
  if (!std::filesystem::exists(remote) && std::filesystem::exists(engine::Assets::Root() / "remote_config.json"))
    std::filesystem::copy_file(engine::Assets::Root() / "remote_config.json", remote, ec);
  engine::RemoteConfig::SetDataDirectory(dataDir);
  eventLog_ = engine::CreateEventLogModule(dataDir);
  engine.AddModule(eventLog_.get());
  // The local ad network serves every format (dataDir/ads.json tunes it) and draws its overlays.
  ads_ = engine::CreateLocalAdNetwork(dataDir);
  engine.AddModule(ads_.get());
  engine::Ads::SetMediation(ads_.get());
  engine::Ads::SetAppOpen(ads_.get());
  adOverlay_ = std::make_unique<services::AdOverlay>(*ads_);
  ads_->SetOverlayView(adOverlay_.get());
  // The app going to the background holds every sound; coming back resumes them.
  engine::AudioModule* audio = audio_.get();
  pauseListener_ = engine::Application::OnPause([audio] { audio->SetPaused(true); });
  resumeListener_ = engine::Application::OnResume([audio] { audio->SetPaused(false); });
}

GameRuntime::~GameRuntime() {
  engine::Application::RemoveListener(pauseListener_);
  engine::Application::RemoveListener(resumeListener_);
  engine::Engine& engine = engine::Engine::Get();
  ads_->SetOverlayView(nullptr);
  engine.RemoveModule(ads_.get());
  engine::Ads::SetMediation(nullptr);
  engine::Ads::SetAppOpen(nullptr);
  engine.RemoveModule(eventLog_.get());
  eventLog_.reset();  // flushes the event log
  engine.RemoveModule(services_.get());
  engine.RemoveModule(audio_.get());
}

}  // namespace app
