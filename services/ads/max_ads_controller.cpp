/*
 * Drives the mediation network's interstitial, rewarded, banner, MREC and app-open ads and reports
 * their events. Awake makes this the game's ad service, Start hooks up revenue and initialises the
 * SDK, and the SDK's ready event calls LoadAds, which installs the handlers and requests the first
 * ads. After that the handlers keep the cycle going: a failed load is retried after a growing
 * delay, and a closed ad is replaced. The isInterShowing and isRewardShowing flags tell other
 * code, such as the app-open controller, when a full-screen ad is in the way.
 */
#include "services/ads/max_ads_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "services/ads/ad_telemetry.h"
#include "services/ads/google_ads_controller.h"
#include "services/analytics/interstitial_interval.h"

namespace services {

using engine::AdErrorInfo;
using engine::AdFormat;
using engine::AdInfo;

void MAXAdsController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("sdkKey", sdkKey);
  v("adUnitIdBanner", adUnitIdBanner);
  v("adUnitIdInter", adUnitIdInter);
  v("adUnitIdReward", adUnitIdReward);
  v("adUnitIdMREC", adUnitIdMREC);
  v("UseAOA", UseAOA);
  v("adUnitIdAOA", adUnitIdAOA);
  v("TimeShowAds", TimeShowAds);
  v("adHiddenDelay", adHiddenDelay);
}

// The names match the ones LoadAds passes to Invoke for its delayed retries.
void MAXAdsController::Methods(engine::MethodTable<MAXAdsController>& m) {
  m.Add("LoadInterstitial", &MAXAdsController::LoadInterstitial);
  m.Add("LoadRewardedAd", &MAXAdsController::LoadRewardedAd);
}

// Seconds to wait before the next load, doubling with each failure in a row and capped at the
// sixth: 1 failure gives 2, 3 give 8, and 6 or more give 64.
float MAXAdsController::RetryDelay(int failures) {
  return std::pow(2.0f, static_cast<float>(std::min(6, failures)));
}

void MAXAdsController::Awake() {
  // A duplicate leaves before it takes the service slot; servingAsAdService_ then stays false and
  // holds back its Start and its cleanup.
  if (!RegisterInstance()) return;
  core::GlobalController::SetAdService(this);
  servingAsAdService_ = true;
  // A remote interval that arrived before this controller wins over the scene value.
  if (InterstitialInterval::Get() != InterstitialInterval::kDefaultSeconds) TimeShowAds = InterstitialInterval::Get();
  // From here on the interval lives in TimeShowAds, and outside reads and writes go through these
  // two functions. Both capture `this`, hence the Unbind in OnDestroy.
  InterstitialInterval::Bind([this] { return TimeShowAds; }, [this](float s) { TimeShowAds = s; });
  resumeListener_ = engine::Application::OnResume([this] { OnApplicationPause(false); });
}

void MAXAdsController::OnDestroy() {
  Destroy();
  // The slot is cleared if it still points here, so a service set later is kept.
  if (servingAsAdService_ && core::GlobalController::Ads() == this) core::GlobalController::SetAdService(nullptr);
  if (servingAsAdService_) {
    // The handlers capture this controller and the SDK object outlives it, so the whole event
    // table is emptied.
    engine::Ads::Mediation().Events() = {};
    InterstitialInterval::Unbind();
    engine::Application::RemoveListener(resumeListener_);
  }
  servingAsAdService_ = false;
}

void MAXAdsController::Start() {
  if (!servingAsAdService_) return;
  auto& sdk = engine::Ads::Mediation();
  auto& ev = sdk.Events();
  // One handler serves all four formats below, since OnAdRevenuePaidEvent takes the details from
  // the ad info.
  auto revenue = [this](const std::string& unit, const AdInfo& info) { OnAdRevenuePaidEvent(unit, info); };
  ev.Interstitial.OnAdRevenuePaid = revenue;
  ev.Rewarded.OnAdRevenuePaid = revenue;
  ev.Banner.OnAdRevenuePaid = revenue;
  ev.MRec.OnAdRevenuePaid = revenue;
  // Runs once the SDK is ready. In testing mode LoadAds is skipped, so no ad is requested from
  // here, but the app-open handler is still installed.
  ev.OnSdkInitialized = [this](const engine::AdSdkConfiguration&) {
    if (!core::GlobalController::ForTesting) LoadAds();
    engine::Ads::Mediation().Events().AppOpen.OnAdHidden = [this](const std::string& unit, const AdInfo& info) {
      OnAppOpenDismissedEvent(unit, info);
    };
  };
  sdk.SetSdkKey(sdkKey);
  // Comes last, because the initialised event may fire as soon as this is called and its handler
  // must already be in place.
  sdk.InitializeSdk();
}

