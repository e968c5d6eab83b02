// The life of one level inside the "Game" scene: picks the level, builds it when the player
// leaves the home screen, starts it on the first tap, takes the outcome once, shows the result
// and reward screens, pays out coins and moves on by reloading the scene. Everything that must
// outlive the reload lives in GlobalController's statics and the saved GameData.
#pragma once

#include <functional>
#include <vector>

#include "core/global_controller.h"
#include "core/singleton.h"
#include "core/stage_links.h"
#include "platform/audio/audio.h"
#include "platform/time/routine.h"

namespace core {

class StageController final : public Singleton<StageController> {
  SP_COMPONENT(StageController)
 public:
  // ---- scene values ----
  engine::Ref<engine::GameObject> deathGround;
  engine::Ref<RewardRoomLink> rewardRoom;
  engine::Ref<RewardRoomUiLink> uiReward;
  int levelLimit = 0;
  bool noStartScreen = false;
  bool useSavedLevel = false;
  engine::AssetRef<engine::AudioClip> sfxWin;
  int numTotalGoals = 0;
  std::vector<int32_t> LimitLevels;
  int BonusEarning = 0;

  // ---- state ----
  bool IsOver = false;
  // InGame once the player's start tap has started the live level (the touch input waits for it).
  StageScreen CurrentStage = StageScreen::None;
  float playTimeInSeconds = 0;
  // The player's character, registered by the mini-game during its set-up.
  engine::Ref<engine::Component> MainCharacter;
  int currentLevel = 0;
  int mapIndex = 0;
  int numGoalsDone = 0;
  int earning = 0;
  int earningX = 0;
  bool showingInter = true;

  // Turns the registered main character into the player's (set by the character layer).
  static inline std::function<void(engine::Component*)> MakePlayer;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<StageController>& m);
  void Awake() override;
  void Start() override;

  void StartGame();
  void StartLevel();
  void End(bool win);
  void UpdateScore();
  void WatchAdsEarnX();
  void EarnRewardX();
  void Next();
  void NextLevelAfterRate();
  void NextLevel();
  void OnLevelSkip();
  void SkipLevel();
  void Restart();
  void GetBackHome();
  void ReloadScene();
  void OnWinScreen();
  void OnDeathScreen();

  // Whole seconds of real time since the level started.
  int PlayTime() const;
  // "checkpoint_" + the level with at least three digits.
  static std::string LevelTag(int level);

 private:
  void CheckLevelIndex();
  void SetUpLevel();
  engine::Routine CoSetUpLevel();
  engine::Routine CoEnd(bool win);
  engine::Routine CoShowEndGameUI(bool win);
  engine::Routine CoOnWinScreen();
  void DarkResultLighting();
  void TearDownLevel();
  void UpdateCash(int add, std::function<void()> then);
  // A callback that runs `op` if this controller still exists when it is called.
  std::function<void()> Bind(void (StageController::*op)());
  // The cover turns opaque, `op` runs, the cover clears (at once without a screen manager).
  void LevelBreak(void (StageController::*op)(), float duration, float delay);
  void ClearThenReload();
};

}  // namespace core
