/*
 * Drives a camera rig through following, timed moves, centering and offset changes in a small
 * scene, then tests the follow component by itself. The rig carries both the controller and the
 * follow script, so a call on the controller shows up as the rig's position or the script's
 * offset. Following and timed moves advance just while frames are stepped, so the expected
 * positions depend on how much time each test runs.
 */
#include <gtest/gtest.h>

#include "core/camera_controller.h"
#include "core/register.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using core::CameraController;
using core::TransformFollow;
using core::Vector3Axis;
using testing_support::EngineTest;

namespace {

class CameraControllerTest : public EngineTest {
 protected:
  CameraController* rig = nullptr;
  Transform* target = nullptr;
  // Component types are registered before the scene text is loaded, because the loader has to
  // create them from their type names. The rig starts at (0, 10, -8) and Hero at (2, 0, 3); the
  // expected numbers below derive from these.
  void SetUp() override {
    EngineTest::SetUp();
    core::RegisterComponents();
    LoadSceneText("Game", R"({"objects": [
        {"name": "Rig", "position": [0, 10, -8], "rotation": [40, 0, 0],
         "components": [{"type": "CameraController", "followScript": "#rig"}, {"type": "TransformFollow"}],
         "id": "rig"},
        {"name": "Hero", "position": [2, 0, 3]},
        {"name": "Spot", "position": [5, 6, 7], "rotation": [30, 45, 0]}]})");
    rig = CameraController::Instance();
    ASSERT_NE(rig, nullptr);
    target = GameObject::Find("Hero")->transform();
  }
};

TEST_F(CameraControllerTest, FollowingKeepsTheDistanceAndStopsWithoutMoving) {
  rig->FollowTarget(target);
  // The offset is rig minus target, taken when following starts: (0, 10, -8) - (2, 0, 3) = (-2,
  // 10, -11). With the target at (4, 0, 5) the same offset puts the rig at (2, 10, -6).
  EXPECT_EQ(rig->followScript->Offset, Vector3(-2, 10, -11));
  target->SetPosition({4, 0, 5});
  Step(3);
  EXPECT_EQ(rig->transform()->Position(), Vector3(2, 10, -6));
  rig->FollowTarget(nullptr);
  target->SetPosition({9, 0, 9});
  Step(3);
  EXPECT_EQ(rig->transform()->Position(), Vector3(2, 10, -6));
}

TEST_F(CameraControllerTest, AZeroDurationMoveJumpsAndNeverCallsBack) {
  bool called = false;
  rig->MoveAndRotateTo(GameObject::Find("Spot")->transform(), 0, 0, [&] { called = true; });
  // Checked before any frame runs, so the jump has to happen inside the call itself.
  EXPECT_EQ(rig->transform()->Position(), Vector3(5, 6, 7));
  RunSeconds(1);
  EXPECT_FALSE(called);
  rig->MoveAndRotateTo(GameObject::Find("Hero")->transform(), 0.5f, 0.1f, [&] { called = true; });
  // Long enough for both times passed above, 0.5 + 0.1 = 0.6 s, with a few frames to spare.
  RunSeconds(0.7f);
  EXPECT_TRUE(called);
  EXPECT_NEAR(glm::distance(rig->transform()->Position(), Vector3(2, 0, 3)), 0, 1e-4);
  rig->ResetTransform();
  EXPECT_EQ(rig->transform()->Position(), Vector3(0, 10, -8)) << "back to where the scene started";
}

TEST_F(CameraControllerTest, CenteringOnAnUnsupportedAxisDoesNothing) {
  rig->CenterOnTarget(target, Vector3Axis::Y, {0, 1, 0}, 0.5f);
  RunSeconds(1);
  EXPECT_EQ(rig->transform()->Position(), Vector3(0, 10, -8));
  bool called = false;
  // The offset is added to the target on the two chosen axes: x = 2 + 1 = 3 and z = 3 - 4 = -1.
  // Height is left out, so y keeps the rig's own 10 and does not become Hero's 0.
  rig->CenterOnTarget(target, Vector3Axis::XZ, {1, 0, -4}, 0.5f, 0, [&] { called = true; });
  RunSeconds(0.6f);
  EXPECT_TRUE(called);
  EXPECT_NEAR(rig->transform()->Position().x, 3, 1e-4);
  EXPECT_NEAR(rig->transform()->Position().z, -1, 1e-4);
  EXPECT_FLOAT_EQ(rig->transform()->Position().y, 10);
}

TEST_F(CameraControllerTest, AnimatedOffsetsReuseOneProxy) {
  rig->SetFollowOffset({0, 5, -5}, 0.3f);
  // The proxy must exist as soon as the call returns. Its address is kept so that the second
  // offset change can be shown to use the same object and not create another.
  GameObject* proxy = rig->followScriptObject.Get();
  ASSERT_NE(proxy, nullptr);
  RunSeconds(0.4f);
  EXPECT_NEAR(glm::distance(rig->followScript->Offset, Vector3(0, 5, -5)), 0, 1e-4);
  rig->SetFollowOffset({0, 8, -2}, 0.3f);
  EXPECT_EQ(rig->followScriptObject.Get(), proxy);
}

struct StickCase {
  float stickiness;
  float expectedX;  // after one step towards a target 10 m away on x
};
class StickinessTest : public EngineTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickinessTest, StickinessIsClampedToZeroOne) {
  GameObject* follower = GameObject::Create("f");
  auto* follow = follower->AddComponent<TransformFollow>();
  follow->FollowAxis = Vector3Axis::X;
  follow->Stickiness = GetParam().stickiness;
  follow->Target = GameObject::Create("t")->transform();
  follow->Target->SetPosition({10, 3, 3});
  // The frame count matters for the 0.5 case: one fixed step covers half of the 10 m and gives 5,
  // while a second would go on to 7.5.
  Step(2);  // one fixed step in two 1/60 s frames
  EXPECT_NEAR(follower->transform()->Position().x, GetParam().expectedX, 1e-4);
  EXPECT_FLOAT_EQ(follower->transform()->Position().y, 0) << "an unfollowed coordinate stays";
}

INSTANTIATE_TEST_SUITE_P(Values, StickinessTest,
                         ::testing::Values(StickCase{2, 10}, StickCase{1, 10}, StickCase{0.5f, 5}, StickCase{-1, 0}));

}  // namespace
