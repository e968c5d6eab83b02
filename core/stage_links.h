// What the stage flow asks of the layers above the game core: the screen manager, the reward
// room and its interface, the death backdrop, and the analytics and attribution controllers.
// Each is implemented up there and found at run time (the scene's objects, or a provider that
// registers itself), so the core never includes an interface or service header.
#pragma once

#include <functional>
#include <string>

#include "platform/object/component.h"

namespace core {

// The screen manager of the "Game" scene.
class StageScreens {
 public:
  virtual ~StageScreens() = default;
  // Home or in-game interface after a scene start; `willFadeCover` fades the cover out.
  virtual void SwitchStageUI(bool willFadeCover) = 0;
  // The cover becomes opaque over `duration`, `callback` runs, the cover clears after `delay`.
  virtual void ShowLevelBreak(std::function<void()> callback, float duration, float delay) = 0;
  virtual void ShowNewDay() = 0;
  virtual void SetInGameUIActive(bool active) = 0;
  virtual void SetEndResultLabelActive(bool win, bool active) = 0;
  virtual void ShowGameEnd(bool win) = 0;
  // The result screen fades, the cover turns opaque over 0.5 s, then `callback`.
  virtual void ClearResultScreen(std::function<void()> callback) = 0;
  virtual void ShowRateUs(std::function<void()> onClose, std::function<void()> onRatePositive) = 0;
  virtual void UpdateLevelProgress(float fraction) = 0;
  // The red flash around the screen while the player's character dies.
  virtual void SetBloodAlertActive(bool /*active*/) {}

  // The live screen manager registers itself while it exists.
  static StageScreens* Current() { return current_; }
  static void SetCurrent(StageScreens* s) { current_ = s; }

 private:
  static inline StageScreens* current_ = nullptr;
};

// The reward room shown after a win.
class RewardRoomLink : public engine::Component {
 public:
  static constexpr const char* TypeName() { return "RewardRoomLink"; }
  virtual void SetUp(int earning, int earningX) = 0;
};

// The reward room's interface: counts the displayed total up to the coin balance.
class RewardRoomUiLink : public engine::Component {
 public:
  static constexpr const char* TypeName() { return "RewardRoomUiLink"; }
  virtual void UpdateCashAmount(int add, std::function<void()> callback) = 0;
};

// The level-flow events of analytics and attribution.
class StageAnalytics {
 public:
  virtual ~StageAnalytics() = default;
  virtual void LogLevelComplete(int level, int playtime) = 0;
  virtual void LogLevelFail(int level, int playtime, int attempts) = 0;
  virtual void LogLevelSkip(int level, int playtime, int attempts) = 0;
  virtual void LogCustomEvent(const std::string& name, const std::string& param, const std::string& value) = 0;
  virtual void LogEarnCurrency(const std::string& currency, int amount, const std::string& source) = 0;
  virtual void LogAttributionEvent(const std::string& eventName, const std::string& paramName,
                                   const std::string& value) = 0;

  static StageAnalytics* Current() { return current_; }
  static void SetCurrent(StageAnalytics* a) { current_ = a; }

 private:
  static inline StageAnalytics* current_ = nullptr;
};

}  // namespace core

namespace core {

// A progress bar the core drives (the splash's loading bar); the interface layer's bar
// implements it.
class ProgressView : public engine::Component {
 public:
  static constexpr const char* TypeName() { return "ProgressView"; }
  virtual float Value() const = 0;
  // Moves the bar from its value to `to` over `duration`, then calls `onDone`.
  virtual void SetProgress(float to, float duration, std::function<void()> onDone, bool ignoreTimeScale) = 0;
};

// The app-open ad network's controller, as the splash sees it; it registers itself.
class AppOpenAds {
 public:
  virtual ~AppOpenAds() = default;
  virtual bool IsShowingAd() const = 0;
  // Shows an app-open ad if one is ready; true when one was shown. `onClosed` runs when it closes.
  virtual bool ShowAOAAdIfAvailable(std::function<void()> onClosed) = 0;

  static AppOpenAds* Current() { return current_; }
  static void SetCurrent(AppOpenAds* a) { current_ = a; }

 private:
  static inline AppOpenAds* current_ = nullptr;
};

}  // namespace core
