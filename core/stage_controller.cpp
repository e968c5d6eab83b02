/*
 * Drives a level from choice to result through coroutines and covered transitions, each handing on
 * to the next step. Start picks the level and either builds it at once or waits at home for
 * StartGame; StartLevel begins play, and End leads to the reward room or the death screen. Paying
 * out, skipping, retrying and going home all lead to ReloadScene. GlobalController::CurrentStage
 * carries across that reload whether the next Start goes straight into play. Where screens,
 * analytics or saved data are absent, their steps are skipped.
 */
#include "core/stage_controller.h"

#include <fmt/format.h>

#include <cmath>

#include "core/camera_controller.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/sound_controller.h"
#include "platform/base/log.h"
#include "platform/object/scene.h"
#include "platform/render/components.h"

namespace core {

using engine::WaitForSeconds;

namespace {
StageScreens* Screens() { return StageScreens::Current(); }
StageAnalytics* Analytics() { return StageAnalytics::Current(); }
GameData* Data() {
  DataController* d = DataController::Instance();
  return d ? &d->Data : nullptr;
}
void Save() {
  if (DataController* d = DataController::Instance()) d->SaveData();
}
}  // namespace

void StageController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("deathGround", deathGround);
  v("rewardRoom", rewardRoom);
  v("uiReward", uiReward);
  v("levelLimit", levelLimit);
  v("noStartScreen", noStartScreen);
  v("useSavedLevel", useSavedLevel);
  v("sfxWin", sfxWin);
  v("numTotalGoals", numTotalGoals);
  v("LimitLevels", LimitLevels);
  v("BonusEarning", BonusEarning);
}

void StageController::Methods(engine::MethodTable<StageController>& m) {
  m.Add("StartGame", &StageController::StartGame);
  m.Add("WatchAdsEarnX", &StageController::WatchAdsEarnX);
  m.Add("Next", &StageController::Next);
  m.Add("NextLevel", &StageController::NextLevel);
  m.Add("OnLevelSkip", &StageController::OnLevelSkip);
  m.Add("Restart", &StageController::Restart);
  m.Add("GetBackHome", &StageController::GetBackHome);
}

// Level 7 gives "checkpoint_007" and level 1234 gives "checkpoint_1234".
std::string StageController::LevelTag(int level) { return fmt::format("checkpoint_{:03d}", level); }

int StageController::PlayTime() const {
  return static_cast<int>(std::floor(engine::Time::RealtimeSinceStartup() - playTimeInSeconds));
}

void StageController::Awake() {
  // Started straight in this scene without the splash: go there first; nothing of this scene
  // is worth setting up without the persistent objects the splash creates.
  if (GlobalController::StartSceneName == engine::SceneManager::ActiveScene()->Name()) {
    engine::Log("'{}' opened without the splash scene; loading Splash first", GlobalController::StartSceneName);
    engine::SceneManager::LoadScene("Splash");
    return;
  }
  RegisterInstance();
}

void StageController::Start() {
  // A second controller is not the recorded instance and stops here, before it changes the shared
  // statics.
  if (Instance() != this) return;
  IsOver = false;
  // Handed over before CheckLevelIndex asks the same controller to load a level.
  if (LevelController* levels = LevelController::Instance()) levels->LimitLevels = LimitLevels;
  CheckLevelIndex();
  // Still InGame after a reload from Restart or an ordinary NextLevel, so the level is built
  // without passing through the home screen.
  if (GlobalController::CurrentStage == StageScreen::InGame) {
    SetUpLevel();
  } else {
    GlobalController::CurrentStage = StageScreen::Home;
  }
  if (StageScreens* s = Screens()) s->SwitchStageUI(true);
  if (GlobalController* g = GlobalController::Instance()) g->ShowBanner();
}

