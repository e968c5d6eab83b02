/*
 * Runs the reward screen: a burst of banknotes, then a panel with the total and two amounts
 * earned, whose buttons pass on to the stage controller. RewardRoom::SetUp fills and hides the
 * panel, places the camera and starts CoCashOut, which calls the panel's Show when the burst is
 * over. UpdateCashAmount later counts the total up to the balance in the data controller, so the
 * coins must be added there before the call.
 */
#include "games/reward_room/reward_room.h"

#include "core/camera_controller.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/sound_controller.h"
#include "core/stage_controller.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/object/scene.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"

namespace games {

namespace {
// Gives 0 when there is no data controller, so the panel can still be filled without one.
int Balance() {
  const core::DataController* d = core::DataController::Instance();
  return d ? d->Data.Coin : 0;
}
}  // namespace

// ------------------------------------------------------------------------------------------
// UIRewardRoom

void UIRewardRoom::Fields(engine::FieldVisitor& v) {
  RewardRoomUiLink::Fields(v);
  v("txtTotal", txtTotal);
  v("txtEarn", txtEarn);
  v("txtEarnX", txtEarnX);
  v("canvas", canvas);
  v("canvasEarn", canvasEarn);
  v("earnDelay", earnDelay);
  v("fadeTime", fadeTime);
  v("countTime", countTime);
}

void UIRewardRoom::Methods(engine::MethodTable<UIRewardRoom>& m) {
  m.Add("WatchAdsEarnX", &UIRewardRoom::WatchAdsEarnX);
  m.Add("Next", &UIRewardRoom::Next);
}

void UIRewardRoom::WatchAdsEarnX() {
  if (core::StageController* s = core::StageController::Instance()) s->WatchAdsEarnX();
  else engine::LogWarning("reward room: no stage controller to pay the video reward");
}

void UIRewardRoom::Next() {
  if (core::StageController* s = core::StageController::Instance()) s->Next();
  else engine::LogWarning("reward room: no stage controller to move on");
}

void UIRewardRoom::SetUp(int earn, int earnX) {
  if (engine::Text* t = txtTotal.Get()) t->SetText(std::to_string(Balance()));
  if (engine::Text* t = txtEarn.Get()) t->SetText(std::to_string(earn));
  if (engine::Text* t = txtEarnX.Get()) t->SetText(std::to_string(earnX));
  // Both parts wait hidden and untouchable until the burst is over.
  for (engine::CanvasGroup* g : {canvas.Get(), canvasEarn.Get()}) {
    if (!g) continue;
    // A fade left from an earlier showing would otherwise raise the opacity again and turn input
    // back on.
    engine::Tweens::Cancel(g->gameObject());
    // UpdateCashAmount switches `canvas` off, so a second showing has to switch it on again.
    g->gameObject()->SetActive(true);
    g->SetAlpha(0);
    g->SetInteractable(false);
    g->SetBlocksRaycasts(false);
  }
}

// Fades from the group's present opacity to 1 after `delay`. Input is turned on only when the fade
// completes, so a half-visible button cannot be pressed.
void UIRewardRoom::FadeIn(engine::CanvasGroup* group, float delay) {
  if (!group) return;
  engine::Ref<engine::CanvasGroup> g = group;
  group->gameObject()->SetActive(true);
  engine::Tweens::Value(group->gameObject(), group->Alpha, 1, fadeTime, [g](float a) {
    if (g) g->SetAlpha(a);
  })
      .SetDelay(delay)
      .SetOnComplete([g] {
        if (!g) return;
        g->SetInteractable(true);
        g->SetBlocksRaycasts(true);
      });
}

void UIRewardRoom::Show() {
  FadeIn(canvas.Get(), 0);
  // This group takes input earnDelay + fadeTime after the call, the first one after fadeTime
  // alone.
  FadeIn(canvasEarn.Get(), earnDelay);
  if (core::GlobalController* g = core::GlobalController::Instance()) g->ShowMREC();
}

// Closes the panel to input and counts the total up by `add`, then runs `callback`, which may be
// empty. `canvas` disappears at once, while `canvasEarn` stays in view and only stops taking
// input. Both fades are cancelled first, because a fade that completed later would turn input back
// on.
void UIRewardRoom::UpdateCashAmount(int add, std::function<void()> callback) {
  if (engine::CanvasGroup* g = canvas.Get()) {
    engine::Tweens::Cancel(g->gameObject());
    g->gameObject()->SetActive(false);
  }
  if (engine::CanvasGroup* g = canvasEarn.Get()) {
    engine::Tweens::Cancel(g->gameObject());
    g->SetInteractable(false);
    g->SetBlocksRaycasts(false);
  }
  // The balance already includes `add`: with 150 coins and an `add` of 50 the label runs from 100
  // to 150.
  const int to = Balance();
  engine::Ref<engine::Text> label = txtTotal.Get();
  if (engine::Text* t = label.Get()) t->SetText(std::to_string(to - add));
  // Owned by this object, so a scene reload in between ends the count quietly.
  engine::Tweens::Value(gameObject(), static_cast<float>(to - add), static_cast<float>(to), countTime,
                        [label](float v) {
                          if (label) label->SetText(std::to_string(static_cast<int>(v)));
                        })
      .SetEase(engine::Ease::Linear)
      .SetOnComplete([label, to, cb = std::move(callback)] {
        // The running value is a float cut down to a whole number, so the exact balance is written
        // once more at the end.
        if (label) label->SetText(std::to_string(to));
        if (cb) cb();
      });
}

// ------------------------------------------------------------------------------------------
// RewardRoom

void RewardRoom::Fields(engine::FieldVisitor& v) {
  RewardRoomLink::Fields(v);
  v("cashTemplate", cashTemplate);
  v("noDromps", noDromps);
  v("dromps", dromps);
  v("moneyOut", moneyOut);
  v("cam", cam);
  v("avatarCharacter", avatarCharacter);
  v("ui", ui);
  v("sfxCash", sfxCash);
}

void RewardRoom::Methods(engine::MethodTable<RewardRoom>& m) { m.Add("ShowEarning", &RewardRoom::ShowEarning); }

void RewardRoom::SetUp(int earn, int earnX) {
  if (!gameObject()->ActiveInHierarchy()) gameObject()->SetActive(true);
  // The stage controller pays through the panel; a scene that names only the room still works.
  if (core::StageController* stage = core::StageController::Instance(); stage && !stage->uiReward && ui)
    stage->uiReward = ui.Get();
  // The panel has to be filled and hidden before CoCashOut starts, since that routine ends by
  // fading it in.
  if (UIRewardRoom* panel = ui.Get()) panel->SetUp(earn, earnX);
  if (engine::Transform* placeholder = cam.Get()) {
    if (core::CameraController* cc = core::CameraController::Instance()) {
      cc->MoveAndRotateTo(placeholder, 0.2f, 0, {}, false);
    } else if (engine::Camera* main = engine::Camera::main()) {
      // Without the rig (a preview scene) the camera cuts straight there.
      main->transform()->SetPositionAndRotation(placeholder->Position(), placeholder->Rotation());
    }
  }
  // The flag picks between two sets of objects: `noDromps` is on when it is set, `dromps` when it
  // is not. CoCashOut reads the same flag and then leaves out the burst.
  const bool limited = core::GlobalController::WillLimitLevel;
  for (auto& o : noDromps)
    if (engine::GameObject* go = o.Get()) go->SetActive(limited);
  for (auto& o : dromps)
    if (engine::GameObject* go = o.Get()) go->SetActive(!limited);
  if (core::CharacterLiveAssetController* avatar = avatarCharacter.Get()) {
    const core::DataController* d = core::DataController::Instance();
    avatar->ApplySkin(d ? d->Data.SkinID : 0);
    avatar->ApplyHeadset(d ? d->Data.HeadsetID : 0);
  }
  // A second SetUp replaces a burst that is still running; otherwise two would overlap and each
  // would call Show.
  StopCoroutine("CoCashOut");
  StartCoroutine("CoCashOut", CoCashOut());
}

// Either waits one second or throws the banknotes one at a time, and in both cases ends by showing
// the panel. With 30 notes the pauses add up to between 0.9 and 1.8 s.
engine::Routine RewardRoom::CoCashOut() {
  cashCount_ = 0;
  if (core::GlobalController::WillLimitLevel) {
    co_await engine::WaitForSeconds{1};
  } else {
    const int n = engine::Random::Range(30, 40);
    engine::Rigidbody* tpl = cashTemplate.Get();
    // With no template the loop below does not run and the routine goes straight on to Show, so
    // the player is not left without a panel.
    if (!tpl) engine::LogError("reward room '{}': no banknote template; the burst is skipped", name());
    if (core::SoundController* s = core::SoundController::Instance(); s && sfxCash.asset) s->PlaySingle(sfxCash.asset);
    for (int i = 0; i < n && tpl; ++i) {
      engine::Transform* parent = moneyOut.Get();
      if (engine::GameObject* copy = engine::Instantiate(tpl->gameObject(), parent)) {
        copy->SetActive(true);
        copy->transform()->SetLocalPosition({0, 0, 0});
        copy->transform()->SetLocalEulerAngles({static_cast<float>(engine::Random::Range(-180, 180)),
                                                static_cast<float>(engine::Random::Range(-180, 180)),
                                                static_cast<float>(engine::Random::Range(-180, 180))});
        // The impulse points down with a random strength from 10 to 30, so the notes do not all
        // fall alike.
        if (auto* body = copy->GetComponent<engine::Rigidbody>())
          body->AddForce({0, -engine::Random::Range(10.0f, 30.0f), 0}, engine::ForceMode::Impulse);
        // Counts the copies really made, not the passes of the loop.
        ++cashCount_;
      }
      core::GlobalController::Haptic(engine::HapticType::Selection);
      co_await engine::WaitForSeconds{engine::Random::Range(0.03f, 0.06f)};
      // The template may have been destroyed during the wait, so it is fetched again; a null ends
      // the burst early and the panel still shows.
      tpl = cashTemplate.Get();
    }
  }
  if (UIRewardRoom* panel = ui.Get()) panel->Show();
}

}  // namespace games
