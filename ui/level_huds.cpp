/*
 * Turns presses, drags and button clicks into calls on the mini-game being played, and shows its
 * clock, lights, hints and counts. A display looks its level up afresh for each event, and without
 * one it makes no level call. The two clocks are one-second routines that Stop ends; one left to
 * run out reports the time-out to the level itself. Where a first press or click starts the level,
 * a flag remembers it so that the start is signalled once.
 */
#include "ui/level_huds.h"

#include <fmt/format.h>

#include "core/camera_controller.h"
#include "core/stage_controller.h"
#include "core/touch_controller.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"
#include "ui/game_ui_controller.h"

namespace ui {

namespace {

constexpr engine::Vector4 kClockRed{1, 0, 0, 1};

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
  if (engine::GameObject* g = go.Get()) g->SetActive(active);
}

// The minute part is fixed text, so only 0 to 59 read as clock times: 7 gives 00:07.
std::string ClockText(int time) { return fmt::format("00:{:02d}", time); }

void SetBloodAlert(bool active) {
  if (GameUIController* g = GameUIController::Instance()) g->SetBloodAlertActive(active);
}

// The level of a display: its own field, else the nearest ancestor's level controller of that
// kind.
template <class Link>
Link* LinkOf(const engine::Ref<Link>& field, const engine::Component& display) {
  if (Link* l = field.Get()) return l;
  return display.GetComponentInParent<Link>();
}

// Methods every display offers to data (button bindings, event calls).
template <class T>
void AddBaseMethods(engine::MethodTable<T>& m) {
  // The strings are the names data binds to. &T:: picks a display's own version where it declares
  // one, as UIGlassBridge does with HideRevivalOption.
  m.Add("ShowTut", &T::ShowTut);
  m.Add("HideTut", &T::HideTut);
  m.Add("ToggleUI", &T::ToggleUI);
  m.Add("HideRevivalOption", &T::HideRevivalOption);
  m.Add("StopAllRevivalRoutines", &T::StopAllRevivalRoutines);
  m.Add("OnButtonRevive", &T::OnButtonRevive);
  m.Add("OnButtonSkipRevive", &T::OnButtonSkipRevive);
}

}  // namespace

// ---- UIRedLight ----

void UIRedLight::Fields(engine::FieldVisitor& v) {
  UISingleLevel::Fields(v);
  v("progress", progress);
  v("greenLight", greenLight);
  v("redLight", redLight);
  v("animClockBlinkin", animClockBlinkin);
  v("game", game);
}

void UIRedLight::Methods(engine::MethodTable<UIRedLight>& m) {
  AddBaseMethods(m);
  m.Add("SetTouchPadActive", &UIRedLight::SetTouchPadActive);
}

void UIRedLight::Start() {
  canvas = GetComponent<engine::Canvas>();
  MatchScalers();
}

RedLightLink* UIRedLight::Game() const { return LinkOf(game, *this); }

void UIRedLight::SetTouchPadActive(bool isActive) { SetTouchPadRaycast(isActive); }

void UIRedLight::StartClock(int startTime, RedLightLink* level) {
  time = startTime;
  if (level) game = level;
  if (engine::Text* t = txtClock.Get()) t->SetText(ClockText(time));
  // One clock at a time: a restart replaces the running one.
  StopCoroutine("CoClockTick");
  StartCoroutine("CoClockTick", CoClockTick());
}

// The running routine picks the new value up on its next tick, so no restart is needed.
void UIRedLight::AddTime(int seconds) { time += seconds; }

// After StartClock(2) the label reads 00:02 at once, 00:01 after one second and 00:00 after two.
// The third tick makes time -1 and ends the level, so the player keeps the whole second in which
// 00:00 shows.
engine::Routine UIRedLight::CoClockTick() {
  for (;;) {
    co_await engine::WaitForSeconds{1};
    time -= 1;
    if (time < 0) {
      if (RedLightLink* g = Game()) {
        g->IsTimeOut = true;
        g->StopLevel();
      }
      co_return;
    }
    engine::Text* t = txtClock.Get();
    if (t) t->SetText(ClockText(time));
    if (time == 0)
      if (engine::Animator* a = animClockBlinkin.Get()) a->SetEnabled(true);
    // Equality raises the alert on the tick that lands on ten, not on each later one. A clock
    // started at 10 goes straight to 9 and passes this by.
    if (time == 10) {
      if (t) t->Color = kClockRed;
      SetBloodAlert(true);
    }
  }
}

// The bar heads for full on red and for empty on green.
void UIRedLight::TurnLight(bool isRed, float lightDuration) {
  SetActive(redLight, isRed);
  SetActive(greenLight, !isRed);
  if (UIProgress* p = progress.Get()) p->SetProgress(isRed ? 1.0f : 0.0f, 0, lightDuration, nullptr, false);
}

void UIRedLight::SetTutActive(int index, bool isActive) { SetTut(index, isActive); }

