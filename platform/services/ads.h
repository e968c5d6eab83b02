// Ads: what the game's ad controllers talk to. Two SDK-like interfaces stand where a phone
// build's ad SDKs would sit:
//   - AdMediationSdk: one mediation SDK serving interstitials, rewarded videos, a banner, a
//     medium rectangle (MREC) and app-open ads, reporting back through AdMediationEvents;
//   - AppOpenAdNetwork: a second network serving only app-open ads, each loaded ad an
//     AppOpenAd object with its own events.
// LocalAdNetwork implements both. It really serves ads on the engine's clock: every load
// takes its latency and fills or not, every show may fail to display, each impression pays
// its revenue, and a full-screen ad runs a countdown before it closes. Its behaviour per
// format comes from `ads.json` in the data directory (missing: always fill after a short
// load). It runs as an engine module: loads, countdowns and callbacks advance in PreUpdate,
// so every callback reaches the game on the main loop, before the frame's Update.
// Who owns what: the app owns the module (CreateLocalAdNetwork) and registers it with
// Ads::SetMediation / Ads::SetAppOpen; without one, the null network answers every load
// with a "no ad network" failure. What is on screen is drawn by an AdOverlayView the app may
// attach; headless, the ads run their course just the same with nothing drawn.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/enum_info.h"
#include "platform/engine.h"

namespace engine {

SP_ENUM(AdFormat, Interstitial = 0, Rewarded = 1, Banner = 2, MRec = 3, AppOpen = 4)

// What a callback knows of the ad concerned.
struct AdInfo {
  std::string Placement;
  std::string NetworkName;
  std::string AdUnitIdentifier;
  std::string Format;    // "INTER", "REWARDED", "BANNER", "MREC", "APPOPEN"
  double Revenue = 0;    // [Units: USD] of this impression
};
struct AdErrorInfo {
  std::string Message;
};
struct AdSdkConfiguration {
  std::string CountryCode;
};

// The callbacks of one format. Empty slots are skipped.
struct AdFormatEvents {
  using InfoEvent = std::function<void(const std::string& adUnitId, const AdInfo&)>;
  InfoEvent OnAdLoaded, OnAdDisplayed, OnAdClicked, OnAdHidden, OnAdRevenuePaid;
  InfoEvent OnAdExpanded, OnAdCollapsed;  // banner and MREC
  InfoEvent OnAdReceivedReward;           // rewarded
  std::function<void(const std::string& adUnitId, const AdErrorInfo&)> OnAdLoadFailed;
  std::function<void(const std::string& adUnitId, const AdErrorInfo&, const AdInfo&)> OnAdDisplayFailed;
};

struct AdMediationEvents {
  std::function<void(const AdSdkConfiguration&)> OnSdkInitialized;
  AdFormatEvents Interstitial, Rewarded, Banner, MRec, AppOpen;
  AdFormatEvents& Of(AdFormat format);
};

enum class AdViewPosition { BottomCenter, TopCenter };

class AdMediationSdk {
 public:
  virtual ~AdMediationSdk() = default;
  virtual AdMediationEvents& Events() = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  // Reports OnSdkInitialized on a later frame.
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;
  virtual AdSdkConfiguration Configuration() const = 0;

  // Interstitial, rewarded and app-open: one ad per format is held at a time.
  virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
  virtual bool IsReady(AdFormat format, const std::string& adUnitId) const = 0;
  virtual void Show(AdFormat format, const std::string& adUnitId, const std::string& placement = "") = 0;

  virtual void CreateBanner(const std::string& adUnitId, AdViewPosition position) = 0;
  virtual void SetBannerWidth(const std::string& adUnitId, float width) = 0;  // [Units: dp]
  virtual void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                       const std::string& value) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, float r, float g, float b, float a) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  virtual void CreateMRec(const std::string& adUnitId, AdViewPosition position) = 0;
  virtual void ShowMRec(const std::string& adUnitId) = 0;
  virtual void HideMRec(const std::string& adUnitId) = 0;
};

// One loaded ad of the app-open network. Its events fire on the main loop.
class AppOpenAd {
 public:
  virtual ~AppOpenAd() = default;
  std::function<void()> OnAdDidDismissFullScreenContent;
  std::function<void(const std::string& error)> OnAdFailedToPresentFullScreenContent;
  std::function<void()> OnAdDidPresentFullScreenContent;
  std::function<void()> OnAdDidRecordImpression;
  std::function<void(const std::string& currencyCode, long valueMicros)> OnAdPaid;
  virtual void Show() = 0;
};

enum class ScreenOrientation { Portrait, Landscape };

