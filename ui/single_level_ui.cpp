/*
 * Drives a level's display and reports back to the level controller that Game() finds.
 * OnRoleSelected starts a countdown coroutine that ends in StartGame, while StartClock arms the
 * clock that Update drains until TimeUp. ShowRevivalOption starts a timed cancel and two
 * coroutines: HideRevivalOption ends the first, StopAllRevivalRoutines the others, so taking an
 * offer down fully needs both. Pointer events go to the joystick first and reach the level only
 * after a press on a ready level has set isLevelStarted.
 */
#include "ui/single_level_ui.h"

#include <fmt/format.h>

#include "core/global_controller.h"
#include "core/sound_controller.h"
#include "core/stage_links.h"
#include "platform/base/log.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "ui/game_ui_controller.h"

namespace ui {

using engine::Tweens;

namespace {

// An empty link is skipped, so a template may leave out objects switched through here.
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
  if (engine::GameObject* g = go.Get()) g->SetActive(active);
}

void SetInGameUI(bool active) {
  if (core::StageScreens* s = core::StageScreens::Current()) s->SetInGameUIActive(active);
}

}  // namespace

// The strings are the keys used in template data, so renaming one cuts off the values stored under
// it. Runtime state such as canvases, asTick and the clock counters is not listed.
void UISingleLevel::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("theGame", theGame);
  v("gameCover", gameCover);
  v("gameIcon", gameIcon);
  v("txtGameTitle", txtGameTitle);
  v("txtClock", txtClock);
  v("txtCountDown", txtCountDown);
  v("txtDeathsCount", txtDeathsCount);
  v("timeOutText", timeOutText);
  v("txtRevivalDelayCount", txtRevivalDelayCount);
  v("revivalCountDownProgress", revivalCountDownProgress);
  v("tut", tut);
  v("canvasScalers", canvasScalers);
  v("timer", timer);
  v("timeFill", timeFill);
  v("touchPad", touchPad);
  v("sfxTick", sfxTick);
  v("joystick", joystick);
  v("canvasRevive", canvasRevive);
  v("canvasRoleOption", canvasRoleOption);
  v("btnSkipRevive", btnSkipRevive);
  v("uiToToggles", uiToToggles);
}

void UISingleLevel::Methods(engine::MethodTable<UISingleLevel>& m) {
  m.Add("ShowTut", &UISingleLevel::ShowTut);
  m.Add("HideTut", &UISingleLevel::HideTut);
  m.Add("ToggleUI", &UISingleLevel::ToggleUI);
  m.Add("HideRevivalOption", &UISingleLevel::HideRevivalOption);
  m.Add("StopAllRevivalRoutines", &UISingleLevel::StopAllRevivalRoutines);
  m.Add("OnButtonRevive", &UISingleLevel::OnButtonRevive);
  m.Add("OnButtonSkipRevive", &UISingleLevel::OnButtonSkipRevive);
}

void UISingleLevel::Awake() {
  // The level talks to its display through its `ui` link; a template that leaves it empty
  // gets the display nested under the level.
  if (core::SingleLevelController* game = Game())
    if (!game->ui) game->ui = this;
}

// The result is not cached: with theGame empty, the ancestors are searched on every call. It can
// be null, so callers check it.
core::SingleLevelController* UISingleLevel::Game() const {
  if (core::SingleLevelController* g = theGame.Get()) return g;
  return GetComponentInParent<core::SingleLevelController>();
}

void UISingleLevel::MatchScalers() {
  // A match of 0 scales by screen width, 1 by height.
  const float match = GameUIController::IsUIMatchWidth() ? 0.0f : 1.0f;
  for (auto& s : canvasScalers)
    if (engine::CanvasScaler* scaler = s.Get()) scaler->MatchWidthOrHeight = match;
}

void UISingleLevel::SetTouchPadRaycast(bool takesTouches) {
  if (engine::Image* pad = touchPad.Get()) pad->SetRaycastTarget(takesTouches);
}

