// The in-level heads-up display every level template carries beside its level controller: the
// game icon at the intro, the role-choice panel and the hiding countdown, the level clock with
// its fill bar and time-out label, numbered tutorial panels, the floating joystick fed from a
// screen-wide touch pad (and from it the level), and the revive offer with its own countdown,
// self-cancel and late skip button.
//
// Who owns what: a component on the level's interface canvas (nested as "UI/HUD/..." in the
// level template); the touch pad is a raycast-target Image under it, so its pointer events reach
// this component. It talks to its level (`theGame`, else the nearest ancestor's level
// controller) and to the screen manager, the ad facade and the sound controller when present.
//
// When in the frame: Start sets up the canvases; Update runs the clock on game time (it stands
// still at time scale 0); the countdown routine runs on game time; the revive offer's fades,
// bar, label and skip-button delay run on real time, because levels freeze the game meanwhile.
// Specialisations (ui/level_huds.h) that declare their own Start or Update replace these.
//
// Data format (every member optional):
//   UISingleLevel { "theGame": "#level", "gameCover": "#group", "gameIcon": "#img",
//     "txtGameTitle", "txtClock", "txtCountDown", "txtDeathsCount", "timeOutText",
//     "txtRevivalDelayCount": "#text", "revivalCountDownProgress": "#UIProgress",
//     "tut": ["#t0", ...], "canvasScalers": ["#scaler", ...], "timer": "#obj",
//     "timeFill": "#img", "touchPad": "#img", "sfxTick": "sounds/tick.wav",
//     "joystick": "#joystick", "canvasRevive": "#group", "canvasRoleOption": "#group",
//     "btnSkipRevive": "#obj", "uiToToggles": ["#obj", ...] }
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/single_level_controller.h"
#include "platform/audio/audio.h"
#include "platform/render/texture.h"
#include "platform/time/routine.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "ui/dialogs.h"

namespace ui {

class UISingleLevel : public core::LevelInterface,
                      public engine::IPointerClickHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IEndDragHandler {
  SP_COMPONENT(UISingleLevel)
 public:
  // ---- template values ----
  engine::Ref<core::SingleLevelController> theGame;  // empty: the nearest ancestor's level
  engine::Ref<engine::CanvasGroup> gameCover;
  engine::Ref<engine::Image> gameIcon;
  engine::Ref<engine::Text> txtGameTitle;
  engine::Ref<engine::Text> txtClock;
  engine::Ref<engine::Text> txtCountDown;
  engine::Ref<engine::Text> txtDeathsCount;
  engine::Ref<engine::Text> timeOutText;
  engine::Ref<engine::Text> txtRevivalDelayCount;
  engine::Ref<UIProgress> revivalCountDownProgress;
  std::vector<engine::Ref<engine::GameObject>> tut;
  std::vector<engine::Ref<engine::CanvasScaler>> canvasScalers;
  std::vector<engine::Ref<engine::Canvas>> canvases;  // collected at start
  engine::Ref<engine::GameObject> timer;
  engine::Ref<engine::Image> timeFill;
  engine::Ref<engine::Image> touchPad;
  engine::AssetRef<engine::AudioClip> sfxTick;
  engine::Ref<engine::Joystick> joystick;
  engine::Ref<engine::CanvasGroup> canvasRevive;
  engine::Ref<engine::CanvasGroup> canvasRoleOption;
  engine::Ref<engine::GameObject> btnSkipRevive;
  std::vector<engine::Ref<engine::GameObject>> uiToToggles;

  // ---- state ----
  bool isLevelStarted = false;
  bool isTimeRunning = false;
  float totalMiliseconds = 0;  // hundredths of a second left in the level
  float seconds = 0;           // whole seconds on the clock
  float miliseconds = 0;       // hundredths left in the current second [Limit: 0..100]
  int32_t stageDuration = 0;   // [Units: s]
  int32_t countdown = 0;
  engine::Ref<engine::AudioSource> asTick;  // a playing tick a specialisation started
  int32_t revivalCancelDelayCount = 0;      // [Units: s]
  engine::RoutineHandle reviveOptionCountDownRoutine;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UISingleLevel>& m);
  void Awake() override;
  void Start() override;
  void Update() override;

  // The level this display drives: `theGame`, or the level controller of the nearest ancestor.
  core::SingleLevelController* Game() const;

  // core::LevelInterface
  void ToggleUI(bool isOn) override;
  void StopAllRevivalRoutines() override;

  void Intro(const std::shared_ptr<engine::Texture>& icon, const std::string& gameTitle);
  void ShowRoleOption();
  void OnRoleSelected(int startCountdown);
  void StartClock(int time);  // [Units: s]
  virtual void Stop();
  // The display brings its own start prompt (a "TAP TO START" tutorial the level shows): the
  // screens' shared start overlay then stays hidden, so one prompt shows.
  virtual bool HasOwnStartPrompt() const { return false; }
  void ShowTut(int index);
  void HideTut(int index);

  // The revive offer: cancels itself after `cancelDelay` seconds of real time by calling
  // `onCancel`, exactly as a skip would.
  virtual void ShowRevivalOption(std::function<void()> onCancel, int cancelDelay);
  virtual void HideRevivalOption();
  // The revive panel's buttons: the level's WatchAdsRevive and SkipRevive.
  void OnButtonRevive();
  void OnButtonSkipRevive();

  // Touch-pad events (null events are accepted: the level forces a release with none).
  void OnPointerClick(engine::PointerEventData* e) override;
  void OnBeginDrag(engine::PointerEventData* e) override;
  void OnDrag(engine::PointerEventData* e) override;
  void OnPointerDown(engine::PointerEventData* e) override;
  void OnPointerUp(engine::PointerEventData* e) override;
  void OnEndDrag(engine::PointerEventData* e) override;

 protected:
  // Start-up shared by the displays that keep their touch pad on and only set up their own
  // canvas: the scalers follow the screen shape.
  void MatchScalers();
  void SetTut(int index, bool active);
  void PlayTick();
  // Sets the touch pad's hit-testing.
  void SetTouchPadRaycast(bool takesTouches);

 private:
  engine::Routine CoCountdown();
  engine::Routine CoReviveCountDown(int count);
  engine::Routine CoShowSkipRevive();
  void ClockFrame(float dt);
  void PopTimeOutText();
  engine::TweenId fallbackCancel_;  // the self-cancel of an offer shown without a bar
};

}  // namespace ui
