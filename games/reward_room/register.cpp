/*
 * Makes the room and the panel it drives known to the component registry.
 */
#include "games/reward_room/register.h"

#include "games/reward_room/reward_room.h"

namespace games {

void RegisterRewardRoomComponents() {
  engine::ComponentRegistry::Register<RewardRoom>();
  engine::ComponentRegistry::Register<UIRewardRoom>();
}

}  // namespace games
