#pragma once

namespace games {
// Registers the reward room's component types for data files.
void RegisterRewardRoomComponents();
}  // namespace games
