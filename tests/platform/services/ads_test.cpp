/*
 * Drives the local ad network through loading, showing, closing and paying, and checks which
 * callbacks fire and in what order. Attach builds a network from a config, adds it to the engine
 * and wires its events to a shared trace, where an entry reads like "Rewarded.Hidden". Tests then
 * request ads and advance the frame clock, since latency, countdowns and close delays pass in
 * engine time. Fill and failure rates are set to 0 or 1 wherever an outcome must be certain. The
 * last tests cover config parsing and mediation with no network behind it.
 */
#include "platform/services/ads.h"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// A local network attached to the engine, with a record of the mediation callbacks.
class LocalAdsTest : public EngineTest {
 protected:
  // May be called repeatedly in one test: the old network leaves the engine before it is replaced,
  // and the handlers are wired anew because events belong to the network object. The trace and
  // revenue carry over, so looping tests clear the trace themselves.
  void Attach(const LocalAdNetworkConfig& config = {}) {
    if (net_) engine_->RemoveModule(net_.get());
    net_ = CreateLocalAdNetwork(config);
    engine_->AddModule(net_.get());
    auto& ev = net_->Events();
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner, AdFormat::MRec, AdFormat::AppOpen}) {
      AdFormatEvents& e = ev.Of(f);
      const std::string tag = EnumName(f);
      // Builds a handler for one event name. The tag is captured by value because it dies with the
      // loop iteration, while the callbacks live as long as the network; what points to string
      // literals, which never expire.
      auto rec = [this, tag](const char* what) {
        return [this, tag, what](const std::string&, const AdInfo&) { trace_.push_back(tag + "." + what); };
      };
      e.OnAdLoaded = rec("Loaded");
      e.OnAdDisplayed = rec("Displayed");
      e.OnAdHidden = rec("Hidden");
      e.OnAdReceivedReward = rec("Reward");
      e.OnAdExpanded = rec("Expanded");
      e.OnAdRevenuePaid = [this, tag](const std::string&, const AdInfo& info) {
        trace_.push_back(tag + ".Revenue");
        revenue_ += info.Revenue;
      };
      e.OnAdLoadFailed = [this, tag](const std::string&, const AdErrorInfo& err) {
        // The message is part of the entry, so Count finds load failures only when given the full
        // text, as in "Interstitial.LoadFailed:No fill".
        trace_.push_back(tag + ".LoadFailed:" + err.Message);
      };
      e.OnAdDisplayFailed = [this, tag](const std::string&, const AdErrorInfo&, const AdInfo&) {
        trace_.push_back(tag + ".DisplayFailed");
      };
    }
  }
  void TearDown() override {
    // A test that never calls Attach leaves net_ null.
    if (net_) engine_->RemoveModule(net_.get());
    net_.reset();
    EngineTest::TearDown();
  }
  int Count(const std::string& entry) const { return static_cast<int>(std::count(trace_.begin(), trace_.end(), entry)); }

  std::unique_ptr<LocalAdNetwork> net_;
  std::vector<std::string> trace_;
  double revenue_ = 0;
};

TEST_F(LocalAdsTest, LoadResolvesAfterItsLatencyByFill) {
  struct Case {
    float fill;
    const char* outcome;
    bool ready;
  };
  for (const Case& c : {Case{1, "Interstitial.Loaded", true}, Case{0, "Interstitial.LoadFailed:No fill", false}}) {
    SCOPED_TRACE(c.outcome);
    LocalAdNetworkConfig config;
    config.Interstitial.Fill = c.fill;
    config.Interstitial.LoadLatency = 1;
    Attach(config);
    net_->Load(AdFormat::Interstitial, "inter");
    // With a latency of 1 s, nothing may be reported at 0.9 s, and the outcome must be there at
    // 1.1 s.
    RunSeconds(0.9f);
    EXPECT_TRUE(trace_.empty());
    RunSeconds(0.2f);
    EXPECT_EQ(trace_, std::vector<std::string>{c.outcome});
    EXPECT_EQ(net_->IsReady(AdFormat::Interstitial, "inter"), c.ready);
    // Readiness is kept per ad unit, not just per format.
    EXPECT_FALSE(net_->IsReady(AdFormat::Interstitial, "other-unit"));
    trace_.clear();
  }
}