class AppOpenAdNetwork {
 public:
  virtual ~AppOpenAdNetwork() = default;
  virtual void Initialize(std::function<void()> onDone) = 0;
  // `onLoaded` gets the ad, or null and the error message.
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, const std::string& error)>;
  virtual void LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation, LoadCallback onLoaded) = 0;
};

// How the local network serves one format.
struct AdFormatBehaviour {
  float Fill = 1;              // [Limit: 0..1] chance that a load fills
  float LoadLatency = 0.5f;    // [Units: s] from the request to the load result
  float DisplayFailure = 0;    // [Limit: 0..1] chance that a show fails to display
  double Revenue = 0.001;      // [Units: USD] per impression
  float Duration = 5;          // [Units: s] countdown of a full-screen ad; it closes itself after it
  float CloseAllowedAfter = 0; // [Units: s] the close button appears after this (full-screen)
};

struct LocalAdNetworkConfig {
  AdFormatBehaviour Interstitial{1, 0.5f, 0, 0.004, 5, 3};
  AdFormatBehaviour Rewarded{1, 0.5f, 0, 0.012, 15, 0};
  AdFormatBehaviour Banner{1, 0.5f, 0, 0.0004, 0, 0};
  AdFormatBehaviour MRec{1, 0.5f, 0, 0.0008, 0, 0};
  AdFormatBehaviour AppOpen{1, 0.5f, 0, 0.003, 5, 2};
  std::string CountryCode = "US";
  std::string NetworkName = "Local";
  uint32_t Seed = 1;
  AdFormatBehaviour& Of(AdFormat format);
  const AdFormatBehaviour& Of(AdFormat format) const;
};

// ads.json (every member optional):
//   { "countryCode": "US", "networkName": "Local", "seed": 1,
//     "interstitial" | "rewarded" | "banner" | "mrec" | "appOpen":
//       { "fill": 0..1, "loadLatency": s, "displayFailure": 0..1, "revenue": USD,
//         "duration": s, "closeAllowedAfter": s } }
// Reads the config; a missing file gives the defaults, a malformed one logs a warning naming
// the file and the problem and keeps the defaults for what it could not read.
LocalAdNetworkConfig LoadLocalAdNetworkConfig(const std::filesystem::path& file);

// What the screen shows of the local network's ads. Called on the main loop.
class AdOverlayView {
 public:
  virtual ~AdOverlayView() = default;
  // A full-screen ad (interstitial, rewarded, app-open) or a banner / MREC came up or went.
  virtual void ShowAd(AdFormat format, const AdInfo& info) = 0;
  virtual void HideAd(AdFormat format) = 0;
  // Each frame while a full-screen ad is up: seconds left on its countdown, whether the close
  // button is offered.
  virtual void UpdateCountdown(AdFormat format, float remaining, bool closeAllowed) = 0;
};

class LocalAdNetwork : public EngineModule, public AdMediationSdk, public AppOpenAdNetwork {
 public:
  virtual void SetConfig(const LocalAdNetworkConfig& config) = 0;
  virtual const LocalAdNetworkConfig& Config() const = 0;
  // The view is not owned; null draws nothing.
  virtual void SetOverlayView(AdOverlayView* view) = 0;

  // The full-screen ad on screen (either network), and its countdown.
  virtual bool IsFullscreenAdShowing() const = 0;
  virtual AdFormat ShowingFormat() const = 0;
  virtual float CountdownRemaining() const = 0;  // [Units: s]
  virtual bool IsCloseAllowed() const = 0;
  // The close button: closes the full-screen ad if the button is offered; true when closed.
  // A rewarded video closed before its countdown ran out grants nothing.
  virtual bool PressClose() = 0;
  // A click on the ad on screen (full-screen, else banner, else MREC).
  virtual void Click() = 0;
  virtual bool IsBannerVisible() const = 0;
  virtual bool IsMRecVisible() const = 0;
};

// `dataDir`/ads.json configures it (see LoadLocalAdNetworkConfig).
std::unique_ptr<LocalAdNetwork> CreateLocalAdNetwork(const std::filesystem::path& dataDir);
std::unique_ptr<LocalAdNetwork> CreateLocalAdNetwork(const LocalAdNetworkConfig& config);

// The networks the game's ad controllers use. Not owned; null restores the null network.
class Ads {
 public:
  static AdMediationSdk& Mediation();
  static AppOpenAdNetwork& AppOpen();
  static void SetMediation(AdMediationSdk* sdk);
  static void SetAppOpen(AppOpenAdNetwork* network);
};

}  // namespace engine
