/*
 * Simulates an ad network on the local machine, with fill, delays, failures and revenue taken from
 * a JSON file and a seeded random generator. Requests start timers or queue callbacks; PreUpdate
 * advances the timers, then runs the queued callbacks, so game code is not called back from inside
 * its own request. Full-screen ads, whether they come from the mediation slots or from the
 * separate app-open interface, share one screen state, so one shows at a time. Banner and MRec
 * views load by themselves once created. When no network is registered, a null one answers and
 * does nothing.
 */
#include "platform/services/ads.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "platform/base/log.h"
#include "platform/time/time.h"

namespace engine {

// The switches over AdFormat have no default, so a compiler that checks enum switches can point
// out a newly added format. A value without a case of its own ends at the app-open return.
AdFormatEvents& AdMediationEvents::Of(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return Interstitial;
    case AdFormat::Rewarded: return Rewarded;
    case AdFormat::Banner: return Banner;
    case AdFormat::MRec: return MRec;
    case AdFormat::AppOpen: break;
  }
  return AppOpen;
}

AdFormatBehaviour& LocalAdNetworkConfig::Of(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return Interstitial;
    case AdFormat::Rewarded: return Rewarded;
    case AdFormat::Banner: return Banner;
    case AdFormat::MRec: return MRec;
    case AdFormat::AppOpen: break;
  }
  return AppOpen;
}
const AdFormatBehaviour& LocalAdNetworkConfig::Of(AdFormat format) const {
  // The cast only lets both overloads share one switch; the non-const version picks a member and
  // changes nothing.
  return const_cast<LocalAdNetworkConfig*>(this)->Of(format);
}

namespace {

const char* FormatLabel(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::Banner: return "BANNER";
    case AdFormat::MRec: return "MREC";
    case AdFormat::AppOpen: break;
  }
  return "APPOPEN";
}

struct FormatKey {
  AdFormat format;
  const char* key;
};
// Maps each format to its section in the JSON file; the key also names the section in warnings. A
// format without an entry here keeps its defaults whatever the file says.
constexpr FormatKey kFormatKeys[] = {{AdFormat::Interstitial, "interstitial"},
                                     {AdFormat::Rewarded, "rewarded"},
                                     {AdFormat::Banner, "banner"},
                                     {AdFormat::MRec, "mrec"},
                                     {AdFormat::AppOpen, "appOpen"}};

// Reads one number field, clamped to its limits; a wrong type is reported and skipped.
template <class T>
void ReadNumber(const nlohmann::json& obj, const char* key, T& out, double lo, double hi,
                const std::string& where, const std::filesystem::path& file) {
  if (!obj.contains(key)) return;
  const auto& v = obj[key];
  if (!v.is_number()) {
    LogWarning("{}: {}.{} is not a number; keeping {}", file.string(), where, key, out);
    return;
  }
  // Clamping happens in double, before the cast, so an oversized number cannot overflow the target
  // type. With limits 0 and 1, a fill of 7 becomes 1 and a fill of -2 becomes 0.
  out = static_cast<T>(std::clamp(v.get<double>(), lo, hi));
}

}  // namespace

LocalAdNetworkConfig LoadLocalAdNetworkConfig(const std::filesystem::path& file) {
  LocalAdNetworkConfig config;
  std::error_code ec;
  // A missing file is normal and gives the defaults without a warning. The error_code overload
  // makes a file system error count as missing instead of throwing.
  if (!std::filesystem::exists(file, ec)) return config;
  std::ifstream in(file);
  // The last argument turns parse exceptions off; broken JSON comes back as a discarded value,
  // which the next check catches.
  nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    LogWarning("{}: not a JSON object; the local ad network uses its defaults (always fill)", file.string());
    return config;
  }
  if (root.contains("countryCode") && root["countryCode"].is_string())
    config.CountryCode = root["countryCode"].get<std::string>();
  if (root.contains("networkName") && root["networkName"].is_string())
    config.NetworkName = root["networkName"].get<std::string>();
  ReadNumber(root, "seed", config.Seed, 0, 4294967295.0, "root", file);
  for (const auto& fk : kFormatKeys) {
    if (!root.contains(fk.key)) continue;
    const auto& f = root[fk.key];
    if (!f.is_object()) {
      LogWarning("{}: \"{}\" is not an object; keeping its defaults", file.string(), fk.key);
      // One bad section does not spoil the others: the loop goes on, and the values already read
      // stay.
      continue;
    }
    AdFormatBehaviour& b = config.Of(fk.format);
    ReadNumber(f, "fill", b.Fill, 0, 1, fk.key, file);
    ReadNumber(f, "loadLatency", b.LoadLatency, 0, 600, fk.key, file);
    ReadNumber(f, "displayFailure", b.DisplayFailure, 0, 1, fk.key, file);
    ReadNumber(f, "revenue", b.Revenue, 0, 1000, fk.key, file);
    ReadNumber(f, "duration", b.Duration, 0, 600, fk.key, file);
    ReadNumber(f, "closeAllowedAfter", b.CloseAllowedAfter, 0, 600, fk.key, file);
  }
  return config;
}

