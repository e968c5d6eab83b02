/*
 * Moves characters, plays their animations and switches their bodies between animated and ragdoll.
 * Commands such as MoveToPos, LookAt and Stop mostly just set CurrentState, moveDirection or
 * CurrentVelocity, and OnFixedStep turns these into motion on the next physics step, through the
 * CharacterController when one is enabled and by writing the transform otherwise. Animation
 * requests go from Character to the body's CharAnimController, which turns the ragdoll off before
 * it plays anything. Clip events come back through the callback that SetUp installs, so SetUp has
 * to run before OnAnimCallback can be reached that way. The edge-of-screen arrow works on its own
 * once it has been given a target.
 */
#include "characters/character.h"

#include <algorithm>
#include <cmath>

#include "characters/character_states.h"
#include "core/level_controller.h"
#include "core/live_avatar.h"
#include "core/single_level_controller.h"
#include "core/stage_controller.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/object/scene.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"

namespace chars {

using engine::Vector3;

namespace {
constexpr float kRadToDeg = 57.29578f;

// Compares the squared length, so vectors shorter than about 0.00001 count as zero.
bool IsZero(const Vector3& v) { return glm::dot(v, v) < 1e-10f; }

// Depth-first search that does not test t itself. An earlier child's whole subtree is searched
// before the next child, so with duplicate names the first in that order wins, not the shallowest.
engine::Transform* FindDescendant(engine::Transform* t, const std::string& name) {
  for (engine::Transform* child : t->Children()) {
    if (child->gameObject()->Name() == name) return child;
    if (engine::Transform* found = FindDescendant(child, name)) return found;
  }
  return nullptr;
}

Vector3 Gravity() {
  if (engine::PhysicsWorld* w = engine::PhysicsWorld::Current()) return w->Gravity();
  return engine::Physics::Gravity();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// CharAnimController

CharAnimController::CharAnimController() : characterAnims(kAnimationStateCount) {
  // Entries are indexed by the enum's value, which is how PlayAnim looks up the variant count.
  for (int i = 0; i < kAnimationStateCount; ++i)
    characterAnims[i].Name = "State " + engine::EnumName(static_cast<CharacterAnimationState>(i));
}

void CharAnimController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("anim", anim);
  v("characterAnims", characterAnims);
  v("ragdollColliders", ragdollColliders);
  v("ragdollRigids", ragdollRigids);
  v("rootRigid", rootRigid);
  v("refresh", refresh);
  v("AnimEvent", AnimEvent);
  v("CurrentAnim", CurrentAnim);
  v("CurrentTrigger", CurrentTrigger);
  v("Hand", Hand);
  v("ragdoll", ragdoll);
}

// Only empty links are filled in, so links set in the data take precedence over what is found on
// the body.
void CharAnimController::Awake() {
  if (!anim) anim = GetComponent<engine::Animator>();
  if (!AnimEvent) AnimEvent = GetComponent<AnimationEventController>();
  if (!ragdoll) ragdoll = GetComponent<engine::Ragdoll>();
  if (!Hand) Hand = FindDescendant(transform(), "Hand");
  if (refresh) {
    refresh = false;
    Refresh();
  }
}

engine::Ragdoll* CharAnimController::BodyRagdoll() {
  if (!ragdoll) ragdoll = GetComponent<engine::Ragdoll>();
  return ragdoll.Get();
}

// The lists are rebuilt from scratch, so calling this again leaves no duplicates. A
// CharacterController is also a Collider but is left out, because SetRagdollActive would otherwise
// turn the character's own mover into a trigger.
void CharAnimController::Refresh() {
  ragdollColliders.clear();
  ragdollRigids.clear();
  std::vector<engine::Rigidbody*> bodies;
  gameObject()->GetComponentsInChildren(bodies, true);
  for (engine::Rigidbody* b : bodies) ragdollRigids.emplace_back(b);
  std::vector<engine::Collider*> colliders;
  gameObject()->GetComponentsInChildren(colliders, true);
  for (engine::Collider* c : colliders)
    if (!dynamic_cast<engine::CharacterController*>(c)) ragdollColliders.emplace_back(c);
  SetRagdollActive(false);
}

void CharAnimController::PlayAnim(CharacterAnimationState state, float speed, float normalizedTime, int layer) {
  engine::Animator* a = anim.Get();
  if (!a) return;
  a->SetEnabled(true);
  // A trigger still pending from TriggerAnim could pull the animator out of the state about to be
  // played.
  if (!CurrentTrigger.empty()) a->ResetTrigger(CurrentTrigger);
  SetRagdollActive(false);
  const int s = static_cast<int>(state);
  // A state beyond the end of the list counts as having no variants, and variant 0 is played, just
  // as for a state with a single one.
  const int count = s >= 0 && s < static_cast<int>(characterAnims.size()) ? characterAnims[s].NumAnims : 0;
  const int variant = count > 1 ? engine::Random::Range(0, count) : 0;
  CurrentAnim = body_states::VariantName(s, variant);
  a->Play(CurrentAnim, layer, normalizedTime);
  a->SetSpeed(speed);
}

void CharAnimController::PlayAnim(const std::string& name, float speed, float normalizedTime, int layer) {
  engine::Animator* a = anim.Get();
  if (!a) return;
  a->SetEnabled(true);
  SetRagdollActive(false);
  if (!CurrentTrigger.empty()) a->ResetTrigger(CurrentTrigger);
  a->Play(name, layer, normalizedTime);
  a->SetSpeed(speed);
}

void CharAnimController::TriggerAnim(const std::string& trigger, float speed) {
  engine::Animator* a = anim.Get();
  if (!a) return;
  SetRagdollActive(false);
  // A trigger that is still pending is not set again, but the new speed applies either way.
  if (!a->IsTriggerSet(trigger)) {
    CurrentTrigger = trigger;
    a->SetTrigger(trigger);
  }
  a->SetSpeed(speed);
}

// The animator goes off first so that it no longer poses the bones when physics takes them over.
void CharAnimController::DisableAnimator(bool enableRagdoll) {
  if (engine::Animator* a = anim.Get()) a->SetEnabled(false);
  if (enableRagdoll) SetRagdollActive(true);
}

// Works in two ways. A body with a Ragdoll component leaves the parts to it; otherwise the
// collected colliders and rigidbodies are switched here one by one.
void CharAnimController::SetRagdollActive(bool active) {
  // The component is called only on a real change, but switching off still enables the animator
  // each time, which brings it back after DisableAnimator(false). A body with no animator returns
  // early and skips the rootRigid reset below.
  if (engine::Ragdoll* r = BodyRagdoll()) {
    // The body's Ragdoll owns the parts: it switches colliders, bodies and the animator.
    if (r->IsRagdollActive() != active) r->SetRagdollActive(active);
    if (!active && !anim.Get()) return;
    if (!active)
      if (engine::Animator* a = anim.Get()) a->SetEnabled(true);
  } else {
    // Animated parts are kinematic triggers, so they report contacts without pushing anything;
    // ragdoll parts are solid and simulated.
    for (auto& c : ragdollColliders)
      if (engine::Collider* col = c.Get()) col->SetIsTrigger(!active);
    for (auto& b : ragdollRigids) {
      if (engine::Rigidbody* body = b.Get()) {
        // Clearing both velocities makes the parts start from rest instead of carrying over old
        // motion.
        body->SetVelocity(Vector3(0));
        body->SetAngularVelocity(Vector3(0));
        body->SetIsKinematic(!active);
      }
    }
  }
  // The simulation may have left the root tilted, so it is set upright again for the animation.
  if (!active)
    if (engine::Rigidbody* root = rootRigid.Get()) root->transform()->SetLocalEulerAngles(Vector3(0));
}

// ---------------------------------------------------------------------------------------------
// HitBox

void HitBox::OnTriggerEnter(engine::Collider* other) {
  if (OnHit.empty() || !other) return;
  // Handlers may add handlers; iterate over a copy.
  auto handlers = OnHit;
  // Calling an empty std::function would throw, so empty entries are skipped.
  for (auto& h : handlers)
    if (h) h(gameObject(), other->gameObject());
}

// ---------------------------------------------------------------------------------------------
// OffscreenIndicator

void OffscreenIndicator::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("Target", Target);
  v("margin", margin);
}

// Deactivates the whole object, which also stops LateUpdate, so the arrow stays hidden until the
// object is activated again.
void OffscreenIndicator::Hide() { gameObject()->SetActive(false); }

// Projects the target to the screen, hides the arrow while the target is visible, and otherwise
// clamps the point to the screen edge and turns the arrow outwards.
void OffscreenIndicator::LateUpdate() {
  engine::Transform* t = Target.Get();
  engine::Camera* cam = engine::Camera::main();
  auto* rect = GetComponent<engine::RectTransform>();
  if (!t || !cam || !rect) return;
  engine::Transform* parent = transform()->Parent();
  auto* parentRect = parent ? parent->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  if (!parentRect) return;
  const engine::Vector4 px = cam->PixelRect();
  Vector3 s = cam->WorldToScreenPoint(t->Position());
  const engine::Vector2 centre(px.x + px.z * 0.5f, px.y + px.w * 0.5f);
  engine::Vector2 p(s.x, s.y);
  // Mirrors the point through the centre: with the centre at x = 540, a point at 700 becomes 380.
  if (s.z < 0) p = centre - (p - centre);  // behind the camera: point the other way
  const bool onScreen = s.z > 0 && p.x >= px.x && p.x <= px.x + px.z && p.y >= px.y && p.y <= px.y + px.w;
  // The children are toggled, not this object, because an inactive object would get no LateUpdate
  // to show the arrow again.
  for (engine::Transform* child : transform()->Children())
    if (child->gameObject()->ActiveSelf() == onScreen) child->gameObject()->SetActive(!onScreen);
  if (onScreen) return;
  // Capping the margin at a quarter of the smaller side keeps each clamp's lower bound below its
  // upper one. A 540 by 960 view keeps the default 60; a view 100 wide gets 25.
  const float m = std::min(margin, std::min(px.z, px.w) * 0.25f);
  p.x = std::clamp(p.x, px.x + m, px.x + px.z - m);
  p.y = std::clamp(p.y, px.y + m, px.y + px.w - m);
  rect->AnchoredPosition = parentRect->ScreenToLocal(p);
  // Measured from the centre to the clamped point. A point straight above gives 0 degrees, and one
  // straight to the right gives -90.
  const engine::Vector2 d = p - centre;
  // Screen y grows downwards; the arrow's art points up.
  transform()->SetLocalEulerAngles(Vector3(0, 0, std::atan2(-d.x, -d.y) * kRadToDeg));
}

// ---------------------------------------------------------------------------------------------
// Character

void Character::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("HitPoint", HitPoint);
  v("RigidRagdoll", RigidRagdoll);
  v("HitBox", HitBox);
  v("CenterHitBox", CenterHitBox);
  v("CurrentState", CurrentState);
  v("MoveSpeed", MoveSpeed);
  v("CurrentVelocity", CurrentVelocity);
  v("ragdoll", ragdoll);
  v("moveDirection", moveDirection);
  v("controller", controller);
  v("agent", agent);
  v("dialog", dialog);
  v("animController", animController);
  v("animEvents", animEvents);
  v("eHit", eHit);
  v("ePunchHit", ePunchHit);
  v("eCollideHit", eCollideHit);
  v("clac", clac);
  v("mapIndicator", mapIndicator);
  v("attackRange", attackRange);
  v("hitBoxRadius", hitBoxRadius);
  v("sfxHit", sfxHit);
  v("Type", CharType);
  v("MoveMode", MoveMode);
  v("Role", Role);
  v("moveSpeedScale", moveSpeedScale);
  v("MoveSpeedScale", MoveSpeedScale);
  v("IsOnGround", IsOnGround);
  v("movePos", movePos);
  v("moveRadius", moveRadius);
  v("eStep", eStep);
  v("IsActive", IsActive);
  v("isPosUpdated", isPosUpdated);
  v("rotationSpeed", rotationSpeed);
  v("speedUpRatio", speedUpRatio);
  v("joystickVector", joystickVector);
  v("angle", angle);
  v("deltaAngle", deltaAngle);
  v("moveSpeed", moveSpeed);
  v("osi", osi);
  v("osiTemplate", osiTemplate);
}

