/*
 * Fades, scales and fills the dialogs' elements with tweens and writes the player's choices to the
 * settings. FadeGroup and SetGroup carry the opacity and touch changes, and the end step of a fade
 * drives what follows, such as deactivating the rate dialog or bringing the banner back. Steps
 * that run later hold a Ref and test it, since a dialog may be destroyed while a tween is under
 * way. The switch states live in GlobalController's statics and in Prefs: UISettings::Show copies
 * the statics to the toggles, and the listeners bound in Start write changes back to both.
 */
#include "ui/dialogs.h"

#include "core/constants.h"
#include "core/global_controller.h"
#include "core/sound_controller.h"
#include "core/stage_controller.h"
#include "platform/base/log.h"
#include "platform/object/persistent_event.h"
#include "platform/storage/settings_store.h"

namespace ui {

using core::GlobalController;
using engine::Tweens;
namespace Key = core::Constants::Key;

engine::TweenHandle FadeGroup(engine::CanvasGroup* group, float to, float duration, std::function<void()> then,
                              bool realTime) {
  // With no group there is nothing to wait for, so the end step runs at once and the caller's
  // sequence still completes, as in UIRateUs::Close on a dialog without a canvas.
  if (!group) {
    if (then) then();
    return {};
  }
  engine::Ref<engine::CanvasGroup> g(group);
  // The tween belongs to the group's object, so cancelling by that object stops the fade, as
  // GameUIController::HideConfirmExit does.
  auto h = Tweens::ValueFrom(
      group->gameObject(), [g] { return g ? g->Alpha : 0.0f; }, to, duration,
      [g](float a) {
        if (g) g->SetAlpha(a);
      });
  h.SetEase(engine::Ease::Linear).SetIgnoreTimeScale(realTime);
  if (then) h.SetOnComplete(std::move(then));
  return h;
}

// Takes effect at once but does not cancel a running fade, whose next step would overwrite the
// alpha set here.
void SetGroup(engine::CanvasGroup* group, float alpha, bool takesTouches) {
  if (!group) return;
  group->SetAlpha(alpha);
  group->SetBlocksRaycasts(takesTouches);
  group->SetInteractable(takesTouches);
}

namespace {
// Without a stage controller the level counts as not over, so the settings can still open.
bool LevelIsOver() {
  core::StageController* stage = core::StageController::Instance();
  return stage && stage->IsOver;
}
// Counts from the front: with 5 stars and shown = 3, indexes 0 to 2 are on and 3 and 4 off. The
// index is cast to int so that a negative count hides them all instead of turning into a huge
// unsigned number.
void ShowStars(const std::vector<engine::Ref<engine::GameObject>>& stars, int shown) {
  for (size_t i = 0; i < stars.size(); ++i)
    if (engine::GameObject* s = stars[i].Get()) s->SetActive(static_cast<int>(i) < shown);
}
}  // namespace

// ---- UIProgress ----

void UIProgress::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("fill", fill);
  v("starsPass", starsPass);
}

void UIProgress::Methods(engine::MethodTable<UIProgress>& m) {
  m.Add("SetValue", &UIProgress::SetValue);
  m.Add("Stop", &UIProgress::Stop);
}

float UIProgress::Value() const { return fill ? fill->FillAmount : 0.0f; }

void UIProgress::SetProgress(float amount, int starPass, float duration, std::function<void()> callback,
                             bool ignoreTimeScale) {
  ShowStars(starsPass, starPass);
  engine::Image* img = fill.Get();
  if (!img) {
    engine::LogWarning("UIProgress on '{}' has no fill image; the bar cannot move", gameObject()->Name());
    return;
  }
  // The old tween has to go before either path: it would overwrite a jump on its next step, or
  // compete with the new tween for the fill.
  Stop();
  if (duration <= 0) {
    img->SetFillAmount(amount);
    return;
  }
  engine::Ref<engine::Image> image(img);
  auto h = Tweens::ValueFrom(
      gameObject(), [image] { return image ? image->FillAmount : 0.0f; }, amount, duration,
      [image](float f) {
        if (image) image->SetFillAmount(f);
      });
  h.SetEase(engine::Ease::Linear).SetIgnoreTimeScale(ignoreTimeScale);
  if (callback) h.SetOnComplete(std::move(callback));
  tweenID = h.Id();
}

void UIProgress::Stop() {
  if (!tweenID.IsNull()) Tweens::Cancel(tweenID, false);
  // Clearing the id makes a second Stop do nothing.
  tweenID = {};
}