// Without saved progress the level comes from the static index, at least 1. With it, the saved
// index is used, raised to 1 if unset, unless Restart has left a level to replay. The result is
// written back to the static index, which the end-of-level steps count from.
void StageController::CheckLevelIndex() {
  GameData* data = Data();
  if (!useSavedLevel || !data) {
    currentLevel = GlobalController::CurrentLevelIndex > 0 ? GlobalController::CurrentLevelIndex : 1;
  } else {
    if (data->LevelIndex <= 0) data->LevelIndex = 1;
    currentLevel = data->LevelIndex;
    if (GlobalController::ReplayingLevel > 0) currentLevel = GlobalController::ReplayingLevel;
  }
  GlobalController::CurrentLevelIndex = currentLevel;
  LevelController* levels = LevelController::Instance();
  mapIndex = levels ? levels->LoadLevel(currentLevel, levelLimit, false) : currentLevel;
  const int cycle = data ? data->LevelCycleCount : 0;
  const bool newSeason = levels && levels->LoadedLevel && levels->LoadedLevel->IsNewSeason;
  // A level that opens a new season counts one above the saved cycle, so a saved 2 gives 3. The
  // raised value is saved only on a win or a skip, so retrying after a loss starts from 2 again
  // and does not count the season twice.
  GlobalController::SeasonIndex = newSeason && !GlobalController::WillLimitLevel ? cycle + 1 : cycle;
}

void StageController::StartGame() {
  LevelController* levels = LevelController::Instance();
  if (!levels || !levels->LoadedLevel) {
    // Nothing to play (the level cycle has no template for this number): the home screen stays.
    engine::LogWarning("StageController: no level template for level {}; the home screen stays",
                       GlobalController::CurrentLevelIndex);
    return;
  }
  GlobalController::CurrentStage = StageScreen::InGame;
  LevelBreak(&StageController::SetUpLevel, 0.2f, 0);
}

void StageController::SetUpLevel() {
  LevelController* levels = LevelController::Instance();
  if (levels && levels->LoadedLevel && levels->LoadedLevel->IsNewSeason)
    if (StageScreens* s = Screens()) s->ShowNewDay();
  StartCoroutine("CoSetUpLevel", CoSetUpLevel());
}

engine::Routine StageController::CoSetUpLevel() {
  if (StageScreens* s = Screens()) s->SwitchStageUI(false);
  if (LevelController* levels = LevelController::Instance()) levels->SetUpLevel();
  co_await WaitForSeconds{0.1f};
  // Looked up again because the controller or its level may have gone during the wait.
  LevelController* levels = LevelController::Instance();
  if (levels && levels->Level) {
    levels->Level->SetUp();
    // Has to follow SetUp, in which the mini-game registers MainCharacter.
    if (MainCharacter && MakePlayer) MakePlayer(MainCharacter.Get());
  }
}

void StageController::StartLevel() {
  // The static value outlives the reload, while the member belongs to this scene's controller and
  // marks that play has begun.
  GlobalController::CurrentStage = StageScreen::InGame;
  CurrentStage = StageScreen::InGame;
  LevelController* levels = LevelController::Instance();
  if (levels && levels->Level) levels->Level->StartLevel();
  playTimeInSeconds = static_cast<float>(engine::Time::RealtimeSinceStartup());
}

// With 4 goals, the third call shows 0.75 and the fourth shows 1 and wins the level. With no goals
// set the bar shows full and the level is not ended from here, since the count is already 1 at the
// comparison.
void StageController::UpdateScore() {
  ++numGoalsDone;
  if (StageScreens* s = Screens())
    s->UpdateLevelProgress(numTotalGoals > 0 ? static_cast<float>(numGoalsDone) / numTotalGoals : 1.0f);
  if (numGoalsDone == numTotalGoals) End(true);
}

void StageController::End(bool win) {
  // The first outcome stands: a loss reported after a win, or the reverse, is ignored until the
  // next scene's Start clears the flag.
  if (IsOver) return;
  IsOver = true;
  StartCoroutine("CoEnd", CoEnd(win));
}