namespace {

class LocalNetwork;
// The registered networks (Ads::SetMediation / SetAppOpen).
AdMediationSdk* gMediation = nullptr;
// Both pointers are borrowed. Whoever registers a network keeps it alive, or unregisters it, for
// as long as they are set.
AppOpenAdNetwork* gAppOpen = nullptr;

class LocalAppOpenAd final : public AppOpenAd {
 public:
  // The weak pointer refers to a token that dies with the network, not to the network itself. An
  // ad the game still holds can thus tell that its network has gone.
  LocalAppOpenAd(std::weak_ptr<LocalNetwork*> owner, std::string unit) : owner_(std::move(owner)), unit_(std::move(unit)) {}
  void Show() override;
  const std::string& Unit() const { return unit_; }
  // An ad is good for one show. The flag is set before the display-failure roll, so a failed
  // display uses the ad up as well.
  bool shown = false;

 private:
  std::weak_ptr<LocalNetwork*> owner_;
  std::string unit_;
};

class LocalNetwork final : public LocalAdNetwork {
 public:
  explicit LocalNetwork(const LocalAdNetworkConfig& config) : config_(config), rng_(config.Seed) {
    self_ = std::make_shared<LocalNetwork*>(this);
  }
  // A network going away unregisters itself, so the controllers fall back to the null one.
  ~LocalNetwork() override {
    // The comparisons leave alone a network that has been registered since in place of this one.
    if (gMediation == this) gMediation = nullptr;
    if (gAppOpen == this) gAppOpen = nullptr;
  }

  // ---- configuration and view ----
  void SetConfig(const LocalAdNetworkConfig& config) override {
    config_ = config;
    // Reseeding restarts the random sequence, so the same seed and the same order of rolls give
    // the same outcomes. Timers already running and an ad already on screen keep the values they
    // copied from the old settings.
    rng_.seed(config.Seed);
  }
  const LocalAdNetworkConfig& Config() const override { return config_; }
  void SetOverlayView(AdOverlayView* view) override { view_ = view; }

  // ---- mediation SDK ----
  AdMediationEvents& Events() override { return events_; }
  void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
  void InitializeSdk() override {
    // Repeated calls are ignored, both while the answer is queued and after it. The flag is set
    // before the event goes out, so a handler that asks IsInitialized sees true.
    if (initialized_ || initPending_) return;
    initPending_ = true;
    Post([this] {
      initPending_ = false;
      initialized_ = true;
      Log("Local ad network: initialised");
      if (events_.OnSdkInitialized) events_.OnSdkInitialized(Configuration());
    });
  }
  bool IsInitialized() const override { return initialized_; }
  AdSdkConfiguration Configuration() const override { return {config_.CountryCode}; }

