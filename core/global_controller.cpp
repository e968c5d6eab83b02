#include "core/global_controller.h"

namespace core {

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
