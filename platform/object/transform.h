// Transform: position, rotation and scale of an object relative to its parent, and the
// hierarchy. World matrices are cached and recomputed when the object or an ancestor moves.
// Every change bumps the transform's version, which physics and navigation use to take up
// positions that game code wrote directly (tweens, teleports, jumps).
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/object/component.h"

namespace engine {

class Scene;

enum class Space { World, Self };

class Transform final : public Component {
  SP_COMPONENT(Transform)

 public:
  Transform() = default;

  // ---- local ----
  const Vector3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }  // [Units: deg]
  void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
  const Vector3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);

  // ---- world ----
  Vector3 Position() const;
  void SetPosition(const Vector3& p);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 EulerAngles() const { return QuatToEuler(Rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(EulerToQuat(degrees)); }
  Vector3 LossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 Forward() const { return Rotation() * vec3::forward; }
  Vector3 Right() const { return Rotation() * vec3::right; }
  Vector3 Up() const { return Rotation() * vec3::up; }
  void SetForward(const Vector3& f) { SetRotation(LookRotation(f, vec3::up)); }

  const Matrix4& LocalToWorld() const;
  Matrix4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  Vector3 TransformPoint(const Vector3& p) const { return Vector3(LocalToWorld() * Vector4(p, 1)); }
  Vector3 InverseTransformPoint(const Vector3& p) const { return Vector3(WorldToLocal() * Vector4(p, 1)); }
  Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void LookAt(const Vector3& worldPoint, const Vector3& up = vec3::up);

  // ---- hierarchy ----
  Transform* Parent() const { return parent_; }
  // worldPositionStays keeps the world pose; otherwise the local values are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_[index]; }
  const std::vector<Transform*>& Children() const { return children_; }
  // Direct child by name, or a path of names separated by '/'. nullptr when absent.
  Transform* Find(const std::string& nameOrPath) const;
  bool IsChildOf(const Transform* ancestor) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(ChildCount()); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }

  // Bumped on every change of this transform or an ancestor.
  uint64_t Version() const { return version_; }
  // Bumped whenever any transform anywhere changes its parent: systems that cache what lies
  // above an object (the body a collider moves with) redo that only when this has moved.
  static uint64_t HierarchyRevision() { return hierarchyRevision_.load(std::memory_order_relaxed); }
  static void BumpHierarchyRevision() { hierarchyRevision_.fetch_add(1, std::memory_order_relaxed); }

  void Fields(FieldVisitor& v) override;

 private:
  friend class GameObject;
  friend class Cloner;
  friend class Lifecycle;
  friend GameObject* CloneTree(const GameObject*, Scene*, Transform*);
  void MarkDirty();
  void DetachFromParent();

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Matrix4 localToWorld_{1};
  mutable bool dirty_ = true;
  uint64_t version_ = 1;
  static inline std::atomic<uint64_t> hierarchyRevision_{0};
};

}  // namespace engine
