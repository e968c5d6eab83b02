// The analytics SDK and the attribution SDK as the game sees them. A desktop build has neither
// service behind it, so both record what they are asked to send into the local event log
// (event_log.h): sink "analytics" for analytics events, "attribution" for attribution events and
// "adrevenue" for ad-revenue reports. A phone build puts the vendors' SDKs behind the same calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/enum_info.h"
#include "platform/services/event_log.h"

namespace engine {

// Outcome of the SDK's dependency check.
SP_ENUM(DependencyStatus, Available = 0, UnavailableDisabled = 1, UnavailableInvalid = 2, UnavailableMissing = 3,
        UnavailablePermission = 4, UnavailableUpdaterequired = 5, UnavailableUpdating = 6, UnavailableOther = 7)

class AnalyticsSdk {
 public:
  // The SDK's predefined app-open event.
  static constexpr const char* kEventAppOpen = "app_open";

  using DependencyCallback = std::function<void(DependencyStatus)>;
  // Checks (and on a phone, fixes) the SDK's dependencies. `onDone` runs on a worker thread,
  // never on the caller's: it may only store, log and start the next asynchronous step.
  static void CheckAndFixDependenciesAsync(DependencyCallback onDone);
  // Callable from any thread.
  static void LogEvent(std::string_view name, const EventParams& params);
  static void LogEvent(std::string_view name);
  // Waits for the dependency check started last (shutdown, tests).
  static void WaitIdle();
  // What the next dependency check reports (tests; Available by default).
  static void SetDependencyStatusForTesting(DependencyStatus status);
};

using AttributionValues = std::vector<std::pair<std::string, std::string>>;

struct AdRevenueReport {
  std::string monetizationNetwork;  // the network that served the ad
  std::string mediationNetwork;     // the mediation layer that reported it
  std::string currency = "USD";
  double revenue = 0;  // in `currency`, >= 0
  AttributionValues extra;  // further string values, in order
};

class AttributionSdk {
 public:
  static void SendEvent(std::string_view eventName, const AttributionValues& values);
  // Starts the ad-revenue module; reports before it started are refused (logged once).
  static void StartAdRevenue();
  static bool AdRevenueStarted();
  // Recorded as sink "adrevenue", name = the monetization network, params: "mediationNetwork",
  // "currency", "revenue" (a float), then the extra values.
  static bool ReportAdRevenue(const AdRevenueReport& report);
  static void ResetForTesting();
};

}  // namespace engine