// MoveSpeedScale is the working value and moveSpeedScale the base it returns to, so a temporary
// boost is lost whenever the character is enabled again.
void Character::OnEnable() { MoveSpeedScale = moveSpeedScale; }

void Character::SetUp(bool withSkin) {
  CurrentState = CharacterState::Idle;
  if (CharAnimController* body = animController.Get()) {
    if (engine::Animator* a = body->Anim()) a->keepStateOnDisable = true;
    if (AnimationEventController* events = body->AnimEvent.Get()) {
      // The callback holds a Ref instead of a raw pointer, because the event controller may
      // outlive the character; once the character is gone, events are ignored.
      engine::Ref<Character> self(this);
      events->EventCallback = [self](int state) {
        if (Character* c = self.Get()) c->OnAnimCallback(state);
      };
    }
  }
  if (withSkin) clac = GetComponent<core::CharacterLiveAssetController>();
}

void Character::SetSkin(int /*id*/) {
  if (!clac) clac = GetComponent<core::CharacterLiveAssetController>();
}

void Character::SetHeadset(int id) {
  if (!clac) clac = GetComponent<core::CharacterLiveAssetController>();
  if (core::CharacterLiveAssetController* c = clac.Get()) c->ApplyHeadset(id);
}

void Character::OnAnimCallback(int /*state*/) {}
void Character::StartMoving() { CurrentState = CharacterState::Move; }
void Character::OnHit(float /*damage*/, bool /*withSfx*/) {}

