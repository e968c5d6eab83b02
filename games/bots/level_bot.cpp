/*
 * Keeps two factory tables, by level type name and by game kind; RegisterBot fills them, replacing
 * earlier entries, and MakeBot searches them in that order.
 */
#include "games/bots/level_bot.h"

#include <map>
#include <string>

#include "core/single_level_controller.h"

namespace games {

namespace {
std::map<core::Game, BotFactory>& ByKind() {
  // Built on first use, so registration works even during static initialisation.
  static std::map<core::Game, BotFactory> factories;
  return factories;
}
std::map<std::string, BotFactory>& ByLevelType() {
  static std::map<std::string, BotFactory> factories;
  return factories;
}
}  // namespace

void RegisterBot(core::Game kind, BotFactory factory) { ByKind()[kind] = std::move(factory); }

void RegisterBot(const std::string& levelType, BotFactory factory) { ByLevelType()[levelType] = std::move(factory); }

bool HasLevelTypeBot(const std::string& levelType) { return ByLevelType().count(levelType) > 0; }

std::unique_ptr<LevelBot> MakeBot(core::SingleLevelController& level, BotAim aim) {
  // An empty factory falls through to the kind, but a null bot from a factory is final.
  if (auto it = ByLevelType().find(level.Type().name); it != ByLevelType().end() && it->second)
    return it->second(level, aim);
  if (auto it = ByKind().find(level.GameType); it != ByKind().end() && it->second) return it->second(level, aim);
  return nullptr;
}

}  // namespace games
