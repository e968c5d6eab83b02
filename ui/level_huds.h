// The heads-up displays of the first mini-games, each a UISingleLevel with its own pieces:
//   UIRedLight      hold to run, drag to steer, a one-second clock that turns red at 00:10 with
//                   the blood alert, the red and green light indicators and the phase bar;
//   UIGlassBridge   a click on the left or right half of the screen picks that pane; before
//                   the level is ready the first click starts it; hint button and confetti;
//   UICarveCandy    the first click while the game is ready starts it; a one-second clock red
//                   from 00:09 that fails the level one second after 00:00;
//   UIBloodyFactory the caught-humans dots and the button handlers of hide and seek.
//
// Because the interface sits below the games, each display reaches its game through a small
// link class declared here that the game's level controller implements. A display whose game
// field is empty takes the level controller of its nearest ancestor.
//
// When in the frame: the one-second clocks are routines on game time; UIRedLight's hold-to-run
// runs in FixedUpdate. UIRedLight, UIGlassBridge and UICarveCandy replace the base start-up
// (the touch pad keeps taking touches, only the scalers are matched).
//
// Data format, beside UISingleLevel's (every member optional):
//   UIRedLight      { "progress": "#UIProgress", "greenLight": "#obj", "redLight": "#obj",
//                     "animClockBlinkin": "#animator", "game": "#level" }
//   UIGlassBridge   { "eConfetti": "#particles", "canvasBtnHint": "#group" }
// Buttons bind to the display: OnButtonRevive / OnButtonSkipRevive (every display, to the level's
// WatchAdsRevive / SkipRevive), UIGlassBridge OnButtonHint (the level's WatchAdsHint).
//   UICarveCandy    { "animClockBlinkin": "#animator", "txtTimer": "#text", "candyGame": "#level" }
//   UIBloodyFactory { "humanCaughtDots": ["#dot", ...] }
#pragma once

#include <vector>

#include "core/single_level_controller.h"
#include "platform/animation/animation.h"
#include "platform/render/effects.h"
#include "ui/single_level_ui.h"

namespace ui {

// ---- what the displays ask of their games ----

class RedLightLink : public core::SingleLevelController {
 public:
  static constexpr const char* TypeName() { return "RedLightLink"; }
  // Set by the display's clock when the time has run out, before it calls StopLevel().
  bool IsTimeOut = false;
  // The level waits for the player's first press.
  virtual bool IsReadyToStart() const = 0;
  virtual void OnStartLevelTap() = 0;
  // The joystick's move delta while the player drags after the start.
  virtual void OnControlDrag(const engine::Vector2& delta) = 0;
};

class GlassBridgeLink : public core::SingleLevelController {
 public:
  static constexpr const char* TypeName() { return "GlassBridgeLink"; }
  // 0 the left pane, 1 the right pane of the next pair.
  virtual void OnChooseStep(int index) = 0;
  // The hint button: a rewarded video, then the safe pane shows.
  virtual void WatchAdsHint() {}
};

class CandyCarveLink : public core::SingleLevelController {
 public:
  static constexpr const char* TypeName() { return "CandyCarveLink"; }
  virtual bool IsReadyToStart() const = 0;
  virtual void OnStartLevelTap() = 0;
  virtual void Fail() = 0;
};

// ---- the displays ----

class UIRedLight final : public UISingleLevel {
  SP_COMPONENT(UIRedLight)
 public:
  engine::Ref<UIProgress> progress;
  engine::Ref<engine::GameObject> greenLight, redLight;
  engine::Ref<engine::Animator> animClockBlinkin;
  engine::Ref<engine::Canvas> canvas;  // found at start-up
  engine::Ref<RedLightLink> game;      // empty: the nearest ancestor's level
  bool levelStarted = false;
  int32_t time = 0;  // [Units: s] whole seconds left
  bool isDragging = false;
  bool willHandleHoldFinger = false;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UIRedLight>& m);
  void Start() override;
  void Update() override {}  // no base clock: this display runs its own
  void FixedUpdate() override;

  RedLightLink* Game() const;
  void SetTouchPadActive(bool isActive);
  void StartClock(int time, RedLightLink* game);
  void AddTime(int time);
  void TurnLight(bool isRed, float lightDuration);
  void SetTutActive(int index, bool isActive);
  void Stop() override;

  void OnPointerDown(engine::PointerEventData* e) override;
  void OnDrag(engine::PointerEventData* e) override;
  void OnPointerUp(engine::PointerEventData* e) override;

 private:
  engine::Routine CoClockTick();
};

class UIGlassBridge final : public UISingleLevel {
  SP_COMPONENT(UIGlassBridge)
 public:
  engine::Ref<engine::ParticleSystem> eConfetti;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::CanvasGroup> canvasBtnHint;
  bool levelStarted = false;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UIGlassBridge>& m);
  void Start() override;

  GlassBridgeLink* Game() const;
  void ShowBtnHint();
  void HideBtnHint();
  void StartGame();
  void SetTutActive(int index, bool isActive);
  using UISingleLevel::Stop;
  void Stop(bool win);
  void HideRevivalOption() override;
  bool HasOwnStartPrompt() const override { return true; }  // tutorial 0
  void OnButtonHint();

  void OnPointerClick(engine::PointerEventData* e) override;
  void OnPointerDown(engine::PointerEventData*) override {}
  void OnPointerUp(engine::PointerEventData*) override {}
};

class UICarveCandy final : public UISingleLevel {
  SP_COMPONENT(UICarveCandy)
 public:
  engine::Ref<engine::Animator> animClockBlinkin;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::Text> txtTimer;
  engine::Ref<CandyCarveLink> candyGame;  // empty: the nearest ancestor's level
  int32_t time = 0;                       // [Units: s] whole seconds left

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UICarveCandy>& m);
  void Start() override;

  CandyCarveLink* Game() const;
  void StartTimer(int time);
  void Stop() override;
  bool HasOwnStartPrompt() const override { return true; }  // tutorial 2
  void OnPointerClick(engine::PointerEventData* e) override;

 private:
  engine::Routine CoClockTick();
};

class UIBloodyFactory final : public UISingleLevel {
  SP_COMPONENT(UIBloodyFactory)
 public:
  std::vector<engine::Ref<engine::GameObject>> humanCaughtDots;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UIBloodyFactory>& m);

  void UpdateHumanCaught(int numCaught);
  void OnButtonHide();
  void OnButtonPlayAsGrobble();
  void OnButtonSpeedUp(float speed);
};

}  // namespace ui