// For interstitial and rewarded ads the handlers are assigned before the first load, so that its
// result cannot be missed.
void MAXAdsController::LoadAds() {
  auto& sdk = engine::Ads::Mediation();
  auto& ev = sdk.Events();

  auto& inter = ev.Interstitial;
  inter.OnAdLoaded = [this](const std::string&, const AdInfo& info) {
    Attribution("af_inters_successfullyloaded");
    Analytics("ad_inter_load", "placement", info.Placement);
    // A success ends the run of failures, so the next failure starts again at the shortest delay.
    retryAttemptInter = 0;
  };
  inter.OnAdLoadFailed = [this](const std::string&, const AdErrorInfo& error) {
    Analytics("ad_inter_fail", "placement", error.Message);
    // Counted before the delay is worked out, so the first failure waits 2 seconds, not 1.
    ++retryAttemptInter;
    Invoke("LoadInterstitial", RetryDelay(retryAttemptInter), [this] { LoadInterstitial(); });
  };
  inter.OnAdDisplayed = [this](const std::string&, const AdInfo& info) {
    Attribution("af_inters_displayed");
    Analytics("ad_inter_show", "placement", info.Placement);
    isInterShowing = true;
  };
  inter.OnAdClicked = [this](const std::string&, const AdInfo& info) {
    Analytics("ad_inter_click", "placement", info.Placement);
  };
  // The replacement is requested at once, but isInterShowing stays true for adHiddenDelay more
  // seconds. Closing an ad can look like a return to the application, and while the flag holds,
  // GoogleAdsController refuses to put an app-open ad on top.
  inter.OnAdHidden = [this](const std::string&, const AdInfo&) {
    LoadInterstitial();
    StartCoroutine("CoFlagInterHidden", CoFlagInterHidden());
  };
  inter.OnAdDisplayFailed = [this](const std::string&, const AdErrorInfo&, const AdInfo&) {
    LoadInterstitial();
    // ShowInter raised the flag when it asked for the show. Nothing was on screen, so it drops
    // without the delay used after a real close.
    isInterShowing = false;
  };
  LoadInterstitial();

  // Rewarded ads follow the interstitial pattern, with their own failure counter and showing flag.
  auto& reward = ev.Rewarded;
  reward.OnAdLoaded = [this](const std::string&, const AdInfo&) {
    Attribution("af_rewarded_successfullyloaded");
    retryAttemptReward = 0;
  };
  reward.OnAdLoadFailed = [this](const std::string&, const AdErrorInfo& error) {
    Analytics("ad_reward_failed", "errormsg", error.Message);
    ++retryAttemptReward;
    Invoke("LoadRewardedAd", RetryDelay(retryAttemptReward), [this] { LoadRewardedAd(); });
  };
  reward.OnAdDisplayed = [this](const std::string&, const AdInfo& info) {
    Attribution("af_rewarded_displayed");
    Analytics("ad_reward_show", "placement", info.Placement);
    isRewardShowing = true;
  };
  reward.OnAdClicked = [this](const std::string&, const AdInfo& info) {
    Analytics("ad_reward_click", "placement", info.Placement);
  };
  reward.OnAdHidden = [this](const std::string&, const AdInfo&) {
    LoadRewardedAd();
    StartCoroutine("CoFlagRewardHidden", CoFlagRewardHidden());
  };
  reward.OnAdDisplayFailed = [this](const std::string&, const AdErrorInfo&, const AdInfo&) {
    LoadRewardedAd();
    isRewardShowing = false;
  };
  // The reward is granted on this event and not on hiding, so an ad closed without it pays
  // nothing. The callback runs before the analytics event is sent.
  reward.OnAdReceivedReward = [this](const std::string&, const AdInfo& info) {
    if (onRewarded) onRewarded();
    Analytics("ad_reward_complete", "placement", info.Placement);
  };
  LoadRewardedAd();

  // Creates and configures the strip; putting it on screen is left to ShowBanner.
  sdk.CreateBanner(adUnitIdBanner, engine::AdViewPosition::BottomCenter);
  sdk.SetBannerWidth(adUnitIdBanner, 320);
  sdk.SetBannerExtraParameter(adUnitIdBanner, "adaptive_banner", "false");
  sdk.SetBannerBackgroundColor(adUnitIdBanner, 1, 1, 1, 1);

  sdk.CreateMRec(adUnitIdMREC, engine::AdViewPosition::BottomCenter);
  auto& mrec = ev.MRec;
  mrec.OnAdLoaded = [this](const std::string&, const AdInfo& info) {
    Attribution("af_mrec_successfullyloaded");
    Analytics("ad_mrec_load", "placement", info.Placement);
  };
  mrec.OnAdLoadFailed = [](const std::string&, const AdErrorInfo&) {};
  mrec.OnAdClicked = [](const std::string&, const AdInfo&) {};
  mrec.OnAdExpanded = [this](const std::string&, const AdInfo& info) {
    Attribution("af_mrec_displayed");
    Analytics("ad_mrec_show", "placement", info.Placement);
  };
  mrec.OnAdCollapsed = [](const std::string&, const AdInfo&) {};

  // Requested only with UseAOA on; OnAppOpenDismissedEvent loads each following one.
  if (UseAOA) sdk.Load(AdFormat::AppOpen, adUnitIdAOA);
}

