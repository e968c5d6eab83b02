// The camera rig of the "Game" scene: remembers where it stood when the scene started, moves
// and turns to placeholders, follows a character at a fixed offset, zooms by field of view and
// shakes. TransformFollow does the following itself, once per physics step.
#pragma once

#include "core/singleton.h"
#include "platform/animation/animation.h"
#include "platform/base/enum_info.h"
#include "platform/render/camera.h"

namespace core {

SP_ENUM(Vector3Axis, All = 0, X = 1, Y = 2, Z = 3, XY = 4, XZ = 5, YZ = 6)

class TransformFollow final : public engine::Component {
  SP_COMPONENT(TransformFollow)
 public:
  Vector3Axis FollowAxis = Vector3Axis::All;
  engine::Ref<engine::Transform> Target;
  float Stickiness = 0.5f;  // [Limit: 0..1] share of the gap closed per step
  engine::Vector3 Offset{0};

  void Fields(engine::FieldVisitor& v) override;
  void FixedUpdate() override;
};

class CameraController final : public Singleton<CameraController> {
  SP_COMPONENT(CameraController)
 public:
  engine::Ref<engine::Camera> GameCamera;
  engine::Ref<engine::Camera> UICamera;
  engine::Ref<engine::Transform> Tail;
  float minOrthoSize = 8;
  float minPerspectiveFOV = 35, maxPerspectiveFOV = 40;
  engine::Ref<engine::Animator> anim;
  engine::Ref<TransformFollow> followScript;
  engine::Vector3 startPos{0};
  engine::Vector3 startRotation{0};
  engine::Ref<engine::GameObject> followScriptObject;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  void Shake();
  void ChangeCamFOV(float fov, float duration, float delay = 0);
  void ChangeCameraColor(const engine::Color&) {}
  void ResetTransform();
  void FollowTarget(engine::Transform* target, bool centerTarget = false);
  void SetFollowOffset(const engine::Vector3& offset, float duration = 0);
  void SetFollowAxis(Vector3Axis axis);
  void ChangeCameraAngle(const engine::Vector3& euler);
  void MoveAndRotateTo(engine::Transform* placeholder, float duration, float delay = 0,
                       std::function<void()> callback = {}, bool onlyRotate = false);
  void CenterOnTarget(engine::Transform* target, Vector3Axis axis, const engine::Vector3& offset, float duration,
                      float delay = 0, std::function<void()> callback = {});
};

}  // namespace core