  void Load(AdFormat format, const std::string& unit) override {
    Slot* s = FullscreenSlot(format);
    if (!s) {
      LogWarning("Local ad network: Load is for full-screen formats; {} loads when created", FormatLabel(format));
      return;
    }
    // There is one slot per format, not per unit. While the slot holds an ad for unit A, a Load
    // for unit B does nothing and IsReady for B stays false.
    if (s->state != Slot::Empty) return;  // already loading or holding an ad
    s->state = Slot::Loading;
    s->unit = unit;
    // Even a latency of 0 finishes only in a later PreUpdate step, never inside this call. A
    // handler that loads again after a failure therefore gets one attempt per frame, not an
    // endless loop within one.
    s->timer = config_.Of(format).LoadLatency;
  }
  bool IsReady(AdFormat format, const std::string& unit) const override {
    const Slot* s = const_cast<LocalNetwork*>(this)->FullscreenSlot(format);
    return s && s->state == Slot::Ready && s->unit == unit;
  }
  void Show(AdFormat format, const std::string& unit, const std::string& placement) override {
    Slot* s = FullscreenSlot(format);
    if (!s) return;
    AdInfo info = Info(format, unit, placement);
    AdFormatEvents& ev = events_.Of(format);
    auto fail = [this, &ev, unit, info](const std::string& why) {
      Post([&ev, unit, info, why] {
        if (ev.OnAdDisplayFailed) ev.OnAdDisplayFailed(unit, AdErrorInfo{why}, info);
      });
    };
    // These two checks come before the slot is emptied, so an ad refused because the screen is
    // taken stays ready for a later Show. Past them the ad is spent, even if the failure roll then
    // stops it, and a new Load is accepted at once.
    if (!IsReady(format, unit)) return fail("No ad is ready for this unit");
    if (showing_.active) return fail("Another full-screen ad is on screen");
    s->state = Slot::Empty;
    if (Roll() < config_.Of(format).DisplayFailure) return fail("The ad failed to display");
    BeginShow(format, info, nullptr);
    // The overlay has been told to show the ad by now; the game hears of it in the next Dispatch,
    // first as displayed and then as paid.
    Post([&ev, unit, info] {
      if (ev.OnAdDisplayed) ev.OnAdDisplayed(unit, info);
      if (ev.OnAdRevenuePaid) ev.OnAdRevenuePaid(unit, info);
    });
  }

  void CreateBanner(const std::string& unit, AdViewPosition) override { CreateView(banner_, AdFormat::Banner, unit); }
  void SetBannerWidth(const std::string&, float width) override { bannerWidth_ = width; }
  void SetBannerExtraParameter(const std::string&, const std::string& key, const std::string& value) override {
    bannerExtras_[key] = value;
  }
  void SetBannerBackgroundColor(const std::string&, float, float, float, float) override {}
  void ShowBanner(const std::string& unit) override { SetViewWanted(banner_, AdFormat::Banner, unit, true); }
  void HideBanner(const std::string& unit) override { SetViewWanted(banner_, AdFormat::Banner, unit, false); }
  void CreateMRec(const std::string& unit, AdViewPosition) override { CreateView(mrec_, AdFormat::MRec, unit); }
  void ShowMRec(const std::string& unit) override { SetViewWanted(mrec_, AdFormat::MRec, unit, true); }
  void HideMRec(const std::string& unit) override { SetViewWanted(mrec_, AdFormat::MRec, unit, false); }

  // ---- app-open network ----
  void Initialize(std::function<void()> onDone) override {
    Post([onDone = std::move(onDone)] {
      if (onDone) onDone();
    });
  }
  void LoadAppOpenAd(const std::string& unit, ScreenOrientation, LoadCallback onLoaded) override {
    // Unlike the slots, every request gets its own entry, timer and callback, so several loads for
    // the same unit can run side by side.
    aoaLoads_.push_back({unit, config_.AppOpen.LoadLatency, std::move(onLoaded)});
  }
  void ShowAppOpen(const std::shared_ptr<LocalAppOpenAd>& ad) {
    // A refusal because the screen is taken leaves the ad unshown, so it can be tried again once
    // the screen is free. The queued callbacks capture the shared pointer, which keeps the ad
    // alive until they have run.
    if (ad->shown || showing_.active) {
      std::string why = ad->shown ? "The ad was already shown" : "Another full-screen ad is on screen";
      Post([ad, why] {
        if (ad->OnAdFailedToPresentFullScreenContent) ad->OnAdFailedToPresentFullScreenContent(why);
      });
      return;
    }
    ad->shown = true;
    if (Roll() < config_.AppOpen.DisplayFailure) {
      Post([ad] {
        if (ad->OnAdFailedToPresentFullScreenContent) ad->OnAdFailedToPresentFullScreenContent("The ad failed to display");
      });
      return;
    }
    BeginShow(AdFormat::AppOpen, Info(AdFormat::AppOpen, ad->Unit(), ""), ad);
    // Revenue is handed over in millionths: 0.25 becomes 250000. The limit of 1000 on values read
    // from the file gives 1,000,000,000, which still fits a 32-bit long.
    long micros = static_cast<long>(config_.AppOpen.Revenue * 1e6);
    Post([ad, micros] {
      if (ad->OnAdDidPresentFullScreenContent) ad->OnAdDidPresentFullScreenContent();
      if (ad->OnAdDidRecordImpression) ad->OnAdDidRecordImpression();
      if (ad->OnAdPaid) ad->OnAdPaid("USD", micros);
    });
  }
  std::shared_ptr<LocalAppOpenAd> Adopt(LocalAppOpenAd* raw) {
    // Show is called on a bare object, but the screen state and the queued callbacks need shared
    // ownership. Looking the ad up in the live list recovers the shared pointer; null means it is
    // not one of this network's ads.
    for (auto& a : liveAoa_)
      if (auto sp = a.lock(); sp.get() == raw) return sp;
    return nullptr;
  }