void MAXAdsController::LoadInterstitial() { engine::Ads::Mediation().Load(AdFormat::Interstitial, adUnitIdInter); }
void MAXAdsController::LoadRewardedAd() { engine::Ads::Mediation().Load(AdFormat::Rewarded, adUnitIdReward); }

void MAXAdsController::ShowBanner() {
  // Banner and MREC share the bottom centre position, so showing either one hides the other first.
  HideMREC();
  engine::Ads::Mediation().ShowBanner(adUnitIdBanner);
}
void MAXAdsController::HideBanner() { engine::Ads::Mediation().HideBanner(adUnitIdBanner); }

void MAXAdsController::ShowMREC() {
  HideBanner();
  Attribution("af_mrec_logicgame");
  engine::Ads::Mediation().ShowMRec(adUnitIdMREC);
}
void MAXAdsController::HideMREC() { engine::Ads::Mediation().HideMRec(adUnitIdMREC); }

// Shows an interstitial if enough time has passed since the last one, or at the call that brings
// the counter to 2. It may return without showing anything, and the caller is not told.
void MAXAdsController::ShowInter() {
  auto* google = GoogleAdsController::HasInstance() ? GoogleAdsController::Instance() : nullptr;
  // Calls made while an app-open ad is up are not counted.
  if ((google && google->isShowingAOAAd) || isShowingAOA) return;
  ++interShowTime;
  const double now = engine::Time::GameTime();
  // With TimeShowAds at 30 and the last show at 100 s, a call at 120 s is turned down and one at
  // 130 s passes. A counter of exactly 2 passes whatever the time.
  if (!(now - lastTimeShowAd >= TimeShowAds || interShowTime == 2)) return;
  // Moving on to 3 uses up the counter's exception: the next call counts 4, and the time test
  // decides.
  interShowTime = 3;
  Attribution("af_inters_logicgame");
  auto& sdk = engine::Ads::Mediation();
  // Without a ready ad a load is requested and lastTimeShowAd stays as it was, so the missed
  // attempt does not restart the waiting time.
  if (!sdk.IsReady(AdFormat::Interstitial, adUnitIdInter)) {
    LoadInterstitial();
    return;
  }
  lastTimeShowAd = static_cast<float>(now);
  sdk.Show(AdFormat::Interstitial, adUnitIdInter);
  // Raised here already, so the flag covers the time until OnAdDisplayed arrives.
  isInterShowing = true;
}

void MAXAdsController::ShowRewarded(std::function<void()> callback) {
  // Sent before the readiness test, so it counts requests and not shows.
  Attribution("af_rewarded_logicgame");
  // With no ad ready the callback is dropped without being called; IsRewardReady lets a caller ask
  // beforehand.
  if (!IsRewardReady()) return;
  // Stored before Show so that the reward event finds it. It replaces the callback of the previous
  // rewarded ad.
  onRewarded = std::move(callback);
  engine::Ads::Mediation().Show(AdFormat::Rewarded, adUnitIdReward);
  isRewardShowing = true;
}