engine::Routine StageController::CoEnd(bool win) {
  co_await WaitForSeconds{0.5f};
  if (GlobalController* g = GlobalController::Instance()) g->ShowInterstitial();
  // Kept in a local because a win raises the static index below, while the events must name the
  // level just played.
  const int level = GlobalController::CurrentLevelIndex;
  if (win) {
    if (StageAnalytics* a = Analytics()) {
      a->LogLevelComplete(level, PlayTime());
      a->LogCustomEvent(LevelTag(level), "", "");
      a->LogAttributionEvent("af_level_achieved", "af_level", fmt::format("{:03d}", level));
    }
    GlobalController::CurrentLevelIndex = level + 1;
    if (GameData* data = Data()) {
      data->LevelCycleCount = GlobalController::SeasonIndex;
      // Winning a replayed earlier level must not lower progress: with 12 saved, winning level 5
      // sets the static index to 6 and leaves 12 in place.
      if (GlobalController::CurrentLevelIndex > data->LevelIndex) data->LevelIndex = GlobalController::CurrentLevelIndex;
    }
    // Progress is stored before the result screens, so quitting there does not lose the level. The
    // coins are added later, by Next or EarnRewardX.
    Save();
    StartCoroutine("CoShowEndGameUI", CoShowEndGameUI(true));
    GlobalController::ReplayCount = 0;
    co_return;
  }
  co_await WaitForSeconds{0.5f};
  if (StageAnalytics* a = Analytics()) a->LogLevelFail(level, PlayTime(), GlobalController::ReplayCount);
  LevelBreak(&StageController::OnDeathScreen, 1.0f, 0.2f);
}

// CoEnd starts the win branch while the level still exists; OnDeathScreen starts the other after
// requesting its removal.
engine::Routine StageController::CoShowEndGameUI(bool win) {
  if (win) {
    if (SoundController* sound = SoundController::Instance()) sound->PlaySingle(sfxWin.asset, 1, false, 1, 1);
    if (StageScreens* s = Screens()) s->SetEndResultLabelActive(true, true);
    co_await WaitForSeconds{2};
    LevelBreak(&StageController::OnWinScreen, 0.5f, 0.2f);
    if (StageScreens* s = Screens()) s->SetInGameUIActive(false);
    co_return;
  }
  co_await WaitForSeconds{0.5f};
  if (GlobalController* g = GlobalController::Instance()) g->ShowMREC();
  if (StageScreens* s = Screens()) {
    s->SetInGameUIActive(false);
    s->ShowGameEnd(false);
  }
}

void StageController::TearDownLevel() {
  // The camera lets go of its target first, as the target may belong to the level about to be
  // destroyed.
  if (CameraController* cam = CameraController::Instance()) cam->FollowTarget(nullptr, false);
  LevelController* levels = LevelController::Instance();
  if (levels && levels->Level) engine::Destroy(levels->Level->gameObject());
}

void StageController::DarkResultLighting() {
  auto& light = engine::RenderSettings::Current();
  light.ambientSky = {0, 0, 0, 1};
  light.ambientEquator = engine::Color(60.0f / 255.0f);
  light.ambientGround = {1, 1, 1, 1};
}

void StageController::OnWinScreen() {
  TearDownLevel();
  // Season 2 with no bonus gives 0 + 200 + 400 = 600, and 3000 for the multiplied reward. Nothing
  // is paid here; the amounts wait for the player's choice in the reward room.
  earning = BonusEarning + GlobalController::SeasonIndex * 100 + 400;
  earningX = 5 * earning;
  DarkResultLighting();
  StartCoroutine("CoOnWinScreen", CoOnWinScreen());
}

engine::Routine StageController::CoOnWinScreen() {
  co_await engine::NextFrame{};
  if (GlobalController* g = GlobalController::Instance()) g->ShowMREC();
  if (RewardRoomLink* room = rewardRoom.Get()) {
    room->gameObject()->SetActive(true);
    room->SetUp(earning, earningX);
  }
}

void StageController::OnDeathScreen() {
  TearDownLevel();
  if (deathGround) deathGround->SetActive(true);
  DarkResultLighting();
  StartCoroutine("CoShowEndGameUI", CoShowEndGameUI(false));
}

std::function<void()> StageController::Bind(void (StageController::*op)()) {
  engine::Ref<StageController> self(this);
  return [self, op] {
    if (self) (self.Get()->*op)();
  };
}

void StageController::LevelBreak(void (StageController::*op)(), float duration, float delay) {
  if (StageScreens* s = Screens()) {
    s->ShowLevelBreak(Bind(op), duration, delay);
  } else {
    (this->*op)();
  }
}

void StageController::ClearThenReload() {
  if (StageScreens* s = Screens()) {
    s->ClearResultScreen(Bind(&StageController::ReloadScene));
  } else {
    ReloadScene();
  }
}

