#pragma once

namespace games {
// The glass bridge's component types and its bot.
void RegisterGlassBridgeComponents();
}  // namespace games