  // ---- the screen ----
  bool IsFullscreenAdShowing() const override { return showing_.active; }
  AdFormat ShowingFormat() const override { return showing_.format; }
  float CountdownRemaining() const override {
    return showing_.active ? std::max(0.0f, showing_.duration - showing_.elapsed) : 0.0f;
  }
  bool IsCloseAllowed() const override { return showing_.active && showing_.elapsed >= showing_.closeAfter; }
  bool PressClose() override {
    // Closing a rewarded ad is possible before its countdown ends, in which case EndShow gives no
    // reward.
    if (!IsCloseAllowed()) return false;
    EndShow();
    return true;
  }
  void Click() override {
    // One call makes at most one click event: the full-screen ad takes it first, then a visible
    // banner, then a visible MRec. Ads from the app-open interface swallow the click without an
    // event.
    if (showing_.active) {
      if (showing_.aoa) return;
      AdFormatEvents& ev = events_.Of(showing_.format);
      AdInfo info = showing_.info;
      Post([&ev, info] {
        if (ev.OnAdClicked) ev.OnAdClicked(info.AdUnitIdentifier, info);
      });
      return;
    }
    for (View* v : {&banner_, &mrec_}) {
      if (!v->visible) continue;
      AdFormatEvents& ev = events_.Of(v->format);
      AdInfo info = Info(v->format, v->unit, "");
      Post([&ev, info] {
        if (ev.OnAdClicked) ev.OnAdClicked(info.AdUnitIdentifier, info);
      });
      return;
    }
  }
  bool IsBannerVisible() const override { return banner_.visible; }
  bool IsMRecVisible() const override { return mrec_.visible; }

  // ---- the frame ----
  void PreUpdate() override {
    const float dt = Time::UnscaledDeltaTime();
    // Timers come first and Dispatch last, so whatever finishes in this step is reported in the
    // same frame. Callbacks queued by calls made after this step wait for the next one.
    for (Slot* s : {&inter_, &reward_, &aoa_}) AdvanceSlot(*s, dt);
    AdvanceAppOpenLoads(dt);
    for (View* v : {&banner_, &mrec_}) AdvanceView(*v, dt);
    if (showing_.active) {
      showing_.elapsed += dt;
      // The overlay gets its last countdown value before EndShow hides the ad, so it sees the
      // count reach 0.
      if (view_) view_->UpdateCountdown(showing_.format, CountdownRemaining(), IsCloseAllowed());
      // A full-screen ad closes itself once its countdown has run out; a rewarded one has
      // earned its reward by then.
      if (showing_.elapsed >= showing_.duration) EndShow();
    }
    Dispatch();
  }

  std::weak_ptr<LocalNetwork*> Self() const { return self_; }

 private:
  struct Slot {
    // The state goes from Empty to Loading, then to Ready on a fill or back to Empty without one;
    // Show takes Ready back to Empty. The timer counts only in Loading.
    enum State { Empty, Loading, Ready } state = Empty;
    AdFormat format;
    std::string unit;
    float timer = 0;
  };
  struct View {
    AdFormat format;
    // The game's wish (wanted) is kept apart from what is on screen (visible), because a view may
    // be asked for before its ad has arrived. A visible view is always both loaded and wanted.
    bool created = false, loaded = false, loading = false, wanted = false, visible = false;
    std::string unit;
    float timer = 0;
  };
  struct AoaLoad {
    std::string unit;
    float timer;
    LoadCallback callback;
  };
  struct Showing {
    bool active = false;
    AdFormat format = AdFormat::Interstitial;
    AdInfo info;
    float elapsed = 0, duration = 0, closeAfter = 0;
    std::shared_ptr<LocalAppOpenAd> aoa;
  };

