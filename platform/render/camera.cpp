/*
 * Tracks the enabled cameras and converts between world positions, viewport fractions and
 * framebuffer pixels. The pixel conversions all start from PixelRect. The matrices target OpenGL,
 * whose eye looks down -Z, while the point conversions do their own arithmetic in an eye space
 * looking down +Z. A change to the projection therefore has to be made in both.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/object/game_object.h"

namespace engine {

namespace {
// Holds plain pointers without owning them, so a camera has to leave the list through OnDisable
// before it is destroyed.
std::vector<Camera*>& CameraList() {
  static std::vector<Camera*> v;
  return v;
}
}  // namespace

void Camera::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("orthographic", orthographic);
  v("fieldOfView", fieldOfView);
  v("orthographicSize", orthographicSize);
  v("nearClipPlane", nearClipPlane);
  v("farClipPlane", farClipPlane);
  v("clearFlags", clearFlags);
  v("backgroundColor", backgroundColor);
  v("depth", depth);
  v("rect", rect);
  v("cullingMask", cullingMask);
}

void Camera::OnEnable() { CameraList().push_back(this); }
void Camera::OnDisable() { std::erase(CameraList(), this); }

// Searches in enabling order, so among several tagged cameras the one enabled first wins; depth
// plays no part.
Camera* Camera::main() {
  for (Camera* c : CameraList())
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return CameraList().empty() ? nullptr : CameraList().front();
}
const std::vector<Camera*>& Camera::AllCameras() { return CameraList(); }

// Returns x, y, width, height. The one-pixel minimum keeps Aspect and the conversions from
// dividing by zero when the rect or window has no size.
Vector4 Camera::PixelRect() const {
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  return {rect.x * w, rect.y * h, std::max(1.0f, rect.z * w), std::max(1.0f, rect.w * h)};
}

float Camera::Aspect() const {
  const Vector4 r = PixelRect();
  return r.z / r.w;
}

Matrix4 Camera::ViewMatrix() const {
  // Pose without scale; then flip Z, since GL eyes look down -Z and ours look down +Z.
  const Transform* t = transform();
  const Matrix4 pose = glm::translate(Matrix4(1), t->Position()) * glm::toMat4(t->Rotation());
  // A point 5 units ahead has z = 5 after the inverse pose and -5 after the flip.
  return glm::scale(Matrix4(1), Vector3(1, 1, -1)) * glm::inverse(pose);
}

Matrix4 Camera::ProjectionMatrix() const {
  const float aspect = Aspect();
  if (orthographic) {
    // A size of 5 with aspect 2 shows 20 by 10 units.
    const float hh = orthographicSize, hw = orthographicSize * aspect;
    return glm::ortho(-hw, hw, -hh, hh, nearClipPlane, farClipPlane);
  }
  return glm::perspective(fieldOfView * kDeg2Rad, aspect, nearClipPlane, farClipPlane);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const Vector4 r = PixelRect();
  // Maps the viewport to -1..1: pixel 600 of an 800-wide viewport at x = 0 gives 0.5. The y line
  // is reversed because pixels count downwards.
  const float nx = (screen.x - r.x) / r.z * 2 - 1;
  const float ny = 1 - (screen.y - r.y) / r.w * 2;
  // The eye-space point at distance z in front: x, y from the inverse projection at that depth.
  Vector3 eye;
  if (orthographic) {
    eye = {nx * orthographicSize * Aspect(), ny * orthographicSize, screen.z};
  } else {
    const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    eye = {nx * tanHalf * Aspect() * screen.z, ny * tanHalf * screen.z, screen.z};
  }
  // Our eye space looks down +Z: undo only the pose.
  const Transform* t = transform();
  return t->Position() + t->Rotation() * eye;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Transform* t = transform();
  const Vector3 eye = glm::inverse(t->Rotation()) * (world - t->Position());
  const Vector4 r = PixelRect();
  float nx, ny;
  if (orthographic) {
    nx = eye.x / (orthographicSize * Aspect());
    ny = eye.y / orthographicSize;
  } else {
    const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // Avoids dividing by zero in the camera's own plane. Points behind keep a negative z and come
    // out mirrored, so callers must check the returned z.
    const float z = std::fabs(eye.z) > 1e-6f ? eye.z : 1e-6f;
    nx = eye.x / (z * tanHalf * Aspect());
    ny = eye.y / (z * tanHalf);
  }
  return {r.x + (nx + 1) * 0.5f * r.z, r.y + (1 - ny) * 0.5f * r.w, eye.z};
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
  const Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  if (orthographic) return {nearPoint, transform()->Forward()};
  // Two depths one unit apart on the same pixel give the perspective direction; orthographic rays
  // are all parallel to forward.
  const Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1});
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  const Vector4 r = PixelRect();
  return ScreenToWorldPoint({r.x + viewport.x * r.z, r.y + viewport.y * r.w, viewport.z});
}

}  // namespace engine
