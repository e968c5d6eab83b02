// The app-open ad network's controller (engine::Ads::AppOpen()): keeps at most one app-open
// ad loaded, shows it at launch (the splash asks each frame) and on resume from the third
// launch on, never while the mediation controller's interstitial or rewarded ad counts as
// showing, and reloads after each show. One instance for the whole application; it registers
// itself as core::AppOpenAds. Network callbacks arrive on the main loop.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/singleton.h"
#include "core/stage_links.h"
#include "platform/services/ads.h"

namespace services {

class GoogleAdsController final : public core::Singleton<GoogleAdsController>, public core::AppOpenAds {
  SP_COMPONENT(GoogleAdsController)

 public:
  std::string app_id = "ca-app-pub-3940256099942544~3347511713";
  std::string aoa_unit_id = "ca-app-pub-3940256099942544/9257395921";
  bool OverrideAOARemoteSetting = false;
  bool AOAEnable = true;
  std::shared_ptr<engine::AppOpenAd> aoaAd;
  bool isShowingAOAAd = false;
  std::chrono::system_clock::time_point loadTime;
  int appOpen = 0;
  std::function<void()> onAOADismissed;

  bool IsInitialized() const { return initialized_; }
  bool IsAOAAdAvailable() const { return aoaAd != nullptr; }

  void Fields(engine::FieldVisitor& v) override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- core::AppOpenAds ----
  bool IsShowingAd() const override { return isShowingAOAAd; }
  bool ShowAOAAdIfAvailable(std::function<void()> onClose) override;

  void LoadAOA();
  // The application went to the background (true) or came back (false).
  void OnApplicationPause(bool paused);

 private:
  void HandleDismissed();
  void HandleFailedToPresent(const std::string& error);

  bool initialized_ = false;
  bool registered_ = false;
  int resumeListener_ = 0;
  // Network callbacks hold this, not the component, so a callback after destruction is dropped.
  std::shared_ptr<GoogleAdsController*> alive_;
};

}  // namespace services
