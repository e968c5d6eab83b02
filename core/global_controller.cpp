/*
 * Passes the game's requests for ads, haptics, rating, leaderboard and social links on to the
 * services behind them, and does the start-up work that other code relies on. Ad calls go to the
 * provider registered through SetAdService and do nothing while none is registered. ForTesting
 * stops ads from being shown, yet rewarded callbacks still run.
 */
#include "core/global_controller.h"

#include "core/constants.h"
#include "core/data_controller.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/storage/settings_store.h"
#include "platform/tween/tween.h"

namespace core {

void GlobalController::Awake() {
  instance_ = this;
  engine::Engine::Get().Tweens().SetCapacity(2000);
  engine::Time::SetTargetFrameRate(60);
  engine::Haptics::Initialize();
  StartSceneName = "Game";
  // The season comes from the saved data, so the DataController has to be registered before this
  // runs. Without it SeasonIndex keeps its earlier value.
  if (DataController* data = DataController::Instance()) SeasonIndex = data->Data.LevelCycleCount;
}

void GlobalController::OnDestroy() {
  // Awake overwrites instance_ unconditionally, so an older controller destroyed later must not
  // clear the pointer to its successor.
  if (instance_.Get() == this) instance_.Reset();
}

void GlobalController::ShowBanner() {
  if (!ForTesting && ads_) ads_->ShowBanner();
}
void GlobalController::HideBanner() {
  // Not gated by ForTesting, so a banner that is already up can still be taken down.
  if (ads_) ads_->HideBanner();
}
void GlobalController::ShowInterstitial() {
  if (!ForTesting && ads_) ads_->ShowInter();
}
void GlobalController::ShowMREC() {
  if (!ForTesting && ads_) ads_->ShowMREC();
}

void GlobalController::Haptic(engine::HapticType type) {
  if (IsHapticOn) engine::Haptics::Play(type);
}

void GlobalController::ShowRewardedVideo(std::function<void()> callback) {
  // In testing the reward is granted at once, with no provider needed. Otherwise the provider
  // takes over the callback, and without a provider it is dropped uncalled.
  if (ForTesting) {
    if (callback) callback();
    return;
  }
  if (ads_) ads_->ShowRewarded(std::move(callback));
}

void GlobalController::RateGame() {
  // The flag and the preference are set before the review flow starts, so the game counts as rated
  // even when the request fails.
  IsRated = true;
  engine::Prefs::SetInt(Constants::Key::RateGame, 1);
  engine::InAppReview::RequestReviewFlow([](bool error, const engine::InAppReview::ReviewInfo& info) {
    if (!error) engine::InAppReview::LaunchReviewFlow(info);
  });
}

void GlobalController::ShowLeaderboard() {
  if (engine::Social::IsSignedIn()) engine::Social::ShowLeaderboardUI();
}

void GlobalController::LikePageInstagram(const MissionSuccessEvent& e) {
  // Calling an empty std::function throws, hence the test here and in the three methods below.
  if (e) e(0);
}
void GlobalController::FollowTwitter(const MissionSuccessEvent& e) {
  if (e) e(1);
}
void GlobalController::SubscribeYoutube(const MissionSuccessEvent& e) {
  if (e) e(2);
}
void GlobalController::LikePageFacebook(const MissionSuccessEvent& e) {
  // The mission is reported before the page opens and does not depend on the browser's outcome.
  if (e) e(3);
  engine::Browser::OpenURL(Constants::FacebookPageURL);
}

float GlobalController::ScreenRatio() {
  const int w = engine::Screen::Width(), h = engine::Screen::Height();
  // A 1080 x 1920 screen gives 0.5625. The casts avoid integer division, which would give 0, and a
  // height of 0 falls back to the same portrait ratio.
  return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 9.0f / 16.0f;
}

engine::Vector2 GlobalController::ScreenSize() {
  // StageCameraSize is half the view height: 5 gives a stage 10 units high and, at 1080 x 1920,
  // 5.625 wide.
  return {StageCameraSize * 2 * ScreenRatio(), StageCameraSize * 2};
}

// ordered_json keeps insertion order, so a static added to the header needs its line here at the
// matching place.
nlohmann::ordered_json GlobalController::DumpStatics() {
  nlohmann::ordered_json j;
  j["ScreenResolution"] = {ScreenResolution.x, ScreenResolution.y};
  j["StageCameraSize"] = StageCameraSize;
  j["FixedStageResolution"] = {FixedStageResolution.x, FixedStageResolution.y};
  j["ForTesting"] = ForTesting;
  j["WillLimitLevel"] = WillLimitLevel;
  j["Holiday"] = Holiday;
  j["CurrentStage"] = static_cast<int>(CurrentStage);
  j["CurrentLevelIndex"] = CurrentLevelIndex;
  j["CurrentLevelInGame"] = CurrentLevelInGame;
  j["ReplayingLevel"] = ReplayingLevel;
  j["ReplayCount"] = ReplayCount;
  j["SeasonIndex"] = SeasonIndex;
  j["TotalLoseTimes"] = TotalLoseTimes;
  j["TotalDistance"] = TotalDistance;
  j["PlayTimes"] = PlayTimes;
  j["StartSceneName"] = StartSceneName;
  j["IsTutDone"] = IsTutDone;
  j["IsHapticOn"] = IsHapticOn;
  j["IsSoundOn"] = IsSoundOn;
  j["IsBgmOn"] = IsBgmOn;
  j["IsDailyShown"] = IsDailyShown;
  j["LoginDay"] = LoginDay;
  j["IsRated"] = IsRated;
  return j;
}

}  // namespace core
