// The glass bridge's bot: it plays only by tapping the left or right half of the screen, as a
// person does, and only knows what a person watching the screen could know: which pane each
// hint flash lit up, which panes broke, and which panes somebody landed on and stood.
//
// Set to win it jumps onto the pane it remembers as holding; set to lose it jumps onto the one
// it knows breaks (the other pane of a pair whose holding pane it saw). The left half of the
// screen picks the left pane. It never taps while the player is in the air or the level is not
// taking taps. It starts the level by tapping the middle of the screen once the display's own
// "TAP TO START" shows (or, without one, a moment after set-up).
#pragma once

#include <vector>

#include "games/bots/level_bot.h"
#include "platform/base/math.h"
#include "platform/object/object.h"

namespace games {

class GlassBridge;

class GlassBridgeBot final : public LevelBot {
 public:
  GlassBridgeBot(GlassBridge& level, BotAim aim);
  void Think(float dt, BotHands& hands) override;

  // The holding pane seen for pair `i`: 0, 1, or -1 while unknown.
  int Known(int i) const { return i >= 0 && i < static_cast<int>(known_.size()) ? known_[i] : -1; }

  // Registers the factory for core::Game::GlassBridge.
  static void Register();

 private:
  void Watch(float dt);
  void Tap(int pane, BotHands& hands);

  engine::Ref<GlassBridge> level_;
  BotAim aim_;
  std::vector<int> known_;
  std::vector<engine::Vector3> lastPos_;  // per opponent, last frame
  std::vector<float> stillFor_;           // per opponent [Units: s]
  float sinceTap_ = 1e9f;     // [Units: s]
  float sinceSetUp_ = 0;      // [Units: s]
  int tappedStep_ = -1;       // the step the last pane tap was for
};

}  // namespace games
