/*
 * Turns pointer events into press, finger-down and finger-up events, and animates buttons and
 * toggles in response. The base class tracks how far the pointer has moved since the press: far
 * enough and the click no longer counts, further still and the finger-up event fires early.
 * UIButton and UIToggleSpriteSwap subscribe to those events in Awake, so their visuals follow an
 * early release as well as a real one. Drags are also passed on to an optional scroll view.
 */
#include "ui/controls.h"

#include <cmath>

#include "core/sound_controller.h"
#include "platform/object/persistent_event.h"
#include "platform/tween/tween.h"

namespace ui {

using engine::PointerEventData;
using engine::Tweens;
using engine::Vector3;
using engine::Vector4;

// ---- UIBaseInteractive ----

void UIBaseInteractive::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  // Only settings and events are visited here; per-press state such as isDragged and isTapped is
  // not.
  v("draggableRoot", draggableRoot);
  v("IsOneTimeInteractable", IsOneTimeInteractable);
  v("onPress", onPress);
  v("onFingerDown", onFingerDown);
  v("onFingerUp", onFingerUp);
  v("maxPressThresholdX", maxPressThresholdX);
  v("maxPressThresholdY", maxPressThresholdY);
  v("maxDragThresholdX", maxDragThresholdX);
  v("maxDragThresholdY", maxDragThresholdY);
}

void UIBaseInteractive::OnPointerDown(PointerEventData*) {
  // Cleared before the event goes out; a leftover isDragged would swallow the next click.
  isDragged = false;
  currentDragFinished = false;
  dragX = dragY = 0;
  engine::InvokeEvent(onFingerDown);
}

// This can follow the early release sent by OnDrag, so onFingerUp listeners must cope with two
// calls for one press.
void UIBaseInteractive::OnPointerUp(PointerEventData*) { engine::InvokeEvent(onFingerUp); }

void UIBaseInteractive::OnPointerClick(PointerEventData*) { HandleClick(); }

void UIBaseInteractive::HandleClick() {
  // onPress fires before isTapped is set, so a one-time control lets its first click through and
  // blocks later ones.
  if (!isTapped && !isDragged) engine::InvokeEvent(onPress);
  if (IsOneTimeInteractable) isTapped = true;
}

void UIBaseInteractive::OnBeginDrag(PointerEventData* e) {
  // Forwarding lets a scroll view move even when the drag starts on this control.
  if (engine::ScrollRect* root = draggableRoot.Get()) root->OnBeginDrag(e);
  if (rootOnBeginDrag) rootOnBeginDrag(e);
}

void UIBaseInteractive::OnDrag(PointerEventData* e) {
  if (e) {
    dragX = std::abs(e->position.x - e->pressPosition.x);
    dragY = std::abs(e->position.y - e->pressPosition.y);
  }
  // Recomputed on each event from the distance to the press point, not latched: with both press
  // thresholds at 10, moving 10 sideways blocks the click, and coming back to 4 allows it again.
  isDragged = dragX >= maxPressThresholdX || dragY >= maxPressThresholdY;
  // currentDragFinished limits the early release to one per press; OnPointerDown rearms it.
  if (!currentDragFinished && (dragX > maxDragThresholdX || dragY > maxDragThresholdY)) {
    currentDragFinished = true;
    engine::InvokeEvent(onFingerUp);
  }
  if (engine::ScrollRect* root = draggableRoot.Get()) root->OnDrag(e);
}

void UIBaseInteractive::OnEndDrag(PointerEventData* e) {
  // isDragged is left as it is, so a click arriving after the drag ends is still rejected.
  if (engine::ScrollRect* root = draggableRoot.Get()) root->OnEndDrag(e);
  if (rootOnEndDrag) rootOnEndDrag(e);
}

// ---- UIButton ----

void UIButton::Fields(engine::FieldVisitor& v) {
  UIBaseInteractive::Fields(v);
  v("avatar", avatar);
  v("spritePressed", spritePressed);
  v("soundOn", soundOn);
  v("sfxPress", sfxPress);
}

