/*
 * Walks NavMeshAgent over small baked levels and checks what game code can read back: position,
 * velocity, path state and remaining distance. A typical test builds a level through the NavTest
 * fixture, creates an agent, gives it a destination and steps the engine. The order matters,
 * because an agent made before its mesh is baked has nothing to stand on and reports its path as
 * pending. Arrival is judged as a game would judge it: no pending path, and a remaining distance
 * within the stopping distance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/navigation/nav_internal.h"
#include "platform/time/time.h"
#include "tests/platform/navigation/nav_fixture.h"

using namespace engine;
using nav_test::Floor;
using nav_test::NavTest;
using nav_test::Wall;

namespace {

// A wall across the middle of the floor, 12 m wide, from z = 0 to z = 1.
const nav_test::Box kMiddleWall = Wall({0, 1, 0.5f}, {12, 2, 1});

// Has the same extents as kMiddleWall: 12 m centred on x = 0 gives 6 either way, and 1 m centred
// on z = 0.5 gives 0 to 1. Height is ignored and the comparisons are strict, so a point exactly on
// a face counts as outside.
bool InsideWall(const Vector3& p) { return std::fabs(p.x) < 6 && p.z > 0 && p.z < 1; }

struct ArrivalCase {
  const char* name;
  float stoppingDistance;
};

class AgentArrivalTest : public NavTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(AgentArrivalTest, WalksAroundTheWallAndArrivesWithinStoppingDistance) {
  BuildLevel({Floor(), kMiddleWall});
  // Both points lie on x = 0 with the wall between them, so the straight line is blocked and the
  // agent has to round an end at x = 6 or x = -6.
  const Vector3 start(0, 0, -5), goal(0, 0, 6);
  NavMeshAgent* agent = MakeAgent(start, GetParam().stoppingDistance);
  ASSERT_TRUE(agent->IsOnNavMesh());
  ASSERT_TRUE(agent->SetDestination(goal));

  // Around the wall's end: well over the 11 m straight line.
  EXPECT_FALSE(agent->PathPending());
  EXPECT_TRUE(agent->HasPath());
  const float first = agent->RemainingDistance();
  // Past the wall's corners the route is about 7.8 + 1 + 7.8 = 16.6 m, and the agent's radius adds
  // a little. A reading of 11 m would mean the wall was ignored.
  EXPECT_GT(first, 15.0f);
  EXPECT_LT(first, 20.0f);

  float previous = first;
  bool arrived = false;
  // The cap of 900 frames keeps an agent that never arrives from hanging the test; the assertion
  // after the loop then reports it.
  for (int frame = 0; frame < 60 * 15 && !arrived; ++frame) {
    Step();
    const Vector3 p = agent->transform()->Position();
    ASSERT_FALSE(InsideWall(p)) << "frame " << frame << " at " << p.x << ", " << p.z;
    const float remaining = agent->RemainingDistance();
    // The reading is compared with the frame before, not with the first one, so the 0.05 m of
    // slack covers small corrections at corners on a single frame.
    EXPECT_LE(remaining, previous + 0.05f) << "frame " << frame;
    previous = remaining;
    arrived = !agent->PathPending() && remaining <= agent->StoppingDistance;
  }
  ASSERT_TRUE(arrived);
  const float stop = GetParam().stoppingDistance;
  const float off = FlatDistance(agent->transform()->Position(), goal);
  EXPECT_LE(off, stop + 0.1f);
  // With a stopping distance of 0 the lower bound would be -0.3, which no distance can miss, so
  // only the larger case is checked. For 1.5 m the agent must end between 1.2 and 1.6 m from the
  // goal.
  if (stop > 0.5f) {
    EXPECT_GT(off, stop - 0.3f) << "holds at the stopping distance, not at the goal";
  }

  // Arrived agents stay arrived: no drift, the reading holds.
  const Vector3 held = agent->transform()->Position();
  Step(30);
  EXPECT_LT(glm::length(agent->transform()->Position() - held), 0.01f);
  EXPECT_LE(agent->RemainingDistance(), stop);
}

// The case name becomes part of the test name, where gtest takes only letters, digits and
// underscores, so names here have no spaces and must differ from each other.
INSTANTIATE_TEST_SUITE_P(StoppingDistances, AgentArrivalTest,
                         ::testing::Values(ArrivalCase{"AtTheGoal", 0.0f}, ArrivalCase{"OneAndAHalfMetresShort", 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavTest, NewDestinationReportsTheNewPathAtOnce) {
  BuildLevel({Floor(), kMiddleWall});
  NavMeshAgent* agent = MakeAgent({-8, 0, -5});
  ASSERT_TRUE(agent->SetDestination({8, 0, -5}));
  RunSeconds(1);
  const Vector3 here = agent->transform()->Position();
  // Taken before the destination changes, so that the new reading can be shown to differ from it.
  const float toOld = agent->RemainingDistance();

  // Behind the wall now: the remaining distance must be the new path's, not the old one's.
  const Vector3 goal(0, 0, 6);
  ASSERT_TRUE(agent->SetDestination(goal));
  NavMeshPath path;
  // The reference path starts from the agent's current position, and no step runs in between, so
  // the two lengths describe the same walk.
  ASSERT_TRUE(NavMesh::CalculatePath(here, goal, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
  EXPECT_FALSE(agent->PathPending());
  EXPECT_NEAR(agent->RemainingDistance(), path.Length(), 0.3f);
  // Rules out the old and new lengths being alike by chance, in which case a stale reading would
  // pass the check above.
  EXPECT_GT(std::fabs(agent->RemainingDistance() - toOld), 1.0f);

  // A destination where the agent stands is reached at once rather than never.
  ASSERT_TRUE(agent->SetDestination(agent->transform()->Position()));
  EXPECT_FALSE(agent->PathPending());
  EXPECT_LT(agent->RemainingDistance(), 0.05f);

  // Far off every mesh: refused, and the previous path stays.
  EXPECT_FALSE(agent->SetDestination({100, 0, 100}));
  // The path that survives is the short one to the agent's own position, set just above.
  EXPECT_TRUE(agent->HasPath());
}

// In Worker mode BuildLevel returns with the bake still pending, so this agent exists before there
// is a mesh to place it on.
TEST_F(NavTest, AgentCreatedBeforeAWorkerBakeWaitsThenWalks) {
  BuildLevel({Floor(), kMiddleWall}, NavMeshSurface::BakeMode::Worker);
  NavMeshAgent* agent = MakeAgent({0, 0, -5});
  EXPECT_FALSE(agent->IsOnNavMesh());
  // The request is accepted without a mesh and held as pending; returning false here would make
  // game code that sets a destination at level start lose it.
  ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
  EXPECT_TRUE(agent->PathPending());
  EXPECT_GT(agent->RemainingDistance(), agent->StoppingDistance) << "a pending path must not read as arrived";

  // Waits for the worker's result, so the test does not depend on how long the bake takes. After
  // one step the agent must be placed and its held request turned into a real path.
  nav_->FinishPendingBakes();
  Step();
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->PathPending());
  EXPECT_GT(agent->RemainingDistance(), 15.0f);
  EXPECT_TRUE(WalkUntilArrived(agent, 15));
}

TEST_F(NavTest, StoppedAgentStaysPutAndResumesToTheSameDestination) {
  BuildLevel({Floor()});
  NavMeshAgent* agent = MakeAgent({-8, 0, 0});
  const Vector3 goal(8, 0, 0);
  ASSERT_TRUE(agent->SetDestination(goal));
  RunSeconds(1);
  agent->SetStopped(true);
  // Read straight after stopping with no step in between, so the 0.01 m limit below also says that
  // a stopped agent does not coast.
  const Vector3 stoppedAt = agent->transform()->Position();
  const float remaining = agent->RemainingDistance();
  // The walk is 16 m long; enough of it must be left for the checks on a stopped agent to mean
  // something.
  EXPECT_GT(remaining, 5.0f);

  RunSeconds(2);
  EXPECT_TRUE(agent->IsStopped());
  EXPECT_TRUE(agent->HasPath());
  EXPECT_LT(glm::length(agent->transform()->Position() - stoppedAt), 0.01f);
  EXPECT_LT(glm::length(agent->Velocity()), 0.01f);
  EXPECT_NEAR(agent->RemainingDistance(), remaining, 0.01f);
  EXPECT_GT(remaining, agent->StoppingDistance) << "a stopped agent must not read as arrived";

  // No new SetDestination follows: the path kept while stopped must be enough to walk on.
  agent->SetStopped(false);
  RunSeconds(0.5f);
  EXPECT_GT(agent->transform()->Position().x, stoppedAt.x + 0.5f);
  EXPECT_TRUE(WalkUntilArrived(agent, 10));
  EXPECT_LT(FlatDistance(agent->transform()->Position(), goal), 0.1f);
}

TEST_F(NavTest, TimeScaleZeroFreezesAgents) {
  BuildLevel({Floor()});
  NavMeshAgent* agent = MakeAgent({-8, 0, 0});
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  RunSeconds(0.5f);
  const Vector3 at = agent->transform()->Position();
  // The time scale is static state and not the agent's, so the test sets it back to 1 before it
  // checks that walking resumes.
  Time::SetTimeScale(0);
  RunSeconds(1);
  // Compares exactly, since a frozen agent must not nudge its object even by a rounding error.
  EXPECT_EQ(agent->transform()->Position(), at);
  Time::SetTimeScale(1);
  RunSeconds(0.5f);
  EXPECT_GT(agent->transform()->Position().x, at.x + 0.5f);
}

TEST_F(NavTest, DisabledAgentLeavesTheObjectWhereGameCodePutsIt) {
  BuildLevel({Floor(), kMiddleWall});
  NavMeshAgent* agent = MakeAgent({0, 0, -5});
  ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
  RunSeconds(0.5f);
  agent->SetEnabled(false);
  EXPECT_FALSE(agent->IsOnNavMesh());

  // Even inside the wall and above the floor: game code owns the object now.
  const Vector3 put(1, 0.7f, 0.5f);
  // An enabled agent would be pulled back to the mesh from here, so finding exactly the same
  // position after a second shows that the disabled one does not write to the transform.
  agent->transform()->SetPosition(put);
  RunSeconds(1);
  EXPECT_EQ(agent->transform()->Position(), put);

  // Back on: placed on the mesh near where it stands, with no path.
  agent->transform()->SetPosition({3, 0.3f, -3});
  agent->SetEnabled(true);
  // Checked before any step runs: enabling places the agent by itself, and the destination set
  // before disabling is gone.
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->HasPath());
  Step();
  // The object was put 0.3 m above the floor. Its place on the plane must be kept closely, while
  // its height has to come down to the mesh.
  EXPECT_LT(FlatDistance(agent->transform()->Position(), {3, 0, -3}), 0.05f);
  EXPECT_NEAR(agent->transform()->Position().y, 0, 0.15f);
}

struct PushCase {
  const char* name;
  Vector3 stepPerFrame;  // what a joystick adds to the object's position each frame
  // A lower bound on x at the end of the push [Units: m].
  float minX;            // where it must have got along the wall
};

class AgentPushTest : public NavTest, public ::testing::WithParamInterface<PushCase> {};

// No destination is set here, so the motion comes from game code writing the transform, and each
// step has to bring the result back onto the mesh.
TEST_P(AgentPushTest, GameCodeMovingAnEnabledAgentIsClampedByTheWalls) {
  BuildLevel({Floor(), kMiddleWall});
  NavMeshAgent* agent = MakeAgent({0, 0, -2});
  Transform* t = agent->transform();
  // 120 frames of 0.05 m push the agent 6 m towards +Z, from z = -2 to z = 4 if nothing held it,
  // which is well past the wall.
  for (int frame = 0; frame < 120; ++frame) {
    t->SetPosition(t->Position() + GetParam().stepPerFrame);
    Step();
    // The agent keeps its radius off the wall's face at z = 0.
    ASSERT_LT(t->Position().z, -0.2f) << "frame " << frame;
  }
  // Together with the check in the loop this leaves a band from -0.7 to -0.2 for the final z: off
  // the wall by the radius, yet not stuck far in front of it.
  EXPECT_GT(t->Position().z, -0.7f) << "it was pushed right up to the wall";
  EXPECT_GT(t->Position().x, GetParam().minX) << "sliding along the wall";
  EXPECT_TRUE(agent->IsOnNavMesh());
}

// The diagonal push adds 0.03 * 120 = 3.6 m along x, of which at least 3 m must survive the
// sliding. The straight push has no sideways part, so its -0.01 only rules out a drift towards -X.
INSTANTIATE_TEST_SUITE_P(Pushes, AgentPushTest,
                         ::testing::Values(PushCase{"StraightIntoTheWall", {0, 0, 0.05f}, -0.01f},
                                           PushCase{"DiagonallyAlongIt", {0.03f, 0, 0.05f}, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FacingCase {
  const char* name;
  bool updateRotation;
};

class AgentFacingTest : public NavTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(AgentFacingTest, TurnsToFaceItsMotionOnlyWhenAsked) {
  BuildLevel({Floor()});
  // The object starts with its default rotation, facing +Z, and the destination lies along +X, so
  // a full quarter turn is needed.
  NavMeshAgent* agent = MakeAgent({0, 0, -8});
  agent->UpdateRotation = GetParam().updateRotation;
  agent->AngularSpeed = 90;
  ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
  RunSeconds(0.25f);
  const Vector3 early = agent->transform()->Forward();
  RunSeconds(1.5f);
  const Vector3 late = agent->transform()->Forward();
  if (GetParam().updateRotation) {
    // Turning 90 degrees to +X at 90 deg/s: part-way after a quarter second, there after 1.75 s.
    EXPECT_GT(early.x, 0.2f);
    // After 0.25 s at 90 deg/s the turn is 22.5 degrees, which gives a forward x of about 0.38. A
    // snap to the new direction would read 1 and fail here.
    EXPECT_LT(early.x, 0.8f);
    EXPECT_GT(late.x, 0.99f);
  } else {
    // Forward still points along +Z after 1.75 s of walking sideways, so the rotation was left
    // alone.
    EXPECT_NEAR(late.z, 1.0f, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(Facing, AgentFacingTest,
                         ::testing::Values(FacingCase{"Turns", true}, FacingCase{"KeepsItsRotation", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavTest, RemovingTheSurfaceTakesTheMeshAndTheAgentsPaths) {
  GameObject* level = BuildLevel({Floor()});
  NavMeshAgent* agent = MakeAgent({-8, 0, 0});
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  RunSeconds(0.5f);
  // The step after this lets the destruction take effect before the mesh and the agent are
  // inspected.
  Destroy(level);
  Step();
  EXPECT_FALSE(NavMesh::HasNavMesh());
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->HasPath());
  const Vector3 left = agent->transform()->Position();
  RunSeconds(0.5f);
  // Without a mesh the agent stays exactly where it was instead of falling or walking on.
  EXPECT_EQ(agent->transform()->Position(), left);

  // A new level under it: the agent is placed again and can walk.
  BuildLevel({Floor()});
  // The agent is not switched off and on again: a step with a new mesh present must be enough to
  // place it.
  Step();
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_TRUE(agent->SetDestination({8, 0, 0}));
  EXPECT_TRUE(WalkUntilArrived(agent, 10));
}

TEST_F(NavTest, StaleAgentHandleIsRefused) {
  BuildLevel({Floor()});
  NavMeshAgent* agent = MakeAgent({0, 0, 0});
  const NavAgentId before = agent->Id();
  agent->SetEnabled(false);
  // Made while the first agent is disabled, so that if slots are reused, the old id points at a
  // slot with another owner.
  MakeAgent({1, 0, 1});  // may take the freed slot
  agent->SetEnabled(true);
  EXPECT_FALSE(before == agent->Id());
  // Must give null even when the slot is occupied again; otherwise a holder of the old id would
  // reach a different agent.
  EXPECT_EQ(nav_->Internal().Resolve(before), nullptr);
  EXPECT_NE(nav_->Internal().Resolve(agent->Id()), nullptr);
}

TEST_F(NavTest, LevelAndAgentLoadFromSceneData) {
  LoadSceneText("Nav", R"({ "objects": [
    { "name": "Level", "components": [ { "type": "NavMeshSurface", "bakeMode": 1,
        "settings": { "agentRadius": 0.3, "cellSize": 0.1 } } ],
      "children": [
        { "name": "Ground", "components": [ { "type": "NavMeshBox", "center": [0, -0.1, 0], "size": [12, 0.2, 12] } ] },
        { "name": "Rock", "components": [ { "type": "NavMeshBox", "center": [0, 1, 0], "size": [2, 2, 2], "walkable": false } ] }
      ] },
    { "name": "Walker", "position": [-4, 0, 0],
      "components": [ { "type": "NavMeshAgent", "speed": 5, "stoppingDistance": 0.5 } ] }
  ] })");
  GameObject* walker = GameObject::Find("Walker");
  ASSERT_NE(walker, nullptr);
  auto* agent = walker->GetComponent<NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->Speed, 5);
  // No FinishPendingBakes here: a single step must bake the loaded level and place the agent, as
  // it would in a game.
  Step();
  ASSERT_TRUE(agent->IsOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
  // The walk from x = -4 to x = 4 is 8 m in a straight line through the rock, so a longer reading
  // shows that the rock's walkable flag was read from the data.
  EXPECT_GT(agent->RemainingDistance(), 8.0f) << "around the rock";
  EXPECT_TRUE(WalkUntilArrived(agent, 5));
}

}  // namespace

namespace {

struct BrakingCase {
  const char* name;
  bool autoBraking;
  float minSpeedNearGoal, maxSpeedNearGoal;  // [Units: m/s] with 0.3 m to go
};

class AgentBrakingTest : public NavTest, public ::testing::WithParamInterface<BrakingCase> {};

TEST_P(AgentBrakingTest, BrakesBeforeTheGoalOnlyWithAutoBraking) {
  BuildLevel({Floor()});
  NavMeshAgent* agent = MakeAgent({-5, 0, 0});
  agent->AutoBraking = GetParam().autoBraking;
  const Vector3 goal(5, 0, 0);
  ASSERT_TRUE(agent->SetDestination(goal));
  // A negative value marks that no sample was taken yet. If the agent never gets close, it stays
  // at -1 and fails the minimum in both cases, including the one whose minimum is 0.
  float nearGoalSpeed = -1;
  for (int frame = 0; frame < 600 && nearGoalSpeed < 0; ++frame) {
    Step();
    // Takes the speed on the first frame under 0.3 m, which also ends the loop.
    if (agent->RemainingDistance() < 0.3f) nearGoalSpeed = glm::length(agent->Velocity());
  }
  EXPECT_GE(nearGoalSpeed, GetParam().minSpeedNearGoal);
  EXPECT_LE(nearGoalSpeed, GetParam().maxSpeedNearGoal);
  EXPECT_TRUE(WalkUntilArrived(agent, 2));
  EXPECT_LT(FlatDistance(agent->transform()->Position(), goal), 0.06f) << "no overshoot";
}

// The two speed ranges do not overlap, so an agent that ignores AutoBraking fails one of the
// cases.
INSTANTIATE_TEST_SUITE_P(Braking, AgentBrakingTest,
                         ::testing::Values(BrakingCase{"Brakes", true, 0.0f, 2.6f},
                                           BrakingCase{"KeepsFullSpeed", false, 3.0f, 3.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(NavTest, WarpAndResetPathDropThePath) {
  // Starts before the failing warp below, whose message is looked for in the captured log.
  CaptureLog();
  BuildLevel({Floor(), kMiddleWall});
  NavMeshAgent* agent = MakeAgent({0, 0, -5});
  ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
  RunSeconds(0.5f);

  // Across the wall in one go: no sliding along the surface for a warp.
  ASSERT_TRUE(agent->Warp({4, 0, 5}));
  EXPECT_FALSE(agent->HasPath());
  EXPECT_LT(FlatDistance(agent->transform()->Position(), {4, 0, 5}), 0.01f);
  // Ten more frames would show any leftover speed or path still pulling the agent from its new
  // place.
  Step(10);
  EXPECT_LT(FlatDistance(agent->transform()->Position(), {4, 0, 5}), 0.01f);

  // A refused warp is not a no-op: it leaves the agent off the mesh, and the next warp to a valid
  // point brings it back.
  EXPECT_FALSE(agent->Warp({40, 0, 40}));
  EXPECT_TRUE(Logged("off the navmesh"));
  EXPECT_FALSE(agent->IsOnNavMesh());
  ASSERT_TRUE(agent->Warp({-4, 0, -5}));
  EXPECT_TRUE(agent->IsOnNavMesh());

  ASSERT_TRUE(agent->SetDestination({4, 0, -5}));
  RunSeconds(0.5f);
  agent->ResetPath();
  EXPECT_FALSE(agent->HasPath());
  // Without a path the distance reads 0, so a plain arrival test also passes for an agent that has
  // nowhere to go; HasPath tells the two apart.
  EXPECT_EQ(agent->RemainingDistance(), 0);
  // Gives the agent time to lose its speed before the resting position is taken.
  RunSeconds(1);
  const Vector3 settled = agent->transform()->Position();
  RunSeconds(0.5f);
  EXPECT_LT(glm::length(agent->transform()->Position() - settled), 0.01f) << "it stops without a path";
  EXPECT_LT(settled.x, 2.0f) << "it did not walk on to the dropped destination";
}

}  // namespace

namespace {

TEST_F(NavTest, BaseOffsetKeepsThePivotAboveTheMesh) {
  BuildLevel({Floor()});
  auto* go = GameObject::Create("Capsule");
  go->transform()->SetPosition({-5, 0.9f, 0});
  auto* agent = go->AddComponent<NavMeshAgent>();
  // The component was already added at this point, so its first placement did not know about the
  // offset.
  agent->BaseOffset = 0.9f;
  agent->SetEnabled(false);  // placed again with the offset in force
  agent->SetEnabled(true);
  ASSERT_TRUE(agent->IsOnNavMesh());
  EXPECT_NEAR(go->transform()->Position().y, 0.9f, 0.03f);

  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  EXPECT_NEAR(agent->RemainingDistance(), 10, 0.1f) << "measured on the mesh, not from the pivot";
  RunSeconds(1);
  EXPECT_NEAR(go->transform()->Position().y, 0.9f, 0.03f);
  // Moves the object as game code would. The step must accept the sideways move and still put the
  // pivot 0.9 m above the mesh.
  go->transform()->Translate({0, 0, 0.5f}, Space::World);
  const float z = go->transform()->Position().z;
  Step();
  EXPECT_NEAR(go->transform()->Position().y, 0.9f, 0.03f);
  EXPECT_GT(go->transform()->Position().z, z - 0.1f) << "a game-code move keeps its height";
  // The target is given on the floor at y = 0, and the offset is added on top of it.
  ASSERT_TRUE(agent->Warp({0, 0, 3}));
  EXPECT_NEAR(go->transform()->Position().y, 0.9f, 0.03f);
}

}  // namespace
