#pragma once

namespace games {
// Registers the mini-game component types that level templates use.
void RegisterComponents();
}  // namespace games
