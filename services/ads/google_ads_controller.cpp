/*
 * Runs the load, show and reload cycle of app-open ads. Awake claims the single instance and
 * creates alive_, Start initialises the network, and its callback asks for the first ad.
 * ShowAOAAdIfAvailable presents the ad held in aoaAd; a dismissal or a failed presentation drops
 * that ad and loads the next. Network callbacks lock a weak copy of alive_ before touching the
 * controller, so Awake must run before anything is loaded or shown.
 */
#include "services/ads/google_ads_controller.h"

#include "core/constants.h"
#include "core/global_controller.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/storage/settings_store.h"
#include "services/ads/max_ads_controller.h"

namespace services {

void GoogleAdsController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("app_id", app_id);
  v("aoa_unit_id", aoa_unit_id);
  v("OverrideAOARemoteSetting", OverrideAOARemoteSetting);
  v("AOAEnable", AOAEnable);
}

void GoogleAdsController::Awake() {
  // A second instance stops here with registered_ still false, which makes Start return early and
  // keeps OnDestroy from undoing the first one's registrations.
  if (!RegisterInstance()) return;
  registered_ = true;
  alive_ = std::make_shared<GoogleAdsController*>(this);
  core::AppOpenAds::SetCurrent(this);
  // This listener captures `this` directly, without alive_, so OnDestroy has to remove it.
  resumeListener_ = engine::Application::OnResume([this] { OnApplicationPause(false); });
}

void GoogleAdsController::OnDestroy() {
  Destroy();
  if (!registered_) return;
  // Another object may have taken the slot since Awake; it must not be cleared then.
  if (core::AppOpenAds::Current() == this) core::AppOpenAds::SetCurrent(nullptr);
  // The ad is shared and can outlive this controller, so its handlers are detached.
  if (aoaAd) {
    aoaAd->OnAdDidDismissFullScreenContent = nullptr;
    aoaAd->OnAdFailedToPresentFullScreenContent = nullptr;
    aoaAd->OnAdDidPresentFullScreenContent = nullptr;
    aoaAd->OnAdDidRecordImpression = nullptr;
    aoaAd->OnAdPaid = nullptr;
  }
  engine::Application::RemoveListener(resumeListener_);
  // Drops the one strong reference, so load and initialise callbacks that arrive later fail to
  // lock and return.
  alive_.reset();
  registered_ = false;
}

void GoogleAdsController::Start() {
  if (!registered_) return;
  engine::Log("App-open network: initialising");
  std::weak_ptr<GoogleAdsController*> alive = alive_;
  engine::Ads::AppOpen().Initialize([alive] {
    auto self = alive.lock();
    if (!self) return;
    GoogleAdsController& c = **self;
    engine::Log("App-open network: initialised, app-open ads {}", c.AOAEnable ? "enabled" : "disabled");
    c.initialized_ = true;
    // AOAEnable is read when initialisation finishes, not when Start runs, so a change made in
    // between counts.
    if (c.AOAEnable) c.LoadAOA();
  });
}

void GoogleAdsController::LoadAOA() {
  std::weak_ptr<GoogleAdsController*> alive = alive_;
  engine::Ads::AppOpen().LoadAppOpenAd(
      aoa_unit_id, engine::ScreenOrientation::Portrait,
      [alive](std::shared_ptr<engine::AppOpenAd> ad, const std::string& error) {
        auto self = alive.lock();
        if (!self) return;
        GoogleAdsController& c = **self;
        // A null ad means the load failed; aoaAd is left untouched.
        if (!ad) {
          engine::LogError("Failed to load the AOA. (reason: {0})", error);
          return;
        }
        c.aoaAd = std::move(ad);
        c.loadTime = std::chrono::system_clock::now();
      });
}

// Returns true when a show was started. On false, onClose is neither stored nor called, so the
// caller must carry on by itself.
bool GoogleAdsController::ShowAOAAdIfAvailable(std::function<void()> onClose) {
  if (core::GlobalController::ForTesting || !IsAOAAdAvailable() || isShowingAOAAd || !AOAEnable) return false;
  if (MAXAdsController::HasInstance()) {
    if (auto* max = MAXAdsController::Instance(); max && (max->isRewardShowing || max->isInterShowing)) return false;
  }
  onAOADismissed = std::move(onClose);
  std::weak_ptr<GoogleAdsController*> alive = alive_;
  // Wraps a handler so that it first locks alive_ and then gets the controller followed by the
  // event's own arguments. After destruction the wrapped handler does nothing.
  auto with = [alive](auto fn) {
    return [alive, fn](auto&&... args) {
      if (auto self = alive.lock()) fn(**self, args...);
    };
  };
  aoaAd->OnAdDidDismissFullScreenContent = with([](GoogleAdsController& c) { c.HandleDismissed(); });
  aoaAd->OnAdFailedToPresentFullScreenContent =
      with([](GoogleAdsController& c, const std::string& error) { c.HandleFailedToPresent(error); });
  aoaAd->OnAdDidPresentFullScreenContent = with([](GoogleAdsController& c) {
    engine::Log("Displayed app open ad");
    c.isShowingAOAAd = true;
  });
  aoaAd->OnAdDidRecordImpression = with([](GoogleAdsController&) { engine::Log("Recorded ad impression"); });
  aoaAd->OnAdPaid = with([](GoogleAdsController&, const std::string& currency, long value) {
    engine::Log("Received paid event. (currency: {0}, value: {1}", currency, value);
  });
  // Set before the network confirms the presentation, so a second request in that gap is refused.
  isShowingAOAAd = true;
  // The ad stays referenced while it shows: its events fire after this returns.
  auto ad = aoaAd;
  ad->Show();
  return true;
}

// The ad and the flag are cleared and the next load requested before the caller's callback runs,
// so the callback already sees no ad showing.
void GoogleAdsController::HandleDismissed() {
  engine::Log("Closed app open ad");
  aoaAd.reset();
  isShowingAOAAd = false;
  LoadAOA();
  if (onAOADismissed) onAOADismissed();
}

// Clearing the flag matters here because it was set before Show; left true, it would refuse every
// later request.
void GoogleAdsController::HandleFailedToPresent(const std::string& error) {
  engine::LogError("Failed to present the ad (reason: {0})", error);
  aoaAd.reset();
  isShowingAOAAd = false;
  LoadAOA();
}

void GoogleAdsController::OnApplicationPause(bool paused) {
  if (paused) return;
  // The count is read afresh on each return to the application: with 2 stored nothing is shown,
  // with 3 an ad is tried. The null callback is fine, as HandleDismissed tests it before the call.
  appOpen = engine::Prefs::GetInt(core::Constants::Key::AppOpenCount, 0);
  if (appOpen > 2) ShowAOAAdIfAvailable(nullptr);
}

}  // namespace services