void Character::PlayAnimState(CharacterAnimationState state, float speed, float normalizedTime, int layer) {
  CharAnimController* body = animController.Get();
  if (!body) return;
  body->SetEnabled(true);
  body->PlayAnim(state, speed, normalizedTime, layer);
}

// Sets the direction that OnFixedStep steers by; only instant turns the character at once. The
// angle is measured from +z, so a target along +x gives 90 degrees.
void Character::LookAt(engine::Transform* target, bool instant) {
  if (!target) return;
  Vector3 d = target->Position() - transform()->Position();
  // Normalizing a vector of almost no length would give NaN, so a target at the character's own
  // position yields a zero direction.
  moveDirection = glm::length(d) < 0.00001f ? Vector3(0) : glm::normalize(d);
  if (instant) {
    angle = std::atan2(moveDirection.x, moveDirection.z) * kRadToDeg;
    transform()->SetLocalEulerAngles(Vector3(0, angle, 0));
  }
}

void Character::LookAt(const Vector3& targetPos) {
  Vector3 d = targetPos - transform()->Position();
  moveDirection = glm::length(d) < 0.00001f ? Vector3(0) : glm::normalize(d);
}

// Drops a pending trigger so that it cannot start another animation over the win. No win animation
// is played here.
void Character::Celebrate() {
  if (CharAnimController* body = animController.Get())
    if (engine::Animator* a = body->Anim(); a && !body->CurrentTrigger.empty()) a->ResetTrigger(body->CurrentTrigger);
  CurrentState = CharacterState::Win;
  CurrentVelocity = Vector3(0);
  if (engine::GameObject* d = dialog.Get()) d->SetActive(false);
}

