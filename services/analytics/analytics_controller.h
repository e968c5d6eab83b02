// The game's analytics: level, currency and custom events to the analytics SDK, and the remote
// configuration, from which it takes the minimum interval between interstitials. It is the
// stage flow's core::StageAnalytics and the ad controllers' AdTelemetry while it exists.
// Application-wide: one instance, on a persistent object.
//
// Level numbers in event names and in "level" are zero-filled to three digits (7 -> "007",
// 1234 -> "1234"). "playtime", "timeplayed", "attempts", "failcount" and the currency "value"
// are integer parameters; every other parameter is a string.
#pragma once

#include <atomic>
#include <string>

#include "core/singleton.h"
#include "core/stage_links.h"
#include "platform/services/analytics.h"
#include "platform/services/remote_config.h"
#include "services/ads/ad_telemetry.h"

namespace services {

class AnalyticsController final : public core::Singleton<AnalyticsController>,
                                  public core::StageAnalytics,
                                  public AdTelemetry {
  SP_COMPONENT(AnalyticsController)

 public:
  static constexpr const char* kIntervalKey = "inter_ads_interval";

  // Written by the SDK's completions off the main loop, hence atomic.
  std::atomic<engine::DependencyStatus> dependencyStatus{engine::DependencyStatus::UnavailableOther};
  // A fetch completed; its values are applied on the next frame.
  std::atomic<bool> fetchDone{false};

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static std::string LevelText(int level);

  void LogLevelStart(int level);
  void LogLevelSkip(int level, int playtime, int numAttempts) override;
  void LogLevelComplete(int level, int playtime, int numAttempts);
  void LogLevelFail(int level, int playtime, int numAttempts) override;
  void LogUnlock(const std::string& name, int level);
  void LogCustomEvent(const std::string& name, const std::string& param, const std::string& value) override;
  void LogEarnCurrency(const std::string& currencyName, long value, const std::string& source);
  void LogSpendCurrency(const std::string& currencyName, long value, const std::string& itemName);

  // Remote configuration. FetchComplete runs where the fetch completes (off the main loop).
  void FetchDataAsync();
  void FetchComplete(const engine::FetchTask& fetchTask);
  void GetData();

  // ---- core::StageAnalytics ----
  void LogLevelComplete(int level, int playtime) override { LogLevelComplete(level, playtime, 0); }
  void LogEarnCurrency(const std::string& currency, int amount, const std::string& source) override {
    LogEarnCurrency(currency, static_cast<long>(amount), source);
  }
  void LogAttributionEvent(const std::string& eventName, const std::string& paramName,
                           const std::string& value) override;

  // ---- AdTelemetry ----
  void LogAnalyticsEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override;
  void LogAttributionEvent(const std::string& name) override;
  void ReportAdRevenue(const std::string& networkName, const std::string& mediationType, double revenue,
                       const std::string& currency,
                       const std::vector<std::pair<std::string, std::string>>& extra) override;

 private:
  void OnDependencies(engine::DependencyStatus status);
};

}  // namespace services
