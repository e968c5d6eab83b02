// Interface controls of the game: the touch-classifying base every pressable control builds on,
// the button with its press feedback (a darker tint, a 5-unit dip and a slight shrink, all on
// real time so they still play while the game is paused), and the on/off picture toggle.
//
// Who owns what: each control is a component beside an Image on an interface element. The
// event system calls the pointer handlers in PreUpdate; the feedback tweens run in the tween
// phase of the same frame.
//
// Data format (all optional):
//   UIButton          { "avatar": "#img", "spritePressed": "ui/x.png", "soundOn": true,
//                       "sfxPress": "sounds/pop.wav", "IsOneTimeInteractable": false,
//                       "draggableRoot": "#scroll", "onPress": [ calls ] }
//   UIToggleSpriteSwap{ "avatar": "#img", "spriteOn": "...", "spriteOff": "...", "isOn": true,
//                       "colorOn": [r,g,b,a], "colorOff": ..., "knob": "#rect", "knobTravel": 50,
//                       "OnValueChange": [ calls, "dynamic": true receives the state ] }
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/ui/ui.h"

namespace ui {

// Tells a press from a drag: a finger that strays `maxPress*` pixels from where it went down
// is no longer a tap, and one that strays `maxDrag*` lets the control spring back at once.
class UIBaseInteractive : public engine::Component,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IPointerClickHandler,
                          public engine::IBeginDragHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler {
 public:
  static constexpr const char* TypeName() { return "UIBaseInteractive"; }

  bool isDragged = false;
  bool currentDragFinished = false;
  float dragX = 0, dragY = 0;  // [Units: px]
  engine::Ref<engine::ScrollRect> draggableRoot;
  std::function<void(engine::PointerEventData*)> rootOnBeginDrag;
  std::function<void(engine::PointerEventData*)> rootOnEndDrag;
  bool IsOneTimeInteractable = false;
  engine::PersistentEvent onPress;
  engine::PersistentEvent onFingerDown;
  engine::PersistentEvent onFingerUp;
  bool isTapped = false;
  float maxPressThresholdX = 100, maxPressThresholdY = 100;  // [Units: px]
  float maxDragThresholdX = 400, maxDragThresholdY = 400;    // [Units: px]

  void Fields(engine::FieldVisitor& v) override;

  void OnPointerDown(engine::PointerEventData* e) override;
  void OnPointerUp(engine::PointerEventData* e) override;
  void OnPointerClick(engine::PointerEventData* e) override;
  void OnBeginDrag(engine::PointerEventData* e) override;
  void OnDrag(engine::PointerEventData* e) override;
  void OnEndDrag(engine::PointerEventData* e) override;

  // Code-side listeners beside the data-bound calls.
  void AddPressListener(std::function<void()> fn) { onPress.listeners.push_back(std::move(fn)); }

 protected:
  // The click as the base classifies it: raises onPress unless dragged or already used.
  void HandleClick();
};

class UIButton final : public UIBaseInteractive {
  SP_COMPONENT(UIButton)
 public:
  engine::Ref<engine::Image> avatar;
  std::string spritePressed;
  bool soundOn = true;
  engine::AssetRef<engine::AudioClip> sfxPress;
  std::string spriteNormal;
  float pressedY = 0;           // [Units: canvas] the image's resting local y
  engine::Vector3 startScale{1};
  engine::Vector4 StartColor{1};

  static constexpr float kPressTime = 0.1f;  // [Units: s] real time
  static constexpr float kPressDip = 5;      // [Units: canvas]
  static constexpr float kPressScale = 0.98f;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UIButton>& m);
  void Awake() override;
  void Start() override;

  void OnFingerDown();
  void OnFingerUp();
  void ResetState();
  // StartColor with red, green and blue halved.
  engine::Vector4 PressedColor() const { return {StartColor.x * 0.5f, StartColor.y * 0.5f, StartColor.z * 0.5f, StartColor.w}; }

 private:
  void CaptureRest();
  void StopImageTweens();
  bool captured_ = false;
};

class UIToggleSpriteSwap final : public UIBaseInteractive {
  SP_COMPONENT(UIToggleSpriteSwap)
 public:
  engine::Ref<engine::Image> avatar;
  std::string spriteOn, spriteOff;
  // Colours stand in for pictures when no sprite is given, so a plain rounded switch reads.
  engine::Vector4 colorOn{0.30f, 0.82f, 0.45f, 1}, colorOff{0.62f, 0.64f, 0.70f, 1};
  bool isOn = true;
  float pressedY = 0;  // [Units: canvas]
  // Optional sliding knob: sits knobTravel right of centre when on, left when off.
  engine::Ref<engine::RectTransform> knob;
  float knobTravel = 0;  // [Units: canvas]
  engine::PersistentEvent OnValueChange;  // sends the new state
  std::vector<std::function<void(bool)>> ValueListeners;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UIToggleSpriteSwap>& m);
  void Awake() override;
  void OnPointerClick(engine::PointerEventData* e) override;

  bool IsOn() const { return isOn; }
  // State and picture only; no event.
  void SetIsOn(bool on);
  void Toggle() { SetIsOn(!isOn); }

 private:
  void ShowState();
  void OnFingerDown();
  void OnFingerUp();
};

}  // namespace ui
