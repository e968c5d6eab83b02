// Cross-level state of the game: what survives every reload of the "Game" scene lives in these
// statics. The run-time switches ForTesting, WillLimitLevel and Holiday are scene values of the
// persistent root, which the command line may override at start-up.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "platform/base/enum_info.h"
#include "platform/base/math.h"
#include "platform/object/game_object.h"
#include "platform/services/device_services.h"

namespace core {

SP_ENUM(StageScreen, None = 0, Home = 1, InGame = 2, Complete = 3)
SP_ENUM(Holiday, Christmas = 0, Halloween = 1, NewYear = 2)

// What the facade asks of the ad layer; the ad controller registers itself as the provider.
class AdService {
 public:
  virtual ~AdService() = default;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void ShowInter() = 0;
  virtual void ShowMREC() = 0;
  // Invokes `reward` once when the network reports the reward earned; nothing when no
  // rewarded ad is ready.
  virtual void ShowRewarded(std::function<void()> reward) = 0;
};

// A mission callback of the social-link operations (the mission number).
using MissionSuccessEvent = std::function<void(int)>;

class GlobalController final : public engine::Component {
  SP_COMPONENT(GlobalController)

 public:
  static GlobalController* Instance() { return instance_.Get(); }
  static void SetAdService(AdService* ads) { ads_ = ads; }
  static AdService* Ads() { return ads_; }

  // Creation: the tween pool, the frame rate, haptics, the start scene and the season.
  void Awake() override;
  void OnDestroy() override;

  // ---- the service facade ----
  void ShowBanner();
  void HideBanner();
  void ShowInterstitial();
  void ShowMREC();
  static void Haptic(engine::HapticType type);
  void ShowRewardedVideo(std::function<void()> callback);
  void RateGame();
  void ShowLeaderboard();
  void LikePageInstagram(const MissionSuccessEvent& e);
  void FollowTwitter(const MissionSuccessEvent& e);
  void SubscribeYoutube(const MissionSuccessEvent& e);
  void LikePageFacebook(const MissionSuccessEvent& e);
  void ShareScore(const MissionSuccessEvent&) {}
  void MoreGames() {}

  // Screen ratio (width over height) and the world size of the stage view.
  static float ScreenRatio();
  static engine::Vector2 ScreenSize();

  // Fixed screen constants.
  static inline engine::Vector2 ScreenResolution{1080, 1920};
  static inline float StageCameraSize = 5;
  static inline engine::Vector2 FixedStageResolution{1080, 1920};

  // Run-time switches (scene values; the command line overrides them).
  static inline bool ForTesting = false;
  static inline bool WillLimitLevel = false;
  static inline int Holiday = -1;  // any negative value: no holiday

  // Level flow across scene reloads.
  static inline StageScreen CurrentStage = StageScreen::None;
  static inline int CurrentLevelIndex = 0;
  static inline int CurrentLevelInGame = 0;
  static inline int ReplayingLevel = 0;
  static inline int ReplayCount = 0;
  static inline int SeasonIndex = 0;
  static inline int TotalLoseTimes = 0;
  static inline int TotalDistance = 0;
  static inline int PlayTimes = 0;
  static inline std::string StartSceneName = "Game";

  // Settings and player state loaded at start.
  static inline bool IsTutDone = false;
  static inline bool IsHapticOn = true;
  static inline bool IsSoundOn = true;
  static inline bool IsBgmOn = true;
  static inline bool IsDailyShown = false;
  static inline int LoginDay = -1;
  static inline bool IsRated = false;

  // Every static above as one JSON object, in declared order (for --dump-state).
  static nlohmann::ordered_json DumpStatics();

 private:
  static inline engine::Ref<GlobalController> instance_;
  static inline AdService* ads_ = nullptr;
};

}  // namespace core
