/*
 * Turns a bot's gestures into injected pointer events, tracking whether the finger is down and
 * where. Tap leaves its release to NextFrame.
 */
#include "games/bots/bot_hands.h"

#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace games {

using engine::PointerEvent;
using engine::PointerPhase;

void InputHands::Press(const engine::Vector2& px) {
  if (pressed_) Release();
  engine::Input::Inject(PointerEvent{PointerPhase::Press, 0, px});
  pressed_ = true;
  at_ = px;
}

void InputHands::Move(const engine::Vector2& px) {
  if (!pressed_) return;
  engine::Input::Inject(PointerEvent{PointerPhase::Move, 0, px});
  at_ = px;
}

void InputHands::Release() {
  // Cleared even when nothing is pressed, so a tap's delayed release cannot lift a later press.
  releasePending_ = false;
  if (!pressed_) return;
  engine::Input::Inject(PointerEvent{PointerPhase::Release, 0, at_});
  pressed_ = false;
}

void InputHands::Tap(const engine::Vector2& px) {
  Press(px);
  // Must follow Press, which may call Release and clear this flag.
  releasePending_ = true;
}

void InputHands::NextFrame() {
  if (releasePending_) Release();
}

void InputHands::LetGo() { Release(); }

bool InputHands::WorldToScreen(const engine::Vector3& world, engine::Vector2& px) const {
  const engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  const engine::Vector3 p = cam->WorldToScreenPoint(world);
  if (p.z <= 0) return false;
  // Written for off-screen points too, so callers must check the result before using px.
  px = {p.x, p.y};
  return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(engine::Screen::Width()) &&
         p.y <= static_cast<float>(engine::Screen::Height());
}

}  // namespace games