// Closing 4 s into a 10 s ad earns nothing, while letting it run out earns one reward. Both ways
// must end in exactly one Hidden.
TEST_F(LocalAdsTest, RewardIsGrantedOnlyWhenTheCountdownRunsOut) {
  struct Case {
    const char* name;
    float closeAt;  // seconds into the ad; <0: never pressed
    int rewards;
  };
  for (const Case& c : {Case{"closed early", 4, 0}, Case{"watched to the end", -1, 1}}) {
    SCOPED_TRACE(c.name);
    LocalAdNetworkConfig config;
    config.Rewarded.Duration = 10;
    Attach(config);
    net_->Load(AdFormat::Rewarded, "rv");
    RunSeconds(1);
    ASSERT_TRUE(net_->IsReady(AdFormat::Rewarded, "rv"));
    net_->Show(AdFormat::Rewarded, "rv", "");
    EXPECT_FALSE(net_->IsReady(AdFormat::Rewarded, "rv"));  // the shown ad is used up
    Step();
    EXPECT_TRUE(net_->IsFullscreenAdShowing());
    EXPECT_EQ(Count("Rewarded.Displayed"), 1);
    if (c.closeAt >= 0) {
      RunSeconds(c.closeAt);
      EXPECT_TRUE(net_->PressClose());
    }
    // Longer than the full 10 s, so an ad that was never closed ends by itself.
    RunSeconds(12);
    EXPECT_FALSE(net_->IsFullscreenAdShowing());
    EXPECT_EQ(Count("Rewarded.Reward"), c.rewards);
    EXPECT_EQ(Count("Rewarded.Hidden"), 1);
    if (c.rewards) {  // the reward comes before the close
      auto reward = std::find(trace_.begin(), trace_.end(), "Rewarded.Reward");
      auto hidden = std::find(trace_.begin(), trace_.end(), "Rewarded.Hidden");
      EXPECT_LT(reward, hidden);
    }
    // The next case attaches a new network but counts in the same trace.
    trace_.clear();
  }
}

TEST_F(LocalAdsTest, InterstitialCloseButtonAppearsOnlyAfterItsDelay) {
  LocalAdNetworkConfig config;
  config.Interstitial.Duration = 8;
  config.Interstitial.CloseAllowedAfter = 3;
  config.Interstitial.Revenue = 0.25;
  Attach(config);
  net_->Load(AdFormat::Interstitial, "inter");
  RunSeconds(1);
  net_->Show(AdFormat::Interstitial, "inter", "");
  // Two seconds in is before the 3 s close delay, so the press is refused and the ad keeps
  // running: 8 - 2 = 6 s remain. Another 1.1 s passes the delay, and the same press is accepted.
  RunSeconds(2);
  EXPECT_FALSE(net_->IsCloseAllowed());
  EXPECT_FALSE(net_->PressClose());
  EXPECT_NEAR(net_->CountdownRemaining(), 6, 0.05);
  RunSeconds(1.1f);
  EXPECT_TRUE(net_->PressClose());
  Step();
  EXPECT_EQ(Count("Interstitial.Hidden"), 1);
  // Closing early does not cost the impression its revenue, unlike the reward of a rewarded ad.
  EXPECT_DOUBLE_EQ(revenue_, 0.25);
}

TEST_F(LocalAdsTest, ShowWithoutAReadyAdOrWithADisplayFailureReportsTheFailure) {
  LocalAdNetworkConfig config;
  // A rate of 1 makes showing fail even though the ad has loaded, which is a different path from
  // the rewarded show with nothing loaded. Both report DisplayFailed, and the failed interstitial
  // pays nothing.
  config.Interstitial.DisplayFailure = 1;
  Attach(config);
  net_->Show(AdFormat::Rewarded, "rv", "");  // nothing loaded
  net_->Load(AdFormat::Interstitial, "inter");
  RunSeconds(1);
  net_->Show(AdFormat::Interstitial, "inter", "");
  Step();
  EXPECT_EQ(Count("Rewarded.DisplayFailed"), 1);
  EXPECT_EQ(Count("Interstitial.DisplayFailed"), 1);
  EXPECT_FALSE(net_->IsFullscreenAdShowing());
  EXPECT_EQ(Count("Interstitial.Revenue"), 0);
}

TEST_F(LocalAdsTest, BannerAndMRecAppearOnceLoadedAndPayPerImpression) {
  Attach();
  net_->CreateBanner("b", AdViewPosition::BottomCenter);
  // Showing before the load finishes is remembered: the banner turns visible later without a
  // second call.
  net_->ShowBanner("b");
  EXPECT_FALSE(net_->IsBannerVisible());  // still loading
  RunSeconds(1);
  EXPECT_TRUE(net_->IsBannerVisible());
  net_->HideBanner("b");
  net_->ShowMRec("m");  // not created: created on first show
  RunSeconds(1);
  EXPECT_FALSE(net_->IsBannerVisible());
  EXPECT_TRUE(net_->IsMRecVisible());
  // Still 1 after another second, so a hidden banner earns nothing more in that time.
  EXPECT_EQ(Count("Banner.Revenue"), 1);
  EXPECT_EQ(Count("MRec.Expanded"), 1);
  EXPECT_EQ(Count("MRec.Revenue"), 1);
}

