// Cross-level state of the game: what survives every reload of the "Game" scene lives in these
// statics. The run-time switches ForTesting, WillLimitLevel and Holiday are scene values of the
// persistent root, which the command line may override at start-up.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "platform/base/math.h"

namespace core {

enum class StageScreen { None = 0, Home = 1, InGame = 2, Complete = 3 };
enum class Holiday { Christmas = 0, Halloween = 1, NewYear = 2 };

class GlobalController {
 public:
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
};

}  // namespace core
