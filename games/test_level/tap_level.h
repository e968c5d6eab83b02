// A level kind for exercising the stage flow before the real mini-games exist: its set-up
// shows the template's GameField (a platform with the avatar on it), and once started the next tap decides the outcome (the
// right half of the screen wins, the left half loses). Scripted runs reach it through the
// TestLevel/ template folder.
#pragma once

#include "core/single_level_controller.h"

namespace games {

class TapLevel final : public core::SingleLevelController {
  SP_COMPONENT(TapLevel)
 public:
  void SetUp() override;
  void StartLevel() override;
  void Update() override;

  bool IsWaitingForTap() const { return waiting_; }
  // The outcome of a tap at screen x [Units: px].
  static bool TapWins(float screenX, float screenWidth) { return screenX >= screenWidth * 0.5f; }

 private:
  bool waiting_ = false;
  int armedFrame_ = -1;
};

}  // namespace games
