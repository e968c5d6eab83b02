#include "games/register.h"

#include "games/candy_carve/register.h"
#include "games/reward_room/register.h"
#include "games/test_level/tap_level.h"
#include "platform/object/component.h"

namespace games {

void RegisterComponents() {
  engine::ComponentRegistry::Register<TapLevel>();
  RegisterRewardRoomComponents();
  RegisterCandyCarveComponents();
}

}  // namespace games
