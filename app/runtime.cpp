#include "app/runtime.h"

#include "core/register.h"
#include "games/register.h"
#include "scene/decoration.h"
#include "ui/register.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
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
  ui::RegisterComponents();
  games::RegisterComponents();
}

GameRuntime::GameRuntime(bool headless) {
  engine::Engine& engine = engine::Engine::Get();
  // Interface events first: a tap decided this frame reaches the game before it updates.
  events_ = engine::CreateEventSystem();
  physics_ = engine::CreatePhysicsWorld();
  navigation_ = engine::CreateNavigationModule();
  audio_ = engine::CreateAudioModule(headless);
  engine.AddModule(audio_.get());
  services_ = engine::CreateDeviceServicesModule();
  engine.AddModule(services_.get());
  // The app going to the background holds every sound; coming back resumes them.
  engine::AudioModule* audio = audio_.get();
  pauseListener_ = engine::Application::OnPause([audio] { audio->SetPaused(true); });
  resumeListener_ = engine::Application::OnResume([audio] { audio->SetPaused(false); });
}

GameRuntime::~GameRuntime() {
  engine::Application::RemoveListener(pauseListener_);
  engine::Application::RemoveListener(resumeListener_);
  engine::Engine& engine = engine::Engine::Get();
  engine.RemoveModule(services_.get());
  engine.RemoveModule(audio_.get());
}

}  // namespace app