// The clock has to end here: a later tick could raise the blood alert again or call StopLevel on a
// level already stopped.
void UIRedLight::Stop() {
  SetBloodAlert(false);
  StopCoroutine("CoClockTick");
  for (auto& o : uiToToggles) SetActive(o, false);
}

// The press that starts the level also goes on to the joystick, so one finger can start, hold and
// steer without lifting. Before the level is ready a press has no effect, because levelStarted is
// still false.
void UIRedLight::OnPointerDown(engine::PointerEventData* e) {
  RedLightLink* g = Game();
  if (g && g->IsReadyToStart()) {
    if (!levelStarted) {
      levelStarted = true;
      g->OnStartLevelTap();
    }
    if (engine::Joystick* stick = joystick.Get()) stick->OnPointerDown(e);
  }
  if (levelStarted) willHandleHoldFinger = true;
}

void UIRedLight::FixedUpdate() {
  // A finger held still means straight ahead, {0, 1}, on each fixed step until a drag takes over
  // or the finger lifts.
  if (!willHandleHoldFinger || isDragging) return;
  if (core::Steerable* s = core::MainSteerable()) s->HandleControl({0, 1});
}

void UIRedLight::OnDrag(engine::PointerEventData* e) {
  // Set before the joystick is checked, so a drag ends the straight push from FixedUpdate even
  // when no delta can be sent. It stays set while the finger rests, until the release.
  isDragging = true;
  engine::Joystick* stick = joystick.Get();
  if (!stick) return;
  stick->OnDrag(e);
  if (!levelStarted) return;
  if (RedLightLink* g = Game()) g->OnControlDrag(stick->GetMoveDelta());
}

// levelStarted is left alone, so the next press resumes the run without a second OnStartLevelTap.
void UIRedLight::OnPointerUp(engine::PointerEventData* e) {
  if (engine::Joystick* stick = joystick.Get()) stick->OnPointerUp(e);
  if (core::Steerable* s = core::MainSteerable()) s->OnRelease(0);
  isDragging = false;
  willHandleHoldFinger = false;
}

// ---- UIGlassBridge ----

void UIGlassBridge::Fields(engine::FieldVisitor& v) {
  UISingleLevel::Fields(v);
  v("eConfetti", eConfetti);
  v("canvasBtnHint", canvasBtnHint);
}

void UIGlassBridge::Methods(engine::MethodTable<UIGlassBridge>& m) {
  AddBaseMethods(m);
  m.Add("ShowBtnHint", &UIGlassBridge::ShowBtnHint);
  m.Add("HideBtnHint", &UIGlassBridge::HideBtnHint);
  m.Add("OnButtonHint", &UIGlassBridge::OnButtonHint);
}

void UIGlassBridge::Start() {
  canvas = GetComponent<engine::Canvas>();
  MatchScalers();
}

GlassBridgeLink* UIGlassBridge::Game() const {
  // A level of another kind in theGame makes the cast give null, and the ancestors are searched
  // instead.
  if (auto* g = dynamic_cast<GlassBridgeLink*>(theGame.Get())) return g;
  return GetComponentInParent<GlassBridgeLink>();
}

void UIGlassBridge::ShowBtnHint() {
  engine::CanvasGroup* c = canvasBtnHint.Get();
  if (!c) return;
  // The callback runs after this method has returned, so it holds a Ref it can test rather than a
  // bare pointer. Handing the group its own Alpha keeps the opacity the fade reached and changes
  // only the flag.
  engine::Ref<engine::CanvasGroup> group(c);
  FadeGroup(c, 1, 0.2f, [group] {
    if (group) SetGroup(group.Get(), group->Alpha, true);
  });
}

void UIGlassBridge::HideBtnHint() {
  engine::CanvasGroup* c = canvasBtnHint.Get();
  if (!c) return;
  engine::Ref<engine::CanvasGroup> group(c);
  FadeGroup(c, 0, 0.2f, [group] {
    if (group) SetGroup(group.Get(), group->Alpha, false);
  });
}

void UIGlassBridge::StartGame() {
  if (engine::Image* pad = touchPad.Get()) pad->gameObject()->SetActive(true);
}

void UIGlassBridge::SetTutActive(int index, bool isActive) { SetTut(index, isActive); }

void UIGlassBridge::Stop(bool win) {
  if (engine::Image* pad = touchPad.Get()) pad->gameObject()->SetActive(false);
  HideBtnHint();
  if (win)
    if (engine::ParticleSystem* p = eConfetti.Get()) p->Play();
}

// Brings back the hint button that Stop(bool) fades out.
void UIGlassBridge::HideRevivalOption() {
  UISingleLevel::HideRevivalOption();
  ShowBtnHint();
}

void UIGlassBridge::OnButtonHint() {
  if (GlassBridgeLink* g = Game()) g->WatchAdsHint();
}

