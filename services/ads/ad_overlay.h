// What the local ad network's ads look like: one canvas above everything else (sort order
// kSortOrder) on the persistent scene, holding the full-screen ad card (backdrop that takes
// every touch, a card naming the network and the format, the countdown, and the close button
// once the ad allows it), the banner strip at the bottom and the 300x250 medium rectangle.
// Built on the first ad and kept; rebuilt if something destroyed it. Tapping the card or a
// banner is the ad's click; the close button is the network's close. Headless runs build the
// same objects and simply draw nothing.
#pragma once

#include "platform/object/object.h"
#include "platform/services/ads.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace services {

class AdOverlay final : public engine::AdOverlayView {
 public:
  static constexpr int kSortOrder = 30000;
  explicit AdOverlay(engine::LocalAdNetwork& network) : network_(network) {}
  ~AdOverlay() override;

  void ShowAd(engine::AdFormat format, const engine::AdInfo& info) override;
  void HideAd(engine::AdFormat format) override;
  void UpdateCountdown(engine::AdFormat format, float remaining, bool closeAllowed) override;

  // For tests and tools: the parts, null before the first ad.
  engine::GameObject* Fullscreen() const { return fullscreen_.Get(); }
  engine::GameObject* Banner() const { return banner_.Get(); }
  engine::GameObject* MRec() const { return mrec_.Get(); }
  engine::GameObject* CloseButton() const { return close_.Get(); }
  engine::Text* Countdown() const { return countdown_.Get(); }

 private:
  void Build();

  engine::LocalAdNetwork& network_;
  engine::Ref<engine::GameObject> root_, fullscreen_, banner_, mrec_, close_;
  engine::Ref<engine::Text> title_, countdown_, hint_;
};

}  // namespace services