// Adds to the present vertical speed instead of replacing it. With gravity at -9.81, a height of 1
// adds sqrt(29.43), about 5.4 m/s. Gravity must point down and height must not be negative, or the
// root is NaN.
void Character::Jump(float height) { CurrentVelocity.y += std::sqrt(height * -3.0f * Gravity().y); }

// Only the controller is switched off; CurrentState is left as it was.
void Character::Die() {
  if (engine::CharacterController* c = controller.Get()) c->SetEnabled(false);
}

// Stunned also makes MoveToPos and MoveToRandomPos refuse new destinations until the state
// changes.
void Character::Stop() {
  CurrentState = CharacterState::Stunned;
  CurrentVelocity = Vector3(0);
}

void Character::ShowOffscreenIndicator(engine::Transform* canvas) {
  OffscreenIndicator* tpl = osiTemplate.Get();
  if (!tpl || !canvas) return;
  OffscreenIndicator* made = engine::Instantiate(tpl, canvas);
  if (!made) return;
  // The copy is activated explicitly because the template may be kept inactive in the scene.
  made->gameObject()->SetActive(true);
  made->Target = transform();
  osi = made;
}

void Character::HideOffscreenIndicator() {
  if (OffscreenIndicator* o = osi.Get()) o->Hide();
}

core::SingleLevelController* Character::CurrentLevel() const {
  if (auto* own = GetComponentInParent<core::SingleLevelController>()) return own;
  // The level controller's current level is tried before the scene-wide search.
  if (core::LevelController* lc = core::LevelController::Instance())
    if (core::SingleLevelController* l = lc->Level.Get()) return l;
  return engine::GameObject::FindObjectOfType<core::SingleLevelController>();
}

void Character::ReportSound() {
  if (core::SingleLevelController* level = CurrentLevel()) level->PlaySound(nullptr, this);
}

bool Character::StageIsOver() {
  core::StageController* stage = core::StageController::Instance();
  // Without a stage controller the stage counts as still running.
  return stage && stage->IsOver;
}

void Character::MoveToRandomPos() {
  if (CurrentState == CharacterState::Stunned || CurrentState == CharacterState::Die || StageIsOver()) return;
  movePos = transform()->Position();
  // The angle is drawn once but the radius separately for x and z, so the offset need not lie
  // exactly in the direction theta.
  const float theta = engine::Random::Range(0.0f, 2.0f * engine::kPi);
  movePos.x += std::sin(theta) * moveRadius.RandomValue();
  movePos.z += std::cos(theta) * moveRadius.RandomValue();
  MoveToPos(movePos);
  // MoveToPos reports a sound only on entering Move; this reports one for each new random
  // destination, even while already running.
  ReportSound();
  if (engine::ParticleSystem* p = eStep.Get()) p->Play();
}

