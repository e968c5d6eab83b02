// Bots: computer players that play a live level through the same inputs a person has, touches
// at screen positions that go through the input module and the event system. A bot never calls
// the level's operations directly; it may read what a player could see on screen (and what the
// level shows everybody, such as panes others have revealed).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/game_types.h"
#include "platform/base/math.h"

namespace core {
class SingleLevelController;
}

namespace games {

enum class BotAim { Win, Lose };

// A bot's fingers. Positions are screen pixels (top-left origin, y down), as engine::Input uses.
class BotHands {
 public:
  virtual ~BotHands() = default;
  virtual void Press(const engine::Vector2& px) = 0;
  virtual void Move(const engine::Vector2& px) = 0;
  virtual void Release() = 0;
  // Press and release at one point, over two frames.
  virtual void Tap(const engine::Vector2& px) = 0;
  // Where a world point shows on screen through the main camera (pixels, y down); false when it
  // is behind the camera or off screen.
  virtual bool WorldToScreen(const engine::Vector3& world, engine::Vector2& px) const = 0;
  virtual bool IsPressed() const = 0;
};

class LevelBot {
 public:
  virtual ~LevelBot() = default;
  // Called once per frame while the level is live (after the level's SetUp, before the stage
  // ends); `dt` is the frame's game time. The driver taps the screen manager's shared
  // "TAP TO START" overlay and declines revive offers itself (no Think while one shows);
  // everything else the level asks of a player is the bot's.
  virtual void Think(float dt, BotHands& hands) = 0;
};

using BotFactory = std::function<std::unique_ptr<LevelBot>(core::SingleLevelController& level, BotAim aim)>;

// Each mini-game registers a factory for its kind (games::RegisterComponents does it).
void RegisterBot(core::Game kind, BotFactory factory);
// A factory for one level controller type (its component type name, e.g. "TapLevel"), for
// levels that are no mini-game kind of their own; it takes precedence over the kind's.
void RegisterBot(const std::string& levelType, BotFactory factory);
bool HasLevelTypeBot(const std::string& levelType);
// A bot for the live level (by its controller type, else by its kind), or nullptr when none.
std::unique_ptr<LevelBot> MakeBot(core::SingleLevelController& level, BotAim aim);

}  // namespace games