void UIButton::Methods(engine::MethodTable<UIButton>& m) {
  m.Add("ResetState", &UIButton::ResetState);
  m.Add("OnFingerDown", &UIButton::OnFingerDown);
  m.Add("OnFingerUp", &UIButton::OnFingerUp);
}

void UIButton::Awake() {
  if (!avatar) avatar = GetComponent<engine::Image>();
  // The listeners capture a Ref and test it before each call instead of holding a bare this.
  engine::Ref<UIButton> self(this);
  onFingerDown.listeners.push_back([self] {
    if (self) self->OnFingerDown();
  });
  onFingerUp.listeners.push_back([self] {
    if (self) self->OnFingerUp();
  });
}

void UIButton::Start() { CaptureRest(); }

// Records the resting look once. Capturing again in the middle of a tween would store a dipped,
// tinted pose as the rest, so later outside changes to sprite, color, height or scale are not
// picked up, and the next release undoes them. Despite its name, pressedY is the resting height.
void UIButton::CaptureRest() {
  if (captured_) return;
  captured_ = true;
  engine::Image* img = avatar.Get();
  if (!img) return;
  spriteNormal = img->Sprite;
  StartColor = img->Color;
  pressedY = img->transform()->LocalPosition().y;
  startScale = img->transform()->LocalScale();
  // Without a pressed sprite, a press keeps the normal one.
  if (spritePressed.empty()) spritePressed = spriteNormal;
}

void UIButton::StopImageTweens() {
  engine::Image* img = avatar.Get();
  if (!img) return;
  // The color tween is bound to the game object, the move and scale tweens to the transform, so
  // both need cancelling.
  Tweens::Cancel(img->gameObject());
  Tweens::Cancel(img->transform());
}

void UIButton::OnFingerDown() {
  // Must come before any tween starts, in case the press arrives before Start.
  CaptureRest();
  engine::Image* img = avatar.Get();
  if (img) {
    img->SetSprite(spritePressed);
    StopImageTweens();
    engine::Ref<engine::Image> image(img);
    Tweens::Vector(img->gameObject(), img->Color, PressedColor(), kPressTime, [image](const Vector4& c) {
      if (image) image->Color = c;
    }).SetIgnoreTimeScale(true);
    // The dip is relative to the current height, while OnFingerUp returns to the absolute
    // pressedY, so quick repeated presses do not leave the button lower.
    Tweens::MoveLocalY(img->transform(), -kPressDip, kPressTime)
        .SetRelative(true)
        .SetEase(engine::Ease::Linear)
        .SetIgnoreTimeScale(true);
    Tweens::Scale(img->transform(), startScale * kPressScale, kPressTime).SetIgnoreTimeScale(true);
  }
  // The sound does not depend on the image; the button's own sfxPress wins over the controller's
  // SfxButton.
  if (!soundOn) return;
  core::SoundController* sound = core::SoundController::Instance();
  if (!sound) return;
  if (sfxPress)
    sound->PlaySingle(sfxPress.asset, 1, false, 1, 1);
  else if (sound->SfxButton)
    sound->PlaySingle(sound->SfxButton.asset, 1, false, 1, 1);
}

void UIButton::OnFingerUp() {
  CaptureRest();
  engine::Image* img = avatar.Get();
  if (!img) return;
  img->SetSprite(spriteNormal);
  // Cancelling first stops an unfinished press tween from fighting the return; the new tweens
  // start from wherever it got to.
  StopImageTweens();
  engine::Ref<engine::Image> image(img);
  Tweens::Vector(img->gameObject(), img->Color, StartColor, kPressTime, [image](const Vector4& c) {
    if (image) image->Color = c;
  }).SetIgnoreTimeScale(true);
  Tweens::MoveLocalY(img->transform(), pressedY, kPressTime).SetEase(engine::Ease::Linear).SetIgnoreTimeScale(true);
  Tweens::Scale(img->transform(), startScale, kPressTime).SetIgnoreTimeScale(true);
}

