// The bot of the tap test level: once the level waits for its deciding tap, it taps the right
// half of the screen to win or the left half to lose, once.
#pragma once

#include "games/bots/level_bot.h"
#include "platform/object/object.h"

namespace games {

class TapLevel;

class TapBot final : public LevelBot {
 public:
  TapBot(TapLevel& level, BotAim aim);
  void Think(float dt, BotHands& hands) override;
  bool HasTapped() const { return tapped_; }

  // Registers the factory under the level type "TapLevel".
  static void Register();

 private:
  engine::Ref<TapLevel> level_;
  BotAim aim_;
  bool tapped_ = false;
};

}  // namespace games
