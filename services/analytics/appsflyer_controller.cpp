/*
 * Passes attribution events straight to the SDK without using any object state, and starts the
 * ad-revenue module only from the registered instance, so a duplicate does not start it again.
 */
#include "services/analytics/appsflyer_controller.h"

#include "platform/services/analytics.h"

namespace services {

void AppsflyerController::Start() {
  if (Instance() != this) return;
  engine::AttributionSdk::StartAdRevenue();
}

void AppsflyerController::SendEvent(const std::string& eventName) {
  engine::AttributionSdk::SendEvent(eventName, {{"af_currency", "USD"}});
}

void AppsflyerController::SendCustomEvent(const std::string& eventName, const std::string& paramName,
                                          const std::string& value) {
  engine::AttributionSdk::SendEvent(eventName, {{paramName, value}, {"af_currency", "USD"}});
}

}  // namespace services
