/*
 * Checks how a camera converts between screen pixels, world points and rays, and which camera
 * counts as the main one. The expected numbers rest on a 540 x 960 target with its origin at the
 * top left, y pointing down, and z holding the distance in front of the camera. Conversions are
 * mostly tested as round trips, so an error in one direction shows up against the other.
 */
#include <gtest/gtest.h>

#include "tests/platform/render/render_fixture.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

using CameraTest = RenderTest;

TEST_F(CameraTest, ScreenAndWorldRoundTripForPerspectiveOrthographicAndViewportRects) {
  struct Case {
    const char* name;
    bool ortho;
    Vector4 rect;
  };
  // The rect is x, y, width and height as fractions of the target. With y pointing down, a y of
  // 0.5 and a height of 0.5 select the lower half.
  const Case cases[] = {{"perspective", false, {0, 0, 1, 1}},
                        {"orthographic", true, {0, 0, 1, 1}},
                        {"perspective, lower half viewport", false, {0, 0.5f, 1, 0.5f}}};
  // The points include two opposite corners and several depths. In the half viewport case (0, 0)
  // lies outside the camera's rect, and the round trip must still hold there.
  const Vector3 screenPoints[] = {{270, 480, 5}, {0, 0, 1}, {540, 960, 20}, {100, 800, 0.5f}};
  for (const Case& c : cases) {
    Camera* cam = MakeCamera({1, 6, -7}, {40, 20, 0}, c.ortho);
    cam->rect = c.rect;
    cam->orthographicSize = 4;
    for (const Vector3& s : screenPoints) {
      const Vector3 world = cam->ScreenToWorldPoint(s);
      // The tolerance grows with depth, from 0.002 up to z = 1 to 0.04 at z = 20.
      ExpectNear(cam->WorldToScreenPoint(world), s, 2e-3f * std::max(1.0f, s.z), c.name);
    }
    // And world -> screen -> world for points in front of the camera.
    const Vector3 world(2, 0.5f, 1);
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world)), world, 1e-3f, c.name);
    Destroy(cam->gameObject());
    Step();
  }
}

TEST_F(CameraTest, ScreenPixelsHaveTheirOriginTopLeftWithYDown) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  const Vector3 centre = cam->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 270, 1e-3);
  EXPECT_NEAR(centre.y, 480, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4) << "z is the distance in front of the camera";
  const Vector3 rightUp = cam->WorldToScreenPoint({1, 1, 10});
  EXPECT_GT(rightUp.x, 270) << "+X is to the right of a camera looking along +Z";
  EXPECT_LT(rightUp.y, 480) << "up in the world is up on screen, so a smaller y";
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -10}).z, 0) << "behind the camera";
}

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlaneAndPassesThroughThePixel) {
  for (bool ortho : {false, true}) {
    Camera* cam = MakeCamera({0, 8, -8}, {45, 0, 0}, ortho);
    const Ray centre = cam->ScreenPointToRay({270, 480});
    ExpectNear(centre.direction, cam->transform()->Forward(), 1e-4f, "the centre ray is the forward axis");
    EXPECT_NEAR(glm::length(centre.direction), 1, 1e-5);
    const Vector2 pixel(80, 900);
    const Ray r = cam->ScreenPointToRay(pixel);
    // Projecting the offset onto the forward axis gives the depth of the ray's origin. It must
    // equal the near distance even for a pixel off centre, in both projections.
    EXPECT_NEAR(glm::dot(r.origin - cam->transform()->Position(), cam->transform()->Forward()), cam->nearClipPlane, 1e-4);
    const Vector3 far = r.GetPoint(15);
    const Vector3 back = cam->WorldToScreenPoint(far);
    EXPECT_NEAR(back.x, pixel.x, 0.05) << (ortho ? "ortho" : "perspective");
    EXPECT_NEAR(back.y, pixel.y, 0.05) << (ortho ? "ortho" : "perspective");
    // Orthographic rays run parallel to the forward axis, so a lean to the left is expected in
    // perspective alone.
    if (!ortho) {
      EXPECT_LT(r.direction.x, 0) << "a pixel left of centre looks left";
    }
    Destroy(cam->gameObject());
    Step();
  }
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCameraElseTheFirst) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({}, {});
  Camera* tagged = MakeCamera({}, {});
  EXPECT_EQ(Camera::main(), first);
  tagged->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(), first);
  // The tagged camera is still disabled, so hiding the first one leaves no candidate and the
  // result is null.
  first->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
