/*
 * Registers both ad controllers directly and leaves the analytics components to their own
 * function, so one call covers both groups.
 */
#include "services/register.h"

#include "platform/object/component.h"
#include "services/ads/google_ads_controller.h"
#include "services/ads/max_ads_controller.h"
#include "services/analytics/register.h"

namespace services {

void RegisterComponents() {
  engine::ComponentRegistry::Register<MAXAdsController>();
  engine::ComponentRegistry::Register<GoogleAdsController>();
  RegisterAnalyticsComponents();
}

}  // namespace services
