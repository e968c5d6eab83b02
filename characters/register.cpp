/*
 * Makes the character component types known to the component registry and gives the stage flow a
 * hook that marks a character as the player's.
 */
#include "characters/register.h"

#include "characters/plonko_character.h"
#include "core/stage_controller.h"

namespace chars {

void RegisterComponents() {
  engine::ComponentRegistry::Register<CharAnimController>();
  engine::ComponentRegistry::Register<AnimationEventController>();
  engine::ComponentRegistry::Register<HitBox>();
  engine::ComponentRegistry::Register<OffscreenIndicator>();
  engine::ComponentRegistry::Register<PlonkoCharacter>();
  // A component that is not a Character is left as it is.
  core::StageController::MakePlayer = [](engine::Component* c) {
    if (auto* character = dynamic_cast<Character*>(c)) character->CharType = CharacterType::Player;
  };
}

}  // namespace chars