// Starts or redirects a run. The position is used only by an enabled agent; without one, this just
// enters Move, and moveDirection decides where the character goes.
void Character::MoveToPos(const Vector3& v) {
  if (CurrentState == CharacterState::Stunned) return;
  if (engine::NavMeshAgent* a = agent.Get(); a && a->Enabled()) {
    a->SetDestination(v);
    a->SetStopped(false);
    // MoveSpeedScale is not part of the agent's speed, unlike the speeds worked out in
    // OnFixedStep.
    a->Speed = speedUpRatio * MoveSpeed;
    isPosUpdated = false;
  }
  // Only entering Move starts the clip, so a new destination during a run does not restart the
  // animation.
  if (CurrentState != CharacterState::Move) {
    CurrentState = CharacterState::Move;
    PlayAnimState(CharacterAnimationState::Run, 1, 0, 0);
    ReportSound();
    if (engine::ParticleSystem* p = eStep.Get()) p->Play();
  }
}

// Takes one of two paths: an enabled CharacterController gets a velocity with gravity, while any
// other character in the Move state is turned and shifted directly through its transform.
void Character::OnFixedStep() {
  const float dt = engine::Time::DeltaTime();
  engine::Transform* t = transform();
  engine::CharacterController* cc = controller.Get();
  if (cc && cc->Enabled()) {
    IsOnGround = cc->IsGrounded();
    // Clears the fall speed on the ground, so that it does not build up while the character
    // stands.
    if (IsOnGround && CurrentVelocity.y < 0) CurrentVelocity.y = 0;
    if (!IsZero(moveDirection)) {
      const engine::Quaternion want = engine::LookRotation(moveDirection, engine::vec3::up);
      // The share of the remaining turn made in this step: a speed of 9 and a step of 0.02 s give
      // 0.18. The clamp prevents overshoot on long steps.
      const float f = std::clamp(rotationSpeed * dt, 0.0f, 1.0f);
      engine::Quaternion from = t->Rotation();
      if (glm::dot(from, want) < 0) from = -from;  // the short way round
      t->SetRotation(glm::normalize(glm::lerp(from, want, f)));
    }
    // Replaces the whole velocity, y included, so vertical speed is not carried from step to step
    // while moving.
    if (CurrentState == CharacterState::Move) CurrentVelocity = t->Forward() * MoveSpeed * MoveSpeedScale * speedUpRatio;
    CurrentVelocity.y += Gravity().y * 0.5f;
    cc->Move(CurrentVelocity * dt);
    return;
  }
  if (CurrentState != CharacterState::Move) return;
  // Treats moveDirection as stick input in the character's own frame. When it is zero, both the
  // turn and the speed below come out as zero, so a character driven by its agent is not pushed
  // from here.
  joystickVector = t->Forward() * moveDirection.z + t->Right() * moveDirection.x;
  const float target = std::atan2(moveDirection.x, moveDirection.z) * kRadToDeg;
  const float current = t->LocalEulerAngles().y;
  // Brings the difference into -180 to 180 so that the turn takes the short way. From 170 to -170
  // the raw value is -340, which becomes 20.
  float d = std::fmod(target - current, 360.0f);
  if (d < 0) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  // Slows the character while it faces away from its goal: 1 when aligned, 0.5 at 45 degrees off,
  // 0 from 90 degrees on.
  deltaAngle = 1.0f - std::min(std::fabs(d) / 90.0f, 1.0f);
  const float jl2 = glm::dot(joystickVector, joystickVector);
  // The squared stick length scales the turn, so half a push turns at a quarter of the rate. A
  // full push with speed 9 and a 0.02 s step covers 3.6 of 20 degrees.
  const float heading = current + d * std::clamp(dt * rotationSpeed * jl2, 0.0f, 1.0f);
  t->SetLocalEulerAngles(Vector3(0, heading, 0));
  angle = heading;
  moveSpeed = MoveSpeed * deltaAngle * std::sqrt(jl2) * MoveSpeedScale * speedUpRatio;
  Vector3 fwd = t->Forward();
  if (!IsZero(fwd)) fwd = glm::normalize(fwd);
  t->SetPosition(t->Position() + fwd * dt * moveSpeed);
}

}  // namespace chars
