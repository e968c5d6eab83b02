// A character model that can wear any skin: one child model per skin id, exactly one shown.
//
// Models come from the scene (`characterAnims`, index = skin id) or, for the slots left empty,
// are made on first use from the body templates in `bodyTemplates` (Bodies/<Kind>), so a
// preview never pays for eleven bodies it does not show. Headsets go on the shown model's `Hat`
// slot, made from `headsetTemplates` (index = headset id; an empty entry means bare-headed).
#pragma once

#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/object/game_object.h"

namespace core {

class CharacterLiveAssetController final : public engine::Component {
  SP_COMPONENT(CharacterLiveAssetController)
 public:
  engine::Ref<engine::Animator> animator;          // state machine of the shown model
  engine::Ref<engine::Animator> quickAnimPlayer;   // optional: follows the shown model's state machine
  engine::Ref<engine::GameObject> animController;  // the shown model
  std::vector<engine::Ref<engine::GameObject>> characterAnims;  // index = skin id
  std::vector<std::string> bodyTemplates;                       // index = skin id
  std::vector<std::string> headsetTemplates;                    // index = headset id
  // Optional recolour per headset id (alpha 0: the template's own colours), so one hat model
  // serves several catalogue entries.
  std::vector<engine::Vector4> headsetColors;
  std::string idleState;  // played on the shown model when set

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<CharacterLiveAssetController>& m);

  // Shows model `skinID` only; an id outside the models hides them all.
  void ApplySkin(int skinID);
  // Puts headset `headsetID` on the shown model's Hat slot (none for an unknown id).
  void ApplyHeadset(int headsetID);
  int ShownSkin() const { return shownSkin_; }
  int ModelCount() const;

 private:
  engine::GameObject* Model(int skinID);
  int shownSkin_ = -1;
  int headset_ = -1;
  engine::Ref<engine::GameObject> worn_;
};

}  // namespace core
