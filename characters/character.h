// Characters: every person on a mini-game's field is a Character.
//
// A Character holds a CharacterState, moves itself each physics step (FixedUpdate) in one of
// three movement modes, plays named animations on its visible body through that body's
// CharAnimController, hears the body's clip events through an AnimationEventController and can
// be thrown about as a ragdoll. The body's engine::Ragdoll owns the ragdoll parts; the
// CharAnimController only switches it. HitBox relays trigger entries of a character's hit
// collider to whoever listens (multicast OnHit).
//
// Ownership: a character owns its body objects (children of its root); every other link
// (levels, targets, effects) is a Ref handle and may go away at any time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "platform/animation/animation.h"
#include "platform/animation/ragdoll.h"
#include "platform/audio/audio.h"
#include "platform/base/enum_info.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/effects.h"
#include "scene/ranged.h"

namespace core {
class CharacterLiveAssetController;
class SingleLevelController;
}  // namespace core

namespace chars {

SP_ENUM(CharacterState, Idle = 0, Move = 1, FreeFall = 2, Win = 3, Lose = 4, Attack = 5, Stunned = 6, Jump = 7,
        Die = 8)
SP_ENUM(CharacterAnimationState, Idle = 0, Run = 1, Victory = 2, Die = 3, TurnBack = 4, TurnForward = 5, Scare = 6,
        Attack = 7, Jump = 8, FinishOff = 9)
SP_ENUM(CharacterType, Player = 0, AI = 1)
SP_ENUM(MoveMode, None = 0, CharacterController = 1, NavAgent = 2)
using CharacterRole = core::CharacterRole;

inline constexpr int kAnimationStateCount = 10;

// One entry per CharacterAnimationState: how many variants of it the body has.
struct CharAnim {
  std::string Name;     // "State Idle" etc.; a label for designers only
  int32_t NumAnims = 0;
  void Fields(engine::FieldVisitor& v) {
    v("Name", Name);
    v("NumAnims", NumAnims);
  }
};

class AnimationEventController;

// On each body model: plays its states and switches its ragdoll.
class CharAnimController final : public engine::Component {
  SP_COMPONENT(CharAnimController)
 public:
  CharAnimController();

  engine::Ref<engine::Animator> anim;
  std::vector<CharAnim> characterAnims;  // one per CharacterAnimationState, in order
  std::vector<engine::Ref<engine::Collider>> ragdollColliders;
  std::vector<engine::Ref<engine::Rigidbody>> ragdollRigids;
  engine::Ref<engine::Rigidbody> rootRigid;  // optional
  bool refresh = false;                      // editing only: re-collect the ragdoll parts
  engine::Ref<AnimationEventController> AnimEvent;
  std::string CurrentAnim;                   // state last played by state
  std::string CurrentTrigger;                // last trigger set
  engine::Ref<engine::Transform> Hand;       // weapons are carried here
  engine::Ref<engine::Ragdoll> ragdoll;      // the body's ragdoll (found on the body when empty)

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  engine::Animator* Anim() const { return anim.Get(); }

  // Plays a random variant of `state` ("idle00", "run01"...).
  void PlayAnim(CharacterAnimationState state, float speed = 1, float normalizedTime = 0, int layer = 0);
  // Plays the state named `anim`; CurrentAnim is left as it was.
  void PlayAnim(const std::string& anim, float speed = 1, float normalizedTime = 0, int layer = 0);
  void TriggerAnim(const std::string& trigger, float speed = 1);
  void DisableAnimator(bool enableRagdoll);
  void SetRagdollActive(bool active);
  // Fills the ragdoll lists from the body's children and switches the ragdoll off.
  void Refresh();

