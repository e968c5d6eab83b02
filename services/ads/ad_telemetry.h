// Where the ad controllers send their analytics events, attribution events and ad-revenue
// reports. The analytics layer implements AdTelemetry and registers it; until one is
// registered the events are dropped with one log line, so ads work without telemetry.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace services {

struct AnalyticsParam {
  std::string Name;
  std::variant<std::string, long, double> Value;
};

class AdTelemetry {
 public:
  virtual ~AdTelemetry() = default;
  virtual void LogAnalyticsEvent(const std::string& name, const std::vector<AnalyticsParam>& params) = 0;
  // An attribution event carrying {"af_currency": "USD"}.
  virtual void LogAttributionEvent(const std::string& name) = 0;
  // The attribution SDK's ad-revenue report.
  virtual void ReportAdRevenue(const std::string& networkName, const std::string& mediationType, double revenue,
                               const std::string& currency,
                               const std::vector<std::pair<std::string, std::string>>& extra) = 0;

  static AdTelemetry* Current() { return current_; }
  static void SetCurrent(AdTelemetry* t) { current_ = t; }

 private:
  static inline AdTelemetry* current_ = nullptr;
};

}  // namespace services