// ---- PopUp ----

void PopUp::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("bg", bg);
  v("content", content);
  v("txtContent", txtContent);
  v("callButton", callButton);
  v("yesButton", yesButton);
  v("onShown", onShown);
}

void PopUp::Methods(engine::MethodTable<PopUp>& m) {
  m.Add("Show", &PopUp::Show);
  m.Add("Hide", &PopUp::Hide);
  m.Add("OnCallback", &PopUp::OnCallback);
}

void PopUp::Show() {
  if (UIButton* b = callButton.Get()) b->SetEnabled(false);
  if (engine::Image* img = bg.Get()) {
    img->gameObject()->SetActive(true);
    img->Color = {0, 0, 0, 0.8f};
  }
  engine::CanvasGroup* c = content.Get();
  if (c) {
    c->SetBlocksRaycasts(true);
    c->SetInteractable(true);
    // Starts at about 0.91 of full size and grows to 1 in 0.1 s, while the opacity arrives sooner,
    // in 0.05 s.
    c->transform()->SetLocalScale(engine::Vector3(1 / 1.1f));
  }
  // The bound calls run before the tweens start, so text they set is in place as the content fades
  // in.
  engine::InvokeEvent(onShown);
  if (c) {
    Tweens::Scale(c->transform(), 1.0f, 0.1f).SetEase(engine::Ease::OutQuad).SetIgnoreTimeScale(true);
    FadeGroup(c, 1, 0.05f, {}, true);
  }
  if (GlobalController* g = GlobalController::Instance()) g->HideBanner();
}

void PopUp::Hide() {
  engine::CanvasGroup* c = content.Get();
  engine::Ref<PopUp> self(this);
  // Shared by both ways out: at once when there is no content, otherwise when the 0.1 s fade ends.
  // The call button disabled by Show comes back only here, so it cannot reopen the pop-up halfway
  // through closing.
  auto finish = [self] {
    if (!self) return;
    if (engine::Image* img = self->bg.Get()) img->gameObject()->SetActive(false);
    if (UIButton* b = self->callButton.Get()) b->SetEnabled(true);
    if (GlobalController* g = GlobalController::Instance()) g->ShowBanner();
  };
  if (engine::Image* img = bg.Get()) img->Color.w = 0;
  if (!c) {
    finish();
    return;
  }
  Tweens::Scale(c->transform(), 1 / 1.1f, 0.1f).SetEase(engine::Ease::OutQuad).SetIgnoreTimeScale(true);
  c->SetBlocksRaycasts(false);
  c->SetInteractable(false);
  FadeGroup(c, 0, 0.1f, finish, true);
}

void PopUp::SetContent(const std::string& text) {
  if (engine::Text* t = txtContent.Get()) t->SetText(text);
}

void PopUp::OnCallback() {
  if (!onYesCallback) return;
  // The member is emptied before the call, so the callback may store a new one through SetCallback
  // without losing it, and a repeated press finds nothing to run.
  auto fn = std::exchange(onYesCallback, nullptr);
  fn();
}

// ---- UIRateUs ----

void UIRateUs::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("canvas", canvas);
  v("content", content);
  v("txtSay", txtSay);
  v("stars", stars);
}

void UIRateUs::Methods(engine::MethodTable<UIRateUs>& m) {
  m.Add("Show", &UIRateUs::Show);
  m.Add("OnStarChosen", &UIRateUs::OnStarChosen);
  m.Add("Close", &UIRateUs::Close);
}

void UIRateUs::Show() {
  if (GlobalController::IsRated) return;
  gameObject()->SetActive(true);
  ShowStars(stars, 0);
  if (engine::GameObject* c = content.Get()) {
    c->transform()->SetLocalScale(engine::Vector3(0.6f));
    Tweens::Scale(c->transform(), 1.0f, 0.2f).SetEase(engine::Ease::OutBack).SetIgnoreTimeScale(true);
  }
  engine::Ref<engine::CanvasGroup> g(canvas.Get());
  // Touches are switched on when the fade has ended, together with the exact final opacity.
  FadeGroup(canvas.Get(), 1, 0.2f, [g] {
    if (g) SetGroup(g.Get(), 1, true);
  }, true);
  if (GlobalController* gc = GlobalController::Instance()) gc->ShowMREC();
}

