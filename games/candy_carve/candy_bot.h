// The candy-carving bot: plays only through taps at screen points. It taps to start once the
// level waits for the first tap, taps a box once the boxes take taps, then carves the candy it
// sees: to win it taps the pieces of the pressed outline (tag "CandyPieceToBreak") one after
// another round the shape, coming back later to any that did not break (a fallen bit lay on
// top); to lose it taps a piece of the shape itself.
#pragma once

#include <vector>

#include "games/bots/level_bot.h"
#include "games/candy_carve/candy_carve.h"

namespace games {

class CandyBot final : public LevelBot {
 public:
  CandyBot(CandyCarve& level, BotAim aim);
  void Think(float dt, BotHands& hands) override;

  static constexpr float kTapInterval = 0.15f;  // [Units: s] between two taps of the bot's own

  static void Register();

 private:
  bool TapWorld(const engine::Vector3& world, BotHands& hands);
  // The outline's pieces of the open box, ordered round the candy's centre.
  void PlanRing(CandyBox& box);

  engine::Ref<CandyCarve> level_;
  BotAim aim_;
  float sinceTap_ = kTapInterval;
  int chosenBox_ = -1;
  std::vector<engine::Ref<CandyPiece>> queue_;
  bool planned_ = false;
};

}  // namespace games
