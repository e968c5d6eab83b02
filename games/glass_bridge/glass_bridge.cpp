/*
 * Builds a bridge of glass pairs, of which the player must pick the holding pane each time, and
 * sends opponents across on their own. StartLevel runs the hints and the camera flight; the
 * arrival sets isLevelStarted, which lets taps in and sets the opponents off. The player
 * alternates between OnChooseStep, which jumps and locks input, and OnStep, which judges the
 * landing and unlocks it. Opponents loop through CoCharacterAutoStep, OnChooseStepAI and OnStepAI
 * with a step index each. A first fall leads to a revival offer, while a second fall or a win ends
 * the stage.
 */
#include "games/glass_bridge/glass_bridge.h"

#include <algorithm>

#include "core/camera_controller.h"
#include "core/global_controller.h"
#include "core/sound_controller.h"
#include "core/stage_controller.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/object/scene.h"
#include "platform/tween/tween.h"
#include "scene/utility.h"

namespace games {

using chars::CharacterState;
using chars::PlonkoCharacter;
using engine::Vector3;

namespace {
// A falling character is thrown straight down.
constexpr Vector3 kFallForce{0, -2, 0};
// Opponents land anywhere within this much of a pane's centre, along x and z.
constexpr float kOpponentScatter = 2;  // [Units: m]
}  // namespace

void GlassBridge::Fields(engine::FieldVisitor& v) {
  SingleLevelController::Fields(v);
  v("maxBridgeLength", maxBridgeLength);
  v("destination", destination);
  v("destinationOffset", destinationOffset);
  v("bridge", bridge);
  v("camInit", camInit);
  v("camStart", camStart);
  v("camOver", camOver);
  v("glassPairTemplate", glassPairTemplate);
  v("glassPairSize", glassPairSize);
  v("playerCharacter", playerCharacter);
  v("aiCharacters", aiCharacters);
  v("audienceCharacters", audienceCharacters);
  v("aiCharacterStepIndexes", aiCharacterStepIndexes);
  v("guards", guards);
  v("uiGlassBridge", uiGlassBridge);
  v("sfxStep", sfxStep);
  v("sfxBreak", sfxBreak);
  v("startBridgeLength", startBridgeLength);
  v("bridgeLength", bridgeLength);
  v("stepIndex", stepIndex);
  v("listGlassPairs", listGlassPairs);
  v("isRevived", isRevived);
  v("isLevelStarted", isLevelStarted);
  v("startY", startY);
}

void GlassBridge::Methods(engine::MethodTable<GlassBridge>& m) {
  m.Add("WatchAdsHint", &GlassBridge::WatchAdsHint);
  m.Add("WatchAdsRevive", &GlassBridge::WatchAdsRevive);
  m.Add("SkipRevive", &GlassBridge::SkipRevive);
}

// Seasons below 2 add nothing; seasons 2, 3, 4 and 5 add 1, 2, 2 and 3 pairs through the integer
// division, and every four opponents add one more. With a start of 5, season 4, 9 opponents and a
// maximum of 8, the sum is 5 + 2 + 2 = 9, cut to 8.
int GlassBridge::BridgeLength(int startLength, int season, int opponents, int maxLength) {
  int length = startLength;
  if (season >= 2) length += (season - 1) / 2 + 1;
  return std::min(maxLength, length + opponents / 4);
}

void GlassBridge::SetTut(int index, bool active) {
  if (ui::UIGlassBridge* hud = uiGlassBridge.Get()) hud->SetTutActive(index, active);
}

void GlassBridge::Play(const engine::AssetRef<engine::AudioClip>& clip) {
  if (core::SoundController* sound = core::SoundController::Instance()) sound->PlaySingle(clip.asset, 1, false, 1, 1);
}

void GlassBridge::SetUp() {
  if (core::SoundController* sound = core::SoundController::Instance()) sound->PlayMusic(bgm.asset, true, 1);
  SingleLevelController::SetUp();

  bridgeLength = BridgeLength(startBridgeLength, core::GlobalController::SeasonIndex,
                              static_cast<int>(aiCharacters.size()), maxBridgeLength);
  if (bridgeLength < 1) {
    engine::LogWarning("GlassBridge '{}': startBridgeLength {} and maxBridgeLength {} leave no pair; building one",
                       gameObject()->Name(), startBridgeLength, maxBridgeLength);
    bridgeLength = 1;
  }
  listGlassPairs.clear();
  if (!glassPairTemplate || !bridge) {
    engine::LogError("GlassBridge '{}': glassPairTemplate and bridge must be set; the bridge stays empty",
                     gameObject()->Name());
  } else {
    for (int i = 0; i < bridgeLength; ++i) {
      GlassPair* pair = engine::Instantiate(glassPairTemplate.Get(), bridge.Get());
      // If a copy fails the bridge ends up shorter than bridgeLength, which is why the rest of the
      // code measures it by listGlassPairs.
      if (!pair) break;
      // Pairs line up along the bridge's local z: with a size of 3 they stand at 0, 3, 6 and so
      // on.
      pair->transform()->SetLocalPosition(Vector3(0, 0, glassPairSize * static_cast<float>(i)));
      pair->SetUp();
      listGlassPairs.emplace_back(pair);
    }
  }

  for (auto& ref : aiCharacters) {
    if (PlonkoCharacter* c = ref.Get()) {
      c->CharacterSkin = scene::Utility::GetRandomEnum<chars::PlonkoCharacterType>();
      c->SetUp(true);
    }
  }
  // One entry per opponent, null ones included, because the step callbacks index this list with
  // the opponent's own index.
  if (!aiCharacters.empty()) aiCharacterStepIndexes.assign(aiCharacters.size(), 0);

  PlonkoCharacter* player = playerCharacter.Get();
  for (auto& ref : audienceCharacters) {
    if (PlonkoCharacter* c = ref.Get()) {
      c->SetUp(true);
      if (player) c->LookAt(player->transform(), true);
    }
  }

  if (engine::Transform* dest = destination.Get(); dest && !listGlassPairs.empty()) {
    Vector3 p = dest->LocalPosition();
    // Places the goal past the last pair: six pairs of size 3 and an offset of 4 give 15 + 4 = 19.
    // The pair's local z is used as the goal's local z, so both parents need to share the same
    // origin and scale along z.
    p.z = listGlassPairs.back()->transform()->LocalPosition().z + destinationOffset;
    dest->SetLocalPosition(p);
  }

  SetTut(0, true);

  if (player) {
    player->SetIndicatorActive(!aiCharacters.empty());
    player->SetUp(true);
    // Kept as the standing height, since Revive needs it after the player has fallen.
    startY = player->transform()->Position().y;
    if (core::StageController* stage = core::StageController::Instance()) stage->MainCharacter = player;
  } else {
    engine::LogError("GlassBridge '{}': playerCharacter is not set; nobody can cross", gameObject()->Name());
  }

  if (core::CameraController* cam = core::CameraController::Instance()) cam->MoveAndRotateTo(camInit.Get(), 0.5f);
}

void GlassBridge::StartLevel() {
  // Both the stage's "tap to start" and the display's first click start the level: the second
  // start would run the hints and set the opponents off twice.
  if (startRequested_) return;
  startRequested_ = true;
  StartCoroutine("CoStartLevel", CoStartLevel());
  SetTut(0, false);
  SetTut(1, true);
}

engine::Routine GlassBridge::CoStartLevel() {
  co_await CoShowHints();
  // Taps pick panes by screen half: from the intro pose the first pair is seen from the side
  // and its left pane can show right of the middle, so the level takes taps only once the
  // camera is at the play pose, behind the player.
  co_await engine::WaitUntil{[this] { return isLevelStarted; }};
  SetTut(1, false);
  SetTut(2, true);
  SetLevelReady(true);
}

void GlassBridge::ShowAllHints(bool permanent) {
  for (auto& pair : listGlassPairs)
    if (pair) pair->ShowHint(permanent);
}

// Lights the pairs one by one from the start of the bridge. Five pairs take about 1 + 5 × 0.3 =
// 2.5 s, then 0.5 s more with opponents; without them there is a 1 s pause, all hints once more
// together and 0.5 s, so about 4 s.
engine::Routine GlassBridge::CoShowHints() {
  co_await engine::WaitForSeconds(1);
  for (size_t i = 0; i < listGlassPairs.size(); ++i) {
    if (GlassPair* pair = listGlassPairs[i].Get()) pair->ShowHint(false);
    co_await engine::WaitForSeconds(0.3f);
  }
  if (!aiCharacters.empty()) {
    co_await engine::WaitForSeconds(0.5f);
  } else {
    co_await engine::WaitForSeconds(1);
    ShowAllHints(false);
    co_await engine::WaitForSeconds(0.5f);
  }
  // The rewarded hint runs this same routine in mid-game and must stop here; going on would fly
  // the camera back to the start pose and give every opponent a second chain of steps.
  if (isLevelStarted) co_return;
  core::CameraController* cam = core::CameraController::Instance();
  engine::Ref<GlassBridge> self(this);
  auto arrived = [self] {
    GlassBridge* g = self.Get();
    if (!g) return;
    if (core::CameraController* c = core::CameraController::Instance()) {
      c->FollowTarget(g->playerCharacter ? g->playerCharacter->transform() : nullptr, false);
      c->SetFollowAxis(core::Vector3Axis::Z);
    }
    // Releases CoStartLevel, which is waiting on this flag before it lets taps in.
    g->isLevelStarted = true;
    for (size_t i = 0; i < g->aiCharacters.size(); ++i) {
      PlonkoCharacter* c = g->aiCharacters[i].Get();
      // An opponent that has already finished or died gets no new step.
      if (!c || c->CurrentState == CharacterState::Win || c->CurrentState == CharacterState::Die) continue;
      g->StartCoroutine(g->CoCharacterAutoStep(static_cast<int>(i), g->aiCharacterStepIndexes[i]));
    }
  };
  if (cam && camStart)
    cam->MoveAndRotateTo(camStart.Get(), 1, 0, arrived);
  else
    arrived();  // no camera rig (a bare scene): play starts at once
}

void GlassBridge::OnChooseStep(int index) {
  if (!IsLevelReady()) return;
  PlonkoCharacter* player = playerCharacter.Get();
  if (!player || stepIndex < 0 || stepIndex >= static_cast<int>(listGlassPairs.size())) return;
  GlassPair* pair = listGlassPairs[stepIndex].Get();
  // Index 1 means pane 1 and any other value pane 0; `choice` below repeats the same rule for the
  // landing.
  engine::MeshRenderer* pane = pair ? pair->Glass(index == 1 ? 1 : 0) : nullptr;
  if (!pane) return;
  const int choice = index == 1 ? 1 : 0;
  // Dropped only after every check above has passed: an early return after this point would leave
  // the level locked, with no landing to unlock it.
  SetLevelReady(false);  // until the landing: clicks in the air do nothing
  playerJumping_ = true;
  engine::Ref<GlassBridge> self(this);
  player->JumpTo(pane->transform()->Position(), [self, choice] {
    if (GlassBridge* g = self.Get()) {
      g->playerJumping_ = false;
      g->OnStep(choice);
    }
  });
  // stepIndex is the pair being jumped to, counted from 0, so the hint button appears on the
  // second jump and the tutorial goes away on the fourth.
  if (stepIndex == 1 && uiGlassBridge) uiGlassBridge->ShowBtnHint();
  if (stepIndex == 3) SetTut(2, false);
}

// Runs on landing, while stepIndex still names the pair under the player. A broken pane leaves the
// index unchanged, and Revive relies on that to put the player back at the same pair.
void GlassBridge::OnStep(int index) {
  GlassPair* pair = listGlassPairs[stepIndex].Get();
  PlonkoCharacter* player = playerCharacter.Get();
  if (!pair || !player) return;
  if (!pair->OnStep(index)) {
    Play(sfxBreak);
    player->CurrentState = CharacterState::Die;
    player->Toss(kFallForce);
    StartCoroutine("CoEnd", CoEnd(false));
    SetTut(2, false);
    if (uiGlassBridge) uiGlassBridge->Stop(false);
    core::GlobalController::Haptic(engine::HapticType::Failure);
    if (core::CameraController* cam = core::CameraController::Instance()) cam->Shake();
    return;
  }
  Play(sfxStep);
  if (stepIndex == static_cast<int>(listGlassPairs.size()) - 1) {
    Vector3 target = player->transform()->Position();
    if (engine::Transform* dest = destination.Get()) {
      // Only x and z come from the goal; the height stays the player's own. The level also stays
      // locked during this last jump, as Complete follows it.
      target.x = dest->Position().x;
      target.z = dest->Position().z;
    }
    engine::Ref<GlassBridge> self(this);
    playerJumping_ = true;
    player->JumpTo(target, [self] {
      if (GlassBridge* g = self.Get()) {
        g->playerJumping_ = false;
        g->Complete();
      }
    });
    return;
  }
  SetLevelReady(true);
  // Reached only after a pane that held and was not the last, so with 5 pairs the index runs from
  // 0 to 4 and stays inside the list.
  ++stepIndex;
}

void GlassBridge::OnChooseStepAI(int characterIndex, int index, int pairIndex) {
  if (characterIndex < 0 || characterIndex >= static_cast<int>(aiCharacters.size())) return;
  if (pairIndex < 0 || pairIndex >= static_cast<int>(listGlassPairs.size())) return;
  PlonkoCharacter* c = aiCharacters[characterIndex].Get();
  GlassPair* pair = listGlassPairs[pairIndex].Get();
  engine::MeshRenderer* pane = pair ? pair->Glass(index) : nullptr;
  if (!c || !pane) return;
  // The scatter changes only where the opponent comes down. The pane is passed on by index, so a
  // landing up to 2 m off along x or z is still judged as the chosen pane.
  const Vector3 target = pane->transform()->Position() +
                         Vector3(engine::Random::Range(-kOpponentScatter, kOpponentScatter), 0,
                                 engine::Random::Range(-kOpponentScatter, kOpponentScatter));
  engine::Ref<GlassBridge> self(this);
  c->JumpTo(target, [self, characterIndex, index, pairIndex] {
    if (GlassBridge* g = self.Get()) g->OnStepAI(characterIndex, index, pairIndex);
  });
}

// Both indices were checked in OnChooseStepAI before the jump, so they are used here without
// another test.
void GlassBridge::OnStepAI(int characterIndex, int index, int pairIndex) {
  PlonkoCharacter* c = aiCharacters[characterIndex].Get();
  GlassPair* pair = listGlassPairs[pairIndex].Get();
  if (!c || !pair) return;
  if (!pair->OnStep(index)) {
    c->CurrentState = CharacterState::Die;
    c->Toss(kFallForce);
    return;
  }
  if (pairIndex == static_cast<int>(listGlassPairs.size()) - 1) {
    Vector3 target = c->transform()->Position();
    if (engine::Transform* dest = destination.Get()) {
      target.x = dest->Position().x + engine::Random::Range(-kOpponentScatter, kOpponentScatter);
      target.z = dest->Position().z + engine::Random::Range(-kOpponentScatter, kOpponentScatter);
    }
    engine::Ref<PlonkoCharacter> who(c);
    c->JumpTo(target, [who] {
      if (who) who->Celebrate();
    });
    return;
  }
  // Each opponent advances its own entry and then queues its next step; a fall or the last pair
  // returns above and so ends its chain.
  int& next = aiCharacterStepIndexes[characterIndex];
  next += 1;
  StartCoroutine(CoCharacterAutoStep(characterIndex, next));
}

engine::Routine GlassBridge::CoCharacterAutoStep(int characterIndex, int pairIndex) {
  co_await engine::WaitForSeconds(engine::Random::Range(1.0f, 3.0f));
  if (pairIndex < 0 || pairIndex >= static_cast<int>(listGlassPairs.size())) co_return;
  GlassPair* pair = listGlassPairs[pairIndex].Get();
  if (!pair) co_return;
  // Once the right pane is revealed the opponent takes it; until then it draws 0 or 1 with even
  // odds.
  const int choice = pair->IsRightIndexRevealed ? pair->RightIndex : engine::Random::Range(0, 2);
  OnChooseStepAI(characterIndex, choice, pairIndex);
}

void GlassBridge::Complete() {
  if (core::CameraController* cam = core::CameraController::Instance()) {
    if (engine::Transform* over = camOver.Get()) {
      cam->MoveAndRotateTo(over, 1, 0, {}, true);
      // The height gets a tween of its own over the same second, moving fast at first and slowing
      // towards the final pose.
      engine::Tweens::MoveY(cam->transform(), over->Position().y, 1).SetEase(engine::Ease::OutQuad);
    }
  }
  if (PlonkoCharacter* player = playerCharacter.Get()) player->Celebrate();
  if (engine::ParticleSystem* confetti = eConfetti.Get()) confetti->Play();
  if (core::SoundController* sound = core::SoundController::Instance()) sound->StopMusic();
  SetTut(2, false);
  if (uiGlassBridge) uiGlassBridge->Stop(true);
  StartCoroutine("CoEnd", CoEnd(true));
  for (auto& ref : audienceCharacters)
    if (PlonkoCharacter* c = ref.Get()) c->Celebrate();
  core::GlobalController::Haptic(engine::HapticType::Success);
}

engine::Routine GlassBridge::CoEnd(bool win) {
  co_await engine::WaitForSeconds(1);
  // One second after a win, or after a fall that follows an earlier offer, the stage ends. A first
  // fall goes on to the offer, about 2 s after the pane broke.
  if (isRevived || win) {
    if (core::StageController* stage = core::StageController::Instance()) stage->End(win);
    if (core::SoundController* sound = core::SoundController::Instance()) sound->StopMusic();
    co_return;
  }
  // Marks the offer as used when it is made, not when it is accepted, so there is one offer per
  // level.
  isRevived = true;
  co_await engine::WaitForSeconds(1);
  // The game goes on (time scale untouched) while the offer shows.
  engine::Ref<GlassBridge> self(this);
  if (uiGlassBridge)
    uiGlassBridge->ShowRevivalOption(
        [self] {
          if (self) self->SkipRevive();
        },
        5);
}

// Declines the offer, from the button or from the callback given to ShowRevivalOption, and ends
// the stage as a loss.
void GlassBridge::SkipRevive() {
  SingleLevelController::SkipRevive();
  if (uiGlassBridge) uiGlassBridge->HideRevivalOption();
  if (core::StageController* stage = core::StageController::Instance()) stage->End(false);
}

void GlassBridge::WatchAdsRevive() {
  core::GlobalController* global = core::GlobalController::Instance();
  if (!global) return;
  engine::Ref<GlassBridge> self(this);
  // The player comes back only from the video's callback; without a global controller nothing
  // happens and the offer stays up.
  global->ShowRewardedVideo([self] {
    if (self) self->Revive();
  });
}

void GlassBridge::WatchAdsHint() {
  core::GlobalController* global = core::GlobalController::Instance();
  if (!global) return;
  engine::Ref<GlassBridge> self(this);
  global->ShowRewardedVideo([self] {
    if (GlassBridge* g = self.Get()) g->StartCoroutine("CoShowHints", g->CoShowHints());
  });
}

void GlassBridge::Revive() {
  if (uiGlassBridge) uiGlassBridge->StopAllRevivalRoutines();
  PlonkoCharacter* player = playerCharacter.Get();
  if (!player || stepIndex < 0 || stepIndex >= static_cast<int>(listGlassPairs.size())) return;
  GlassPair* pair = listGlassPairs[stepIndex].Get();
  if (!pair || !pair->RightGlass()) return;
  player->Revive(true);
  player->UnToss(false);
  Vector3 p = pair->RightGlass()->transform()->Position();
  // The pane supplies x and z, but the height is the one saved in SetUp, so the player stands at
  // the starting level again.
  p.y = startY;
  player->transform()->SetPosition(p);
  // Has to be set before OnChooseStep, which ignores calls on a level that is not ready. That call
  // locks the level again and hops onto the right pane of the pair that was failed; its landing
  // goes through OnStep and moves play on as usual.
  SetLevelReady(true);
  OnChooseStep(pair->RightIndex);
  if (uiGlassBridge) {
    uiGlassBridge->StartGame();
    uiGlassBridge->HideRevivalOption();
  }
}

}  // namespace games
