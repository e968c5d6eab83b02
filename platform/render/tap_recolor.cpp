/*
 * Moves an object's mesh to its next colour for each press whose camera ray hits a sphere around
 * the object; Update finds the hits and Next changes the colour.
 */
#include "platform/render/tap_recolor.h"

#include "platform/input/input.h"
#include "platform/object/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"

namespace engine {

namespace {
// Distance along the ray to the sphere, or -1 when it misses.
float RaySphere(const Ray& ray, const Vector3& centre, float radius) {
  const Vector3 oc = ray.origin - centre;
  // The quadratic leaves out the squared length of the direction, so the direction must have unit
  // length.
  const float b = glm::dot(oc, ray.direction);
  const float c = glm::dot(oc, oc) - radius * radius;
  const float disc = b * b - c;
  if (disc < 0) return -1;
  const float t = -b - std::sqrt(disc);
  // An origin inside the sphere counts as a hit at 0; a sphere wholly behind gives -1.
  return t >= 0 ? t : (-b + std::sqrt(disc) >= 0 ? 0.0f : -1.0f);
}
}  // namespace

void TapToRecolor::Update() {
  Camera* cam = Camera::main();
  if (!cam) return;
  for (const PointerEvent& e : Input::FrameEvents()) {
    if (e.phase != PointerPhase::Press) continue;
    if (RaySphere(cam->ScreenPointToRay(e.position), transform()->Position(), radius) >= 0) Next();
  }
}

void TapToRecolor::Next() {
  ++taps;
  auto* r = GetComponent<MeshRenderer>();
  if (!r || colors.empty()) return;
  // Starting from taps = 0 with three colours, the first hit picks index 1 and the third wraps to
  // 0.
  r->SetColor(colors[static_cast<size_t>(taps) % colors.size()]);
}

}  // namespace engine
