#pragma once

namespace ui {
// Registers the interface-layer component types that scene and template files use.
void RegisterComponents();
}  // namespace ui
