/*
 * Registers the glass bridge's pair and level components, then the factory that makes its bot.
 */
#include "games/glass_bridge/register.h"

#include "games/glass_bridge/glass_bridge.h"
#include "games/glass_bridge/glass_bridge_bot.h"
#include "games/glass_bridge/glass_pair.h"
#include "platform/object/component.h"

namespace games {

void RegisterGlassBridgeComponents() {
  engine::ComponentRegistry::Register<GlassPair>();
  engine::ComponentRegistry::Register<GlassBridge>();
  GlassBridgeBot::Register();
}

}  // namespace games
