/*
 * Adds the two analytics components to the engine's registry; files that name them should be
 * loaded after this call.
 */
#include "services/analytics/register.h"

#include "platform/object/component.h"
#include "services/analytics/analytics_controller.h"
#include "services/analytics/appsflyer_controller.h"

namespace services {

void RegisterAnalyticsComponents() {
  engine::ComponentRegistry::Register<AnalyticsController>();
  engine::ComponentRegistry::Register<AppsflyerController>();
}

}  // namespace services
