// Fixture of the screen and dialog tests: a fresh engine with the interface, a 1080x1920
// screen, an event system fed by injected touches, a settings store in a temporary folder, and
// helpers that build interface elements and touch them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "characters/register.h"
#include "core/global_controller.h"
#include "core/register.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/storage/settings_store.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "tests/support/engine_fixture.h"
#include "ui/register.h"

namespace screens_test {

class ScreensTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RegisterUiComponents();
    engine::RegisterRenderComponents();
    engine::RegisterAudioComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterPhysicsComponents();
    core::RegisterComponents();
    chars::RegisterComponents();
    ui::RegisterComponents();
    engine::Input::Reset();
    engine::Application::ResetListeners();
    engine::Screen::SetSize(1080, 1920);
    engine::Canvas::SetScreenSize({1080, 1920});
    ASSERT_TRUE(engine::Prefs::Open(dir_.Path()));
    ResetStatics();
    es_ = engine::CreateEventSystem({});
    es_->SetReadsInput(false);
  }
  void TearDown() override {
    es_.reset();
    engine::Time::SetTimeScale(1);
    engine::Prefs::Close();
    engine::Application::ResetListeners();
    ResetStatics();
    EngineTest::TearDown();
  }
  static void ResetStatics() {
    using core::GlobalController;
    GlobalController::IsSoundOn = GlobalController::IsBgmOn = GlobalController::IsHapticOn = true;
    GlobalController::IsRated = false;
    GlobalController::CurrentStage = core::StageScreen::None;
    GlobalController::SeasonIndex = 0;
    GlobalController::CurrentLevelIndex = 0;
    GlobalController::StartSceneName = "Game";
  }

  engine::GameObject* MakeCanvas() {
    auto* go = engine::GameObject::Create("Canvas");
    go->AddComponent<engine::RectTransform>();
    go->AddComponent<engine::Canvas>();
    return go;
  }
  // An element centred at `centre` (canvas units from the lower-left corner) with an Image.
  engine::GameObject* MakeElement(const std::string& name, engine::GameObject* parent, engine::Vector2 centre,
                                  engine::Vector2 size) {
    auto* go = engine::GameObject::Create(name, parent->transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->AnchorMin = rt->AnchorMax = {0, 0};
    rt->SizeDelta = size;
    rt->AnchoredPosition = centre;
    go->AddComponent<engine::Image>();
    return go;
  }
  // Screen pixels (y down) of a canvas point at scale 1.
  static engine::Vector2 Px(float x, float yUp) { return {x, 1920 - yUp}; }

  void Press(engine::Vector2 at) { Send(engine::PointerPhase::Press, at); }
  void Move(engine::Vector2 at) { Send(engine::PointerPhase::Move, at); }
  void Release(engine::Vector2 at) { Send(engine::PointerPhase::Release, at); }
  void Tap(engine::Vector2 at) {
    Press(at);
    Release(at);
  }
  void Send(engine::PointerPhase phase, engine::Vector2 at) {
    es_->Inject(engine::PointerEvent{phase, 0, at});
    Step();
  }

  testing_support::TempDir dir_;
  std::unique_ptr<engine::EventSystem> es_;
};

}  // namespace screens_test
