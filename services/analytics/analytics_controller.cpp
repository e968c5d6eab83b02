/*
 * Turns level, currency, ad and attribution calls into SDK events, and carries one remote value
 * into InterstitialInterval. Start-up is a chain: Start requests the dependency check,
 * OnDependencies starts the fetch, FetchComplete raises fetchDone, and Update calls GetData on the
 * main loop. That atomic flag is the hand-over between the fetch's completion and the main loop,
 * the one place where InterstitialInterval may be touched. Awake publishes the object as the
 * current StageAnalytics and AdTelemetry; OnDestroy withdraws it once pending SDK work has
 * finished.
 */
#include "services/analytics/analytics_controller.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ctime>

#include "platform/base/log.h"
#include "services/analytics/appsflyer_controller.h"
#include "services/analytics/interstitial_interval.h"

namespace services {

using engine::AnalyticsSdk;
using engine::EventParams;
using engine::RemoteConfig;

// The width of three is a minimum that counts a sign too, so -1 would give "-01".
std::string AnalyticsController::LevelText(int level) { return fmt::format("{:03d}", level); }

void AnalyticsController::Awake() {
  // An object that RegisterInstance refuses stops here, so it does not replace the current
  // StageAnalytics and AdTelemetry.
  if (!RegisterInstance()) return;
  core::StageAnalytics::SetCurrent(this);
  AdTelemetry::SetCurrent(this);
}

void AnalyticsController::Start() {
  // Without this check a second copy would log another app-open event and start another fetch.
  if (Instance() != this) return;
  AnalyticsSdk::CheckAndFixDependenciesAsync([this](engine::DependencyStatus s) { OnDependencies(s); });
}

void AnalyticsController::OnDependencies(engine::DependencyStatus status) {
  dependencyStatus = status;
  // On any other status nothing is fetched, so the interval between interstitials stays as it was.
  if (status == engine::DependencyStatus::Available) {
    AnalyticsSdk::LogEvent(AnalyticsSdk::kEventAppOpen);
    FetchDataAsync();
  } else {
    engine::LogError("Could not resolve all analytics dependencies: {}", engine::EnumName(status));
  }
}

void AnalyticsController::Update() {
  // The exchange reads and clears the flag in one step, so a completion raising it at that moment
  // is not lost, and each raise is applied at most once.
  if (fetchDone.exchange(false)) GetData();
}

void AnalyticsController::OnDestroy() {
  // The completions hold this object: let them finish before it goes.
  AnalyticsSdk::WaitIdle();
  // This wait comes second because OnDependencies, itself an analytics completion, starts the
  // fetch; in the other order a fetch could begin after the wait for it had ended.
  RemoteConfig::WaitIdle();
  // Both links are cleared only if they still point here, so destroying a refused duplicate leaves
  // the live instance connected.
  if (core::StageAnalytics::Current() == this) core::StageAnalytics::SetCurrent(nullptr);
  if (AdTelemetry::Current() == this) AdTelemetry::SetCurrent(nullptr);
  Singleton::OnDestroy();
}

void AnalyticsController::LogLevelStart(int level) {
  AnalyticsSdk::LogEvent("level_start", {{"level", LevelText(level)}});
}

void AnalyticsController::LogLevelSkip(int level, int playtime, int numAttempts) {
  // The level travels in the event name alone: level 7 sends "skip_007", with no "level"
  // parameter.
  AnalyticsSdk::LogEvent("skip_" + LevelText(level),
                         {{"playtime", int64_t{playtime}}, {"attempts", int64_t{numAttempts}}});
}

void AnalyticsController::LogLevelComplete(int level, int playtime, int /*numAttempts*/) {
  // One parameter list serves both events: level 12 sends "level_complete" and
  // "complete_level_012" with the same values. The attempt count is dropped, which is why the
  // two-argument override can pass 0.
  const EventParams params{{"level", LevelText(level)}, {"timeplayed", int64_t{playtime}}};
  AnalyticsSdk::LogEvent("level_complete", params);
  AnalyticsSdk::LogEvent("complete_level_" + LevelText(level), params);
}

void AnalyticsController::LogLevelFail(int level, int playtime, int numAttempts) {
  // The two failure events differ: the attempt count goes only with the common name, the play time
  // only with the per-level one.
  AnalyticsSdk::LogEvent("level_fail", {{"level", LevelText(level)}, {"failcount", int64_t{numAttempts}}});
  AnalyticsSdk::LogEvent("fail_level_" + LevelText(level),
                         {{"level", LevelText(level)}, {"timeplayed", int64_t{playtime}}});
}

void AnalyticsController::LogUnlock(const std::string& name, int level) {
  // No separator is added, so the caller puts it in the name: "unlock_" and 5 give "unlock_005".
  AnalyticsSdk::LogEvent(name + LevelText(level));
}

void AnalyticsController::LogCustomEvent(const std::string& name, const std::string& param,
                                         const std::string& value) {
  AnalyticsSdk::LogEvent(name, {{param, value}});
}

void AnalyticsController::LogEarnCurrency(const std::string& currencyName, long value, const std::string& source) {
  AnalyticsSdk::LogEvent("earn_virtual_currency", {{"virtual_currency_name", currencyName},
                                                   {"value", int64_t{value}},
                                                   {"source", source}});
}

void AnalyticsController::LogSpendCurrency(const std::string& currencyName, long value,
                                           const std::string& itemName) {
  AnalyticsSdk::LogEvent("spend_virtual_currency", {{"virtual_currency_name", currencyName},
                                                    {"value", int64_t{value}},
                                                    {"item_name", itemName}});
}

void AnalyticsController::FetchDataAsync() {
  engine::Log("Fetching data...");
  RemoteConfig::FetchAsync(0, [this](const engine::FetchTask& task) { FetchComplete(task); });
}

void AnalyticsController::FetchComplete(const engine::FetchTask& fetchTask) {
  // These branches only write to the log; whether values are applied depends on lastFetchStatus
  // below.
  if (fetchTask.cancelled)
    engine::Log("Fetch canceled.");
  else if (fetchTask.faulted)
    engine::Log("Fetch encountered an error.");
  else if (fetchTask.completed)
    engine::Log("Fetch completed successfully!");

  const engine::RemoteConfigInfo info = RemoteConfig::Info();
  switch (info.lastFetchStatus) {
    case engine::LastFetchStatus::Success:
      RemoteConfig::FetchAndActivateAsync();
      fetchDone = true;
      engine::Log("Call fetch done");
      break;
    case engine::LastFetchStatus::Pending:
      engine::Log("Latest Fetch call still pending.");
      break;
    case engine::LastFetchStatus::Failure:
      switch (info.lastFailureReason) {
        case engine::FetchFailureReason::Throttled: {
          // The end time is taken as seconds since the epoch and printed in UTC, so the text does
          // not vary with the device's time zone.
          const std::time_t until = static_cast<std::time_t>(info.throttledEndTime);
          engine::Log("Fetch throttled until {:%Y-%m-%d %H:%M:%S} UTC", fmt::gmtime(until));
          break;
        }
        case engine::FetchFailureReason::Error:
          engine::Log("Fetch failed for unknown reason");
          break;
        case engine::FetchFailureReason::Unknown:
          break;
      }
      break;
  }
}

void AnalyticsController::GetData() {
  // The default is the interval now in force, so a key with no remote value falls back to that and
  // not to an unrelated number.
  RemoteConfig::SetDefaults(kIntervalKey, static_cast<double>(InterstitialInterval::Get()));
  const int64_t seconds = RemoteConfig::GetLong(kIntervalKey);
  // Zero passes and is applied; a negative value returns before Set, leaving both the held value
  // and the ad controller's field alone.
  if (seconds < 0) {
    engine::LogWarning("Remote \"{}\" of {} s is negative; the interval stays {} s", kIntervalKey, seconds,
                       InterstitialInterval::Get());
    return;
  }
  InterstitialInterval::Set(static_cast<float>(seconds));
}

void AnalyticsController::LogAttributionEvent(const std::string& eventName, const std::string& paramName,
                                              const std::string& value) {
  AppsflyerController::SendCustomEvent(eventName, paramName, value);
}

void AnalyticsController::LogAnalyticsEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
  EventParams converted;
  converted.reserve(params.size());
  for (const AnalyticsParam& p : params) {
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          // A long may be a different type from int64_t, or a narrower one, so it is converted
          // explicitly; the other alternatives are passed on with the type they have.
          if constexpr (std::is_same_v<V, long>)
            converted.push_back({p.Name, int64_t{v}});
          else
            converted.push_back({p.Name, v});
        },
        p.Value);
  }
  AnalyticsSdk::LogEvent(name, converted);
}

void AnalyticsController::LogAttributionEvent(const std::string& name) { AppsflyerController::SendEvent(name); }

void AnalyticsController::ReportAdRevenue(const std::string& networkName, const std::string& mediationType,
                                          double revenue, const std::string& currency,
                                          const std::vector<std::pair<std::string, std::string>>& extra) {
  // The fields are filled by position, with currency ahead of revenue, unlike the order of this
  // method's parameters.
  engine::AttributionSdk::ReportAdRevenue({networkName, mediationType, currency, revenue, extra});
}

}  // namespace services
