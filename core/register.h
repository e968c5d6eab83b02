#pragma once

namespace core {
// Registers the game-core component types that scene and template files use.
void RegisterComponents();
}  // namespace core
