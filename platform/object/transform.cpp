/*
 * Stores each pose as local values and derives world values from the chain of parents. World
 * setters convert to local space and end in the local setters, which call MarkDirty; the matrix is
 * rebuilt on the next read. Reparenting edits the child and root lists first, then the pose, then
 * the active state, and only then may run lifecycle handlers, so these see a finished hierarchy.
 */
#include "platform/object/transform.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/lifecycle.h"
#include "platform/object/scene.h"

namespace engine {

// A dirty transform must have only dirty descendants, as a clean child would go on returning a
// matrix built from the old parent. Two writes in a row raise the version from 1 to 3 but cost one
// rebuild at the next read.
void Transform::MarkDirty() {
  ++version_;
  if (dirty_) {
    // Children are already dirty when this is, but their versions must still move.
    for (Transform* c : children_) c->MarkDirty();
    return;
  }
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

// Scale applies first, then rotation, then translation: at local position (1,0,0) with scale 2 and
// no rotation, point (1,0,0) maps to (3,0,0) in the parent's space. Though const, a read may
// refresh the caches of this transform and its ancestors.
const Matrix4& Transform::LocalToWorld() const {
  if (dirty_) {
    Matrix4 local = glm::translate(Matrix4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1), localScale_);
    localToWorld_ = parent_ ? parent_->LocalToWorld() * local : local;
    dirty_ = false;
  }
  return localToWorld_;
}

Vector3 Transform::Position() const { return parent_ ? Vector3(LocalToWorld()[3]) : localPosition_; }

void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::Rotation() const {
  return parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::LossyScale() const {
  return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

void Transform::Translate(const Vector3& delta, Space space) {
  SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
  const Quaternion q = EulerToQuat(eulerDegrees);
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * Rotation());
  }
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
  SetRotation(LookRotation(worldPoint - Position(), up));
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Counts a transform as its own child, which is how SetParent refuses to attach an object to
// itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::Find(const std::string& nameOrPath) const {
  const size_t slash = nameOrPath.find('/');
  const std::string head = nameOrPath.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject()->Name() != head) continue;
    if (slash == std::string::npos) return c;
    // A dead end moves on to the next child of the same name: with two "Arm" children, "Arm/Hand"
    // finds the Hand under the second if the first has none.
    if (Transform* deeper = c->Find(nameOrPath.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    Scene* s = gameObject()->GetScene();
    if (!s) return 0;
    auto& roots = s->Roots();
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject()) - roots.begin());
  }
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // Clamped after the removal: of 4 siblings 3 remain, so index 9 becomes 3, the last place.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// Leaves the object in neither a child list nor the root list, with its matrix not yet marked
// dirty; SetParent does both afterwards.
void Transform::DetachFromParent() {
  if (!parent_) return;
  BumpHierarchyRevision();
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) {
    LogError("SetParent: '{}' cannot become a child of its own descendant '{}'", gameObject()->Name(),
             parent->gameObject()->Name());
    return;
  }
  BumpHierarchyRevision();
  const Vector3 worldPos = Position();
  const Quaternion worldRot = Rotation();
  const Vector3 worldScale = LossyScale();
  GameObject* go = gameObject();
  const bool wasActive = go->ActiveInHierarchy();

  if (parent_) {
    DetachFromParent();
  } else if (go->GetScene()) {
    go->GetScene()->RemoveRoot(go);
  }
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(this);
    if (parent->gameObject()->GetScene() != go->GetScene()) go->SetSceneRecursive(parent->gameObject()->GetScene());
  } else if (go->GetScene()) {
    go->GetScene()->AddRoot(go);
  }

  if (worldPositionStays) {
    // World scale 6 under a parent of 2 stores 3; an axis where the parent's scale is 0 stores 0
    // instead of dividing by it.
    const Vector3 ps = parent ? parent->LossyScale() : Vector3(1);
    localPosition_ = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent ? glm::normalize(glm::inverse(parent->Rotation()) * worldRot) : worldRot;
    localScale_ = Vector3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                          ps.z != 0 ? worldScale.z / ps.z : 0);
  }
  MarkDirty();

  // Runs even while handlers are suspended or the object is not live, so the active state stays
  // current and only the handlers below are skipped. A root counts as having an active parent.
  go->RefreshHierarchy(!parent || parent->gameObject()->ActiveInHierarchy());
  if (wasActive == go->ActiveInHierarchy() || Lifecycle::Suspended() || !Lifecycle::IsLive(go)) return;
  if (go->ActiveInHierarchy()) {
    Lifecycle::AwakeAndEnableTree(go);
  } else {
    Lifecycle::DisableTree(go);
  }
}

// The visitor gets the members themselves, bypassing the setters, so the dirty mark is set here,
// even after a visitor that only reads.
void Transform::Fields(FieldVisitor& v) {
  v("position", localPosition_);
  v("rotation", localRotation_);
  v("scale", localScale_);
  MarkDirty();
}

}  // namespace engine
