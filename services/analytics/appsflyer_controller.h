// The game's attribution: events with string values to the attribution SDK, every one
// carrying "af_currency" = "USD"; and the SDK's ad-revenue module, started when the controller
// first runs, to which the ad controllers report revenue. Application-wide, one instance.
#pragma once

#include <string>

#include "core/singleton.h"

namespace services {

class AppsflyerController final : public core::Singleton<AppsflyerController> {
  SP_COMPONENT(AppsflyerController)

 public:
  void Start() override;

  void LogEvent(const std::string& eventName) { SendEvent(eventName); }
  void LogCustomEvent(const std::string& eventName, const std::string& paramName, const std::string& value) {
    SendCustomEvent(eventName, paramName, value);
  }

  // The same events for callers that may run before or without the controller.
  static void SendEvent(const std::string& eventName);
  static void SendCustomEvent(const std::string& eventName, const std::string& paramName, const std::string& value);
};

}  // namespace services
