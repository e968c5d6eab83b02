// Device services the game calls beside the engine: haptics, the in-app review flow, the
// social platform and the system browser. Desktop builds have no vibration motor, no store
// review sheet and no social account, so each service here is the local implementation of
// the interface a phone build would provide: it does what the desktop can (opening a link in
// the browser) and keeps a record of what was asked, which tests and the log read.
#pragma once

#include <functional>
#include <string>

#include "platform/base/enum_info.h"
#include "platform/engine.h"

namespace engine {

// The haptic patterns of phone haptics libraries.
SP_ENUM(HapticType, Selection = 0, Success = 1, Warning = 2, Failure = 3, LightImpact = 4, MediumImpact = 5,
        HeavyImpact = 6, RigidImpact = 7, SoftImpact = 8, None = 9)

class Haptics {
 public:
  static void Initialize();
  static bool IsInitialized();
  // Plays the pattern once. No plain vibration or controller rumble stands in for it.
  static void Play(HapticType type);
  static int PlayCount();
  static HapticType LastPlayed();
  static void ResetRecord();
};

// The in-app review flow: a request that completes on the main thread (next frame), then the
// launch of the flow with the information the request returned. An error ends it silently.
class InAppReview {
 public:
  struct ReviewInfo {
    bool valid = false;
  };
  using RequestCallback = std::function<void(bool error, const ReviewInfo& info)>;
  static void RequestReviewFlow(RequestCallback onDone);
  static void LaunchReviewFlow(const ReviewInfo& info);
  // Called once per frame by the engine's service module.
  static void Poll();
  static int LaunchCount();
  static void SetFailNextRequest(bool fail);  // tests
  static void Reset();
};

class Social {
 public:
  static bool IsSignedIn();
  static void ShowLeaderboardUI();
  static int LeaderboardShownCount();
};

class Browser {
 public:
  // Opens the link in the system browser; an empty or non-web link is refused (logged).
  static bool OpenURL(const std::string& url);
};

// Completes pending service requests on the main thread, once per frame.
std::unique_ptr<EngineModule> CreateDeviceServicesModule();

}  // namespace engine