bool MAXAdsController::IsRewardReady() const {
  return engine::Ads::Mediation().IsReady(AdFormat::Rewarded, adUnitIdReward);
}

// True means a show was requested and onClose will be kept for the dismissal. On false onClose is
// neither stored nor called. Testing mode, a missing ad, UseAOA off or another full-screen ad each
// lead to false.
bool MAXAdsController::ShowAOA(std::function<void()> onClose) {
  auto& sdk = engine::Ads::Mediation();
  if (core::GlobalController::ForTesting || !sdk.IsReady(AdFormat::AppOpen, adUnitIdAOA) || isShowingAOA ||
      !UseAOA || IsShowingFullscreenAds())
    return false;
  sdk.Show(AdFormat::AppOpen, adUnitIdAOA);
  onAOADismissed = std::move(onClose);
  isShowingAOA = true;
  return true;
}

void MAXAdsController::OnApplicationPause(bool paused) {
  // Acts on the return to the application only. No one waits for this ad, hence the null callback,
  // which the dismissal handler tests for.
  if (!paused && UseAOA) ShowAOA(nullptr);
}

// The flag drops last, so while onAOADismissed runs ShowInter and ShowAOA still see an app-open ad
// as showing.
void MAXAdsController::OnAppOpenDismissedEvent(const std::string&, const AdInfo&) {
  engine::Ads::Mediation().Load(AdFormat::AppOpen, adUnitIdAOA);
  if (onAOADismissed) onAOADismissed();
  isShowingAOA = false;
}

engine::Routine MAXAdsController::CoFlagInterHidden() {
  co_await engine::WaitForSeconds(adHiddenDelay);
  isInterShowing = false;
}

engine::Routine MAXAdsController::CoFlagRewardHidden() {
  co_await engine::WaitForSeconds(adHiddenDelay);
  isRewardShowing = false;
}

void MAXAdsController::OnAdRevenuePaidEvent(const std::string&, const AdInfo& info) {
  // Read for each payment from the SDK's current configuration, not stored by the controller.
  const std::string country = engine::Ads::Mediation().Configuration().CountryCode;
  std::vector<AnalyticsParam> params{{"ad_platform", std::string(kPlatformName)},
                                     {"ad_source", info.NetworkName},
                                     {"ad_unit_name", info.AdUnitIdentifier},
                                     {"ad_format", info.Placement},
                                     {"currency", std::string("USD")},
                                     {"country", country},
                                     {"value", info.Revenue}};
  auto* t = AdTelemetry::Current();
  // Without a layer the call goes through Analytics, which ends in the one-time log line, and no
  // revenue is reported.
  if (!t) {
    Analytics("ad_impression", "", "");  // the missing-layer log line
    return;
  }
  t->LogAnalyticsEvent("ad_impression", params);
  // The same parameters go out under two event names, so a change to `params` affects both.
  t->LogAnalyticsEvent("ad_impression_abi", params);
  // The extra values are text pairs, so the revenue is passed twice: as a number, and formatted as
  // a string, 0.0125 becoming "0.0125".
  t->ReportAdRevenue(info.NetworkName, kPlatformName, info.Revenue, "USD",
                     {{"ad_platform", kVendorName},
                      {"ad_source", info.NetworkName},
                      {"ad_unit_name", info.AdUnitIdentifier},
                      {"ad_format", info.Format},
                      {"placement", info.Placement},
                      {"value", fmt::format("{}", info.Revenue)},
                      {"currency", "USD"}});
}

namespace {
void NoTelemetry(const std::string& what) {
  // Shared by analytics and attribution events for the whole run, so the line appears once and
  // names whichever event came first.
  static bool logged = false;
  if (logged) return;
  logged = true;
  engine::Log("Ads: no analytics layer registered (services::AdTelemetry); ad events such as \"{}\" are not sent",
              what);
}
}  // namespace

// Sends an event with exactly one text parameter. The layer is looked up on each call, so one
// registered later starts receiving events from then on.
void MAXAdsController::Analytics(const std::string& name, const std::string& param, const std::string& value) {
  if (auto* t = AdTelemetry::Current())
    t->LogAnalyticsEvent(name, {{param, value}});
  else
    NoTelemetry(name);
}

void MAXAdsController::Attribution(const std::string& name) {
  if (auto* t = AdTelemetry::Current())
    t->LogAttributionEvent(name);
  else
    NoTelemetry(name);
}

}  // namespace services
