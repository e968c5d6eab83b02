// AutoPlayer: plays whole levels through the game's own screens, touching only what a person
// would touch. From the home screen it taps Play; it taps the shared "TAP TO START" overlay and
// hands each live level to the bot MakeBot gives for it (Think once a frame); it declines revive
// offers (the offer's skip button, or it lets the offer run out); on a win it takes the plain
// payout in the reward room, on a loss it replays; it closes the rate-us dialog and a full-screen
// ad's overlay once the close button shows, and answers the starting-skin offer with the free
// skin. Every touch is a tap at the centre of the element's screen rectangle, sent through
// engine::Input, and only when that element is what a touch there would reach (the event
// system's topmost element, fully faded in).
//
// One record per attempt (a replay after a loss is an attempt of its own): the player's level
// number, the template number, the mini-game kind (the level type's name for levels that are no
// kind of their own, e.g. "TapLevel"), the outcome, the simulated seconds from the level being
// built to its outcome, and the coins once the attempt's payout is in.
//
// When in the frame: an engine module; at the end of each frame it reads the screens and queues
// the next frame's touches, so it works whatever the module order. The app adds it for
// --autoplay; tests add it to their engine. It runs on the unscaled clock, so a frozen game
// (time scale 0 under a revive offer) still counts towards the stall limit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "games/bots/bot_hands.h"
#include "games/bots/level_bot.h"
#include "platform/engine.h"
#include "platform/object/game_object.h"

namespace core {
class SingleLevelController;
}
namespace ui {
class UISingleLevel;
}

namespace games {

class UIRewardRoom;

enum class AutoPlayMode { Win, Lose, Mixed };

struct AutoPlayOptions {
  AutoPlayMode Mode = AutoPlayMode::Win;
  uint64_t Seed = 1;           // Mixed: the aims are drawn from this seed, one per attempt
  int Levels = 0;              // stop after this many attempts; 0: no limit
  double StallLimit = 300;     // [Units: s] simulated time without progress before giving up
  double TapCooldown = 0.4;    // [Units: s] between two of the driver's own taps
};

struct AutoPlayRecord {
  int Level = 0;
  int Template = 0;
  std::string Kind;
  bool Win = false;
  double Seconds = 0;  // [Units: s] unscaled, from the level being built to its outcome
  int Coins = 0;       // the balance once the attempt is settled
};

class AutoPlayer final : public engine::EngineModule {
 public:
  explicit AutoPlayer(const AutoPlayOptions& options);
  ~AutoPlayer() override;

  void EndFrame() override;

  // Called once per settled attempt, in order.
  std::function<void(const AutoPlayRecord&)> OnLevelDone;

  const std::vector<AutoPlayRecord>& Records() const { return records_; }
  // The requested number of attempts is settled.
  bool Finished() const { return options_.Levels > 0 && static_cast<int>(records_.size()) >= options_.Levels; }
  // Nothing happened for StallLimit seconds, or a level had no bot; StallReason says which.
  bool Stalled() const { return !stallReason_.empty(); }
  const std::string& StallReason() const { return stallReason_; }

  // "level <n> template <t> <Kind> <win|lose> <s.s>s coins <c>"
  static std::string FormatLine(const AutoPlayRecord& r);
  // "win", "lose" or "mixed".
  static std::optional<AutoPlayMode> ParseMode(const std::string& text);

 private:
  struct Attempt {
    engine::Ref<core::SingleLevelController> level;
    AutoPlayRecord record;
    BotAim aim = BotAim::Win;
    double openedAt = 0;      // unscaled
    double openedGame = 0;    // game time
    bool ended = false;       // the stage decided
    bool decided = false;     // the outcome is known
    bool settled = false;     // recorded
    int coinsAtOutcome = 0;
    std::unique_ptr<LevelBot> bot;
    engine::Ref<ui::UISingleLevel> hud;
    bool hudSearched = false;
    bool reviveSeen = false;
    engine::Ref<UIRewardRoom> room;
  };

  void Stall(const std::string& why);
  void Progress();
  // A full-screen ad is up: true (its close button tapped once offered).
  bool HandleFullscreenAd();
  bool HandleDialogs();
  void PlayLiveLevel(core::SingleLevelController& level);
  void SettleEndedAttempt();
  void Settle();
  // Taps the element if a touch at its centre reaches it now; true when it tapped.
  bool TapIfReachable(engine::GameObject* target);
  static bool Reachable(engine::GameObject* target, engine::Vector2& centre);

  AutoPlayOptions options_;
  std::mt19937_64 aims_;
  InputHands hands_;
  std::unique_ptr<Attempt> attempt_;
  std::vector<AutoPlayRecord> records_;
  std::string stallReason_;
  double lastProgress_ = 0;
  double lastTap_ = -1e9;
  engine::Ref<engine::GameObject> adOverlay_;
  double adOverlaySearched_ = -1e9;
};

}  // namespace games