void UISingleLevel::Start() {
  // The pad stays deaf to touches until OnRoleSelected turns it on.
  SetTouchPadRaycast(false);
  canvases.clear();
  // The search starts at the parent, so canvases beside this object are collected too, and true
  // includes inactive ones.
  if (const engine::Transform* parent = transform()->Parent())
    for (engine::Canvas* c : parent->gameObject()->GetComponentsInChildren<engine::Canvas>(true))
      canvases.emplace_back(c);
  MatchScalers();
  // Our canvases are screen overlays drawn after the 3D scene: there is no interface camera
  // to hand them.
}

void UISingleLevel::Update() {
  if (isTimeRunning) ClockFrame(engine::Time::DeltaTime());
}

// Each second is taken from seconds up front and then drained as 100 hundredths. From
// StartClock(2) with no hundredths left, the first frame shows 01, a second later 00, and after
// one more second time is up.
void UISingleLevel::ClockFrame(float dt) {
  // A second is spent when its hundredths are gone, give or take the rounding of summing
  // frame times (60 frames of 1/60 s leave a few millionths, which must not cost a frame).
  constexpr float kSpent = 0.001f;
  if (miliseconds <= kSpent) {
    miliseconds = 0;
    if (seconds <= 0) {
      seconds = 0;
      // Cleared before TimeUp, so a clock restarted from inside that call keeps running.
      isTimeRunning = false;
      if (core::SingleLevelController* game = Game()) game->TimeUp();
      PopTimeOutText();
      if (engine::Text* t = txtClock.Get()) t->SetText("00");
      return;
    }
    seconds -= 1;
    miliseconds = 100;
  }
  if (engine::Text* t = txtClock.Get()) t->SetText(fmt::format("{:02d}", static_cast<int>(seconds)));
  miliseconds -= dt * 100;
  totalMiliseconds -= dt * 100;
  // With a 30 s stage the total starts at 3000; after 15 s it is 1500 and the bar is at 0.5. The
  // check avoids dividing by a zero duration.
  if (engine::Image* fill = timeFill.Get())
    if (stageDuration > 0) fill->SetFillAmount(totalMiliseconds / (static_cast<float>(stageDuration) * 100));
}

// Fades the label from its current alpha to 1 in 0.1 s while it grows from nothing to full size in
// 0.3 s, overshooting slightly through OutBack.
void UISingleLevel::PopTimeOutText() {
  engine::Text* t = timeOutText.Get();
  if (!t) return;
  t->gameObject()->SetActive(true);
  engine::Transform* tr = t->transform();
  tr->SetLocalScale(engine::Vector3(0));
  // The tween holds a Ref, not the raw pointer, because the label may be destroyed before the fade
  // ends.
  engine::Ref<engine::Text> label(t);
  Tweens::Value(t->gameObject(), t->Color.w, 1, 0.1f, [label](float a) {
    if (label) label->SetAlpha(a);
  }).SetEase(engine::Ease::Linear);
  Tweens::Scale(tr, 1, 0.3f).SetEase(engine::Ease::OutBack);
}

void UISingleLevel::ToggleUI(bool isOn) {
  for (auto& o : uiToToggles) SetActive(o, isOn);
}

// Only the texture's name is used, as the sprite to show. A null icon leaves the image as it was,
// and the title is ignored.
void UISingleLevel::Intro(const std::shared_ptr<engine::Texture>& icon, const std::string& /*gameTitle*/) {
  engine::Image* image = gameIcon.Get();
  if (!image || !icon) return;
  image->SetSprite(icon->Name());
}

void UISingleLevel::ShowRoleOption() {
  engine::CanvasGroup* g = canvasRoleOption.Get();
  if (!g) return;
  engine::Ref<engine::CanvasGroup> group(g);
  FadeGroup(g, 1, 0.2f, [group] {
    if (group) SetGroup(group.Get(), group->Alpha, true);
  });
}

void UISingleLevel::OnRoleSelected(int startCountdown) {
  // Must be set before the coroutine starts, since CoCountdown reads its number from this member.
  countdown = startCountdown;
  SetTouchPadRaycast(true);
  ShowTut(0);
  if (engine::CanvasGroup* g = canvasRoleOption.Get()) {
    engine::Ref<engine::CanvasGroup> group(g);
    FadeGroup(g, 0, 0.2f, [group] {
      if (group) SetGroup(group.Get(), group->Alpha, false);
    });
  }
  StartCoroutine("CoCountdown", CoCountdown());
}

