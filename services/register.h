#pragma once

namespace services {
// Registers the service-layer component types that scene and template files use.
void RegisterComponents();
}  // namespace services