void UIRateUs::OnStarChosen(int rate) {
  ShowStars(stars, rate);
  if (rate > 3) {
    Close(true);
    if (GlobalController* g = GlobalController::Instance()) g->RateGame();
    return;
  }
  if (engine::Text* t = txtSay.Get()) t->SetText(kThanks);
  // Close(false) keeps the thanks on screen for a second, so touches go off now to stop another
  // star being chosen meanwhile.
  if (engine::CanvasGroup* c = canvas.Get()) {
    c->SetBlocksRaycasts(false);
    c->SetInteractable(false);
  }
  Close(false);
}

// Both outcomes count as rated, so later calls to Show return early. A positive close takes the
// 0.2 s fade; the other waits 1 s first and ends after 1.2 s.
void UIRateUs::Close(bool positive) {
  GlobalController::IsRated = true;
  engine::Prefs::SetInt(Key::RateUs, 1);
  engine::Ref<UIRateUs> self(this);
  auto done = [self, positive] {
    if (!self) return;
    SetGroup(self->canvas.Get(), 0, false);
    self->gameObject()->SetActive(false);
    // The listener runs last, with the dialog already inactive, so whatever it opens does not
    // overlap the dialog.
    auto& fn = positive ? self->OnRatePositive : self->OnClose;
    if (fn) fn();
  };
  auto fade = [self, done] {
    if (!self) return;
    FadeGroup(self->canvas.Get(), 0, 0.2f, done, true);
  };
  if (positive) {
    fade();
  } else {
    Tweens::DelayedCall(gameObject(), 1.0f, fade).SetIgnoreTimeScale(true);
  }
}

// ---- UISettings ----

void UISettings::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("tgSound", tgSound);
  v("tgBgm", tgBgm);
  v("tgHaptic", tgHaptic);
  v("canvas", canvas);
}

void UISettings::Methods(engine::MethodTable<UISettings>& m) {
  m.Add("Show", &UISettings::Show);
  m.Add("Hide", &UISettings::Hide);
  m.Add("OnToggleSound", &UISettings::OnToggleSound);
  m.Add("OnToggleBgm", &UISettings::OnToggleBgm);
  m.Add("OnToggleHaptic", &UISettings::OnToggleHaptic);
}

void UISettings::Start() {
  engine::Ref<UISettings> self(this);
  // Ties a toggle's value listener to a member function; a toggle missing from the scene is
  // skipped and the others still work.
  auto bind = [&](UIToggleSpriteSwap* t, void (UISettings::*fn)(bool)) {
    if (!t) return;
    t->ValueListeners.push_back([self, fn](bool on) {
      if (self) (self.Get()->*fn)(on);
    });
  };
  bind(tgSound.Get(), &UISettings::OnToggleSound);
  bind(tgBgm.Get(), &UISettings::OnToggleBgm);
  bind(tgHaptic.Get(), &UISettings::OnToggleHaptic);
}

void UISettings::Show() {
  if (LevelIsOver()) return;
  SetGroup(canvas.Get(), 1, true);
  // SetIsOn raises no event, so showing the stored states does not run the handlers below and
  // write them again.
  if (UIToggleSpriteSwap* t = tgSound.Get()) t->SetIsOn(GlobalController::IsSoundOn);
  if (UIToggleSpriteSwap* t = tgBgm.Get()) t->SetIsOn(GlobalController::IsBgmOn);
  if (UIToggleSpriteSwap* t = tgHaptic.Get()) t->SetIsOn(GlobalController::IsHapticOn);
  if (GlobalController* g = GlobalController::Instance()) {
    g->ShowInterstitial();
    g->ShowMREC();
  }
}

void UISettings::Hide() {
  SetGroup(canvas.Get(), 0, false);
  if (GlobalController* g = GlobalController::Instance()) g->ShowBanner();
}

void UISettings::OnToggleSound(bool isOn) {
  GlobalController::IsSoundOn = isOn;
  engine::Prefs::SetInt(Key::IsSoundOn, isOn ? 1 : 0);
}

void UISettings::OnToggleBgm(bool isOn) {
  engine::Prefs::SetInt(Key::IsBgmOn, isOn ? 1 : 0);
  GlobalController::IsBgmOn = isOn;
  // Music needs the sound controller told at once, whereas the sound and haptic handlers just set
  // their flag and pref.
  if (core::SoundController* s = core::SoundController::Instance()) {
    if (isOn)
      s->Unmute();
    else
      s->Mute();
  }
}

void UISettings::OnToggleHaptic(bool isOn) {
  engine::Prefs::SetInt(Key::IsHapticOn, isOn ? 1 : 0);
  GlobalController::IsHapticOn = isOn;
}

}  // namespace ui
