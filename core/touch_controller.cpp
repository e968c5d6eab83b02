#include "core/touch_controller.h"

#include "core/level_controller.h"
#include "core/single_level_controller.h"
#include "core/stage_controller.h"

namespace core {

Steerable* MainSteerable() {
  StageController* stage = StageController::Instance();
  if (!stage) return nullptr;
  return dynamic_cast<Steerable*>(stage->MainCharacter.Get());
}

namespace {
// Outside a level (the home screen) there is no play area: touches move nothing.
bool HasLiveLevel() {
  LevelController* levels = LevelController::Instance();
  return levels && levels->Level;
}
}  // namespace

bool TouchController::IsPlayable() {
  StageController* stage = StageController::Instance();
  LevelController* levels = LevelController::Instance();
  // Once the level's outcome is decided the character is no longer steered (the result screen
  // follows; a display that hid its own touch pad at the end lets touches through to here).
  return stage && stage->CurrentStage == StageScreen::InGame && !stage->IsOver && stage->MainCharacter && levels &&
         levels->Level;
}

bool TouchController::IsLevelReady() {
  if (!IsPlayable()) return false;
  return LevelController::Instance()->Level->IsLevelReady();
}

void TouchController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("joystick", joystick);
}

void TouchController::OnPointerDown(engine::PointerEventData* e) {
  if (!HasLiveLevel()) return;
  if (engine::Joystick* stick = joystick.Get()) stick->OnPointerDown(e);
  if (!IsLevelReady()) return;
  if (Steerable* s = MainSteerable()) s->HandleControl({0, 1});
}

void TouchController::OnBeginDrag(engine::PointerEventData* e) {
  engine::Joystick* stick = joystick.Get();
  if (!stick || !HasLiveLevel()) return;
  stick->SetEnabled(true);
  stick->OnPointerUp(e);
  stick->OnPointerDown(e);
}

void TouchController::OnDrag(engine::PointerEventData* e) {
  // The direction comes from the joystick: without one a drag steers nothing.
  engine::Joystick* stick = joystick.Get();
  if (!stick || !HasLiveLevel()) return;
  stick->OnDrag(e);
  if (!IsPlayable()) return;
  if (Steerable* s = MainSteerable()) s->HandleControl(stick->GetMoveDelta());
}

void TouchController::OnPointerUp(engine::PointerEventData* e) {
  if (engine::Joystick* stick = joystick.Get()) stick->OnPointerUp(e);
  if (!IsLevelReady()) return;
  if (Steerable* s = MainSteerable()) s->OnRelease(0);
}

}  // namespace core
