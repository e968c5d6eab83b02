// Camera: how a view of the world maps onto the screen.
//
// Perspective (fieldOfView, vertical, degrees) or orthographic (orthographicSize = half the
// view's height in world units). The camera looks along its transform's +Z with +Y up.
// Screen positions use the engine's pixel convention (platform/input/input.h): framebuffer
// pixels, origin at the top-left, y down. The viewport rect is in fractions of the screen, from
// the top-left too. Cameras draw in order of `depth` (lowest first).
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/object/component.h"

namespace engine {

struct Ray {
  Vector3 origin{0};
  Vector3 direction{0, 0, 1};  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };

class Camera final : public Component {
  SP_COMPONENT(Camera)
 public:
  bool orthographic = false;
  float fieldOfView = 60;        // [Units: deg] vertical
  float orthographicSize = 5;    // [Units: m] half height
  float nearClipPlane = 0.3f;    // [Units: m]
  float farClipPlane = 1000;     // [Units: m]
  CameraClear clearFlags = CameraClear::Sky;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  float depth = 0;
  Vector4 rect{0, 0, 1, 1};      // x, y (from the top-left), width, height [Limit: 0..1]
  int32_t cullingMask = -1;      // layers drawn (bit per layer)

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
  static Camera* main();
  // Enabled cameras, in order of enabling.
  static const std::vector<Camera*>& AllCameras();

  // Viewport in pixels, top-left origin.
  Vector4 PixelRect() const;
  float Aspect() const;
  Matrix4 ViewMatrix() const;        // world to OpenGL eye space
  Matrix4 ProjectionMatrix() const;  // OpenGL clip space

  // (x px, y px, z = distance in front of the camera along its forward axis) -> world.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  // World -> (x px, y px, z = distance in front of the camera; negative behind it).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  // The ray from the near plane through the pixel, pointing into the scene.
  Ray ScreenPointToRay(const Vector2& screen) const;
  // Fractions of the viewport (0..1, top-left origin) -> world, like ScreenToWorldPoint.
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
};

}  // namespace engine
