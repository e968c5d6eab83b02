/*
 * Shows the play field, then turns the first pointer press after the start frame into a result for
 * the stage controller; StartLevel opens the wait and Update closes it.
 */
#include "games/test_level/tap_level.h"

#include "core/stage_controller.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/time/time.h"

namespace games {

void TapLevel::SetUp() {
  SingleLevelController::SetUp();
  if (engine::GameObject* field = GameField.Get())
    field->SetActive(true);
  else
    engine::LogWarning("TapLevel '{}' has no GameField; the level shows nothing", gameObject()->Name());
  SetLevelReady(true);
}
void TapLevel::StartLevel() {
  waiting_ = true;
  // The tap that started the level is still in this frame's input: it does not count.
  armedFrame_ = static_cast<int>(engine::Time::FrameCount());
}

void TapLevel::Update() {
  if (!waiting_ || static_cast<int>(engine::Time::FrameCount()) <= armedFrame_) return;
  for (int i = 0; i < engine::Input::PointerCount(); ++i) {
    const engine::PointerState& p = engine::Input::GetPointer(i);
    if (!p.downThisFrame) continue;
    // Cleared before End runs, so IsWaitingForTap is already false while the stage reacts; the
    // return below leaves a second finger pressed in the same frame unread.
    waiting_ = false;
    const bool win = TapWins(p.position.x, static_cast<float>(engine::Screen::Width()));
    if (core::StageController* stage = core::StageController::Instance()) stage->End(win);
    return;
  }
}

}  // namespace games