// Changes only the displayed amount, so callers add to Coin beforehand. `then` may be null;
// without a reward interface it runs at once, so the flow does not stall.
void StageController::UpdateCash(int add, std::function<void()> then) {
  if (RewardRoomUiLink* ui = uiReward.Get()) {
    ui->UpdateCashAmount(add, std::move(then));
  } else if (then) {
    then();
  }
}

void StageController::WatchAdsEarnX() {
  if (GlobalController* g = GlobalController::Instance()) g->ShowRewardedVideo(Bind(&StageController::EarnRewardX));
}

void StageController::EarnRewardX() {
  // The multiplied amount replaces the plain reward instead of adding to it: 3000 rather than 600
  // + 3000. It is saved before the counting animation starts.
  if (GameData* data = Data()) data->Coin += earningX;
  if (StageAnalytics* a = Analytics()) a->LogEarnCurrency("cash", earningX, "x5watchads");
  Save();
  showingInter = false;
  UpdateCash(earningX, Bind(&StageController::NextLevel));
}

void StageController::Next() {
  GameData* data = Data();
  if (data) data->Coin += earning;
  if (StageAnalytics* a = Analytics()) a->LogEarnCurrency("cash", earning, "levelpass");
  Save();
  // CoEnd has already raised the index, so a first win on level 4 leaves 5, which is odd, and
  // moves straight on. A first win on level 5 leaves 6 and asks for a rating unless one was given.
  const bool odd = data && data->LevelIndex % 2 != 0;
  if (odd || GlobalController::IsRated) {
    UpdateCash(earning, Bind(&StageController::NextLevel));
    return;
  }
  // No continuation is passed, because the rating prompt's callbacks move on; passing NextLevel
  // here as well would reload the scene behind the prompt.
  UpdateCash(earning, nullptr);
  if (StageScreens* s = Screens()) {
    s->ShowRateUs(Bind(&StageController::NextLevel), Bind(&StageController::NextLevelAfterRate));
  } else {
    NextLevel();
  }
}

void StageController::NextLevelAfterRate() {
  showingInter = false;
  NextLevel();
}

void StageController::NextLevel() {
  // Otherwise CheckLevelIndex would choose the replayed level again after the reload.
  GlobalController::ReplayingLevel = 0;
  LevelController* levels = LevelController::Instance();
  // Loads the upcoming template to learn whether it opens a new season, which sends the player
  // home first. Start chooses the level again after the reload.
  if (levels) levels->LoadLevel(GlobalController::CurrentLevelIndex, levelLimit, true);
  if (levels && levels->LoadedLevel && levels->LoadedLevel->IsNewSeason) {
    GetBackHome();
    return;
  }
  ClearThenReload();
}

void StageController::OnLevelSkip() {
  if (GlobalController* g = GlobalController::Instance()) g->ShowRewardedVideo(Bind(&StageController::SkipLevel));
}

void StageController::SkipLevel() {
  showingInter = false;
  GameData* data = Data();
  // Logged before the counters change, so the event carries the skipped level's attempts.
  if (StageAnalytics* a = Analytics())
    a->LogLevelSkip(data ? data->LevelIndex : 0, PlayTime(), GlobalController::ReplayCount);
  GlobalController::ReplayCount = 0;
  // Advances and saves progress as a win does, but pays no coins.
  GlobalController::CurrentLevelIndex += 1;
  if (data) {
    data->LevelCycleCount = GlobalController::SeasonIndex;
    if (GlobalController::CurrentLevelIndex > data->LevelIndex) data->LevelIndex = GlobalController::CurrentLevelIndex;
  }
  Save();
  NextLevel();
}

void StageController::Restart() {
  // Read by the next scene's CheckLevelIndex when it uses saved progress. CurrentStage stays
  // InGame, so the retry skips the home screen.
  GlobalController::ReplayingLevel = mapIndex;
  GlobalController::ReplayCount += 1;
  ClearThenReload();
}

void StageController::GetBackHome() {
  // Set before the reload, because the new scene's Start reads it to decide between home and play.
  GlobalController::CurrentStage = StageScreen::Home;
  ReloadScene();
}

void StageController::ReloadScene() {
  // The sound controller can outlive the scene, so its music would otherwise play on into the next
  // one.
  if (SoundController* sound = SoundController::Instance()) sound->StopMusic();
  engine::SceneManager::LoadSceneAsync(engine::SceneManager::ActiveScene()->Name());
}

}  // namespace core
