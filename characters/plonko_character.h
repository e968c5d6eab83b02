// The main character class: the player's character and every computer opponent.
//
// Set-up picks the shown body (one CharAnimController per PlonkoCharacterType; the empty
// entries are made on first use from the templates "Bodies/<Kind>", so a character only pays
// for the body it shows) and the movement mode. Steering comes from the touch input and the
// mini-games (HandleControl / OnRelease, the core::Steerable interface). Behaviours: blows and
// their resolution on clip event 0, deaths (once), tosses as a ragdoll, revival, the field's
// zones (FallZone, Goal, SafeZone) and hazards (chars::FieldHazard: bombs, obstacles), the timed
// shield, hand weapons and the computer's decide-and-chase loop.
//
// Frame: everything runs in FixedUpdate (tile approach, movement, agent arrival, the aggressive
// range test), in routines (release, random walk, decisions, the end after a death) and in
// trigger callbacks of the physics step.
#pragma once

#include <functional>
#include <vector>

#include "characters/character.h"
#include "core/asset_controller.h"
#include "core/steering.h"
#include "platform/tween/tween.h"

namespace chars {

SP_ENUM(PlonkoCharacterType, CameraMan = 0, CameraMan1 = 1, CameraMan2 = 2, CameraMan3 = 3, CameraMan4 = 4,
        CameraMan5 = 5, CameraMan6 = 6, KrovelHead1 = 7, KrovelSpider1 = 8, KrovelHead2 = 9, KrovelSpider2 = 10)

inline constexpr int kPlonkoCharacterTypeCount = 11;

// Something on the field that kills a character touching it (bombs, obstacles). Games put a
// component implementing this on the object carrying the tagged collider (or a parent).
class FieldHazard {
 public:
  virtual ~FieldHazard() = default;
  // A bomb going off.
  virtual void Boom() {}
  // An obstacle told that it hit someone.
  virtual void OnHit() {}
};

class PlonkoCharacter : public Character, public core::Steerable {
  SP_COMPONENT(PlonkoCharacter)
 public:
  using Callback = std::function<void()>;

  PlonkoCharacterType CharacterSkin = PlonkoCharacterType::CameraMan;
  engine::Ref<engine::Animator> animator;
  std::vector<engine::Ref<CharAnimController>> characterAnims;  // index = PlonkoCharacterType
  engine::Ref<engine::GameObject> indicator;
  engine::AssetRef<engine::AudioClip> sfxDie;
  engine::Ref<engine::ParticleSystem> eGroundConfetti;
  std::vector<int32_t> jumpStartFrames;  // [Units: frames at 30/s] per body
  std::vector<int32_t> jumpOnAirFrames;  // [Units: frames at 30/s] per body
  engine::Ref<engine::Component> fov;        // rectangular vision cone (seekers)
  engine::Ref<engine::Component> circleFOV;  // circular vision area
  std::vector<engine::Ref<engine::GameObject>> weapons;  // index = weapon id
  engine::Ref<engine::Transform> weaponContainer;
  engine::Ref<engine::GameObject> attackRangeCircle;
  engine::Ref<engine::GameObject> currentWeapon;
  core::Weapon weapon;
  engine::Vector3 rigidStartPos{0};
  engine::Ref<PlonkoCharacter> target;
  std::function<void(PlonkoCharacter*)> OnDeath;
  bool RelyingOnSafeZone = false;
  Callback onAttackCallback;
  Callback onFinishOffCallback;
  Callback onTurnBackCallback;
  Callback onTurnForwardCallback;
  Callback onJumpCallback;
  Callback onDieCallback;
  Callback onAttackFinishCallback;
  engine::Ref<engine::GameObject> shield;
  bool ShieldOn = false;
  float jumpHeight = 1.2f;  // [Units: m]
  engine::AnimationCurve jumpCurve;  // time curve of JumpTo; no keys: linear
  scene::Ranged::rfloat idleRange{0.2f, 2.0f};  // [Units: s]
  std::vector<engine::Collider*> surroundingColliders;
  Callback OnHitEvent;
  std::function<void(PlonkoCharacter*)> moveTileCallback;
  bool IsMovingToTile = false;
  int32_t ID = 0;
  bool IsAggressive = false;
  bool OnlyMoveForward = false;
  engine::Ref<chars::HitBox> Box;
  engine::Ref<engine::Transform> CurrentTile;  // the tile walked to or stood on
  float moveRatio = 1;  // [Units: m]
  engine::Vector3 nextPos{0};
  std::vector<engine::Ref<PlonkoCharacter>> listFeedTargets;
  int32_t chaseTargetIndex = -1;
  engine::Ref<engine::Transform> vision;
  int32_t rayMask = -1;  // layer mask of the attack tests
  engine::RaycastHit raycastHit;
  bool isHunting = false;
  engine::Vector3 nextAgentPos{0};
  // Decoration that no game sets up (spectators): show the body at the start by itself.
  bool showBodyOnStart = false;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<PlonkoCharacter>& m);
  void Start() override;