// A start of 3 shows 3, 2 and 1 for a second each, with a tick after each, then hides the label
// and calls StartGame. A start of 0 or less still waits one second.
engine::Routine UISingleLevel::CoCountdown() {
  for (;;) {
    if (engine::Text* t = txtCountDown.Get()) {
      t->gameObject()->SetActive(true);
      t->SetText("TIME TO HIDE \n<size=200>" + std::to_string(countdown) + "</size>");
    }
    co_await engine::WaitForSeconds{1};
    countdown -= 1;
    PlayTick();
    if (countdown <= 0) {
      if (engine::Text* t = txtCountDown.Get()) t->gameObject()->SetActive(false);
      if (core::SingleLevelController* game = Game()) game->StartGame();
      co_return;
    }
  }
}

void UISingleLevel::PlayTick() {
  if (core::SoundController* s = core::SoundController::Instance()) s->PlaySingle(sfxTick.asset, 1, false, 1, 1);
}

// A time of 90 sets the total to 9000 hundredths. The total feeds only the fill bar; seconds and
// miliseconds decide when time runs out.
void UISingleLevel::StartClock(int time) {
  stageDuration = time;
  totalMiliseconds = static_cast<float>(time) * 100;
  seconds = static_cast<float>(time);
  SetActive(timer, true);
  isTimeRunning = true;
}

// Leaves the remaining time in the counters; clearing isTimeRunning is what halts them.
void UISingleLevel::Stop() {
  isTimeRunning = false;
  if (engine::AudioSource* a = asTick.Get()) a->Stop();
  SetActive(timer, false);
}

// A bad index logs a warning and changes nothing. OnRoleSelected and OnPointerDown use panel 0, so
// a display without panels still works.
void UISingleLevel::SetTut(int index, bool active) {
  if (index < 0 || index >= static_cast<int>(tut.size())) {
    engine::LogWarning("{}: no tutorial panel {} (the display has {})", name(), index, tut.size());
    return;
  }
  SetActive(tut[index], active);
}

void UISingleLevel::ShowTut(int index) { SetTut(index, true); }
void UISingleLevel::HideTut(int index) { SetTut(index, false); }

// ---- revive offer ----

void UISingleLevel::ShowRevivalOption(std::function<void()> onCancel, int cancelDelay) {
  // On an inactive display nothing is started and onCancel is never called.
  if (!gameObject()->ActiveInHierarchy()) return;
  revivalCancelDelayCount = cancelDelay;
  if (engine::CanvasGroup* g = canvasRevive.Get()) {
    engine::Ref<engine::CanvasGroup> group(g);
    FadeGroup(
        g, 1, 0.2f,
        [group] {
          if (group) SetGroup(group.Get(), group->Alpha, true);
        },
        true);
  }
  if (core::GlobalController* global = core::GlobalController::Instance()) global->ShowMREC();
  UIProgress* bar = revivalCountDownProgress.Get();
  // onCancel moves into either the bar or the delayed call, never both, so an offer has a single
  // source of self-cancel.
  if (bar && bar->fill) {
    bar->SetProgress(0, 0, static_cast<float>(cancelDelay), std::move(onCancel), true);
  } else if (onCancel) {
    // Without a bar that can run, the offer still cancels itself on time.
    engine::Ref<UISingleLevel> self(this);
    fallbackCancel_ = Tweens::DelayedCall(gameObject(), static_cast<float>(cancelDelay), [self, cancel = std::move(onCancel)] {
                        // The id is cleared before cancel runs, because cancel may lead to
                        // HideRevivalOption, which would otherwise try to cancel the call in
                        // progress.
                        if (self) self->fallbackCancel_ = {};
                        cancel();
                      })
                          .SetIgnoreTimeScale(true)
                          .Id();
  }
  reviveOptionCountDownRoutine = StartCoroutine(CoReviveCountDown(cancelDelay));
  SetInGameUI(false);
  StartCoroutine("CoShowSkipRevive", CoShowSkipRevive());
}