 private:
  engine::Ragdoll* BodyRagdoll();
};

// On each body root (beside the Animator): hands the clips' event codes to EventCallback.
class AnimationEventController final : public engine::Component, public engine::AnimationEventListener {
  SP_COMPONENT(AnimationEventController)
 public:
  std::function<void(int)> EventCallback;
  void OnEventState(int state) {
    if (EventCallback) EventCallback(state);
  }
  void OnAnimationEvent(int code) override { OnEventState(code); }
  static void Methods(engine::MethodTable<AnimationEventController>& m) {
    m.Add("OnEventState", &AnimationEventController::OnEventState);
  }
};

// On a character's trigger collider: reports what enters it as (own object, other object).
class HitBox final : public engine::Component {
  SP_COMPONENT(HitBox)
 public:
  std::vector<std::function<void(engine::GameObject*, engine::GameObject*)>> OnHit;
  void AddOnHit(std::function<void(engine::GameObject*, engine::GameObject*)> handler) {
    OnHit.push_back(std::move(handler));
  }
  void OnTriggerEnter(engine::Collider* other) override;
};

// An arrow at the screen edge pointing at its target while that is off screen.
class OffscreenIndicator final : public engine::Component {
  SP_COMPONENT(OffscreenIndicator)
 public:
  engine::Ref<engine::Transform> Target;
  float margin = 60;  // [Units: reference px] distance kept from the screen edge
  void Fields(engine::FieldVisitor& v) override;
  void LateUpdate() override;
  void Hide();
};

class Character : public engine::Component {
 public:
  static constexpr const char* TypeName() { return "Character"; }

  engine::Ref<engine::Transform> HitPoint;
  engine::Ref<engine::Rigidbody> RigidRagdoll;
  engine::Ref<engine::Collider> HitBox;
  engine::Ref<engine::Transform> CenterHitBox;
  CharacterState CurrentState = CharacterState::Idle;
  float MoveSpeed = 1;  // [Units: m/s]
  engine::Vector3 CurrentVelocity{0};
  engine::Ref<engine::GameObject> ragdoll;
  engine::Vector3 moveDirection{0};
  engine::Ref<engine::CharacterController> controller;
  engine::Ref<engine::NavMeshAgent> agent;
  engine::Ref<engine::GameObject> dialog;
  engine::Ref<CharAnimController> animController;
  std::vector<engine::Ref<AnimationEventController>> animEvents;
  engine::Ref<engine::ParticleSystem> eHit;
  engine::Ref<engine::ParticleSystem> ePunchHit;
  engine::Ref<engine::ParticleSystem> eCollideHit;
  engine::Ref<core::CharacterLiveAssetController> clac;
  engine::Ref<engine::SpriteRenderer> mapIndicator;
  float attackRange = 0;   // [Units: m]
  float hitBoxRadius = 2;  // [Units: m]
  engine::AssetRef<engine::AudioClip> sfxHit;
  // "Type" in data files; in code `Type` is the engine's component-type query, so the field
  // is spelt CharType.
  CharacterType CharType = CharacterType::Player;
  chars::MoveMode MoveMode = chars::MoveMode::None;
  CharacterRole Role = static_cast<CharacterRole>(0);
  float moveSpeedScale = 3;
  float MoveSpeedScale = 3;
  bool IsOnGround = false;
  engine::Vector3 movePos{0};
  scene::Ranged::rfloat moveRadius;  // [Units: m]
  engine::Ref<engine::ParticleSystem> eStep;
  bool IsActive = false;
  bool isPosUpdated = false;
  float rotationSpeed = 9;
  float speedUpRatio = 1;
  engine::Vector3 joystickVector{0};
  float angle = 0;  // [Units: deg]
  float deltaAngle = 0;  // [Limit: 0..1]
  float moveSpeed = 0;   // [Units: m/s]
  engine::Ref<OffscreenIndicator> osi;
  engine::Ref<OffscreenIndicator> osiTemplate;

  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void FixedUpdate() override { OnFixedStep(); }

  virtual void SetUp(bool withSkin);
  virtual void StartMoving();
  virtual void OnHit(float damage, bool withSfx);
  virtual void Celebrate();
  virtual void Die();
  virtual void Stop();

  void SetSkin(int id);
  void SetHeadset(int id);
  void MoveToPos(const engine::Vector3& v);
  void PlayAnimState(CharacterAnimationState state, float speed = 1, float normalizedTime = 0, int layer = 0);
  void LookAt(engine::Transform* target, bool instant);
  void LookAt(const engine::Vector3& targetPos);
  void RevertMoveSpeedScale() { MoveSpeedScale = moveSpeedScale; }
  void Jump(float height);
  void ShowOffscreenIndicator(engine::Transform* canvas);
  void HideOffscreenIndicator();

 protected:
  virtual void OnAnimCallback(int state);
  virtual void MoveToRandomPos();
  // The per-physics-step movement (FixedUpdate calls the most-derived one).
  virtual void OnFixedStep();
  // The level this character plays in (the nearest SingleLevelController above it, else the
  // first live one).
  core::SingleLevelController* CurrentLevel() const;
  void ReportSound();
  static bool StageIsOver();
};

}  // namespace chars