// Serves two phases. Until the level is ready, the first click starts the stage and picks no pane,
// and further clicks do nothing. After that each click picks a pane: on a screen 1080 wide with no
// interface camera, x = 300 gives -240 and pane 0, x = 800 gives 260 and pane 1, and the exact
// middle counts as right.
void UIGlassBridge::OnPointerClick(engine::PointerEventData* e) {
  GlassBridgeLink* g = Game();
  if (g && g->IsLevelReady()) {
    if (!e) return;
    // The interface camera is centred on x = 0, so its world x splits the screen in halves;
    // without one, the screen's own middle does.
    float x = e->position.x - engine::Canvas::ScreenSize().x * 0.5f;
    if (core::CameraController* cams = core::CameraController::Instance())
      if (engine::Camera* cam = cams->UICamera.Get()) x = cam->ScreenToWorldPoint({e->position.x, e->position.y, 0}).x;
    g->OnChooseStep(x >= 0 ? 1 : 0);
    return;
  }
  if (levelStarted) return;
  levelStarted = true;
  if (core::StageController* stage = core::StageController::Instance()) stage->StartLevel();
}

// ---- UICarveCandy ----

void UICarveCandy::Fields(engine::FieldVisitor& v) {
  UISingleLevel::Fields(v);
  v("animClockBlinkin", animClockBlinkin);
  v("txtTimer", txtTimer);
  v("candyGame", candyGame);
}

void UICarveCandy::Methods(engine::MethodTable<UICarveCandy>& m) { AddBaseMethods(m); }

void UICarveCandy::Start() {
  canvas = GetComponent<engine::Canvas>();
  MatchScalers();
}

CandyCarveLink* UICarveCandy::Game() const { return LinkOf(candyGame, *this); }

void UICarveCandy::StartTimer(int startTime) {
  time = startTime;
  SetActive(timer, true);
  if (engine::Text* t = txtTimer.Get()) t->SetText(ClockText(time));
  StopCoroutine("CoClockTick");
  StartCoroutine("CoClockTick", CoClockTick());
}

void UICarveCandy::Stop() {
  for (auto& o : uiToToggles) SetActive(o, false);
  StopCoroutine("CoClockTick");
}

engine::Routine UICarveCandy::CoClockTick() {
  for (;;) {
    co_await engine::WaitForSeconds{1};
    time -= 1;
    // Tested before the label is written, so -1 is not shown.
    if (time < 0) {
      if (CandyCarveLink* g = Game()) g->Fail();
      co_return;
    }
    engine::Text* t = txtClock.Get();
    if (t) t->SetText(ClockText(time));
    if (time == 0)
      if (engine::Animator* a = animClockBlinkin.Get()) a->SetEnabled(true);
    // A range, not an equality: a clock started at 5 turns red on its first tick, at 4.
    if (time <= 9 && t) t->Color = kClockRed;
  }
}

// A click before the game is ready is dropped without setting the flag, so it does not use up the
// start.
void UICarveCandy::OnPointerClick(engine::PointerEventData*) {
  if (isLevelStarted) return;
  CandyCarveLink* g = Game();
  if (!g || !g->IsReadyToStart()) return;
  isLevelStarted = true;
  g->OnStartLevelTap();
  HideTut(2);
}

// ---- UIBloodyFactory ----

void UIBloodyFactory::Fields(engine::FieldVisitor& v) {
  UISingleLevel::Fields(v);
  v("humanCaughtDots", humanCaughtDots);
}

void UIBloodyFactory::Methods(engine::MethodTable<UIBloodyFactory>& m) {
  AddBaseMethods(m);
  m.Add("OnButtonHide", &UIBloodyFactory::OnButtonHide);
  m.Add("OnButtonPlayAsGrobble", &UIBloodyFactory::OnButtonPlayAsGrobble);
  m.Add("OnButtonSpeedUp", &UIBloodyFactory::OnButtonSpeedUp);
  m.Add("UpdateHumanCaught", &UIBloodyFactory::UpdateHumanCaught);
}

void UIBloodyFactory::UpdateHumanCaught(int numCaught) {
  // With five dots and numCaught 2, dots 0 and 1 are on and the rest off; a count above five
  // lights all. The comparison is signed, so a negative count lights none.
  for (size_t i = 0; i < humanCaughtDots.size(); ++i) SetActive(humanCaughtDots[i], static_cast<int>(i) < numCaught);
}

void UIBloodyFactory::OnButtonHide() {
  if (core::SingleLevelController* g = Game()) g->ChooseRole(core::CharacterRole::Hide);
}

// Unlike OnButtonHide, which sets its role directly, this and the speed-up go through the level's
// WatchAds calls.
void UIBloodyFactory::OnButtonPlayAsGrobble() {
  if (core::SingleLevelController* g = Game()) g->WatchAdsChooseRole(core::CharacterRole::Killer);
}

void UIBloodyFactory::OnButtonSpeedUp(float speed) {
  if (core::SingleLevelController* g = Game()) g->WatchAdsSpeedUp(speed);
}

}  // namespace ui
