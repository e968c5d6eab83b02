// The game's one wrapper around the ad-mediation SDK (engine::Ads::Mediation()): keeps one
// interstitial and one rewarded ad loaded, retrying failed loads with a growing back-off;
// throttles interstitials to a minimum interval of game time; owns the banner and the MREC,
// never both on screen; hands the reward of a rewarded video to its caller; shows this SDK's
// app-open ad on resume; and reports ad events and revenue through AdTelemetry.
// It lives for the whole application (one instance, on a persistent object) and registers
// itself as the facade's core::AdService. SDK callbacks arrive on the main loop (the local
// network dispatches them in its PreUpdate).
#pragma once

#include <functional>
#include <string>

#include "core/global_controller.h"
#include "core/singleton.h"
#include "platform/services/ads.h"
#include "platform/time/routine.h"

namespace services {

class MAXAdsController final : public core::Singleton<MAXAdsController>, public core::AdService {
  SP_COMPONENT(MAXAdsController)

 public:
  std::string sdkKey;
  std::string adUnitIdBanner, adUnitIdInter, adUnitIdReward, adUnitIdMREC;
  bool UseAOA = false;
  std::string adUnitIdAOA;
  float TimeShowAds = 20;  // [Units: s] of game time between two interstitials
  int interShowTime = 0;
  int retryAttemptInter = 0, retryAttemptReward = 0;
  std::function<void()> onRewarded;
  float lastTimeShowAd = 0;  // [Units: s] game time
  std::function<void()> onAOADismissed;
  bool isShowingAOA = false;
  float adHiddenDelay = 3;  // [Units: s]
  bool isInterShowing = false, isRewardShowing = false;

  // Fixed names sent as "ad_platform" to analytics and to the attribution report.
  static constexpr const char* kPlatformName = "local_mediation";
  static constexpr const char* kVendorName = "local";

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<MAXAdsController>& m);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- core::AdService ----
  void ShowBanner() override;
  void HideBanner() override;
  void ShowInter() override;
  void ShowMREC() override;
  void ShowRewarded(std::function<void()> callback) override;

  void HideMREC();
  bool IsRewardReady() const;
  bool IsShowingFullscreenAds() const { return isRewardShowing || isInterShowing; }
  bool ShowAOA(std::function<void()> onClose);
  void LoadInterstitial();
  void LoadRewardedAd();
  // The application went to the background (true) or came back (false).
  void OnApplicationPause(bool paused);

  // Seconds before the retry after `failures` consecutive load failures.
  static float RetryDelay(int failures);

 private:
  void LoadAds();
  void OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& info);
  void OnAppOpenDismissedEvent(const std::string& adUnitId, const engine::AdInfo& info);
  engine::Routine CoFlagInterHidden();
  engine::Routine CoFlagRewardHidden();
  void Analytics(const std::string& name, const std::string& param, const std::string& value);
  void Attribution(const std::string& name);

  bool servingAsAdService_ = false;
  int resumeListener_ = 0;
};

}  // namespace services
