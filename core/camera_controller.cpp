/*
 * Moves the camera rig in two ways: tweens that bring it to a given place, angle or field of view,
 * and a follower that pulls its own transform toward a target plus an offset. CameraController
 * steers the follower by writing its Target, Offset and FollowAxis. FollowTarget derives the
 * offset from where the rig stands at that moment, so the rig has to be in place before the call.
 * Awake records the pose that ResetTransform restores.
 */
#include "core/camera_controller.h"

#include <algorithm>

#include "platform/tween/tween.h"

namespace core {

using engine::Tweens;
using engine::Vector3;

void TransformFollow::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("FollowAxis", FollowAxis);
  v("Target", Target);
  v("Stickiness", Stickiness);
  v("Offset", Offset);
}

void TransformFollow::FixedUpdate() {
  engine::Transform* target = Target.Get();
  if (!target) return;
  const Vector3 targetPos = target->Position();
  // Following on all axes lands exactly on target plus offset; Stickiness only acts in the cases
  // below.
  if (FollowAxis == Vector3Axis::All) {
    transform()->SetPosition(targetPos + Offset);
    return;
  }
  const Vector3 pos = transform()->Position();
  // Starting from the current position leaves the axes that are not followed unchanged.
  Vector3 goal = pos;
  switch (FollowAxis) {
    case Vector3Axis::X: goal.x = targetPos.x + Offset.x; break;
    case Vector3Axis::Y: goal.y = targetPos.y + Offset.y; break;
    case Vector3Axis::Z:
      // This writes the field itself, so both offsets stay 0 after a later change of axis until a
      // new offset is set.
      Offset.x = Offset.y = 0;
      goal.z = targetPos.z + Offset.z;
      break;
    case Vector3Axis::XY:
      goal.x = targetPos.x + Offset.x;
      goal.y = targetPos.y + Offset.y;
      break;
    case Vector3Axis::XZ:
      Offset.y = 0;
      goal.x = targetPos.x + Offset.x;
      goal.z = targetPos.z + Offset.z;
      break;
    case Vector3Axis::YZ:  // never used by the game: follows y and z like the others would
      goal.y = targetPos.y + Offset.y;
      goal.z = targetPos.z + Offset.z;
      break;
    default: break;
  }
  // At 0.5 a gap of 8 shrinks to 4, then 2, then 1. The clamp keeps a share above 1 from
  // overshooting and a negative one from moving away.
  const float s = std::clamp(Stickiness, 0.0f, 1.0f);
  transform()->SetPosition(pos + s * (goal - pos));
}

void CameraController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("GameCamera", GameCamera);
  v("UICamera", UICamera);
  v("Tail", Tail);
  v("minOrthoSize", minOrthoSize);
  v("minPerspectiveFOV", minPerspectiveFOV);
  v("maxPerspectiveFOV", maxPerspectiveFOV);
  v("anim", anim);
  v("followScript", followScript);
}

void CameraController::Awake() {
  // Only the instance that registers goes on to record the starting pose.
  if (!RegisterInstance()) return;
  startPos = transform()->Position();
  startRotation = transform()->LocalEulerAngles();
}

void CameraController::Shake() {
  engine::Animator* a = anim.Get();
  if (!a) return;
  a->SetEnabled(true);
  a->Play("Shake", 0, 0);
}

void CameraController::ChangeCamFOV(float fov, float duration, float delay) {
  engine::Camera* cam = GameCamera.Get();
  if (!cam) return;
  // The tween may outlive the camera, so its callbacks hold a Ref and test it on each call.
  engine::Ref<engine::Camera> ref(cam);
  Tweens::ValueFrom(
      cam->gameObject(), [ref] { return ref ? ref->fieldOfView : 0.0f; }, fov, duration,
      [ref](float v) {
        if (ref) ref->fieldOfView = v;
      })
      .SetDelay(delay);
}

