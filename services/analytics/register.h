#pragma once

namespace services {
// Registers AnalyticsController and AppsflyerController for scene and template files.
void RegisterAnalyticsComponents();
}  // namespace services