TEST_F(LocalAdsTest, AppOpenNetworkServesAdsWithTheirEventsAndRefusesOverAnotherAd) {
  LocalAdNetworkConfig config;
  config.AppOpen.Duration = 4;
  config.AppOpen.Revenue = 0.002;
  Attach(config);
  bool initialised = false;
  net_->Initialize([&] { initialised = true; });
  std::shared_ptr<AppOpenAd> ad;
  // The callback delivers the ad as a shared pointer, and the test keeps it in order to set
  // handlers on the ad itself rather than on the network's per-format events.
  net_->LoadAppOpenAd("aoa", ScreenOrientation::Portrait, [&](std::shared_ptr<AppOpenAd> a, const std::string&) { ad = a; });
  RunSeconds(1);
  ASSERT_TRUE(initialised);
  ASSERT_TRUE(ad);
  std::vector<std::string> events;
  ad->OnAdDidPresentFullScreenContent = [&] { events.push_back("presented"); };
  ad->OnAdDidRecordImpression = [&] { events.push_back("impression"); };
  // Payment arrives in millionths of the currency unit: 0.002 * 1,000,000 gives "USD2000".
  ad->OnAdPaid = [&](const std::string& cur, long micros) { events.push_back(cur + std::to_string(micros)); };
  ad->OnAdDidDismissFullScreenContent = [&] { events.push_back("dismissed"); };
  ad->OnAdFailedToPresentFullScreenContent = [&](const std::string&) { events.push_back("failed"); };
  ad->Show();
  RunSeconds(3);
  EXPECT_TRUE(net_->IsFullscreenAdShowing());
  // Showing an ad that is already on screen reports a failure but leaves the running display
  // alone, so "failed" lands between the payment and the dismissal at 4 s.
  ad->Show();  // the same ad again
  RunSeconds(1.1f);
  EXPECT_EQ(events, (std::vector<std::string>{"presented", "impression", "USD2000", "failed", "dismissed"}));
}

TEST_F(LocalAdsTest, ConfigFileIsReadAndBadContentFallsBack) {
  TempDir dir;
  dir.Write("ads.json", R"({"countryCode": "DE", "seed": 7,
    "rewarded": {"fill": 0.5, "duration": 30, "revenue": "lots"},
    "banner": [], "mrec": {"fill": 4}})");
  // Capture has to start before loading, because the warnings are logged while the file is parsed.
  CaptureLog();
  LocalAdNetworkConfig c = LoadLocalAdNetworkConfig(dir.Path() / "ads.json");
  EXPECT_EQ(c.CountryCode, "DE");
  EXPECT_EQ(c.Seed, 7u);
  EXPECT_FLOAT_EQ(c.Rewarded.Fill, 0.5f);
  EXPECT_FLOAT_EQ(c.Rewarded.Duration, 30);
  // One bad field falls back to its own default, while its valid neighbours, fill and duration,
  // are kept.
  EXPECT_DOUBLE_EQ(c.Rewarded.Revenue, LocalAdNetworkConfig{}.Rewarded.Revenue);
  EXPECT_FLOAT_EQ(c.MRec.Fill, 1);  // clamped
  EXPECT_TRUE(Logged("rewarded.revenue is not a number"));
  EXPECT_TRUE(Logged("\"banner\" is not an object"));

  dir.Write("broken/ads.json", "{ not json");
  LocalAdNetworkConfig broken = LoadLocalAdNetworkConfig(dir.Path() / "broken" / "ads.json");
  EXPECT_TRUE(Logged((dir.Path() / "broken" / "ads.json").string() + ": not a JSON object"));
  // Text that does not parse yields a complete default config instead of an error, and so does a
  // missing file.
  EXPECT_FLOAT_EQ(broken.Interstitial.Fill, 1);
  EXPECT_EQ(LoadLocalAdNetworkConfig(dir.Path() / "missing.json").CountryCode, "US");
}

TEST_F(LocalAdsTest, WithoutANetworkNothingInitialisesOrLoads) {
  // With no network set, Mediation() still returns a usable object whose calls lead to nothing, so
  // game code needs no null check.
  Ads::SetMediation(nullptr);
  bool initialised = false;
  Ads::Mediation().Events().OnSdkInitialized = [&](const AdSdkConfiguration&) { initialised = true; };
  Ads::Mediation().InitializeSdk();
  Ads::Mediation().Load(AdFormat::Rewarded, "rv");
  RunSeconds(2);
  EXPECT_FALSE(initialised);
  EXPECT_FALSE(Ads::Mediation().IsReady(AdFormat::Rewarded, "rv"));
  // The handler captures a local by reference and the event table outlives the test, so it is
  // emptied before returning.
  Ads::Mediation().Events() = {};
}

}  // namespace