void UIButton::ResetState() {
  CaptureRest();
  engine::Image* img = avatar.Get();
  if (!img) return;
  // Running tweens are cancelled first, or they would overwrite the values set at once below.
  StopImageTweens();
  img->SetSprite(spriteNormal);
  img->Color = StartColor;
  const Vector3 p = img->transform()->LocalPosition();
  img->transform()->SetLocalPosition({p.x, pressedY, 0});
  img->transform()->SetLocalScale(startScale);
}

// ---- UIToggleSpriteSwap ----

void UIToggleSpriteSwap::Fields(engine::FieldVisitor& v) {
  UIBaseInteractive::Fields(v);
  v("avatar", avatar);
  v("spriteOn", spriteOn);
  v("spriteOff", spriteOff);
  v("colorOn", colorOn);
  v("colorOff", colorOff);
  v("isOn", isOn);
  v("knob", knob);
  v("knobTravel", knobTravel);
  v("OnValueChange", OnValueChange);
}

void UIToggleSpriteSwap::Methods(engine::MethodTable<UIToggleSpriteSwap>& m) {
  m.Add("SetIsOn", &UIToggleSpriteSwap::SetIsOn);
  m.Add("Toggle", &UIToggleSpriteSwap::Toggle);
}

void UIToggleSpriteSwap::Awake() {
  if (!avatar) avatar = GetComponent<engine::Image>();
  if (engine::Image* img = avatar.Get()) pressedY = img->transform()->LocalPosition().y;
  // Draws the initial isOn without raising OnValueChange.
  ShowState();
  engine::Ref<UIToggleSpriteSwap> self(this);
  onFingerDown.listeners.push_back([self] {
    if (self) self->OnFingerDown();
  });
  onFingerUp.listeners.push_back([self] {
    if (self) self->OnFingerUp();
  });
}

void UIToggleSpriteSwap::OnPointerClick(PointerEventData*) {
  // Read before HandleClick, which sets isTapped on a one-time toggle; read afterwards, even its
  // first click would be ignored. onPress listeners still see the old isOn.
  const bool pressed = !isTapped && !isDragged;
  HandleClick();
  if (!pressed) return;
  SetIsOn(!isOn);
  engine::InvokeEvent(OnValueChange, isOn);
  for (auto& fn : ValueListeners) fn(isOn);
}

// Changes the state silently: OnValueChange and ValueListeners run only from OnPointerClick.
void UIToggleSpriteSwap::SetIsOn(bool on) {
  isOn = on;
  ShowState();
}

void UIToggleSpriteSwap::ShowState() {
  // The knob sits either side of its anchor: a knobTravel of 30 gives 30 when on and -30 when off.
  if (engine::RectTransform* k = knob.Get()) k->AnchoredPosition.x = isOn ? knobTravel : -knobTravel;
  engine::Image* img = avatar.Get();
  if (!img) return;
  const std::string& sprite = isOn ? spriteOn : spriteOff;
  if (!sprite.empty()) {
    img->SetSprite(sprite);
  } else {
    img->Color = isOn ? colorOn : colorOff;
  }
}

void UIToggleSpriteSwap::OnFingerDown() {
  engine::Image* img = avatar.Get();
  if (!img) return;
  Tweens::Cancel(img->transform());
  // The press darkens Tint, leaving Color to ShowState, which may use it to show the state.
  img->Tint = {0.8f, 0.8f, 0.8f, 1};
  Tweens::MoveLocalY(img->transform(), pressedY - 5, 0.1f).SetIgnoreTimeScale(true);
  Tweens::Scale(img->transform(), 0.98f, 0.1f).SetIgnoreTimeScale(true);
}

void UIToggleSpriteSwap::OnFingerUp() {
  engine::Image* img = avatar.Get();
  if (!img) return;
  Tweens::Cancel(img->transform());
  img->Tint = {1, 1, 1, 1};
  Tweens::MoveLocalY(img->transform(), pressedY, 0.1f).SetIgnoreTimeScale(true);
  // The resting scale is taken to be 1; unlike UIButton, no starting scale is recorded.
  Tweens::Scale(img->transform(), 1.0f, 0.1f).SetIgnoreTimeScale(true);
}

}  // namespace ui