// Updates only the number: a count of 5 writes 4, 3, 2, 1, 0, a second apart. The cancel itself
// comes from the bar or the delayed call.
engine::Routine UISingleLevel::CoReviveCountDown(int count) {
  while (count > 0) {
    co_await engine::WaitForSecondsRealtime{1};
    count -= 1;
    revivalCancelDelayCount = count;
    if (engine::Text* t = txtRevivalDelayCount.Get()) t->SetText(std::to_string(count));
  }
}

// Stopping this routine within the three seconds keeps the skip button from being switched on.
engine::Routine UISingleLevel::CoShowSkipRevive() {
  co_await engine::WaitForSecondsRealtime{3};
  SetActive(btnSkipRevive, true);
}

// Each routine is stopped the way it was started, one by handle and one by name. The start
// countdown is not touched.
void UISingleLevel::StopAllRevivalRoutines() {
  StopCoroutine(reviveOptionCountDownRoutine);
  StopCoroutine("CoShowSkipRevive");
}

void UISingleLevel::HideRevivalOption() {
  if (engine::CanvasGroup* g = canvasRevive.Get()) {
    // Input is cut before the fade, so the buttons cannot be pressed during its 0.2 s.
    g->SetBlocksRaycasts(false);
    g->SetInteractable(false);
    FadeGroup(g, 0, 0.2f, {}, true);
  }
  if (core::GlobalController* global = core::GlobalController::Instance()) global->ShowBanner();
  if (UIProgress* bar = revivalCountDownProgress.Get()) bar->Stop();
  // Without this, a hidden offer shown without a bar would still call its cancel later. Resetting
  // the id makes a second hide harmless.
  if (!fallbackCancel_.IsNull()) Tweens::Cancel(fallbackCancel_);
  fallbackCancel_ = {};
  SetInGameUI(true);
}

void UISingleLevel::OnButtonRevive() {
  if (core::SingleLevelController* g = Game()) g->WatchAdsRevive();
}

void UISingleLevel::OnButtonSkipRevive() {
  if (core::SingleLevelController* g = Game()) g->SkipRevive();
}

// ---- touch pad ----

void UISingleLevel::OnPointerClick(engine::PointerEventData*) {}
// Nothing is needed here, as the release is handled in OnPointerUp.
void UISingleLevel::OnEndDrag(engine::PointerEventData*) {}

// The first press while the level is ready starts play and hides panel 0. Earlier presses move
// only the stick, and without a joystick isLevelStarted stays false.
void UISingleLevel::OnPointerDown(engine::PointerEventData* e) {
  engine::Joystick* stick = joystick.Get();
  if (!stick) return;
  stick->OnPointerDown(e);
  core::SingleLevelController* game = Game();
  if (!isLevelStarted && game && game->IsLevelReady()) {
    isLevelStarted = true;
    HideTut(0);
  }
}

void UISingleLevel::OnBeginDrag(engine::PointerEventData* e) {
  engine::Joystick* stick = joystick.Get();
  if (!stick) return;
  stick->SetEnabled(true);
  // Releasing and pressing again makes the drag begin from a fresh press at this event. The calls
  // go straight to the stick, so the level sees no release.
  stick->OnPointerUp(e);
  stick->OnPointerDown(e);
}

void UISingleLevel::OnDrag(engine::PointerEventData* e) {
  engine::Joystick* stick = joystick.Get();
  if (!stick) return;
  // The stick must take the event first, because the level is given the delta read from it
  // afterwards.
  stick->OnDrag(e);
  if (!isLevelStarted) return;
  if (core::SingleLevelController* game = Game()) game->HandleJoystickControl(stick->GetMoveDelta());
}

void UISingleLevel::OnPointerUp(engine::PointerEventData* e) {
  engine::Joystick* stick = joystick.Get();
  if (!stick) return;
  // The stick is released even before play has started; the level hears of it only once
  // isLevelStarted is set.
  stick->OnPointerUp(e);
  if (!isLevelStarted) return;
  if (core::SingleLevelController* game = Game()) game->HandleJoystickRelease();
}

}  // namespace ui
