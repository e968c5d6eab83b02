#pragma once

namespace games {
// The candy-carving component types and its bot.
void RegisterCandyCarveComponents();
}  // namespace games
