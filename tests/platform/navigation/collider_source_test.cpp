/*
 * Bakes a mesh from physics colliders instead of NavMeshBox pieces and checks which colliders
 * count. The surface's two layer masks pick ground and obstacles, and path lengths then show
 * whether a collider blocks the way. Colliders have to be in place before FinishPendingBakes runs.
 */
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "tests/platform/navigation/nav_fixture.h"

using namespace engine;
using nav_test::NavTest;

namespace {

// Layer numbers are bit positions in the masks, so layer 8 is selected by 1 << 8.
constexpr int kGroundLayer = 8, kWallLayer = 9, kOtherLayer = 3;

// Places the object by its world position and leaves the scale alone, so size is in metres.
BoxCollider* AddBox(Transform* parent, int layer, const Vector3& center, const Vector3& size, bool trigger = false) {
  auto* go = GameObject::Create("Collider", parent);
  go->SetLayer(layer);
  go->transform()->SetPosition(center);
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize(size);
  box->SetIsTrigger(trigger);
  return box;
}

TEST_F(NavTest, StaticCollidersOnTheSurfaceLayersBakeAsGroundAndObstacles) {
  auto* level = GameObject::Create("Level");
  auto* surface = level->AddComponent<NavMeshSurface>();
  surface->Mode = NavMeshSurface::BakeMode::MainThread;
  surface->WalkableMask = 1 << kGroundLayer;
  surface->ObstacleMask = 1 << kWallLayer;
  AddBox(level->transform(), kGroundLayer, {0, -0.1f, 0}, {20, 0.2f, 20});
  AddBox(level->transform(), kWallLayer, {0, 1, 0.5f}, {12, 2, 1});
  AddBox(level->transform(), kWallLayer, {0, 1, -6}, {4, 2, 2}, /*trigger=*/true);
  AddBox(level->transform(), kOtherLayer, {0, 1, 6}, {4, 2, 2});
  auto* pillar = GameObject::Create("Pillar", level->transform());
  pillar->SetLayer(kWallLayer);
  pillar->transform()->SetPosition({7, 1, -3});
  auto* capsule = pillar->AddComponent<CapsuleCollider>();
  capsule->SetRadius(1);
  capsule->SetHeight(2);
  nav_->FinishPendingBakes();
  ASSERT_TRUE(surface->HasNavMesh());

  struct Case {
    const char* what;
    Vector3 from, to;
    float minLength, maxLength;
  };
  // Each route would cross its object in a straight line. The trigger spans x from -2 to 2 at z =
  // -6, so a length of 10 m there means it was ignored. The pillar sits on an 8 m line, and the
  // least length of 8.3 m demands a detour.
  const Case cases[] = {
      {"around the wall", {0, 0, -3}, {0, 0, 4}, 14, 20},
      {"straight through a trigger", {-5, 0, -6}, {5, 0, -6}, 9.9f, 10.1f},
      {"straight through a box on another layer", {-5, 0, 6}, {5, 0, 6}, 9.9f, 10.1f},
      {"around a capsule pillar", {7, 0, -7}, {7, 0, 1}, 8.3f, 11},
  };
  for (const Case& c : cases) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(c.from, c.to, path)) << c.what;
    EXPECT_GE(path.Length(), c.minLength) << c.what;
    EXPECT_LE(path.Length(), c.maxLength) << c.what;
  }
}

TEST_F(NavTest, CollidersAreIgnoredWithoutMasks) {
  auto* level = GameObject::Create("Level");
  level->AddComponent<NavMeshSurface>();
  // The same ground box as in the test above, but with the masks left at their defaults it must
  // not reach the bake.
  AddBox(level->transform(), kGroundLayer, {0, -0.1f, 0}, {20, 0.2f, 20});
  nav_->FinishPendingBakes();
  EXPECT_FALSE(NavMesh::HasNavMesh());
}

}  // namespace
