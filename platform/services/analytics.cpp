/*
 * Turns SDK calls into EventLog::Record rows, with a separate sink for each kind of report. The
 * dependency check runs its callback on a worker thread held in shared state, and ad-revenue
 * reports pass only after StartAdRevenue has set its flag. WaitIdle must follow the last check
 * before the process exits, because destroying a joinable std::thread terminates the program.
 */
#include "platform/services/analytics.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/base/log.h"

namespace engine {
namespace {

struct AnalyticsState {
  std::mutex mutex;
  std::thread dependencyCheck;
  std::atomic<DependencyStatus> nextStatus{DependencyStatus::Available};
  std::atomic<bool> adRevenueStarted{false};
  std::atomic<bool> refusedLogged{false};
};

AnalyticsState& A() {
  static AnalyticsState s;
  return s;
}

}  // namespace

void AnalyticsSdk::CheckAndFixDependenciesAsync(DependencyCallback onDone) {
  AnalyticsState& s = A();
  std::lock_guard lock(s.mutex);
  // Assigning over a joinable std::thread would also terminate, so the caller waits here until the
  // previous callback has returned.
  if (s.dependencyCheck.joinable()) s.dependencyCheck.join();
  // Nothing to resolve on a desktop: the check completes at once, but off the caller's thread
  // as it does on a phone, so the caller's hand-over is exercised the same way.
  s.dependencyCheck = std::thread([cb = std::move(onDone), status = s.nextStatus.load()] {
    if (cb) cb(status);
  });
}

void AnalyticsSdk::LogEvent(std::string_view name, const EventParams& params) {
  EventLog::Record("analytics", name, params);
}

void AnalyticsSdk::LogEvent(std::string_view name) { EventLog::Record("analytics", name, {}); }

void AnalyticsSdk::WaitIdle() {
  AnalyticsState& s = A();
  std::thread t;
  {
    std::lock_guard lock(s.mutex);
    // Moving the thread out under the lock lets the join run without it, so a slow callback does
    // not keep the mutex held.
    t = std::move(s.dependencyCheck);
  }
  if (t.joinable()) t.join();
}

void AnalyticsSdk::SetDependencyStatusForTesting(DependencyStatus status) { A().nextStatus = status; }

void AttributionSdk::SendEvent(std::string_view eventName, const AttributionValues& values) {
  EventParams params;
  params.reserve(values.size());
  for (const auto& [k, v] : values) params.push_back({k, v});
  EventLog::Record("attribution", eventName, params);
}

void AttributionSdk::StartAdRevenue() { A().adRevenueStarted = true; }

bool AttributionSdk::AdRevenueStarted() { return A().adRevenueStarted; }

bool AttributionSdk::ReportAdRevenue(const AdRevenueReport& report) {
  if (!A().adRevenueStarted) {
    if (!A().refusedLogged.exchange(true))
      LogWarning("Ad revenue from {} reported before the ad-revenue module started; dropped",
                 report.monetizationNetwork);
    return false;
  }
  EventParams params{{"mediationNetwork", report.mediationNetwork},
                     {"currency", report.currency},
                     {"revenue", report.revenue}};
  // Extras follow the fixed fields. One that reuses a fixed name replaces its value in the JSON:
  // an extra "currency" of "EUR" overrides "USD" but stays in second place.
  for (const auto& [k, v] : report.extra) params.push_back({k, v});
  EventLog::Record("adrevenue", report.monetizationNetwork, params);
  return true;
}

void AttributionSdk::ResetForTesting() {
  A().adRevenueStarted = false;
  A().refusedLogged = false;
}

}  // namespace engine
