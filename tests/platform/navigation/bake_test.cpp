/*
 * Checks the bake from boxes to a live mesh: the status and hash of a direct bake, then the cache,
 * the triangulation and the queries through the navigation module. The direct tests fill a
 * NavMeshBakeInput by hand and need no engine, while the others build a level with the NavTest
 * fixture. Cache tests count started bakes and cache hits, so the number and order of levels built
 * in them matter. A level is destroyed and a step run before the next one is built, so that two
 * meshes are never live together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/navigation/nav_fixture.h"

using namespace engine;
using nav_test::Floor;
using nav_test::NavTest;
using nav_test::Wall;

namespace {

// Uses an identity matrix, so box coordinates are already world coordinates. Settings keep their
// defaults, and a caller changes them on the returned input.
NavMeshBakeInput BoxesInput(const std::vector<nav_test::Box>& boxes) {
  NavMeshBakeInput in;
  for (const auto& b : boxes)
    AppendNavBox(Matrix4(1), b.center, b.size, b.walkable ? kNavAreaWalkable : kNavAreaNotWalkable, in.mesh, in.areas);
  return in;
}

struct BakeCase {
  const char* name;
  std::vector<nav_test::Box> boxes;
  float cellSize;
  float maxSlopeDeg;
  NavBakeStatus expected;
};

class BakeStatusTest : public ::testing::TestWithParam<BakeCase> {};

// Each failure has its own status, so that a level author can be told what is wrong.
TEST_P(BakeStatusTest, ReportsWhyABakeGivesNoMesh) {
  NavMeshBakeInput in = BoxesInput(GetParam().boxes);
  in.settings.cellSize = GetParam().cellSize;
  in.settings.agentMaxSlope = GetParam().maxSlopeDeg;
  NavMeshData data;
  EXPECT_EQ(BakeNavMeshData(in, data), GetParam().expected);
  // Data and status must agree: bytes are present exactly when the status is Ok, so a failed bake
  // leaves nothing that could be loaded.
  EXPECT_EQ(data.bytes.empty(), GetParam().expected != NavBakeStatus::Ok);
}

// Obstacles alone are geometry without any walkable surface, which is a different answer from no
// geometry at all. The 0.5 m floor is walkable, but nothing of it remains once the agent's radius
// is kept off every edge.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BakeStatusTest,
    ::testing::Values(BakeCase{"Floor", {Floor()}, 0.15f, 45, NavBakeStatus::Ok},
                      BakeCase{"NoGeometry", {}, 0.15f, 45, NavBakeStatus::EmptyInput},
                      BakeCase{"OnlyObstacles", {Wall({0, 1, 0}, {4, 2, 4})}, 0.15f, 45, NavBakeStatus::NothingWalkable},
                      BakeCase{"ZeroCellSize", {Floor()}, 0, 45, NavBakeStatus::BadSettings},
                      BakeCase{"SlopeOfNinetyDegrees", {Floor()}, 0.15f, 90, NavBakeStatus::BadSettings},
                      BakeCase{"FloorTooSmallForTheAgent", {{{0, -0.1f, 0}, {0.5f, 0.2f, 0.5f}}}, 0.15f, 45,
                               NavBakeStatus::NothingWalkable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BakeInputTest, HashFollowsEveryPartOfTheInput) {
  const NavMeshBakeInput base = BoxesInput({Floor(), Wall({0, 1, 0}, {2, 2, 2})});
  // The second input is built from scratch, so equal hashes show that the contents count and not
  // where they are stored.
  EXPECT_EQ(HashBakeInput(base), HashBakeInput(BoxesInput({Floor(), Wall({0, 1, 0}, {2, 2, 2})})));
  NavMeshBakeInput moved = base;
  // A single vertex moved by 1 cm has to change the hash, or a cached mesh would be used for a
  // level it does not fit.
  moved.mesh.positions[3].x += 0.01f;
  NavMeshBakeInput area = base;
  area.areas[0] = kNavAreaNotWalkable;
  NavMeshBakeInput settings = base;
  settings.settings.agentRadius = 0.5f;
  for (const auto* other : {&moved, &area, &settings}) EXPECT_NE(HashBakeInput(base), HashBakeInput(*other));
}

TEST_F(NavTest, SameGeometryAgainComesFromTheCache) {
  const std::vector<nav_test::Box> level = {Floor(), Wall({2, 1, 2}, {1, 2, 3})};
  GameObject* first = BuildLevel(level);
  EXPECT_TRUE(NavMesh::HasNavMesh());
  EXPECT_EQ(nav_->Stats().bakesStarted, 1);
  Destroy(first);
  Step();
  EXPECT_FALSE(NavMesh::HasNavMesh());

  // The level replayed: same geometry, no new bake, a live mesh again.
  GameObject* replay = BuildLevel(level);
  auto* surface = replay->GetComponent<NavMeshSurface>();
  EXPECT_TRUE(surface->HasNavMesh());
  EXPECT_EQ(nav_->Stats().bakesStarted, 1);
  EXPECT_EQ(nav_->Stats().cacheHits, 1);
  NavMeshAgent* agent = MakeAgent({-5, 0, 2});
  ASSERT_TRUE(agent->SetDestination({5, 0, 2}));
  // The obstacle covers x from 1.5 to 2.5 and z from 0.5 to 3.5, across the straight 10 m line at
  // z = 2. Past its corners the route is about 6.7 + 1 + 2.9 = 10.6 m, even before the radius is
  // added.
  EXPECT_GT(agent->RemainingDistance(), 10.2f) << "the cached mesh still has the obstacle";

  // Another level: a real bake.
  Destroy(replay);
  Step();
  BuildLevel({Floor(12)});
  EXPECT_EQ(nav_->Stats().bakesStarted, 2);
  EXPECT_EQ(nav_->Stats().cacheHits, 1);
}

// Walkable area of the live triangulation, checking it stays on the 20 m floor at y = 0 and off
// the 4 m obstacle at the centre (when there is one).
float TriangulatedArea(bool withObstacle) {
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  NavMesh::CalculateTriangulation(vertices, indices);
  EXPECT_FALSE(indices.empty());
  EXPECT_EQ(indices.size() % 3, 0u);
  // Starts inside out, so the first vertex sets both ends. Without vertices the values stay at
  // their extremes and the bounds below fail.
  Vector3 lo(1e9f), hi(-1e9f);
  for (const Vector3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // Inside the floor, less the agent radius kept off its edges.
  EXPECT_GT(lo.x, -10.01f);
  EXPECT_LT(lo.x, -9.0f);
  EXPECT_LT(hi.x, 10.01f);
  EXPECT_GT(hi.x, 9.0f);
  EXPECT_GT(lo.z, -10.01f);
  EXPECT_LT(hi.z, 10.01f);
  EXPECT_NEAR(lo.y, 0, 0.03f) << "the mesh lies on the floor, not a cell above it";
  EXPECT_NEAR(hi.y, 0, 0.03f);
  float area = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    for (int k = 0; k < 3; ++k) {
      // The cast turns a negative index into a huge one, so one comparison catches both ends.
      // ASSERT macros cannot be used in a function that returns a value, hence the recorded
      // failure and the early return.
      if (static_cast<size_t>(indices[i + k]) >= vertices.size()) {
        ADD_FAILURE() << "index out of range";
        return 0;
      }
    }
    const Vector3 a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
    const Vector3 centre = (a + b + c) / 3.0f;
    if (withObstacle) {
      EXPECT_FALSE(std::fabs(centre.x) < 2 && std::fabs(centre.z) < 2) << "a triangle on the obstacle";
    }
    // Half the cross product of two edges on the XZ plane; the absolute value makes the winding
    // order irrelevant.
    area += 0.5f * std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
  }
  return area;
}

TEST_F(NavTest, TriangulationCoversTheFloorAndLeavesTheObstacleOut) {
  GameObject* open = BuildLevel({Floor()});
  const float floorArea = TriangulatedArea(false);
  // The limits allow between 0.35 and 0.75 m to be lost along each edge of the 20 m floor.
  EXPECT_GT(floorArea, 18.5f * 18.5f);
  EXPECT_LT(floorArea, 19.3f * 19.3f);
  Destroy(open);
  Step();

  BuildLevel({Floor(), Wall({0, 1, 0}, {4, 2, 4})});
  const float removed = floorArea - TriangulatedArea(true);
  // The obstacle's 4 x 4 m grown by the agent radius (corners rounded), give or take a voxel.
  EXPECT_GT(removed, 4.0f * 4.0f);
  // An upper limit of 5.4 m a side leaves 0.7 m of growth around each face of the obstacle.
  EXPECT_LT(removed, 5.4f * 5.4f);
}

TEST_F(NavTest, QueriesAnswerOnTheLiveMesh) {
  BuildLevel({Floor(), Wall({0, 1, 0.5f}, {12, 2, 1})});
  NavMeshHit hit;
  // The point is 1.5 m above the floor, within the 2 m search distance, so the hit has to drop
  // straight down to the mesh.
  ASSERT_TRUE(NavMesh::SamplePosition({3, 1.5f, -4}, hit, 2));
  EXPECT_NEAR(hit.position.y, 0, 0.15f);
  EXPECT_NEAR(hit.position.x, 3, 0.01f);
  EXPECT_FALSE(NavMesh::SamplePosition({30, 0, 0}, hit, 2)) << "too far from any mesh";
  // The same hit object was filled by the successful query above, so a failed one must leave its
  // flag false.
  EXPECT_FALSE(hit.hit);

  // Through the wall: blocked at its face less the radius; beside it: clear.
  ASSERT_TRUE(NavMesh::Raycast({0, 0, -3}, {0, 0, 3}, hit));
  EXPECT_NEAR(hit.position.z, -0.4f, 0.2f);
  // Raycast returns true when something blocks the way, so false means a clear line.
  EXPECT_FALSE(NavMesh::Raycast({-8, 0, -3}, {8, 0, -3}, hit));

  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -3}, {0, 0, 4}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
  // A start, an end and at least one bend. Past the wall's corners the route is about 6.7 + 1 +
  // 6.7 = 14.4 m.
  EXPECT_GE(path.corners.size(), 3u);
  EXPECT_GT(path.Length(), 14.0f);
  EXPECT_FALSE(NavMesh::CalculatePath({0, 0, -3}, {50, 0, 4}, path));
}

TEST_F(NavTest, SurfaceWithNothingToBakeLogsItsName) {
  CaptureLog();
  auto* level = GameObject::Create("EmptyLevel");
  level->AddComponent<NavMeshSurface>();
  // Forces the bake to be attempted now, so its message is in the log before the checks.
  nav_->FinishPendingBakes();
  EXPECT_TRUE(Logged("EmptyLevel")) << (logged_.empty() ? "" : logged_[0]);
  EXPECT_TRUE(Logged("no geometry"));
  EXPECT_FALSE(NavMesh::HasNavMesh());
  NavMeshAgent* agent = MakeAgent({0, 0, 0});
  EXPECT_FALSE(agent->IsOnNavMesh());
  // Stepping an agent that has no mesh must simply run through.
  Step(3);
}

}  // namespace

namespace {

TEST_F(NavTest, LargeAutoBakeLandsOnTheSameFrameOnTheDeterministicClock) {
  // 40 x 40 m is well over a frame of Recast work, which a real clock sends to a worker.
  auto* level = GameObject::Create("Field");
  level->AddComponent<NavMeshSurface>();
  auto* floor = GameObject::Create("Floor", level->transform())->AddComponent<NavMeshBox>();
  floor->Center = {0, -0.1f, 0};
  floor->Size = {40, 0.2f, 40};
  NavMeshAgent* agent = MakeAgent({0, 0, 0});
  // Set before the first step, while the bake is still outstanding, so the request has to wait.
  ASSERT_TRUE(agent->SetDestination({10, 0, 10}));
  EXPECT_TRUE(agent->PathPending());
  Step();
  EXPECT_TRUE(NavMesh::HasNavMesh());
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->PathPending());
  // The diagonal to (10, 10) is about 14.14 m, so the agent has hardly moved when this is read.
  EXPECT_GT(agent->RemainingDistance(), 14.0f);
}

}  // namespace

namespace {

TEST_F(NavTest, CacheKeepsTheLevelsPlayedLast) {
  // One more distinct level than the cache holds, the first one replayed on the way.
  auto play = [&](float side) {
    // Each side length is different geometry and so a separate cache entry; replaying a length
    // asks for the same entry again.
    GameObject* level = BuildLevel({Floor(side)});
    Destroy(level);
    Step();
  };
  play(6);
  for (int i = 1; i <= 16; ++i) {
    play(6.0f + i * 0.5f);
    if (i == 8) play(6);  // a replay keeps the first level fresh
  }
  const NavigationStats before = nav_->Stats();
  // Sixteen new sizes from 6.5 to 14 m plus the first one make 17 bakes; the replay halfway adds
  // none.
  EXPECT_EQ(before.bakesStarted, 17);
  play(6);  // replayed after 8 others: still cached
  EXPECT_EQ(nav_->Stats().bakesStarted, 17);
  // The 6.5 m level was played second and never again, so it is the one dropped when the cache
  // overflowed. Dropping by age of baking would have removed the 6 m level instead.
  play(6.5f);  // the oldest untouched level: gone
  EXPECT_EQ(nav_->Stats().bakesStarted, 18);
}

}  // namespace
