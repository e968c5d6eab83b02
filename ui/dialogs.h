// Dialogs of the game: the loading and level progress bar, the generic pop-up, the rate-us
// dialog and the settings dialog with its three switches.
//
// Who owns what: each is a component on its dialog's root element in the scene; they fade
// CanvasGroups and drive the settings statics of core::GlobalController and the settings
// store. Every tween here runs on real time unless noted, so the dialogs work while paused.
//
// Data format (all optional):
//   UIProgress { "fill": "#img" (an Image, filled 0..1), "starsPass": ["#s1", ...] }
//   PopUp      { "bg": "#img", "content": "#group", "txtContent": "#text",
//                "callButton": "#btn", "yesButton": "#btn", "onShown": [ calls ] }
//   UIRateUs   { "canvas": "#group", "content": "#obj", "txtSay": "#text", "stars": ["#s1",...] }
//   UISettings { "tgSound": "#t", "tgBgm": "#t", "tgHaptic": "#t", "canvas": "#group" }
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/stage_links.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "ui/controls.h"

namespace ui {

class UIProgress final : public core::ProgressView {
  SP_COMPONENT(UIProgress)
 public:
  engine::Ref<engine::Image> fill;
  std::vector<engine::Ref<engine::GameObject>> starsPass;
  engine::TweenId tweenID;  // the running fill tween

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UIProgress>& m);

  // With a duration, the fill moves from where it is to `amount` and `callback` runs at the
  // end; without one it jumps there and the callback is dropped. Shows the first `starPass`
  // stars and hides the rest.
  void SetProgress(float amount, int starPass, float duration, std::function<void()> callback,
                   bool ignoreTimeScale = false);
  // Cancels the fill tween; its callback does not run.
  void Stop();
  void SetValue(float amount) { SetProgress(amount, 0, 0, nullptr); }

  // core::ProgressView
  float Value() const override;
  void SetProgress(float to, float duration, std::function<void()> onDone, bool ignoreTimeScale) override {
    SetProgress(to, 0, duration, std::move(onDone), ignoreTimeScale);
  }
};

class PopUp final : public engine::Component {
  SP_COMPONENT(PopUp)
 public:
  engine::Ref<engine::Image> bg;
  engine::Ref<engine::CanvasGroup> content;
  engine::Ref<engine::Text> txtContent;
  engine::Ref<UIButton> callButton;
  engine::Ref<UIButton> yesButton;
  engine::PersistentEvent onShown;
  std::function<void()> onYesCallback;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<PopUp>& m);

  void Show();
  void Hide();
  void SetContent(const std::string& text);
  void SetCallback(std::function<void()> callback) { onYesCallback = std::move(callback); }
  // Runs the callback once and forgets it.
  void OnCallback();
};

class UIRateUs final : public engine::Component {
  SP_COMPONENT(UIRateUs)
 public:
  engine::Ref<engine::CanvasGroup> canvas;
  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::Text> txtSay;
  std::vector<engine::Ref<engine::GameObject>> stars;
  std::function<void()> OnClose;
  std::function<void()> OnRatePositive;

  static constexpr const char* kThanks = "Thank you for your rating!";

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UIRateUs>& m);

  void Show();
  // 4 or 5 stars go on to the store review; fewer thank the player and close.
  void OnStarChosen(int rate);
  void Close(bool positive);
};

class UISettings final : public engine::Component {
  SP_COMPONENT(UISettings)
 public:
  engine::Ref<UIToggleSpriteSwap> tgSound, tgBgm, tgHaptic;
  engine::Ref<engine::CanvasGroup> canvas;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UISettings>& m);
  void Start() override;

  void Show();
  void Hide();
  void OnToggleSound(bool isOn);
  void OnToggleBgm(bool isOn);
  void OnToggleHaptic(bool isOn);
};

// Shared helpers of the interface layer.
// Fades a group's opacity from where it is to `to`; `then` runs at the end.
engine::TweenHandle FadeGroup(engine::CanvasGroup* group, float to, float duration, std::function<void()> then = {},
                              bool realTime = false);
// Opacity and touches at once.
void SetGroup(engine::CanvasGroup* group, float alpha, bool takesTouches);

}  // namespace ui
