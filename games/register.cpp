/*
 * Registers the tap level and its bot directly, then calls the register function of each other
 * game, so a new game needs its call added here.
 */
#include "games/register.h"

#include "games/candy_carve/register.h"
#include "games/glass_bridge/register.h"
#include "games/reward_room/register.h"
#include "games/test_level/tap_bot.h"
#include "games/test_level/tap_level.h"
#include "platform/object/component.h"

namespace games {

void RegisterComponents() {
  engine::ComponentRegistry::Register<TapLevel>();
  TapBot::Register();
  RegisterRewardRoomComponents();
  RegisterCandyCarveComponents();
  RegisterGlassBridgeComponents();
}

}  // namespace games
