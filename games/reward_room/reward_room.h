// The reward room: shown after a won level, before the next one. The camera cuts to a small
// room where the player's avatar stands, a burst of banknotes (real falling bodies) rains from
// a chute, and a panel offers the level's earnings, plain or five times for a rewarded video.
//
// The stage controller switches the room on, decides and pays the amounts; the room only shows
// them and counts the balance up. Banknotes stay until the next level reloads the scene.
#pragma once

#include <functional>
#include <vector>

#include "core/stage_links.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "core/live_avatar.h"

namespace games {

class UIRewardRoom final : public core::RewardRoomUiLink {
  SP_COMPONENT(UIRewardRoom)
 public:
  engine::Ref<engine::Text> txtTotal;
  engine::Ref<engine::Text> txtEarn;
  engine::Ref<engine::Text> txtEarnX;
  engine::Ref<engine::CanvasGroup> canvas;      // first part, shown when the burst ends
  engine::Ref<engine::CanvasGroup> canvasEarn;  // second part, 5 s later
  float earnDelay = 5;     // [Units: s]
  float fadeTime = 0.2f;   // [Units: s]
  float countTime = 0.5f;  // [Units: s]

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<UIRewardRoom>& m);
  void SetUp(int earn, int earnX);
  // The panel's buttons: the stage controller lives in the game scene, outside this template.
  void WatchAdsEarnX();
  void Next();
  void Show();
  // Hides the panel and counts the balance label from (balance - add) to the balance, then
  // calls `callback` (may be empty).
  void UpdateCashAmount(int add, std::function<void()> callback) override;

 private:
  void FadeIn(engine::CanvasGroup* group, float delay);
};

class RewardRoom final : public core::RewardRoomLink {
  SP_COMPONENT(RewardRoom)
 public:
  engine::Ref<engine::Rigidbody> cashTemplate;
  std::vector<engine::Ref<engine::GameObject>> noDromps;  // shown only with the level limit on
  std::vector<engine::Ref<engine::GameObject>> dromps;    // shown only with it off
  engine::Ref<engine::Transform> moneyOut;
  engine::Ref<engine::Transform> cam;
  engine::Ref<core::CharacterLiveAssetController> avatarCharacter;
  engine::Ref<UIRewardRoom> ui;
  engine::AssetRef<engine::AudioClip> sfxCash;  // played once as the burst starts

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<RewardRoom>& m);
  void SetUp(int earn, int earnX) override;
  // SetUp with the usual five-fold video offer, for buttons and previews bound in data.
  void ShowEarning(int earn) { SetUp(earn, earn * 5); }
  // Banknotes made by the last burst.
  int CashCount() const { return cashCount_; }

 private:
  engine::Routine CoCashOut();
  int cashCount_ = 0;
};

}  // namespace games
