/*
 * Runs the two ad controllers against a local ad network and checks what they show, when they
 * refuse, and what they report. The fixture puts the network behind the Ads facade as both the
 * mediation and the app-open provider, and installs a recorder as the current telemetry. Tests
 * then step the game clock and compare the controllers' flags, the network's state and the
 * recorded events. Timing checks sit just before and just after a limit, so the configured
 * durations and the run times in a test belong together. The last tests add the overlay and send
 * taps through the event system.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/constants.h"
#include "core/global_controller.h"
#include "platform/input/input.h"
#include "platform/services/ads.h"
#include "platform/ui/ui.h"
#include "services/ads/ad_overlay.h"
#include "platform/storage/settings_store.h"
#include "services/ads/ad_telemetry.h"
#include "services/ads/google_ads_controller.h"
#include "services/ads/max_ads_controller.h"
#include "services/analytics/interstitial_interval.h"
#include "services/register.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using services::GoogleAdsController;
using services::MAXAdsController;
using testing_support::EngineTest;

namespace {

// One analytics event with the game time at which it was logged. The time lets a test measure the
// gaps between events, such as the retry delays.
struct Recorded {
  std::string name;
  std::vector<services::AnalyticsParam> params;
  double time;
};

// Keeps every event in arrival order instead of sending it anywhere. Analytics, attribution and
// revenue go to separate lists, so an order between two of these kinds cannot be read back from
// here.
class RecordingTelemetry final : public services::AdTelemetry {
 public:
  void LogAnalyticsEvent(const std::string& name, const std::vector<services::AnalyticsParam>& params) override {
    analytics.push_back({name, params, Time::GameTime()});
  }
  void LogAttributionEvent(const std::string& name) override { attribution.push_back(name); }
  void ReportAdRevenue(const std::string& network, const std::string& mediation, double revenue,
                       const std::string& currency,
                       const std::vector<std::pair<std::string, std::string>>& extra) override {
    // Flattened to one string per report, while the extra pairs are kept for the latest report
    // alone.
    revenueReports.push_back(network + "|" + mediation + "|" + std::to_string(revenue) + "|" + currency);
    lastExtra = extra;
  }
  int Attributions(const std::string& name) const {
    return static_cast<int>(std::count(attribution.begin(), attribution.end(), name));
  }
  std::vector<double> TimesOf(const std::string& name) const {
    std::vector<double> t;
    for (const auto& r : analytics)
      if (r.name == name) t.push_back(r.time);
    return t;
  }
  std::vector<Recorded> analytics;
  std::vector<std::string> attribution, revenueReports;
  std::vector<std::pair<std::string, std::string>> lastExtra;
};

// The local network attached to the engine, the telemetry recorded, and the controllers on a
// persistent object, as the app sets them up.
class AdsControllerTest : public EngineTest {
 protected:
  // Resets the static state that an earlier test may have left, then attaches a fresh network
  // before any controller exists. Some tests also call this in the middle of their body, so it has
  // to rebuild everything the fixture holds.
  void SetUp() override {
    EngineTest::SetUp();
    core::GlobalController::ForTesting = false;
    services::InterstitialInterval::ResetForTesting();
    LocalAdNetworkConfig config;
    config.Interstitial.Duration = 5;
    config.Interstitial.CloseAllowedAfter = 0;
    config.Rewarded.Duration = 10;
    net_ = CreateLocalAdNetwork(config);
    engine_->AddModule(net_.get());
    Ads::SetMediation(net_.get());
    Ads::SetAppOpen(net_.get());
    // Drops what an earlier case in the same test recorded. The address stays the same, so the
    // pointer handed over on the next line is valid for the whole fixture.
    telemetry_ = RecordingTelemetry{};
    services::AdTelemetry::SetCurrent(&telemetry_);
  }
  void TearDown() override {
    // The engine goes first, while the network and the telemetry are still in place for
    // controllers that are being destroyed. The static pointers are cleared next, and the network
    // is freed last so that nothing is left pointing at it.
    EngineTest::TearDown();
    Ads::SetMediation(nullptr);
    Ads::SetAppOpen(nullptr);
    services::AdTelemetry::SetCurrent(nullptr);
    net_.reset();
  }
  MAXAdsController* MakeMax(bool useAOA = false) {
    auto* go = GameObject::Create("Ads");
    // The ad unit ids are set after the component is added but before the first Step, so the loads
    // that begin on a later frame use them.
    max_ = go->AddComponent<MAXAdsController>();
    max_->adUnitIdInter = "inter";
    max_->adUnitIdReward = "reward";
    max_->adUnitIdBanner = "banner";
    max_->adUnitIdMREC = "mrec";
    max_->adUnitIdAOA = "aoa";
    max_->UseAOA = useAOA;
    return max_;
  }
  GoogleAdsController* MakeGoogle() {
    google_ = GameObject::Create("AppOpen")->AddComponent<GoogleAdsController>();
    return google_;
  }
  // Runs until the game clock reads `t`.
  void RunUntil(double t) {
    while (Time::GameTime() < t - 1e-6) Step();
  }

  // Owns the network. The engine and the Ads facade hold plain pointers to it, which is why
  // TearDown has a fixed order.
  std::unique_ptr<LocalAdNetwork> net_;
  RecordingTelemetry telemetry_;
  MAXAdsController* max_ = nullptr;
  GoogleAdsController* google_ = nullptr;
};

TEST_F(AdsControllerTest, RegistersAsTheFacadesAdServiceForItsLifetime) {
  MakeMax();
  EXPECT_EQ(core::GlobalController::Ads(), max_);
  Destroy(max_->gameObject());
  // Destruction takes effect during the step, so the facade is checked after it.
  Step();
  EXPECT_EQ(core::GlobalController::Ads(), nullptr);
}

TEST_F(AdsControllerTest, ControllersComeFromSceneData) {
  services::RegisterComponents();
  LoadSceneText("Splash", R"({"objects": [{"name": "Ads", "components": [
      {"type": "MAXAdsController", "adUnitIdInter": "i1", "adUnitIdReward": "r1", "TimeShowAds": 30},
      {"type": "GoogleAdsController", "AOAEnable": false}]}]})");
  auto* max = MAXAdsController::Instance();
  ASSERT_NE(max, nullptr);
  EXPECT_EQ(core::GlobalController::Ads(), max);
  EXPECT_EQ(core::AppOpenAds::Current(), GoogleAdsController::Instance());
  EXPECT_FLOAT_EQ(max->TimeShowAds, 30);
  // Long enough for a load to finish under the default configuration. The scene's ad unit id "r1"
  // has to reach the network for the rewarded check to hold.
  RunSeconds(1);
  EXPECT_TRUE(net_->IsReady(AdFormat::Rewarded, "r1"));
  EXPECT_FALSE(GoogleAdsController::Instance()->IsAOAAdAvailable()) << "disabled: nothing loads";
}

// Five requests are made and two of them show an ad: the second, which is exempt from the
// interval, and the last, which comes more than 20 s after it.
TEST_F(AdsControllerTest, InterstitialThrottleFollowsTheGameClock) {
  MakeMax();
  RunUntil(1);
  ASSERT_TRUE(net_->IsReady(AdFormat::Interstitial, "inter"));

  max_->ShowInter();  // first request: the clock is below 20 s
  EXPECT_FALSE(max_->isInterShowing);
  EXPECT_EQ(telemetry_.Attributions("af_inters_logicgame"), 0);

  max_->ShowInter();  // second request passes whatever the time
  EXPECT_TRUE(max_->isInterShowing);
  // The counter reads 3 after two requests, so it is not a plain count of calls.
  EXPECT_EQ(max_->interShowTime, 3);
  const double shownAt = Time::GameTime();
  Step();
  EXPECT_TRUE(net_->IsFullscreenAdShowing());

  RunUntil(12);  // closed, reloaded, 3 s flag over
  ASSERT_TRUE(net_->IsReady(AdFormat::Interstitial, "inter"));
  EXPECT_FALSE(max_->isInterShowing);
  max_->ShowInter();  // third: within 20 s of the second
  EXPECT_FALSE(max_->isInterShowing);

  // The interval runs from the moment the ad was shown, not from its close about 5 s later.
  // Requests at 19.9 s and 20.05 s stand on either side of the 20 s limit.
  RunUntil(shownAt + 19.9);
  max_->ShowInter();
  EXPECT_FALSE(max_->isInterShowing);
  RunUntil(shownAt + 20.05);
  max_->ShowInter();
  EXPECT_TRUE(max_->isInterShowing);
  // The three refused requests left no attribution event.
  EXPECT_EQ(telemetry_.Attributions("af_inters_logicgame"), 2);
}

TEST_F(AdsControllerTest, InterstitialRequestsWhileAnAppOpenAdIsUpAreIgnoredUncounted) {
  MakeMax();
  MakeGoogle();
  RunUntil(1);
  ASSERT_TRUE(google_->ShowAOAAdIfAvailable(nullptr));
  max_->ShowInter();
  max_->ShowInter();
  // Neither request was counted, so the next two calls act as the first and second of the run. If
  // these had been counted, the exemption would already be used up.
  EXPECT_EQ(max_->interShowTime, 0);
  EXPECT_FALSE(max_->isInterShowing);
  RunSeconds(net_->Config().AppOpen.Duration + 0.1f);
  ASSERT_FALSE(google_->isShowingAOAAd);
  max_->ShowInter();
  max_->ShowInter();  // the second request of the run still gets its exemption
  EXPECT_TRUE(max_->isInterShowing);
}

TEST_F(AdsControllerTest, InterstitialRequestWithoutAnAdLoadsAndKeepsTheIntervalClock) {
  LocalAdNetworkConfig config = net_->Config();
  // The ad takes 30 s to load, so at 21 s the interval has passed but nothing is ready to show.
  config.Interstitial.LoadLatency = 30;
  net_->SetConfig(config);
  MakeMax();
  RunUntil(21);
  max_->ShowInter();
  // The request is reported even though there was no ad to show, unlike a request refused by the
  // interval.
  EXPECT_EQ(telemetry_.Attributions("af_inters_logicgame"), 1);
  EXPECT_FALSE(max_->isInterShowing);
  // Only an ad that was really shown may move this time. Were it set here, a player would wait a
  // full interval for an ad that never appeared.
  EXPECT_FLOAT_EQ(max_->lastTimeShowAd, 0);
  RunUntil(32);
  max_->ShowInter();  // the clock was not reset: shows at once
  EXPECT_TRUE(max_->isInterShowing);
}

TEST_F(AdsControllerTest, LoadFailuresRetryWithDoublingDelayCappedAt64Seconds) {
  LocalAdNetworkConfig config = net_->Config();
  config.Interstitial.Fill = 0;
  // With no latency a load fails at once, so the gap between two failures is the retry delay
  // alone.
  config.Interstitial.LoadLatency = 0;
  net_->SetConfig(config);
  MakeMax();
  // The delays add up to 254 s, and one more second leaves room for the ninth failure. Nine
  // failures give the eight gaps compared below.
  RunUntil(2 + 4 + 8 + 16 + 32 + 64 + 64 + 64 + 1);
  const std::vector<double> fails = telemetry_.TimesOf("ad_inter_fail");
  ASSERT_GE(fails.size(), 9u);
  // The delay is 2 to the power of the failure count, limited to 64. The sixth failure gives 2^6 =
  // 64, and the seventh would give 128 without the limit.
  const double expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_NEAR(fails[i + 1] - fails[i], expected[i], 0.05) << "after failure " << i + 1;
  // The counter goes on growing after the delay has reached its limit.
  EXPECT_EQ(max_->retryAttemptInter, static_cast<int>(fails.size()));

  config.Interstitial.Fill = 1;  // the next retry fills and clears the counter
  net_->SetConfig(config);
  // One second more than the longest delay, so a retry must fall inside this window whatever point
  // the current wait has reached.
  RunSeconds(65);
  EXPECT_TRUE(net_->IsReady(AdFormat::Interstitial, "inter"));
  EXPECT_EQ(max_->retryAttemptInter, 0);
  EXPECT_EQ(telemetry_.Attributions("af_inters_successfullyloaded"), 1);
}

TEST_F(AdsControllerTest, BannerAndMrecAreNeverShownTogether) {
  MakeMax();
  Step();
  max_->ShowBanner();
  RunSeconds(1);
  EXPECT_TRUE(net_->IsBannerVisible());
  max_->ShowMREC();
  RunSeconds(1);
  EXPECT_FALSE(net_->IsBannerVisible());
  EXPECT_TRUE(net_->IsMRecVisible());
  max_->ShowBanner();
  // No Step comes between the call and these checks. The banner loaded earlier, so hiding one and
  // showing the other must both happen inside ShowBanner.
  EXPECT_FALSE(net_->IsMRecVisible());
  EXPECT_TRUE(net_->IsBannerVisible());
  EXPECT_EQ(telemetry_.Attributions("af_mrec_logicgame"), 1);
  EXPECT_EQ(telemetry_.Attributions("af_mrec_displayed"), 1);
}

TEST_F(AdsControllerTest, RewardReachesTheCallerOnlyForAVideoWatchedToTheEnd) {
  struct Case {
    const char* name;
    bool ready;
    float closeAfter;  // <0: watched to the end
    int rewards;
  };
  // The rewarded ad lasts 10 s. A close at 4 s is therefore early, and a negative value lets the
  // video run to its end.
  const Case cases[] = {{"no ad ready", false, -1, 0}, {"closed early", true, 4, 0}, {"watched", true, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh engine, network and recorder. The pair keeps the calls balanced with
    // the SetUp and TearDown that gtest itself makes around the test.
    TearDown();
    SetUp();
    MakeMax();
    if (c.ready) RunSeconds(1);
    int rewards = 0;
    max_->ShowRewarded([&] { ++rewards; });
    // Logged for every request, including the one that finds no ad ready, so this event counts
    // attempts and not videos shown.
    EXPECT_EQ(telemetry_.Attributions("af_rewarded_logicgame"), 1);
    EXPECT_EQ(max_->isRewardShowing, c.ready);
    if (c.closeAfter >= 0) {
      RunSeconds(c.closeAfter);
      ASSERT_TRUE(net_->PressClose());
    }
    // Covers the full 10 s video and leaves time for the next ad to load. A late or repeated
    // reward would also show up in this window.
    RunSeconds(15);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(telemetry_.TimesOf("ad_reward_complete").size(), static_cast<size_t>(c.rewards));
    if (c.ready) {
      EXPECT_TRUE(max_->IsRewardReady());  // the next one loaded after the close
    }
  }
}

TEST_F(AdsControllerTest, RevenueGoesToAnalyticsAndAttributionWithItsParameters) {
  MakeMax();
  RunSeconds(1);
  max_->ShowRewarded([] {});
  Step();
  auto it = std::find_if(telemetry_.analytics.begin(), telemetry_.analytics.end(),
                         [](const Recorded& r) { return r.name == "ad_impression"; });
  ASSERT_NE(it, telemetry_.analytics.end());
  // Makes sure there is a following event before it is read. The two impression events must be
  // next to each other, in this order.
  ASSERT_LT(it + 1, telemetry_.analytics.end());
  EXPECT_EQ((it + 1)->name, "ad_impression_abi");
  std::vector<std::string> names;
  for (const auto& p : it->params) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "currency",
                                             "country", "value"}));
  // The indices follow the order of names checked above: 2 is ad_unit_name, 5 is country and 6 is
  // value.
  EXPECT_EQ(std::get<std::string>(it->params[2].Value), "reward");
  EXPECT_EQ(std::get<std::string>(it->params[5].Value), "US");
  EXPECT_DOUBLE_EQ(std::get<double>(it->params[6].Value), net_->Config().Rewarded.Revenue);
  ASSERT_EQ(telemetry_.revenueReports.size(), 1u);
  EXPECT_EQ(telemetry_.lastExtra[3], (std::pair<std::string, std::string>{"ad_format", "REWARDED"}));
}

// Both ways of showing an app-open ad must respect the wait, even though the rewarded ad was shown
// by the mediation controller and one of the two ways belongs to the other controller.
TEST_F(AdsControllerTest, AppOpenAdsWaitThreeSecondsAfterAFullscreenAdCloses) {
  struct Case {
    const char* name;
    bool viaMediation;  // the mediation SDK's own app-open ad, else the second network's
  };
  for (const Case& c : {Case{"second network", false}, Case{"mediation", true}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeMax(c.viaMediation);
    MakeGoogle();
    auto tryShow = [&] {
      return c.viaMediation ? max_->ShowAOA(nullptr) : google_->ShowAOAAdIfAvailable(nullptr);
    };
    RunSeconds(1.5f);
    ASSERT_TRUE(max_->IsRewardReady());
    max_->ShowRewarded([] {});
    RunSeconds(2);
    EXPECT_FALSE(tryShow()) << "during the rewarded ad";
    ASSERT_TRUE(net_->PressClose());
    Step();  // the close reaches the controller
    // The wait counts from the close and not from the start of the video. The two tries come about
    // 2.9 s and 3.1 s after it.
    RunSeconds(2.9f);
    EXPECT_FALSE(tryShow()) << "2.9 s after the close";
    RunSeconds(0.2f);
    EXPECT_TRUE(tryShow()) << "3 s after the close";
  }
}

TEST_F(AdsControllerTest, AppOpenOnResumeFromTheThirdLaunchAndReloadAfterDismissal) {
  std::vector<std::string> lines;
  SetLogSink([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
  MakeMax();
  MakeGoogle();
  RunSeconds(1);
  ASSERT_TRUE(google_->IsInitialized());
  ASSERT_TRUE(google_->IsAOAAdAvailable());
  Prefs::SetInt(core::Constants::Key::AppOpenCount, 2);
  // Pausing and resuming without a Step in between makes the resume handler run inside this call,
  // so the flag can be checked right after it.
  auto backgroundAndBack = [] {
    Application::SetPaused(true);
    Application::SetPaused(false);
  };
  // The stored launch count is 2 here, one below the threshold, so the resume shows nothing
  // although an ad is ready.
  backgroundAndBack();
  EXPECT_FALSE(google_->isShowingAOAAd);
  Prefs::SetInt(core::Constants::Key::AppOpenCount, 3);
  int closed = 0;
  backgroundAndBack();
  EXPECT_TRUE(google_->isShowingAOAAd);
  // A refused request must also drop its callback. `closed` is still 0 after the ad on screen has
  // been dismissed.
  EXPECT_FALSE(google_->ShowAOAAdIfAvailable([&] { ++closed; })) << "one already showing";
  RunSeconds(net_->Config().AppOpen.Duration + 0.1f);
  EXPECT_FALSE(google_->isShowingAOAAd);
  EXPECT_FALSE(google_->IsAOAAdAvailable());
  RunSeconds(net_->Config().AppOpen.LoadLatency + 0.1f);
  EXPECT_TRUE(google_->IsAOAAdAvailable()) << "a new ad is requested at the dismissal";
  EXPECT_EQ(closed, 0);
  for (const char* line : {"Displayed app open ad", "Recorded ad impression", "Received paid event. (currency: USD, value: 3000",
                           "Closed app open ad"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

TEST_F(AdsControllerTest, AppOpenLoadFailureIsLoggedAndNotRetried) {
  LocalAdNetworkConfig config = net_->Config();
  config.AppOpen.Fill = 0;
  net_->SetConfig(config);
  CaptureLog();
  MakeGoogle();
  RunSeconds(1);
  EXPECT_TRUE(Logged("Failed to load the AOA. (reason: No fill)"));
  // From here a new request would succeed, and the earlier tests have an ad ready within 1 s.
  // Still having none after 5 s shows that no second request was made.
  config.AppOpen.Fill = 1;
  net_->SetConfig(config);
  RunSeconds(5);
  EXPECT_FALSE(google_->IsAOAAdAvailable());
}

TEST_F(AdsControllerTest, TestingModeLoadsNoAds) {
  core::GlobalController::ForTesting = true;
  MakeMax(true);
  RunSeconds(2);
  // The flag is static and outlives this test, so it is cleared as soon as the run is over.
  core::GlobalController::ForTesting = false;
  EXPECT_FALSE(max_->IsRewardReady());
  EXPECT_FALSE(net_->IsReady(AdFormat::Interstitial, "inter"));
  EXPECT_TRUE(telemetry_.attribution.empty());
}

TEST_F(AdsControllerTest, OverlayShowsTheCountdownAndTheCloseButtonOnlyOnceAllowed) {
  RegisterUiComponents();
  Screen::SetSize(1080, 1920);
  auto events = CreateEventSystem();
  // Taps are fed in through Inject, so the event system must not read the real input as well.
  events->SetReadsInput(false);
  services::AdOverlay overlay(*net_);
  net_->SetOverlayView(&overlay);
  LocalAdNetworkConfig config = net_->Config();
  config.Interstitial.Duration = 8;
  config.Interstitial.CloseAllowedAfter = 3;
  net_->SetConfig(config);
  MakeMax();
  RunUntil(1);
  // Asked twice because the first request this early is refused and the second is exempt from the
  // interval.
  max_->ShowInter();
  max_->ShowInter();
  RunSeconds(1.5f);
  ASSERT_TRUE(overlay.Fullscreen());
  EXPECT_TRUE(overlay.Fullscreen()->ActiveSelf());
  EXPECT_FALSE(overlay.CloseButton()->ActiveSelf());
  // About 1.5 s of the 8 s ad have passed. The 6.5 s left are rounded up to 7.
  EXPECT_EQ(overlay.Countdown()->GetText(), "7");
  // A tap where the close button will be does nothing yet, and nothing reaches the game.
  auto tapClose = [&] {
    // This works out to x = 970 and y = 190, a point inside the close button near the top right
    // corner.
    const Vector2 at{1080 - 40 - 70, 120 + 70};  // screen pixels, y down
    events->Inject(PointerEvent{PointerPhase::Press, 0, at});
    Step();
    events->Inject(PointerEvent{PointerPhase::Release, 0, at});
    Step();
  };
  tapClose();
  EXPECT_TRUE(net_->IsFullscreenAdShowing());
  // Together with the 1.5 s above and the steps of the tap, this takes the ad past the 3 s after
  // which closing is allowed.
  RunSeconds(1.6f);
  EXPECT_TRUE(overlay.CloseButton()->ActiveSelf());
  tapClose();
  EXPECT_FALSE(net_->IsFullscreenAdShowing());
  EXPECT_FALSE(overlay.Fullscreen()->ActiveSelf());

  max_->ShowBanner();
  RunSeconds(1);
  EXPECT_TRUE(overlay.Banner()->ActiveSelf());
  max_->ShowMREC();
  RunSeconds(1);
  EXPECT_FALSE(overlay.Banner()->ActiveSelf());
  EXPECT_TRUE(overlay.MRec()->ActiveSelf());
  // The overlay is a local object and is gone before TearDown runs, so the network must let go of
  // it here.
  net_->SetOverlayView(nullptr);
}

// The medium rectangle stays up under a rewarded video (the reward room shows both): the video
// covers it and takes the touches meant for it.
TEST_F(AdsControllerTest, AFullscreenAdCoversTheMrecShownBeforeIt) {
  RegisterUiComponents();
  Screen::SetSize(1080, 1920);
  auto events = CreateEventSystem();
  events->SetReadsInput(false);
  services::AdOverlay overlay(*net_);
  net_->SetOverlayView(&overlay);
  MakeMax();
  RunUntil(1);
  max_->ShowMREC();
  RunSeconds(1);
  ASSERT_TRUE(overlay.MRec() && overlay.MRec()->ActiveSelf());
  // The centre is at x = 540, half the screen width, and y = 1920 - 60 - 375 = 1485. The next line
  // confirms that the rectangle is hit there before anything covers it.
  const Vector2 mrecCentre{540, 1920 - 60 - 375};  // screen pixels, y down
  ASSERT_EQ(events->RaycastTop(mrecCentre), overlay.MRec());
  max_->ShowRewarded(nullptr);
  RunSeconds(0.5f);
  ASSERT_TRUE(net_->IsFullscreenAdShowing());
  EXPECT_TRUE(overlay.MRec()->ActiveSelf()) << "the MREC stays where it was";
  GameObject* top = events->RaycastTop(mrecCentre);
  ASSERT_NE(top, nullptr);
  // The hit may land on any part of the fullscreen view, so the test asks for a descendant and not
  // for one exact object.
  EXPECT_TRUE(top->transform()->IsChildOf(overlay.Fullscreen()->transform())) << "hit " << top->Name();
  net_->SetOverlayView(nullptr);
}

}  // namespace
