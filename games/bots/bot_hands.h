// The fingers every bot and the autoplay driver use: pointer events injected into the input
// module (engine::Input::Inject), so they travel the path a person's touches take (input
// update, event system, touch pad, collider taps). Positions are screen pixels, y down.
//
// Timing: an injected event takes effect at the next input update. The driver calls
// NextFrame() once per frame, before anything else taps; a tap's release goes out then, so a
// tap is a press on one frame and a release on the next.
#pragma once

#include "games/bots/level_bot.h"

namespace games {

class InputHands final : public BotHands {
 public:
  void Press(const engine::Vector2& px) override;
  void Move(const engine::Vector2& px) override;
  void Release() override;
  void Tap(const engine::Vector2& px) override;
  bool WorldToScreen(const engine::Vector3& world, engine::Vector2& px) const override;
  bool IsPressed() const override { return pressed_; }

  // Sends the release of last frame's tap.
  void NextFrame();
  // Drops a held finger (a level ended under it): releases where it was.
  void LetGo();

 private:
  bool pressed_ = false;
  bool releasePending_ = false;
  engine::Vector2 at_{0};
};

}  // namespace games