  Slot* FullscreenSlot(AdFormat f) {
    switch (f) {
      case AdFormat::Interstitial: return &inter_;
      case AdFormat::Rewarded: return &reward_;
      case AdFormat::AppOpen: return &aoa_;
      default: return nullptr;
    }
  }
  AdInfo Info(AdFormat f, const std::string& unit, const std::string& placement) const {
    return AdInfo{placement, config_.NetworkName, unit, FormatLabel(f), config_.Of(f).Revenue};
  }
  // Dividing by 2^32 keeps even the largest draw, 4294967295, just below 1. So a test of Roll() <
  // 1 always passes and Roll() < 0 never does, which makes chances of 1 and 0 exact.
  double Roll() { return rng_() / 4294967296.0; }  // [0, 1), the same on every platform

  void Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }
  // Callbacks may post more; those run in the same pass so a chain of reactions completes in
  // one frame without recursion.
  void Dispatch() {
    // The size is read again on each round to take in callbacks added meanwhile, and each function
    // is moved out before the call because a push may reallocate the vector under it. The pass
    // ends only when no callback posts more.
    for (size_t i = 0; i < posted_.size(); ++i) {
      auto fn = std::move(posted_[i]);
      fn();
    }
    posted_.clear();
  }

  void AdvanceSlot(Slot& s, float dt) {
    if (s.state != Slot::Loading) return;
    s.timer -= dt;
    if (s.timer > 0) return;
    const AdFormat format = &s == &inter_ ? AdFormat::Interstitial : &s == &reward_ ? AdFormat::Rewarded : AdFormat::AppOpen;
    AdFormatEvents& ev = events_.Of(format);
    // The callback gets its own copy of the unit, since another handler may start a new load and
    // overwrite the slot before this one runs.
    std::string unit = s.unit;
    if (Roll() < config_.Of(format).Fill) {
      s.state = Slot::Ready;
      AdInfo info = Info(format, unit, "");
      Post([&ev, unit, info] {
        if (ev.OnAdLoaded) ev.OnAdLoaded(unit, info);
      });
    } else {
      // The slot is free before the failure is reported, so a handler can call Load straight away
      // and be accepted.
      s.state = Slot::Empty;
      Post([&ev, unit] {
        if (ev.OnAdLoadFailed) ev.OnAdLoadFailed(unit, AdErrorInfo{"No fill"});
      });
    }
  }

  void AdvanceAppOpenLoads(float dt) {
    for (size_t i = 0; i < aoaLoads_.size();) {
      aoaLoads_[i].timer -= dt;
      if (aoaLoads_[i].timer > 0) {
        ++i;
        continue;
      }
      // The entry is moved out before the erase, which shifts the next one into position i; that
      // is why i grows only when an entry stays.
      AoaLoad load = std::move(aoaLoads_[i]);
      aoaLoads_.erase(aoaLoads_.begin() + static_cast<long>(i));
      if (Roll() < config_.AppOpen.Fill) {
        auto ad = std::make_shared<LocalAppOpenAd>(self_, load.unit);
        // The list holds weak pointers, so the game decides how long an ad lives. Until the load
        // callback has run, the queued function keeps it alive.
        liveAoa_.push_back(ad);
        Post([cb = std::move(load.callback), ad] {
          if (cb) cb(ad, "");
        });
      } else {
        Post([cb = std::move(load.callback)] {
          if (cb) cb(nullptr, "No fill");
        });
      }
    }
    // Ads the game has dropped leave the list here, once per step.
    std::erase_if(liveAoa_, [](const auto& w) { return w.expired(); });
  }