void CameraController::ResetTransform() {
  // Cancelling comes first, as a tween still running would carry the rig away from the restored
  // pose.
  Tweens::Cancel(gameObject());
  transform()->SetPosition(startPos);
  transform()->SetLocalEulerAngles(startRotation);
}

// Keeps the rig's present distance: a rig at z -10 and a target at z 2 give an offset of -12.
// Centring moves the rig to the target's x first, so the x offset becomes 0. A null target stops
// the following and leaves the offset as it was.
void CameraController::FollowTarget(engine::Transform* target, bool centerTarget) {
  TransformFollow* follow = followScript.Get();
  if (target && centerTarget) {
    Vector3 p = transform()->Position();
    p.x = target->Position().x;
    transform()->SetPosition(p);
  }
  if (!follow) return;
  follow->Target = target;
  if (target) follow->Offset = transform()->Position() - target->Position();
}

void CameraController::SetFollowOffset(const Vector3& offset, float duration) {
  TransformFollow* follow = followScript.Get();
  if (!follow) return;
  if (duration <= 0) {
    follow->Offset = offset;
    return;
  }
  // A proxy object carries the offset so that an ordinary move tween can animate it.
  // At the scene root: under the rig it would move with the rig between steps.
  if (!followScriptObject) followScriptObject = engine::GameObject::Create("Follow Offset");
  engine::Transform* proxy = followScriptObject->transform();
  // Ends an earlier offset change, then starts the proxy at the offset in use, so a call made
  // halfway through a change continues without a jump.
  Tweens::Cancel(proxy);
  proxy->SetPosition(follow->Offset);
  engine::Ref<TransformFollow> followRef(follow);
  engine::Ref<engine::Transform> proxyRef(proxy);
  Tweens::Move(proxy, offset, duration).SetOnUpdate([followRef, proxyRef](float) {
    if (followRef && proxyRef) followRef->Offset = proxyRef->Position();
  });
}

void CameraController::SetFollowAxis(Vector3Axis axis) {
  if (TransformFollow* follow = followScript.Get()) follow->FollowAxis = axis;
}

void CameraController::ChangeCameraAngle(const Vector3& euler) { Tweens::RotateLocal(transform(), euler, 0.5f); }

void CameraController::MoveAndRotateTo(engine::Transform* placeholder, float duration, float delay,
                                       std::function<void()> callback, bool onlyRotate) {
  if (!placeholder) return;
  if (duration == 0) {
    transform()->SetPosition(placeholder->Position());
    transform()->SetLocalEulerAngles(placeholder->LocalEulerAngles());
    return;
  }
  if (!onlyRotate)
    Tweens::Move(transform(), placeholder->Position(), duration).SetDelay(delay).SetEase(engine::Ease::OutQuad);
  // The turn runs with or without onlyRotate, so the callback hangs on it rather than on the move.
  Tweens::RotateLocal(transform(), placeholder->LocalEulerAngles(), duration)
      .SetDelay(delay)
      .SetEase(engine::Ease::OutQuad)
      .SetOnComplete(std::move(callback));
}

void CameraController::CenterOnTarget(engine::Transform* target, Vector3Axis axis, const Vector3& offset,
                                      float duration, float delay, std::function<void()> callback) {
  if (!target) return;
  // Read once: a target that moves during the tween is not tracked.
  const Vector3 t = target->Position();
  if (duration == 0) {
    transform()->SetPosition(t + offset);
    return;
  }
  if (axis != Vector3Axis::XZ && axis != Vector3Axis::X) return;
  // The x tween runs for both accepted axes and so carries the callback. A target at x 3 with an
  // offset of 1 brings the rig to x 4; its height stays the same.
  Tweens::MoveX(transform(), t.x + offset.x, duration)
      .SetDelay(delay)
      .SetEase(engine::Ease::OutQuad)
      .SetOnComplete(std::move(callback));
  if (axis == Vector3Axis::XZ)
    Tweens::MoveZ(transform(), t.z + offset.z, duration).SetDelay(delay).SetEase(engine::Ease::OutQuad);
}

}  // namespace core
