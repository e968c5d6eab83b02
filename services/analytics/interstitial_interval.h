// The minimum interval between interstitials, shared by the ad controller, which owns and
// applies it, and the remote configuration, which may override it.
//
// The ad controller binds accessors to its own interval field while it exists:
//   Awake:     InterstitialInterval::Bind([self] { return self->TimeShowAds; },
//                                          [self](float s) { self->TimeShowAds = s; });
//   OnDestroy: InterstitialInterval::Unbind();
// With nothing bound the value is held here (20 s until set), so a value applied before the
// ad controller exists is not lost: the controller may pick it up with Get() when it binds.
// Main loop only.
#pragma once

#include <functional>

namespace services {

class InterstitialInterval {
 public:
  static constexpr float kDefaultSeconds = 20;

  static void Bind(std::function<float()> get, std::function<void(float)> set) {
    get_ = std::move(get);
    set_ = std::move(set);
  }
  static void Unbind() {
    if (get_) held_ = get_();
    get_ = nullptr;
    set_ = nullptr;
  }
  // [Units: s]
  static float Get() { return get_ ? get_() : held_; }
  static void Set(float seconds) {
    held_ = seconds;
    if (set_) set_(seconds);
  }
  static void ResetForTesting() {
    get_ = nullptr;
    set_ = nullptr;
    held_ = kDefaultSeconds;
  }

 private:
  static inline std::function<float()> get_;
  static inline std::function<void(float)> set_;
  static inline float held_ = kDefaultSeconds;
};

}  // namespace services
