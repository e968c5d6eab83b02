// Candy carving: closed boxes stand on a table, each holding a flat candy with a shape pressed
// into it. The player picks a box, it opens, and against the clock the player taps away the
// marked ring of pieces around the shape. The whole ring broken wins; a piece of the shape
// broken, or the clock running out, fails and the executor finishes the player off. No revive.
//
// Flow: intro flight (SetUp) -> ready to start (IsReadyToStart) -> first tap (OnStartLevelTap,
// the stage starts the level) -> choosing (boxes ready) -> a box tapped (OnBoxChosen, camera to
// the box) -> carving (IsLevelReady, clock running) -> Complete or Fail -> StageController.End.
//
// Taps reach the boxes and pieces through the event system's ray from the main camera into
// the physics world (CandyBox / CandyPiece are the click handlers on their colliders' objects).
// The display (UICarveCandy) starts the level on its first click and calls Fail at time-out.
#pragma once

#include <string>
#include <vector>

#include "characters/plonko_character.h"
#include "games/candy_carve/candy_box.h"
#include "ui/level_huds.h"

namespace games {

class CandyCarve final : public ui::CandyCarveLink {
  SP_COMPONENT(CandyCarve)
 public:
  // ---- template values ----
  int32_t duration = 30;  // [Units: s] on the clock once a box is chosen
  engine::Ref<engine::Transform> camInitPlaceholder;
  std::vector<engine::Ref<engine::GameObject>> listCandyTemplates;
  engine::Ref<engine::Transform> camChoosePlaceholder;
  engine::Ref<engine::Transform> camFailPlaceholder;
  engine::Ref<engine::Transform> camWinPlaceholder;
  engine::Ref<engine::Transform> camCarvePlaceholder;  // moved in front of the chosen box
  std::vector<engine::Ref<CandyBox>> listCandyBoxes;
  engine::Ref<chars::PlonkoCharacter> playerCharacter;
  engine::Ref<chars::PlonkoCharacter> executor;
  engine::Ref<ui::UICarveCandy> uiCarveCandy;
  std::vector<engine::AssetRef<engine::AudioClip>> sfxCracks;
  engine::AssetRef<engine::AudioClip> sfxExecutorBite;
  engine::AssetRef<engine::AudioClip> sfxCrackFail;
  engine::Ref<engine::Transform> tutHand;
  // ---- state ----
  engine::Ref<CandyBox> currentCandyBox;
  engine::AssetRef<engine::AudioClip> sfxLaughter;

  static constexpr float kCarveDistance = 3.8f;  // [Units: m] camera in front of the chosen box
  static constexpr float kHandLift = 0.4f;       // [Units: m] pointing hand above its piece
  static constexpr float kConfettiLift = 0.6f;   // [Units: m] the win's burst above the candy

  void Fields(engine::FieldVisitor& v) override;

  bool IsReadyToStart() const override { return isReadyToStart_; }

  void SetUp() override;
  void StartLevel() override;

  void OnStartLevelTap() override;
  void OnBoxChosen(CandyBox* box);
  void OnPieceBroken();
  void Complete();
  void Fail() override;
  void PlaySfxCrack();
  void PlaySfxCrackFail();

  // The analytics event of a failure with this candy.
  static std::string FailEventName(const std::string& candyName) { return "candy_fail_" + candyName; }

 private:
  void OnStartLevel();
  void OnCandyBoxPickUp();
  void OnGameStart();
  void OnComplete();
  void OnFailCameraArrived();
  void EndGame();
  engine::Routine CoComplete();
  engine::Routine CoExecute();
  engine::Routine CoEndGame();
  void ShowTut(int index);
  void HideTut(int index);
  // Moves the camera rig, or cuts straight there without one; `then` runs on arrival.
  void MoveCamera(engine::Transform* placeholder, float time, float delay, void (CandyCarve::*then)());

  bool isReadyToStart_ = false;
  bool started_ = false;
};

}  // namespace games