  void CreateView(View& v, AdFormat f, const std::string& unit) {
    v.format = f;
    v.unit = unit;
    // Creating a view twice only changes its unit; a load in progress or an ad already loaded is
    // kept.
    if (v.created) return;
    v.created = true;
    v.loading = true;
    v.timer = config_.Of(f).LoadLatency;
  }
  void SetViewWanted(View& v, AdFormat f, const std::string& unit, bool wanted) {
    if (!v.created) {
      // Hiding a view that was never created does nothing, while showing one creates it first. If
      // its ad has not arrived yet, AdvanceView makes it appear once it does.
      if (!wanted) return;
      CreateView(v, f, unit);
    }
    v.wanted = wanted;
    if (!wanted && v.visible) {
      v.visible = false;
      if (view_) view_->HideAd(f);
    } else if (wanted && v.loaded && !v.visible) {
      Appear(v);
    }
  }
  void Appear(View& v) {
    v.visible = true;
    AdInfo info = Info(v.format, v.unit, "");
    if (view_) view_->ShowAd(v.format, info);
    AdFormatEvents& ev = events_.Of(v.format);
    const bool mrec = v.format == AdFormat::MRec;
    // Runs each time the view comes up, so hiding and showing it again reports revenue again. The
    // expanded event is for MRec only.
    Post([&ev, info, mrec] {
      if (mrec && ev.OnAdExpanded) ev.OnAdExpanded(info.AdUnitIdentifier, info);
      if (ev.OnAdRevenuePaid) ev.OnAdRevenuePaid(info.AdUnitIdentifier, info);
    });
  }
  void AdvanceView(View& v, float dt) {
    if (!v.loading) return;
    v.timer -= dt;
    if (v.timer > 0) return;
    AdFormatEvents& ev = events_.Of(v.format);
    std::string unit = v.unit;
    if (Roll() < config_.Of(v.format).Fill) {
      v.loading = false;
      v.loaded = true;
      AdInfo info = Info(v.format, unit, "");
      Post([&ev, unit, info] {
        if (ev.OnAdLoaded) ev.OnAdLoaded(unit, info);
      });
      // The loaded event is queued above, before Appear queues its own, so the game hears of the
      // load before the revenue.
      if (v.wanted) Appear(v);
    } else {
      // A view without an ad asks again after its latency, as banner SDKs refresh.
      v.timer = std::max(1.0f, config_.Of(v.format).LoadLatency);
      Post([&ev, unit] {
        if (ev.OnAdLoadFailed) ev.OnAdLoadFailed(unit, AdErrorInfo{"No fill"});
      });
    }
  }

  void BeginShow(AdFormat f, const AdInfo& info, std::shared_ptr<LocalAppOpenAd> aoa) {
    const AdFormatBehaviour& b = config_.Of(f);
    // The timings are copied, so a later SetConfig does not alter a running ad. The close time
    // never exceeds the duration: 5 with a duration of 30 stays 5, but with a duration of 3 it
    // becomes 3.
    showing_ = Showing{true, f, info, 0, b.Duration, std::min(b.CloseAllowedAfter, b.Duration), std::move(aoa)};
    if (view_) view_->ShowAd(f, info);
  }
  void EndShow() {
    Showing s = std::move(showing_);
    // Moving from the old state leaves its active flag set, so this reset is what frees the
    // screen. It comes before HideAd, so an overlay that asks during the call is told that no ad
    // is showing.
    showing_ = Showing{};
    if (view_) view_->HideAd(s.format);
    if (s.aoa) {
      auto ad = s.aoa;
      Post([ad] {
        if (ad->OnAdDidDismissFullScreenContent) ad->OnAdDidDismissFullScreenContent();
      });
      return;
    }
    AdFormatEvents& ev = events_.Of(s.format);
    // The reward needs the full duration: a rewarded ad of 30 closed at 12 is only hidden, while
    // one that ran out is rewarded first and hidden afterwards.
    const bool earned = s.format == AdFormat::Rewarded && s.elapsed >= s.duration;
    AdInfo info = s.info;
    Post([&ev, info, earned] {
      if (earned && ev.OnAdReceivedReward) ev.OnAdReceivedReward(info.AdUnitIdentifier, info);
      if (ev.OnAdHidden) ev.OnAdHidden(info.AdUnitIdentifier, info);
    });
  }

