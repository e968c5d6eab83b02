/*
 * Runs one stage figure: its shown body, steering, blows, death and revival, and the choices a
 * computer-run figure makes. SetUp comes first, because it picks the body and routes that body's
 * animation events into OnAnimCallback, where stored callbacks run and a blow lands. CurrentState
 * is the shared gate: steering, attacks, hits and delayed coroutines test it before they act.
 * Attacks and finished walks lead back through NextMove, which returns the figure to Idle and, for
 * a computer-run agent, schedules CoDecide to attack, hunt or wander. OnFixedStep carries the
 * continuous part: walking to a tile, noticing arrival and chasing targets.
 */
#include "characters/plonko_character.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/camera_controller.h"
#include "core/constants.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/live_avatar.h"
#include "core/single_level_controller.h"
#include "core/sound_controller.h"
#include "core/stage_controller.h"
#include "core/stage_links.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/object/scene.h"
#include "platform/render/mesh.h"
#include "platform/services/device_services.h"
#include "platform/time/time.h"

namespace chars {

using engine::Vector2;
using engine::Vector3;
namespace Tag = core::Constants::Tag;

namespace {

// Key under which the wandering coroutine is started, so that OnRelease can stop it by name
// whichever run is pending.
constexpr const char* kRandomMove = "CoRandomMove";

void PlayOnce(const engine::AssetRef<engine::AudioClip>& clip) {
  if (!clip) return;
  if (core::SoundController* s = core::SoundController::Instance()) s->PlaySingle(clip.asset);
}

void PlayEffect(const engine::Ref<engine::ParticleSystem>& p) {
  if (engine::ParticleSystem* e = p.Get()) e->Play();
}

// Climbs from the touched object towards the scene root and returns the nearest FieldHazard,
// derived classes included. A collider on a child part therefore still finds its hazard. A null
// object or a chain without a hazard gives null.
FieldHazard* HazardOf(engine::GameObject* go) {
  for (engine::Transform* t = go ? go->transform() : nullptr; t; t = t->Parent())
    for (auto& c : t->gameObject()->Components())
      if (auto* h = dynamic_cast<FieldHazard*>(c.get())) return h;
  return nullptr;
}

// Keeps a near-zero vector from being divided by its length: (3, 4) becomes (0.6, 0.8), while (0,
// 0) stays (0, 0).
Vector2 Normalised(const Vector2& v) {
  const float len = glm::length(v);
  return len <= 0.00001f ? Vector2(0) : v / len;
}

}  // namespace

// Searches up the parents, so a hit on a limb or other child collider resolves to the character
// that owns it.
PlonkoCharacter* OwningCharacter(engine::GameObject* object) {
  return object ? object->GetComponentInParent<PlonkoCharacter>() : nullptr;
}

PlonkoCharacter* OwningCharacter(engine::Collider* collider) {
  return collider ? OwningCharacter(collider->gameObject()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Data

void PlonkoCharacter::Fields(engine::FieldVisitor& v) {
  Character::Fields(v);
  v("CharacterSkin", CharacterSkin);
  v("animator", animator);
  v("characterAnims", characterAnims);
  v("indicator", indicator);
  v("sfxDie", sfxDie);
  v("eGroundConfetti", eGroundConfetti);
  v("jumpStartFrames", jumpStartFrames);
  v("jumpOnAirFrames", jumpOnAirFrames);
  v("fov", fov);
  v("circleFOV", circleFOV);
  v("weapons", weapons);
  v("weaponContainer", weaponContainer);
  v("attackRangeCircle", attackRangeCircle);
  v("currentWeapon", currentWeapon);
  v("weapon", weapon);
  v("rigidStartPos", rigidStartPos);
  v("target", target);
  v("RelyingOnSafeZone", RelyingOnSafeZone);
  v("shield", shield);
  v("ShieldOn", ShieldOn);
  v("jumpHeight", jumpHeight);
  v("jumpCurve", jumpCurve);
  v("idleRange", idleRange);
  v("IsMovingToTile", IsMovingToTile);
  v("ID", ID);
  v("IsAggressive", IsAggressive);
  v("OnlyMoveForward", OnlyMoveForward);
  v("Box", Box);
  v("CurrentTile", CurrentTile);
  v("moveRatio", moveRatio);
  v("nextPos", nextPos);
  v("listFeedTargets", listFeedTargets);
  v("chaseTargetIndex", chaseTargetIndex);
  v("vision", vision);
  v("rayMask", rayMask);
  v("isHunting", isHunting);
  v("nextAgentPos", nextAgentPos);
  v("showBodyOnStart", showBodyOnStart);
}

// Gives a body to a figure that is placed in a scene and shown without SetUp. If animController is
// already set, the skin has been applied and the running animation is left alone.
void PlonkoCharacter::Start() {
  if (!showBodyOnStart || animController) return;
  ApplySkin();
  PlayAnimState(CharacterAnimationState::Idle, 1, engine::Random::Range(0.0f, 1.0f), 0);
}

void PlonkoCharacter::Methods(engine::MethodTable<PlonkoCharacter>& m) {
  m.Add("SetIndicatorActive", &PlonkoCharacter::SetIndicatorActive);
  m.Add("OnRelease", &PlonkoCharacter::OnRelease);
  m.Add("Stand", &PlonkoCharacter::Stand);
  m.Add("Run", &PlonkoCharacter::Run);
  m.Add("Victory", &PlonkoCharacter::Victory);
  m.Add("Celebrate", &PlonkoCharacter::Celebrate);
  m.Add("NextMove", &PlonkoCharacter::NextMove);
  m.Add("OnStunned", &PlonkoCharacter::OnStunned);
  m.Add("Revive", &PlonkoCharacter::Revive);
  m.Add("UnToss", &PlonkoCharacter::UnToss);
  m.Add("CheckAndAttackTarget", &PlonkoCharacter::CheckAndAttackTarget);
  m.Add("ActivateShieldOn", &PlonkoCharacter::ActivateShieldOn);
  m.Add("DisableShield", &PlonkoCharacter::DisableShield);
  m.Add("GetWeaponReady", &PlonkoCharacter::GetWeaponReady);
  m.Add("ScaleRangeCircle", &PlonkoCharacter::ScaleRangeCircle);
}

// ---------------------------------------------------------------------------------------------
// Set-up and appearance

CharAnimController* PlonkoCharacter::Body(PlonkoCharacterType kind) {
  // Builds each body on first request and keeps it in the slot numbered by its kind. The range
  // check matters because SetUp casts a saved number straight to the enum.
  const int i = static_cast<int>(kind);
  if (i < 0 || i >= kPlonkoCharacterTypeCount) return nullptr;
  // The loaded list may be shorter than the enum, so it is grown before slot i is read or written.
  if (characterAnims.size() < static_cast<size_t>(kPlonkoCharacterTypeCount)) characterAnims.resize(kPlonkoCharacterTypeCount);
  if (CharAnimController* body = characterAnims[i].Get()) return body;
  // The template is found by the enum's own spelling, so renaming a kind without renaming its
  // template makes the load fail.
  const std::string path = "Bodies/" + engine::EnumName(kind);
  const engine::GameObject* tpl = engine::Resources::Load(path);
  if (!tpl) {
    engine::LogError("character '{}': body template '{}' is missing; the character shows no body", name(), path);
    return nullptr;
  }
  engine::GameObject* made = engine::Instantiate(tpl, transform());
  CharAnimController* body = made ? made->GetComponent<CharAnimController>() : nullptr;
  if (!body) {
    engine::LogError("character '{}': body template '{}' has no CharAnimController on its root; it cannot animate",
                     name(), path);
    // Removes the unusable instance, which is already a child of this character. The slot stays
    // empty, so a later call tries again.
    if (made) engine::Destroy(made);
    return nullptr;
  }
  made->SetName(engine::EnumName(kind));
  characterAnims[i] = body;
  return body;
}

void PlonkoCharacter::ApplySkin() {
  CharAnimController* shown = Body(CharacterSkin);
  // Hides every other body built so far. If the wanted body could not be made, shown is null and
  // all of them are hidden, which is why later code tests animController and animator before use.
  for (auto& entry : characterAnims)
    if (CharAnimController* body = entry.Get()) body->gameObject()->SetActive(body == shown);
  animController = shown;
  animator = shown ? shown->anim.Get() : nullptr;
  // The ragdoll belongs to the body: tosses push the shown body's root part.
  if (shown)
    if (engine::Ragdoll* r = shown->ragdoll.Get())
      if (engine::Rigidbody* root = r->Root()) RigidRagdoll = root;
}

void PlonkoCharacter::SetIndicatorActive(bool isActive) {
  if (engine::GameObject* i = indicator.Get()) i->SetActive(isActive);
}

void PlonkoCharacter::TakeObject(engine::Transform* /*candyCore*/) {}

void PlonkoCharacter::SetUp(bool withSkin) {
  // The saved skin has to be in CharacterSkin before ApplySkin reads it. Figures other than the
  // player keep the skin they were given.
  if (IsPlayer() && withSkin)
    if (core::DataController* data = core::DataController::Instance())
      CharacterSkin = static_cast<PlonkoCharacterType>(data->Data.SkinID);
  ApplySkin();
  // Remembers the ragdoll root's resting place for UnToss. This has to follow ApplySkin, which
  // decides whose ragdoll root is used.
  if (engine::Rigidbody* r = RigidRagdoll.Get()) rigidStartPos = r->transform()->LocalPosition();
  Character::SetUp(withSkin);
  // The player wears the headset chosen in the shop, on the body shown.
  if (IsPlayer() && withSkin)
    if (core::CharacterLiveAssetController* c = clac.Get())
      if (core::DataController* data = core::DataController::Instance()) {
        // Set before SetHeadset is called, so that the controller already refers to the body now
        // shown.
        c->animController = animController ? animController->gameObject() : nullptr;
        SetHeadset(data->Data.HeadsetID);
      }
  if (CharAnimController* body = animController.Get()) {
    if (AnimationEventController* events = body->AnimEvent.Get()) {
      // The handler holds a Ref and looks it up at each event, so an event that arrives when the
      // character no longer resolves does nothing.
      engine::Ref<PlonkoCharacter> self(this);
      events->EventCallback = [self](int state) {
        if (PlonkoCharacter* c = self.Get()) c->OnAnimCallback(state);
      };
    }
  }
  PlayAnimState(CharacterAnimationState::Idle, 1, engine::Random::Range(0.0f, 1.0f), 0);
  // Leaves one mover enabled, so that the agent and the controller do not both drive the
  // transform. A mode whose component is absent logs an error and ends the set-up here; None
  // touches neither.
  switch (MoveMode) {
    case MoveMode::NavAgent:
      if (!agent) {
        engine::LogError("MoveMode is set to {} but agent is nulll.", engine::EnumName(MoveMode));
        return;
      }
      agent->SetEnabled(true);
      if (engine::CharacterController* c = controller.Get()) c->SetEnabled(false);
      break;
    case MoveMode::CharacterController:
      if (!controller) {
        engine::LogError("MoveMode is set to {} but controller is null.", engine::EnumName(MoveMode));
        return;
      }
      controller->SetEnabled(true);
      if (engine::NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
      break;
    case MoveMode::None:
      break;
  }
  if (chars::HitBox* box = Box.Get(); box && !boxHooked_) {
    // Set-up runs again on replays of the same object: hook the handler once.
    boxHooked_ = true;
    engine::Ref<PlonkoCharacter> self(this);
    box->AddOnHit([self](engine::GameObject* own, engine::GameObject* other) {
      if (PlonkoCharacter* c = self.Get()) c->OnBoxHit(own, other);
    });
  }
}

// ---------------------------------------------------------------------------------------------
// Steering

void PlonkoCharacter::HandleControl(const Vector2& movement) {
  // A computer-run figure takes steering only in Idle or Move. The player's input is turned away
  // only while stunned or dead, so it can also break into an attack.
  if (CurrentState != CharacterState::Idle && CurrentState != CharacterState::Move) {
    if (!IsPlayer()) return;
    if (CurrentState == CharacterState::Stunned || CurrentState == CharacterState::Die) return;
  }
  Vector2 m = Normalised(movement);
  // The clamp follows the normalising and the vector is not stretched again. Input (3, -4) becomes
  // (0.6, -0.8) and then (0.6, 0), a sideways move at 0.6 of full length.
  if (OnlyMoveForward && m.y < 0) m.y = 0;
  // The stick's vertical axis maps to world z, and y stays 0 because steering is on the ground
  // plane.
  moveDirection = Vector3(m.x, 0, m.y);
  // Callers such as OnFixedStep repeat their input every step, so the run clip and the start of
  // movement belong to the change into Move and are not repeated while moving.
  if (CurrentState != CharacterState::Move) {
    PlayAnimState(CharacterAnimationState::Run, 1, 0, 0);
    Character::StartMoving();
    if (Role == CharacterRole::Hide) ReportSound();
  }
  if (engine::NavMeshAgent* a = agent.Get(); a && a->Enabled()) {
    // Lifts the stop and the zero speed that a release, a decision or an attack may have left on
    // the agent.
    a->SetStopped(false);
    a->Speed = speedUpRatio * MoveSpeed;
  }
}

void PlonkoCharacter::OnRelease(float delay) {
  if (CurrentState == CharacterState::Win || CurrentState == CharacterState::Attack ||
      CurrentState == CharacterState::Stunned || CurrentState == CharacterState::Die)
    return;
  // The wandering loop is stopped before the delay begins, otherwise its next turn could set the
  // figure moving again after the release.
  StopCoroutine(kRandomMove);
  StartCoroutine(CoOnReleaseDelay(delay));
}

engine::Routine PlonkoCharacter::CoOnReleaseDelay(float delay) {
  co_await engine::WaitForSeconds{delay};
  // The state is tested again because the figure may have won, been stunned or died during the
  // wait, and those states must not be overwritten with Idle.
  if (CurrentState == CharacterState::Win || CurrentState == CharacterState::Stunned ||
      CurrentState == CharacterState::Die)
    co_return;
  CurrentState = CharacterState::Idle;
  moveDirection = Vector3(0);
  core::SingleLevelController* level = CurrentLevel();
  // In these two game types the figure freezes in the pose it had, by setting the animator's speed
  // to 0, instead of changing to the idle clip.
  const bool holdPose =
      level && (level->GameType == core::Game::RedLight || level->GameType == core::Game::PartyMatch);
  if (holdPose) {
    if (engine::Animator* a = animator.Get()) a->SetSpeed(0);
  } else {
    PlayAnimState(CharacterAnimationState::Idle, 1, 0, 0);
  }
  // Each mover is halted in its own way: the agent is stopped and slowed to 0, while the
  // controller loses its stored velocity.
  if (MoveMode == MoveMode::NavAgent) {
    if (engine::NavMeshAgent* a = agent.Get()) {
      a->SetStopped(true);
      a->Speed = 0;
    }
  } else if (MoveMode == MoveMode::CharacterController) {
    CurrentVelocity = Vector3(0);
  }
}

void PlonkoCharacter::MoveDelay(float delay, const Vector2& movement) { StartCoroutine(CoMoveDelay(delay, movement)); }

// The movement is taken by value because the coroutine resumes after the caller has returned, when
// a reference might no longer be valid.
engine::Routine PlonkoCharacter::CoMoveDelay(float delay, Vector2 movement) {
  co_await engine::WaitForSeconds{delay};
  HandleControl(movement);
  StartCoroutine(kRandomMove, CoRandomMove());
}

// Picks a new heading every one to two seconds and then restarts itself under the same key. The
// forward part is so much larger than the sideways part that the heading stays almost straight:
// (1, 80) normalises to roughly (0.012, 1).
engine::Routine PlonkoCharacter::CoRandomMove() {
  co_await engine::WaitForSeconds{engine::Random::Range(1.0f, 2.0f)};
  HandleControl(Vector2(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(80.0f, 100.0f)));
  StartCoroutine(kRandomMove, CoRandomMove());
}

// Only stores the request. OnFixedStep does the walking, and it needs CurrentTile to be set and
// MoveMode to be CharacterController.
void PlonkoCharacter::MoveToTile(std::function<void(PlonkoCharacter*)> callback) {
  IsMovingToTile = true;
  moveTileCallback = std::move(callback);
}

// Moves the transform along a Bezier curve whose two control points lie at one sixth and five
// sixths of the ground distance, raised by three quarters of jumpHeight. From (0, 0, 0) to (6, 0,
// 0) with a jumpHeight of 2 they are (1, 1.5, 0) and (5, 1.5, 0).
void PlonkoCharacter::JumpTo(const Vector3& pos, std::function<void()> callback) {
  PlayAnimState(CharacterAnimationState::Jump, 1, 0, 0);
  const Vector3 s = transform()->Position();
  const float dx = pos.x - s.x, dz = pos.z - s.z;
  const float h = s.y + 0.75f * jumpHeight;
  const Vector3 p1(s.x + dx / 6, h, s.z + dz / 6);
  const Vector3 p2(s.x + 5 * dx / 6, h, s.z + 5 * dz / 6);
  const int skin = static_cast<int>(CharacterSkin);
  // The frame lists are indexed by body kind. A kind without an entry gives 0 frames and a
  // warning, so the jump then has no delay or no duration.
  auto frames = [&](const std::vector<int32_t>& list, const char* what) {
    if (skin >= 0 && skin < static_cast<int>(list.size())) return list[skin];
    engine::LogWarning("character '{}': {} has no entry for body {}; jumping with 0 frames", name(), what,
                       engine::EnumName(CharacterSkin));
    return 0;
  };
  // Converts frames to seconds at 30 per second, so 15 frames give 0.5. The start frames hold the
  // tween back while the clip plays its take-off.
  const float delay = static_cast<float>(frames(jumpStartFrames, "jumpStartFrames")) / 30.0f;
  const float duration = static_cast<float>(frames(jumpOnAirFrames, "jumpOnAirFrames")) / 30.0f;
  engine::TweenHandle tw = engine::Tweens::MoveBezier(transform(), p1, p2, pos, duration).SetDelay(delay);
  // Without keys the movement is linear. Otherwise the tween receives its own copy of the curve,
  // so later changes to jumpCurve do not affect a jump in progress.
  if (jumpCurve.keys.empty())
    tw.SetEase(engine::Ease::Linear);
  else
    tw.SetEase(std::make_shared<const engine::AnimationCurve>(jumpCurve));
  if (callback) tw.SetOnComplete(std::move(callback));
}

// ---------------------------------------------------------------------------------------------
// Animation commands

void PlonkoCharacter::Stand() { PlayAnimState(CharacterAnimationState::Idle, 1, 0, 0); }
void PlonkoCharacter::Run() { PlayAnimState(CharacterAnimationState::Run, 1, 0, 0); }
void PlonkoCharacter::Victory() { PlayAnimState(CharacterAnimationState::Victory, 1, 0, 0); }

// The callback is stored before the clip starts, so the clip's event finds it. There is one slot
// for each kind of action, and a new request replaces the callback of the previous one.
void PlonkoCharacter::TurnBack(Callback callback) {
  onTurnBackCallback = std::move(callback);
  PlayAnimState(CharacterAnimationState::TurnBack, 1, 0, 0);
}

void PlonkoCharacter::TurnForward(Callback callback) {
  onTurnForwardCallback = std::move(callback);
  PlayAnimState(CharacterAnimationState::TurnForward, 1, 0, 0);
}

void PlonkoCharacter::Jump(Callback callback) {
  onJumpCallback = std::move(callback);
  PlayAnimState(CharacterAnimationState::Jump, 1, 0, 0);
}

// The first callback runs when the clip reports the hit, code 0, and the second when it reports
// the end, code 6. Either may be empty.
void PlonkoCharacter::Attack(Callback onHitCallback, Callback onFinishCallback) {
  onAttackCallback = std::move(onHitCallback);
  onAttackFinishCallback = std::move(onFinishCallback);
  PlayAnimState(CharacterAnimationState::Attack, 1, 0, 0);
}

void PlonkoCharacter::FinishOff(std::function<void()> callback) {
  onFinishOffCallback = std::move(callback);
  PlayAnimState(CharacterAnimationState::FinishOff, 1, 0, 0);
}

// Receives the codes raised by the animation clips, through the handler installed in SetUp.
// Unknown codes are ignored. A slot is not emptied after it runs, so the same callback runs again
// on the next event with that code until it is replaced.
void PlonkoCharacter::OnAnimCallback(int state) {
  // Copies: a callback may store a new one of the same code.
  auto run = [](Callback cb) {
    // Empty slots are normal: an attack on a target passes no hit callback, and GetHit passes no
    // death callback.
    if (cb) cb();
  };
  switch (state) {
    case 0:
      // The callback runs before the blow is resolved, so whatever it changes, such as target,
      // already counts for that blow.
      run(onAttackCallback);
      ResolveBlow();
      break;
    case 1: run(onTurnBackCallback); break;
    case 2: run(onTurnForwardCallback); break;
    case 3: run(onJumpCallback); break;
    case 4: run(onDieCallback); break;
    case 5: run(onFinishOffCallback); break;
    case 6: run(onAttackFinishCallback); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Blows

void PlonkoCharacter::ResolveBlow() {
  // Damage is decided when the clip reaches its hit event, not when the swing starts, so a target
  // that has moved off in between escapes. With an attackRange of 2 and a hitBoxRadius of 0.5, a
  // distance of 2.4 hits and 2.6 misses.
  PlonkoCharacter* t = target.Get();
  if (!t) return;
  const Vector3 from = vision ? vision->Position() : transform()->Position();
  const Vector3 to = t->HitPoint ? t->HitPoint->Position() : t->transform()->Position();
  if (glm::distance(from, to) > attackRange + hitBoxRadius) return;  // out of reach: a miss
  // The target may have died or raised a shield since the swing began, so both are tested again
  // here.
  if (t->CurrentState != CharacterState::Die && !t->ShieldOn) t->GetHit(Vector3(0), true);
  if (IsPlayer()) core::GlobalController::Haptic(engine::HapticType::Selection);
}

// Starts a swing at a chosen target, which ResolveBlow later reads from the target field. A null
// target is allowed: the figure swings without turning and the blow has no effect.
void PlonkoCharacter::Attack(PlonkoCharacter* targetCharacter) {
  target = targetCharacter;
  if (engine::NavMeshAgent* a = agent.Get(); a && a->Enabled()) {
    // Marks the walk as finished, so the arrival check in OnFixedStep does not ask for another
    // decision about it.
    isPosUpdated = true;
    a->Speed = 0;
  }
  CurrentState = CharacterState::Attack;
  CurrentVelocity = Vector3(0);
  if (targetCharacter) {
    Vector3 d = targetCharacter->transform()->Position() - transform()->Position();
    // Dropping the height keeps the figure upright when the target stands higher or lower. The
    // length test below skips the turn when both stand on the same spot, where no direction
    // exists.
    d.y = 0;
    if (glm::dot(d, d) > 1e-10f) transform()->SetRotation(engine::LookRotation(glm::normalize(d), engine::vec3::up));
  }
  engine::Ref<PlonkoCharacter> self(this);
  // The clip's finish event leads to NextMove, which is the normal way out of the Attack state.
  Attack(Callback{}, [self] {
    if (PlonkoCharacter* c = self.Get()) c->NextMove();
  });
}

// Characters that share an ID are never prey to each other, and neither are the dead or the
// shielded. Null is accepted and gives false.
bool PlonkoCharacter::IsValidPrey(PlonkoCharacter* c) const {
  return c && c != this && c->ID != ID && c->CurrentState != CharacterState::Die && !c->ShieldOn;
}

void PlonkoCharacter::CheckAndAttackTarget() {
  if (CurrentState != CharacterState::Idle && CurrentState != CharacterState::Move) return;
  // Looks along a single ray from the eye point, or from the figure itself if there is none, so
  // only what lies straight ahead counts. CoDecide and AggressiveStep search a whole sphere
  // instead.
  engine::Transform* eye = vision ? vision.Get() : transform();
  if (!engine::Physics::Raycast(eye->Position(), eye->Forward(), raycastHit, attackRange,
                                static_cast<uint32_t>(rayMask)))
    return;
  // The one hit returned must carry the Player tag, so another object in the mask that is struck
  // instead ends the check.
  if (!raycastHit.collider || !raycastHit.collider->CompareTag(Tag::Player)) return;
  PlonkoCharacter* other = OwningCharacter(raycastHit.collider);
  if (other && other != this && other->CurrentState != CharacterState::Die && CurrentState != CharacterState::Attack)
    Attack(other);
}

// ---------------------------------------------------------------------------------------------
// Death, tosses, revival

void PlonkoCharacter::GetHit(const Vector3& tossForce, bool useDieAnim) {
  // A character dies once. Later blows, hazards or zones find the Die state and leave here, so
  // effects and handlers are not repeated until Revive resets the state.
  if (CurrentState == CharacterState::Die) return;
  // Both movers are switched off before the death starts, so they do not pull against the clip or
  // the ragdoll. The agent is stopped while it is still enabled.
  if (engine::CharacterController* c = controller.Get()) c->SetEnabled(false);
  if (engine::NavMeshAgent* a = agent.Get(); a && a->Enabled()) {
    a->SetStopped(true);
    a->SetEnabled(false);
  }
  // Set before the clip, the toss and the handler run, so that a nested call to GetHit from any of
  // them returns at once.
  CurrentState = CharacterState::Die;
  if (useDieAnim) {
    Die(Callback{});
  } else {
    PlayOnce(sfxDie);
    Toss(tossForce);
  }
  PlayEffect(eHit);
  if (!IsPlayer()) {
    // The handler is taken out of OnDeath before it runs, so it fires once and may safely install
    // a new one for the next life.
    if (auto handler = std::exchange(OnDeath, nullptr)) handler(this);
    return;
  }
  if (core::CameraController* cam = core::CameraController::Instance()) cam->Shake();
  if (core::StageScreens* screens = core::StageScreens::Current()) screens->SetBloodAlertActive(true);
  // Whoever sets OnDeath takes over what follows the player's death. CoOnEnd, which clears the
  // blood alert and ends the stage, starts only when there is no handler.
  if (auto handler = std::exchange(OnDeath, nullptr))
    handler(this);
  else
    StartCoroutine("CoOnEnd", CoOnEnd());
}

void PlonkoCharacter::Die(Callback callback) {
  onDieCallback = std::move(callback);
  PlayAnimState(CharacterAnimationState::Die, 1, 0, 0);
  PlayOnce(sfxDie);
  if (engine::GameObject* w = currentWeapon.Get()) {
    // The weapon is handed to the character's own parent, so it no longer follows the hand and can
    // fall by itself.
    w->transform()->SetParent(transform()->Parent(), true);
    engine::Rigidbody* body = w->GetComponent<engine::Rigidbody>();
    if (!body) {
      body = w->AddComponent<engine::Rigidbody>();
      // Only a body added here is remembered. Revive destroys what droppedRigid_ and
      // droppedCollider_ point to, so components the weapon already had are kept.
      droppedRigid_ = body;
    }
    body->SetIsKinematic(false);
    // The upward kick is an impulse and so depends on mass: 10 on a mass of 2 adds a speed of 5.
    // The random spin is a velocity change and ignores mass.
    body->AddForce(Vector3(0, 10, 0), engine::ForceMode::Impulse);
    const Vector3 spin(engine::Random::Range(-60.0f, 60.0f), engine::Random::Range(-60.0f, 60.0f),
                       engine::Random::Range(-60.0f, 60.0f));
    body->AddTorque(spin, engine::ForceMode::VelocityChange);
    if (!w->GetComponent<engine::Collider>()) {
      // The weapon's own shape, as a convex hull; a model without a readable mesh gets a
      // small ball so it still lands on the ground.
      std::shared_ptr<engine::Mesh> shape;
      if (auto* mr = w->GetComponentInChildren<engine::MeshRenderer>(true)) shape = mr->mesh.asset;
      if (!shape)
        if (auto* mf = w->GetComponentInChildren<engine::MeshFilter>(true)) shape = mf->GetMesh();
      if (shape) {
        auto* mc = w->AddComponent<engine::MeshCollider>();
        // The hull must be convex because common physics engines do not simulate a moving body
        // with a concave mesh collider.
        mc->SetConvex(true);
        mc->SetMesh(shape->Data());
        droppedCollider_ = mc;
      } else {
        auto* ball = w->AddComponent<engine::SphereCollider>();
        ball->SetRadius(0.1f);
        droppedCollider_ = ball;
      }
    }
  }
  // The ring, the controller and the hit point are switched off for the time the figure is dead;
  // Revive switches them back on.
  if (engine::GameObject* ring = attackRangeCircle.Get()) ring->SetActive(false);
  if (MoveMode == MoveMode::CharacterController)
    if (engine::CharacterController* c = controller.Get()) c->SetEnabled(false);
  if (engine::Transform* hp = HitPoint.Get()) hp->gameObject()->SetActive(false);
}

// Closes the stage after the player's death when no handler took over. The alert goes off after
// 0.3 seconds and the stage ends 1.3 seconds after the death.
engine::Routine PlonkoCharacter::CoOnEnd() {
  co_await engine::WaitForSeconds{0.3f};
  if (core::StageScreens* screens = core::StageScreens::Current()) screens->SetBloodAlertActive(false);
  co_await engine::WaitForSeconds{1.0f};
  // The level is fetched before the stage ends, so StopLevel goes to the level that was current
  // until then, even if ending the stage changes it.
  core::SingleLevelController* level = CurrentLevel();
  if (core::StageController* stage = core::StageController::Instance()) stage->End(false);
  if (level) level->StopLevel();
}

void PlonkoCharacter::Toss(const Vector3& force) {
  if (engine::CharacterController* c = controller.Get()) c->SetEnabled(false);
  // The animator has to let go of the body first, or it would keep writing its pose over what the
  // physics does to the ragdoll.
  if (CharAnimController* body = animController.Get()) {
    if (engine::Animator* a = body->Anim()) a->SetSpeed(0);
    body->DisableAnimator(true);
  }
  CurrentVelocity = Vector3(0);
  StartCoroutine(CoToss(force));
}

engine::Routine PlonkoCharacter::CoToss(Vector3 force) {
  co_await engine::WaitForSeconds{0.02f};
  engine::Rigidbody* r = RigidRagdoll.Get();
  if (!r) co_return;
  // A real push starts from rest, so its result does not depend on earlier motion. A zero force
  // skips this and leaves the ragdoll's present motion as it is.
  if (glm::dot(force, force) > 0) {
    r->SetVelocity(Vector3(0));
    r->SetAngularVelocity(Vector3(0));
  }
  // A kinematic body ignores forces, so this has to come before the push.
  r->SetIsKinematic(false);
  r->AddForce(force, engine::ForceMode::Impulse);
  // The same vector serves as push and as spin axis: (0, -2, 0) drives the root downwards and also
  // turns it about the vertical axis.
  r->AddTorque(force, engine::ForceMode::VelocityChange);
}

void PlonkoCharacter::UnToss(bool resetPosition) {
  // Stops the ragdoll and hands it back from physics. The rotation is always reset, the position
  // only on request, and since rigidStartPos is local the root returns to its place within the
  // body wherever the character now stands.
  engine::Rigidbody* r = RigidRagdoll.Get();
  if (!r) return;
  r->SetVelocity(Vector3(0));
  r->SetAngularVelocity(Vector3(0));
  r->SetIsKinematic(true);
  r->transform()->SetLocalEulerAngles(Vector3(0));
  if (resetPosition) r->transform()->SetLocalPosition(rigidStartPos);
}

void PlonkoCharacter::OnCollideHit(const Vector3& force) {
  // A knock that does not kill: it tosses the ragdoll as a deadly fall does but leaves
  // CurrentState unchanged. OnHitEvent is kept, so it runs on every accepted hit.
  if (CurrentState == CharacterState::Stunned || CurrentState == CharacterState::Die) return;
  if (OnHitEvent) OnHitEvent();
  PlayEffect(ePunchHit);
  PlayOnce(sfxHit);
  Toss(force);
}

void PlonkoCharacter::OnStunned() {
  if (CurrentState == CharacterState::Win || CurrentState == CharacterState::Stunned ||
      CurrentState == CharacterState::Die)
    return;
  // Changes only the state. The stun takes effect because steering, release, NextMove and the zone
  // triggers test for it.
  CurrentState = CharacterState::Stunned;
}

void PlonkoCharacter::Revive(bool resetPosition) {
  // Undoes GetHit and Die step by step. The ragdoll is put to rest first, so that physics no
  // longer moves the body when the standing clip starts.
  UnToss(resetPosition);
  CurrentState = CharacterState::Idle;
  CurrentVelocity = Vector3(0);
  Stand();
  if (MoveMode == MoveMode::CharacterController)
    if (engine::CharacterController* c = controller.Get()) c->SetEnabled(true);
  if (engine::GameObject* w = currentWeapon.Get()) {
    if (weaponContainer) w->transform()->SetParent(weaponContainer.Get(), false);
    if (engine::Rigidbody* b = droppedRigid_.Get()) {
      b->SetIsKinematic(true);  // held still until it goes at the end of the frame
      engine::Destroy(b);
    }
    if (engine::Collider* c = droppedCollider_.Get()) engine::Destroy(c);
    // Forgotten at once, so the next death adds and records new components and does not rely on
    // ones that are about to go.
    droppedRigid_ = nullptr;
    droppedCollider_ = nullptr;
    // The weapon's zero pose is relative to weaponContainer, so it has to be set after the weapon
    // has been put back under it.
    w->transform()->SetLocalEulerAngles(Vector3(0));
    w->transform()->SetLocalPosition(Vector3(0));
  }
  // Only aggressive figures get their range ring back.
  if (engine::GameObject* ring = attackRangeCircle.Get(); ring && IsAggressive) ring->SetActive(true);
  if (engine::Transform* hp = HitPoint.Get()) hp->gameObject()->SetActive(true);
}

void PlonkoCharacter::Celebrate() {
  Character::Celebrate();
  Victory();
}

// ---------------------------------------------------------------------------------------------
// Zones and hazards

void PlonkoCharacter::HitHazard(engine::GameObject* other) {
  if (!other) return;
  // Shared by trigger contacts and the hit box. The hazard is told first so that it can react, but
  // the character dies from the tag alone, even if no FieldHazard is found above the object.
  if (other->CompareTag(Tag::Bomb)) {
    if (FieldHazard* h = HazardOf(other)) h->Boom();
    GetHit(Vector3(0), true);
  } else if (other->CompareTag(Tag::Obstacle)) {
    if (FieldHazard* h = HazardOf(other)) h->OnHit();
    GetHit(Vector3(0), true);
  }
}

void PlonkoCharacter::OnTriggerEntered(engine::Collider* other) {
  if (!other) return;
  // A figure that has won, is stunned or is dead ignores zones, so a goal counts once and a winner
  // cannot fall afterwards.
  if (CurrentState == CharacterState::Win || CurrentState == CharacterState::Stunned ||
      CurrentState == CharacterState::Die)
    return;
  engine::GameObject* go = other->gameObject();
  if (go->CompareTag(Tag::FallZone)) {
    // The fall uses the ragdoll with a small downward push instead of the death clip.
    GetHit(Vector3(0, -2, 0), false);
  } else if (go->CompareTag(Tag::Goal)) {
    if (engine::CharacterController* c = controller.Get()) c->SetEnabled(false);
    PlayEffect(eGroundConfetti);
    // Set before the walk-out begins, because that walk may carry the winner through further
    // triggers, which the check above then ignores.
    CurrentState = CharacterState::Win;
    CurrentVelocity = Vector3(0);
    engine::Transform* t = transform();
    engine::Ref<PlonkoCharacter> self(this);
    // The winner coasts on by 5 to 7 units along local z, then turns half round, for example from
    // 0 to 180 degrees, and celebrates.
    engine::Tweens::MoveLocalZ(t, t->LocalPosition().z + engine::Random::Range(5.0f, 7.0f), 1.8333333f)
        .SetOnComplete([self] {
          PlonkoCharacter* c = self.Get();
          if (!c) return;
          Vector3 e = c->transform()->LocalEulerAngles();
          c->transform()->SetLocalEulerAngles(Vector3(e.x, e.y + 180.0f, e.z));
          c->Celebrate();
        });
    // Only the player's arrival ends the stage; other figures just celebrate.
    if (IsPlayer()) {
      core::SingleLevelController* level = CurrentLevel();
      if (core::StageController* stage = core::StageController::Instance()) stage->End(true);
      if (level) level->StopLevel();
    }
  } else {
    HitHazard(go);
  }
}

void PlonkoCharacter::OnBoxHit(engine::GameObject* /*self*/, engine::GameObject* other) { HitHazard(other); }

void PlonkoCharacter::OnTriggerExit(engine::Collider* other) {
  // Leaving a safe zone is deadly only for figures marked as depending on it. They fall in the
  // same way as in a fall zone.
  if (!other || !RelyingOnSafeZone || CurrentState == CharacterState::Die) return;
  if (other->gameObject()->CompareTag(Tag::SafeZone)) GetHit(Vector3(0, -2, 0), false);
}

// ---------------------------------------------------------------------------------------------
// Shield and weapons

void PlonkoCharacter::ActivateShieldOn(float shieldTime) {
  if (engine::GameObject* s = shield.Get()) s->SetActive(true);
  ShieldOn = true;
  // Each activation schedules its own end; the first one due ends the shield.
  engine::Ref<PlonkoCharacter> self(this);
  // Activated for 5 seconds at time 0 and again at time 3, the shield ends at 5. The second call
  // at 8 then merely switches off what is already off.
  engine::Tweens::DelayedCall(gameObject(), shieldTime, [self] {
    if (PlonkoCharacter* c = self.Get()) c->DisableShield();
  });
}

void PlonkoCharacter::DisableShield() {
  ShieldOn = false;
  if (engine::GameObject* s = shield.Get()) s->SetActive(false);
}

void PlonkoCharacter::GetWeaponReady(int id) {
  CharAnimController* body = animController.Get();
  // The container hangs on the shown body's hand, so the skin has to be applied before a weapon is
  // made ready.
  if (engine::Transform* c = weaponContainer.Get(); c && body && body->Hand) c->SetParent(body->Hand.Get(), false);
  // For body kinds numbered above 6, the weapon models and currentWeapon stay as they are, but the
  // weapon's figures below are still looked up.
  if (static_cast<int>(CharacterSkin) <= 6) {
    for (size_t i = 0; i < weapons.size(); ++i)
      if (engine::GameObject* w = weapons[i].Get()) w->SetActive(static_cast<int>(i) == id);
    // An id outside the list, such as -1, has hidden every weapon in the loop above and leaves the
    // hand empty here.
    currentWeapon = id >= 0 && id < static_cast<int>(weapons.size()) ? weapons[id] : engine::Ref<engine::GameObject>();
  }
  if (core::WeaponController* wc = core::WeaponController::Instance())
    weapon = wc->GetWeapon(id);
  else
    weapon = core::Weapon{};
  // The player reaches twice as far with the same weapon: a Range of 1.5 gives 3. The ring is
  // scaled by this same value, so it follows the reach used in the searches.
  attackRange = IsPlayer() ? weapon.Range * 2 : weapon.Range;
  if (engine::GameObject* ring = attackRangeCircle.Get()) {
    ring->SetActive(true);
    ring->transform()->SetLocalScale(Vector3(attackRange));
    if (!IsPlayer()) {
      std::vector<engine::SpriteRenderer*> sprites;
      ring->GetComponentsInChildren(sprites, true);
      for (engine::SpriteRenderer* s : sprites) s->color.w *= 0.5f;
    }
  }
}

// Multiplies the ring's present scale, so two calls with 1.2 give 1.44. attackRange is unchanged,
// so the real reach stays the same.
void PlonkoCharacter::ScaleRangeCircle(float scale) {
  if (engine::GameObject* ring = attackRangeCircle.Get())
    ring->transform()->SetLocalScale(ring->transform()->LocalScale() * scale);
}

void PlonkoCharacter::SetChaseTargets(const std::vector<PlonkoCharacter*>& list) {
  // Replaces the whole list and leaves out null entries and characters with this figure's own ID.
  listFeedTargets.clear();
  for (PlonkoCharacter* c : list)
    if (c && c->ID != ID) listFeedTargets.emplace_back(c);
}

// Adds the entry as given, without the filter SetChaseTargets applies. PickChaseTarget drops a
// null or dead entry when it draws it.
void PlonkoCharacter::AddFeedTarget(PlonkoCharacter* c) { listFeedTargets.emplace_back(c); }

// ---------------------------------------------------------------------------------------------
// Decisions and the per-step loop

void PlonkoCharacter::NextMove() {
  // The common way back to Idle after an attack, an arrival or sighting prey during a hunt. A
  // stunned or dead figure, or one whose stage is over, gets no new move.
  if (CurrentState == CharacterState::Stunned || CurrentState == CharacterState::Die || StageIsOver()) return;
  isHunting = false;
  CurrentState = CharacterState::Idle;
  PlayAnimState(CharacterAnimationState::Idle, 1, 0, 0);
  // The player is left standing for the next input; only computer-run agents go on to a timed
  // decision.
  if (!IsPlayer() && MoveMode == MoveMode::NavAgent) {
    if (engine::NavMeshAgent* a = agent.Get()) a->SetStopped(true);
    StartCoroutine("CoDecide", CoDecide());
  }
}

engine::Routine PlonkoCharacter::CoDecide() {
  co_await engine::WaitForSeconds{idleRange.RandomValue()};
  // Death may have come during the wait, and a dead figure must not set off again.
  if (CurrentState == CharacterState::Die) co_return;
  if (IsAggressive) {
    if (CurrentState == CharacterState::Idle || CurrentState == CharacterState::Move) {
      // At most 32 colliders are considered, and several may belong to one character. The first
      // valid prey in the order returned is attacked, not necessarily the nearest.
      std::array<engine::Collider*, 32> found{};
      const Vector3 eye = vision ? vision->Position() : transform()->Position();
      const int n = engine::Physics::OverlapSphere(eye, attackRange, found, static_cast<uint32_t>(rayMask));
      for (int i = 0; i < n; ++i) {
        if (!found[i]->CompareTag(Tag::Player)) continue;
        PlonkoCharacter* other = OwningCharacter(found[i]);
        if (IsValidPrey(other) && CurrentState != CharacterState::Attack) {
          Attack(other);
          co_return;
        }
      }
    }
    // The integer draw excludes its upper end, as the index draw in PickChaseTarget relies on. It
    // gives 0 to 9, so 6, 7, 8 and 9 start a hunt: four cases in ten. The rest wander.
    if (engine::Random::Range(0, 10) > 5) {
      if (engine::NavMeshAgent* a = agent.Get()) a->SetStopped(false);
      isHunting = true;
      co_return;
    }
  }
  MoveToRandomPos();
}

int PlonkoCharacter::PickChaseTarget() {
  // Draws at random until a living target turns up and deletes each dead or missing one it meets.
  // Every failed draw shortens the list, so the loop ends. Deleting shifts later entries, so an
  // index obtained earlier may no longer fit.
  while (!listFeedTargets.empty()) {
    const int i = engine::Random::Range(0, static_cast<int>(listFeedTargets.size()));
    PlonkoCharacter* c = listFeedTargets[i].Get();
    if (c && c->CurrentState != CharacterState::Die) return i;
    listFeedTargets.erase(listFeedTargets.begin() + i);
  }
  return -1;
}

void PlonkoCharacter::AggressiveStep() {
  if (CurrentState == CharacterState::Idle || CurrentState == CharacterState::Move) {
    std::array<engine::Collider*, 32> found{};
    const Vector3 eye = vision ? vision->Position() : transform()->Position();
    const int n = engine::Physics::OverlapSphere(eye, attackRange, found, static_cast<uint32_t>(rayMask));
    // Keeps only the n entries the search filled in; the rest of the array is null.
    surroundingColliders.assign(found.begin(), found.begin() + n);
    for (int i = 0; i < n; ++i) {
      if (!found[i]->CompareTag(Tag::Player)) continue;
      PlonkoCharacter* other = OwningCharacter(found[i]);
      if (!IsValidPrey(other) || CurrentState == CharacterState::Attack) continue;
      // A hunter that finds prey in reach stops and goes through NextMove, so its blow comes from
      // CoDecide after the idle wait. The player strikes at once, but only when standing still.
      if (isHunting)
        NextMove();
      else if (IsPlayer() && CurrentState == CharacterState::Idle)
        Attack(other);
    }
  }
  // Tested after the search because the loop above may just have started an attack, which the
  // chase must not override.
  if (CurrentState == CharacterState::Win || CurrentState == CharacterState::Die ||
      CurrentState == CharacterState::Attack)
    return;
  if (listFeedTargets.empty()) return;
  // -1 stands for no choice yet. Choosing may delete dead targets, so the list can be empty
  // afterwards, which the block below turns into a release.
  if (chaseTargetIndex == -1) chaseTargetIndex = PickChaseTarget();
  if (!isHunting || chaseTargetIndex < 0 || chaseTargetIndex >= static_cast<int>(listFeedTargets.size())) {
    if (listFeedTargets.empty()) {
      chaseTargetIndex = -1;
      OnRelease(0);
    }
    return;
  }
  PlonkoCharacter* chased = listFeedTargets[chaseTargetIndex].Get();
  if (!chased || chased->CurrentState == CharacterState::Die) {
    // The chosen target is gone, so it is removed and another drawn. The chase of the new one
    // begins on the next step; with nobody left the hunt ends.
    listFeedTargets.erase(listFeedTargets.begin() + chaseTargetIndex);
    chaseTargetIndex = PickChaseTarget();
    if (chaseTargetIndex < 0) {
      isHunting = false;
      OnRelease(0);
    }
    return;
  }
  const Vector3 to = chased->transform()->Position();
  if (MoveMode == MoveMode::NavAgent) {
    nextAgentPos = to;
    // Sent on every step because the chased character keeps moving, while the run clip and the
    // speed are set only on the change into Move.
    if (engine::NavMeshAgent* a = agent.Get()) a->SetDestination(to);
    if (CurrentState != CharacterState::Move) {
      StartMoving();
      // Arms the arrival check in OnFixedStep for this new walk.
      isPosUpdated = false;
      if (engine::NavMeshAgent* a = agent.Get()) a->Speed = speedUpRatio * MoveSpeed;
      PlayAnimState(CharacterAnimationState::Run, 1, engine::Random::Range(0.0f, 1.0f), 0);
    }
  } else if (MoveMode == MoveMode::CharacterController) {
    Vector3 d = to - transform()->Position();
    d.y = 0;
    // Standing exactly on the target's ground position gives no direction, so the zero vector is
    // used instead of normalising it.
    moveDirection = glm::dot(d, d) > 1e-10f ? glm::normalize(d) : Vector3(0);
    HandleControl(Vector2(moveDirection.x, moveDirection.z));
  }
}

void PlonkoCharacter::OnFixedStep() {
  if (IsMovingToTile && CurrentTile && MoveMode == MoveMode::CharacterController) {
    const Vector3 here = transform()->Position();
    Vector3 tile = CurrentTile->Position();
    Vector3 d = tile - here;
    if (glm::dot(d, d) > 1e-10f) d = glm::normalize(d);
    // Only x and z are passed on, and HandleControl normalises them again, so a height difference
    // does not slow the walk.
    HandleControl(Vector2(d.x, d.z));
    // The stopping distance is drawn anew on each step, so figures do not all halt at the same
    // spot. Below 0.4 the tile always counts as reached, above 0.7 never.
    const float threshold = engine::Random::Range(0.4f, 0.7f);
    tile.y = here.y;
    if (glm::distance(tile, here) < threshold) {
      // Cleared before the callback runs, so the callback can call MoveToTile for the next tile
      // without its request being wiped. The callback is also copied, because such a call replaces
      // the stored one.
      IsMovingToTile = false;
      if (auto cb = moveTileCallback) cb(this);
    }
  }
  Character::OnFixedStep();
  if (CurrentState != CharacterState::Win && CurrentState != CharacterState::Stunned &&
      CurrentState != CharacterState::Die) {
    engine::NavMeshAgent* a = agent.Get();
    if (!IsPlayer() && a && a->Enabled() && CurrentState == CharacterState::Move) {
      // While a path is still being computed the remaining distance says nothing about arrival.
      // isPosUpdated lets one walk trigger NextMove only once.
      if (a->RemainingDistance() <= a->StoppingDistance && !a->PathPending() && !isPosUpdated) {
        isPosUpdated = true;
        NextMove();
      }
    } else if (IsPlayer() && a && CurrentState == CharacterState::Move && MoveMode == MoveMode::NavAgent) {
      // An agent needs a point to walk to, so the player's direction becomes one that runs ahead:
      // at (2, 0, 3), heading (0, 0, 1) with a moveRatio of 2, it is (2, 0, 5).
      nextPos = transform()->Position() + moveDirection * moveRatio;
      a->SetDestination(nextPos);
    }
  }
  // Placed outside the state test above because AggressiveStep makes its own state checks.
  if (IsAggressive) AggressiveStep();
}

}  // namespace chars
