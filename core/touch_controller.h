// Touch steering of the player's character for the levels that steer it directly: a
// full-screen touch element of the "Game" scene, behind the interface buttons, whose pointer
// events go to this controller. A press centres the floating joystick under the finger and a
// plain tap moves the character straight ahead; a drag steers it along the joystick; lifting
// the finger stops it at once. The character is StageController's MainCharacter, reached
// through core::Steerable.
//
// The character only hears touches while the level is playable: the stage controller has
// started the level (its CurrentStage is InGame) and not yet taken its outcome (IsOver), a main
// character is registered and a live level exists. Taps and releases also wait for the level's
// IsLevelReady; drags do not. Outside a level (no live level: the home screen) the joystick does
// not show either.
//
// Who owns what: a Singleton<TouchController> scene object, living and dying with the "Game"
// scene; it holds a handle to the joystick (optional, on a sibling element that takes no
// touches of its own). Runs inside the event system's PreUpdate, nothing per frame.
//
// Data format: TouchController { "joystick": "#joystick" }
#pragma once

#include "core/singleton.h"
#include "core/steering.h"
#include "platform/ui/ui.h"

namespace core {

// The registered main character as the player's steerable character; null when none is
// registered or it cannot be steered.
Steerable* MainSteerable();

class TouchController final : public Singleton<TouchController>,
                              public engine::IPointerDownHandler,
                              public engine::IBeginDragHandler,
                              public engine::IDragHandler,
                              public engine::IPointerUpHandler,
                              public engine::IEndDragHandler,
                              public engine::IPointerClickHandler {
  SP_COMPONENT(TouchController)
 public:
  engine::Ref<engine::Joystick> joystick;

  void Fields(engine::FieldVisitor& v) override;

  void OnPointerDown(engine::PointerEventData* e) override;
  void OnBeginDrag(engine::PointerEventData* e) override;
  void OnDrag(engine::PointerEventData* e) override;
  void OnPointerUp(engine::PointerEventData* e) override;
  void OnEndDrag(engine::PointerEventData*) override {}
  void OnPointerClick(engine::PointerEventData*) override {}

  // The level has been started and is not over, a main character is registered and a live level
  // exists.
  static bool IsPlayable();
  // IsPlayable and the live level is ready for taps.
  static bool IsLevelReady();
};

}  // namespace core