  // ---- set-up and appearance ----
  void SetUp(bool withSkin) override;
  void ApplySkin();
  void SetIndicatorActive(bool isActive);
  void TakeObject(engine::Transform* candyCore);
  // The body of `kind`, made from "Bodies/<Kind>" on first use; null when it cannot be made.
  CharAnimController* Body(PlonkoCharacterType kind);

  // ---- steering ----
  void HandleControl(const engine::Vector2& movement) override;
  void OnRelease(float delay) override;
  void MoveDelay(float delay, const engine::Vector2& movement);
  void MoveToTile(std::function<void(PlonkoCharacter*)> callback);
  void JumpTo(const engine::Vector3& pos, std::function<void()> callback = {});

  // ---- animation commands ----
  virtual void Stand();
  virtual void Attack(Callback onHitCallback, Callback onFinishCallback);
  virtual void FinishOff(std::function<void()> callback);
  virtual void Run();
  virtual void TurnBack(Callback callback);
  virtual void TurnForward(Callback callback);
  virtual void Jump(Callback callback);
  using Character::Jump;
  virtual void Victory();
  virtual void Die(Callback callback);
  using Character::Die;
  virtual void NextMove();

  // ---- behaviours ----
  void Attack(PlonkoCharacter* targetCharacter);
  void CheckAndAttackTarget();
  void GetHit(const engine::Vector3& tossForce, bool useDieAnim);
  void OnStunned();
  void Toss(const engine::Vector3& force);
  void UnToss(bool resetPosition);
  void OnCollideHit(const engine::Vector3& force);
  void Revive(bool resetPosition);
  void Celebrate() override;
  void ActivateShieldOn(float shieldTime);
  void DisableShield();
  void GetWeaponReady(int id);
  void ScaleRangeCircle(float scale);
  void SetChaseTargets(const std::vector<PlonkoCharacter*>& list);
  void AddFeedTarget(PlonkoCharacter* c);

  void OnTriggerEnter(engine::Collider* other) override { OnTriggerEntered(other); }
  void OnTriggerExit(engine::Collider* other) override;

 protected:
  void OnAnimCallback(int state) override;
  void OnFixedStep() override;
  virtual void OnTriggerEntered(engine::Collider* other);
  void OnBoxHit(engine::GameObject* self, engine::GameObject* other);

  engine::Routine CoOnReleaseDelay(float delay);
  engine::Routine CoMoveDelay(float delay, engine::Vector2 movement);
  engine::Routine CoRandomMove();
  engine::Routine CoDecide();
  engine::Routine CoOnEnd();
  engine::Routine CoToss(engine::Vector3 force);

 private:
  void ResolveBlow();
  void HitHazard(engine::GameObject* other);
  void AggressiveStep();
  bool IsValidPrey(PlonkoCharacter* c) const;
  int PickChaseTarget();
  bool IsPlayer() const { return CharType == CharacterType::Player; }

  bool boxHooked_ = false;
  engine::Ref<engine::Rigidbody> droppedRigid_;    // added at death, removed on revival
  engine::Ref<engine::Collider> droppedCollider_;  // added at death, removed on revival
};

// The character that owns a collider (the collider's object or one of its parents).
PlonkoCharacter* OwningCharacter(engine::Collider* collider);
PlonkoCharacter* OwningCharacter(engine::GameObject* object);

}  // namespace chars
