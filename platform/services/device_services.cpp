/*
 * Keeps one unlocked record of haptics, review requests and leaderboard calls, and hands web links
 * to SDL. A review request only queues its callback; the module's PreUpdate calls Poll, which
 * answers it, and the caller then passes the returned ReviewInfo to LaunchReviewFlow.
 */
#include "platform/services/device_services.h"

#include <SDL.h>

#include <vector>

#include "platform/base/log.h"

namespace engine {
namespace {
struct State {
  bool hapticsReady = false;
  int hapticCount = 0;
  HapticType lastHaptic = HapticType::None;
  std::vector<InAppReview::RequestCallback> pendingReviews;
  bool failNext = false;
  int launches = 0;
  int leaderboards = 0;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Haptics::Initialize() { S().hapticsReady = true; }
bool Haptics::IsInitialized() { return S().hapticsReady; }
void Haptics::Play(HapticType type) {
  if (!S().hapticsReady || type == HapticType::None) return;
  ++S().hapticCount;
  S().lastHaptic = type;
}
int Haptics::PlayCount() { return S().hapticCount; }
HapticType Haptics::LastPlayed() { return S().lastHaptic; }
void Haptics::ResetRecord() {
  S().hapticCount = 0;
  S().lastHaptic = HapticType::None;
}

void InAppReview::RequestReviewFlow(RequestCallback onDone) { S().pendingReviews.push_back(std::move(onDone)); }

void InAppReview::LaunchReviewFlow(const ReviewInfo& info) {
  if (!info.valid) return;
  ++S().launches;
  Log("review: the rating flow was launched");
}

void InAppReview::Poll() {
  if (S().pendingReviews.empty()) return;
  // The list is emptied before any callback runs, so a callback that requests another review adds
  // to a fresh list, answered by the next Poll, and cannot disturb this loop.
  auto pending = std::move(S().pendingReviews);
  S().pendingReviews.clear();
  for (auto& cb : pending) {
    // The failure flag is used up by one request: with two pending, the first gets error = true
    // and an invalid ReviewInfo, which LaunchReviewFlow ignores, and the second succeeds.
    const bool error = S().failNext;
    S().failNext = false;
    if (cb) cb(error, ReviewInfo{!error});
  }
}

int InAppReview::LaunchCount() { return S().launches; }
void InAppReview::SetFailNextRequest(bool fail) { S().failNext = fail; }
void InAppReview::Reset() {
  S().pendingReviews.clear();
  S().failNext = false;
  S().launches = 0;
}

namespace {
class DeviceServicesModule final : public EngineModule {
 public:
  void PreUpdate() override { InAppReview::Poll(); }
};
}  // namespace

std::unique_ptr<EngineModule> CreateDeviceServicesModule() { return std::make_unique<DeviceServicesModule>(); }

bool Social::IsSignedIn() { return false; }
void Social::ShowLeaderboardUI() { ++S().leaderboards; }
int Social::LeaderboardShownCount() { return S().leaderboards; }

bool Browser::OpenURL(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    if (!url.empty()) LogWarning("browser: '{}' is not a web link; not opened", url);
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    LogWarning("browser: could not open {}: {}", url, SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