  LocalAdNetworkConfig config_;
  std::mt19937 rng_;
  AdOverlayView* view_ = nullptr;
  // Queued callbacks hold references into this member, and self_ holds the address of the object,
  // so the network must stay where it was built.
  AdMediationEvents events_;
  std::string sdkKey_;
  bool initialized_ = false, initPending_ = false;
  Slot inter_{Slot::Empty, AdFormat::Interstitial, "", 0};
  Slot reward_{Slot::Empty, AdFormat::Rewarded, "", 0};
  Slot aoa_{Slot::Empty, AdFormat::AppOpen, "", 0};
  View banner_{AdFormat::Banner};
  View mrec_{AdFormat::MRec};
  float bannerWidth_ = 320;
  std::map<std::string, std::string> bannerExtras_;
  std::vector<AoaLoad> aoaLoads_;
  // Used to get from an ad's bare address back to its shared pointer; it does not keep ads alive.
  std::vector<std::weak_ptr<LocalAppOpenAd>> liveAoa_;
  Showing showing_;
  std::vector<std::function<void()>> posted_;
  std::shared_ptr<LocalNetwork*> self_;
};

void LocalAppOpenAd::Show() {
  // Locking keeps the token alive, not the network, so this has to run on the thread that destroys
  // the network.
  auto owner = owner_.lock();
  if (!owner) {
    LogWarning("App-open ad shown after its network was closed; nothing shown");
    return;
  }
  if (auto self = (*owner)->Adopt(this)) (*owner)->ShowAppOpen(self);
}

// No network attached: nothing initialises, nothing loads.
class NullNetwork final : public AdMediationSdk, public AppOpenAdNetwork {
 public:
  AdMediationEvents& Events() override { return events_; }
  void SetSdkKey(const std::string&) override {}
  // Both ways to initialise share a single warning, however often they are called.
  void InitializeSdk() override { Warn(); }
  bool IsInitialized() const override { return false; }
  AdSdkConfiguration Configuration() const override { return {}; }
  void Load(AdFormat, const std::string&) override {}
  bool IsReady(AdFormat, const std::string&) const override { return false; }
  void Show(AdFormat, const std::string&, const std::string&) override {}
  void CreateBanner(const std::string&, AdViewPosition) override {}
  void SetBannerWidth(const std::string&, float) override {}
  void SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) override {}
  void SetBannerBackgroundColor(const std::string&, float, float, float, float) override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner(const std::string&) override {}
  void CreateMRec(const std::string&, AdViewPosition) override {}
  void ShowMRec(const std::string&) override {}
  void HideMRec(const std::string&) override {}
  // The callback is dropped without being called, and LoadAppOpenAd does the same, so code waiting
  // for an answer gets none while no network is attached.
  void Initialize(std::function<void()>) override { Warn(); }
  void LoadAppOpenAd(const std::string&, ScreenOrientation, LoadCallback) override {}

 private:
  void Warn() {
    if (warned_) return;
    warned_ = true;
    LogWarning("No ad network is attached (the app creates the local one); ads stay off");
  }
  AdMediationEvents events_;
  bool warned_ = false;
};

NullNetwork& Null() {
  // A single instance serves both interfaces. Handlers set on its events stay with it and do not
  // move to a network registered later, so register the network before the game subscribes.
  static NullNetwork n;
  return n;
}
}  // namespace

std::unique_ptr<LocalAdNetwork> CreateLocalAdNetwork(const LocalAdNetworkConfig& config) {
  // Creating a network does not register it. The caller owns it, passes it to SetMediation and
  // SetAppOpen, and has PreUpdate run each frame, without which no load, countdown or callback
  // proceeds.
  return std::make_unique<LocalNetwork>(config);
}
std::unique_ptr<LocalAdNetwork> CreateLocalAdNetwork(const std::filesystem::path& dataDir) {
  return CreateLocalAdNetwork(LoadLocalAdNetworkConfig(dataDir / "ads.json"));
}

// The choice is made anew on each call, so a reference kept from earlier may point to a network
// that has since been replaced or destroyed.
AdMediationSdk& Ads::Mediation() { return gMediation ? *gMediation : Null(); }
AppOpenAdNetwork& Ads::AppOpen() { return gAppOpen ? *gAppOpen : Null(); }
void Ads::SetMediation(AdMediationSdk* sdk) { gMediation = sdk; }
void Ads::SetAppOpen(AppOpenAdNetwork* network) { gAppOpen = network; }

}  // namespace engine
