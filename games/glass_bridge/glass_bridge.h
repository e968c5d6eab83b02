// The glass bridge: a bridge of glass pairs over a deep drop, one pane of each pair holds and
// the other shatters. The player taps the left or right half of the screen to jump onto the
// next pair's left or right pane; opponents cross on their own, and a pair anybody has landed
// on stays known to the opponents who follow. The landing wins, a breaking pane loses (with one
// revive per level onto the holding pane). A hint flashes every holding pane at the start and
// replays for a rewarded video.
//
// The level template's root carries GlassBridge (id "level"); the pairs are copies of
// `glassPairTemplate` made under `bridge` at set-up and die with the level. Everything runs on
// the main loop: routines (hints, opponents, the end) on game time, and the characters' jump
// tweens, whose landing callbacks resolve the steps.
#pragma once

#include <cstdint>
#include <vector>

#include "characters/plonko_character.h"
#include "games/glass_bridge/glass_pair.h"
#include "platform/audio/audio.h"
#include "ui/level_huds.h"

namespace games {

class GlassBridge final : public ui::GlassBridgeLink {
  SP_COMPONENT(GlassBridge)
 public:
  // ---- template values ----
  int32_t maxBridgeLength = 10;  // cap on the number of pairs
  engine::Ref<engine::Transform> destination;  // the landing point; placed at set-up
  float destinationOffset = 0;  // [Units: m] beyond the last pair, along z
  engine::Ref<engine::Transform> bridge;  // parent of the pairs
  engine::Ref<engine::Transform> camInit, camStart, camOver;
  engine::Ref<GlassPair> glassPairTemplate;
  float glassPairSize = 0;  // [Units: m] spacing of the pairs along local z
  engine::Ref<chars::PlonkoCharacter> playerCharacter;
  std::vector<engine::Ref<chars::PlonkoCharacter>> aiCharacters;
  std::vector<engine::Ref<chars::PlonkoCharacter>> audienceCharacters;
  std::vector<int32_t> aiCharacterStepIndexes;  // per opponent: the pair it jumps to next
  std::vector<engine::Ref<engine::GameObject>> guards;  // decoration, not driven
  engine::Ref<ui::UIGlassBridge> uiGlassBridge;
  engine::AssetRef<engine::AudioClip> sfxStep;
  engine::AssetRef<engine::AudioClip> sfxBreak;
  int32_t startBridgeLength = 0;  // pairs before the season adjustment

  // ---- state ----
  int32_t bridgeLength = 0;
  int32_t stepIndex = 0;  // the pair the main character jumps to next
  std::vector<engine::Ref<GlassPair>> listGlassPairs;  // nearest first
  bool isRevived = false;       // the revive offer has been made
  bool isLevelStarted = false;  // camera at the play pose, opponents off
  float startY = 0;             // [Units: m] the main character's height at set-up

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<GlassBridge>& m);

  // Number of pairs for a season `s` (1 on the first pass) and `opponents`.
  static int BridgeLength(int startLength, int season, int opponents, int maxLength);

  void SetUp() override;
  void StartLevel() override;
  void WatchAdsRevive() override;
  void SkipRevive() override;

  // The main character's choice: 0 the left pane, 1 the right pane of pair `stepIndex`.
  void OnChooseStep(int index) override;
  // Opponent `characterIndex` jumps to pane `index` of pair `stepIndex`.
  void OnChooseStepAI(int characterIndex, int index, int stepIndex);
  // The hint button: a rewarded video replays the hints.
  void WatchAdsHint() override;

  // The main character is in the air.
  bool IsPlayerJumping() const { return playerJumping_; }

 private:
  void OnStep(int index);
  void OnStepAI(int characterIndex, int index, int stepIndex);
  void ShowAllHints(bool permanent);
  void Complete();
  void Revive();
  void SetTut(int index, bool active);
  void Play(const engine::AssetRef<engine::AudioClip>& clip);
  engine::Routine CoStartLevel();
  engine::Routine CoShowHints();
  engine::Routine CoCharacterAutoStep(int characterIndex, int stepIndex);
  engine::Routine CoEnd(bool win);

  bool playerJumping_ = false;
  bool startRequested_ = false;
};

}  // namespace games
