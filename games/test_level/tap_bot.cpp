/*
 * Creates the tap level's bot through the registry and, from Think, sends the one tap that decides
 * the outcome.
 */
#include "games/test_level/tap_bot.h"

#include "games/test_level/tap_level.h"
#include "platform/input/input.h"

namespace games {

TapBot::TapBot(TapLevel& level, BotAim aim) : level_(&level), aim_(aim) {}

void TapBot::Think(float /*dt*/, BotHands& hands) {
  TapLevel* level = level_.Get();
  if (tapped_ || !level || !level->IsWaitingForTap()) return;
  const float w = static_cast<float>(engine::Screen::Width());
  const float h = static_cast<float>(engine::Screen::Height());
  // On a 1000 by 600 screen a win taps at (750, 300) and a loss at (250, 300), well off the
  // dividing line at 500.
  hands.Tap({aim_ == BotAim::Win ? w * 0.75f : w * 0.25f, h * 0.5f});
  tapped_ = true;
}

void TapBot::Register() {
  RegisterBot(TapLevel::TypeName(), [](core::SingleLevelController& level, BotAim aim) -> std::unique_ptr<LevelBot> {
    auto* tap = dynamic_cast<TapLevel*>(&level);
    if (!tap) return nullptr;
    return std::make_unique<TapBot>(*tap, aim);
  });
}

}  // namespace games
