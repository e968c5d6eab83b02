/*
 * Registers the level, box and piece components and then the bot, all from one call that takes no
 * arguments.
 */
#include "games/candy_carve/register.h"

#include "games/candy_carve/candy_bot.h"
#include "games/candy_carve/candy_carve.h"
#include "platform/object/component.h"

namespace games {

void RegisterCandyCarveComponents() {
  engine::ComponentRegistry::Register<CandyCarve>();
  engine::ComponentRegistry::Register<CandyBox>();
  engine::ComponentRegistry::Register<CandyPiece>();
  CandyBot::Register();
}

}  // namespace games
