/*
 * Runs the static Physics queries against small scenes of boxes whose faces lie at easy
 * coordinates, so an expected distance is the box centre minus half its depth. The fixture
 * supplies the world and the scene builders, and the derived class here adds two named layers for
 * the mask checks. The cases cover the nearest hit, layer masks, the trigger option, short result
 * buffers, moved or scaled transforms, and calls made after the world is gone. Apart from one test
 * that steps first, the geometry queries run right after the scene is built, without a Step.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/object/scene.h"
#include "tests/platform/physics/physics_fixture.h"

using namespace engine;
using physics_testing::PhysicsTest;

namespace {

// These are layer indices, not masks: SetLayer takes the number itself, while a query takes 1u <<
// kObstacle.
constexpr int kObstacle = 20;
constexpr int kOther = 21;

class QueryTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Layers::Define(kObstacle, "TestObstacle");
    Layers::Define(kOther, "TestOther");
  }
  // Returns its argument so that a Box call can be wrapped in place. The layer is set after the
  // collider exists, so a query must respect a layer changed after creation.
  static BoxCollider* OnLayer(BoxCollider* c, int layer) {
    c->gameObject()->SetLayer(layer);
    return c;
  }
};

// Along +Z from the origin: a trigger at z = 3, an obstacle wall at z = 5, a target at z = 10.
TEST_F(QueryTest, RaycastStopsAtTheFirstColliderTheMaskAndTriggerOptionAccept) {
  BoxCollider* trigger = Box("Volume", {0, 0, 3}, {2, 2, 0.5f}, true);
  BoxCollider* wall = OnLayer(Box("Wall", {0, 0, 5}, {2, 2, 1}), kObstacle);
  BoxCollider* target = Box("Target", {0, 0, 10}, {2, 2, 1});
  Rigidbody* body = target->gameObject()->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  struct Case {
    uint32_t mask;
    QueryTriggers triggers;
    Collider* expected;
    float distance;
  };
  // Each distance is measured to the near face: the wall gives 5 - 0.5 = 4.5, the target 10 - 0.5
  // = 9.5 and the trigger 3 - 0.25 = 2.75. The last row expects no hit because no object is placed
  // on kOther.
  const Case cases[] = {
      {kAllLayers, QueryTriggers::Ignore, wall, 4.5f},
      {kAllLayers & ~(1u << kObstacle), QueryTriggers::Ignore, target, 9.5f},
      {kAllLayers, QueryTriggers::Collide, trigger, 2.75f},
      {1u << kOther, QueryTriggers::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << std::hex << c.mask);
    RaycastHit hit;
    const bool found = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, c.mask, c.triggers);
    ASSERT_EQ(found, c.expected != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.collider, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along +Z with unit length, so the hit point's z equals
    // the distance, and the normal of the near face points back at -Z.
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_EQ(hit.transform, c.expected->transform());
    EXPECT_EQ(hit.rigidbody, c.expected == target ? body : nullptr);
  }
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f)) << "the wall is beyond maxDistance";
  // The segment passes through the trigger at z = 3 and still reports nothing, so the default
  // option ignores triggers.
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4}, hit));
  // Mask 1u << 0 keeps the default layer, which skips the wall on kObstacle and lets the segment
  // reach the target.
  EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 12}, hit, 1u << 0));
  EXPECT_EQ(hit.collider, target);

  std::array<RaycastHit, 8> all;
  ASSERT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, all, 100, kAllLayers, QueryTriggers::Collide), 3);
  EXPECT_EQ(all[0].collider, trigger);
  EXPECT_EQ(all[1].collider, wall);
  EXPECT_EQ(all[2].collider, target);
  // With room for one hit the result must be the wall at 4.5, not the target at 9.5. The trigger
  // at 2.75 is nearer but is ignored by default.
  std::array<RaycastHit, 1> one;
  ASSERT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, one, 100), 1);
  EXPECT_EQ(one[0].collider, wall) << "a short buffer keeps the nearest hits";
}

TEST_F(QueryTest, SphereCastHitsWhatTheRayMisses) {
  // The post spans x from 0.55 to 1.05, so a ray at x = 0 misses it while a sphere of radius 0.6
  // clips its near edge. Contact comes at about z = 4.75 - sqrt(0.36 - 0.3025) = 4.51, inside the
  // bounds checked below.
  BoxCollider* post = Box("Post", {0.8f, 0, 5}, {0.5f, 4, 0.5f});
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.6f, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.collider, post);
  EXPECT_GT(hit.distance, 3.5f);
  EXPECT_LT(hit.distance, 5.0f);
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.6f, {0, 0, 1}, hit, 10, 1u << kOther));
}

TEST_F(QueryTest, OverlapsFilterByLayerAndTriggersAndAcceptAFlatBox) {
  // A sphere of radius 1 at the origin reaches A (x up to 0.5), B (from 0.7) and Zone (up to
  // -0.7), but not Far, which starts at 9.5.
  BoxCollider* a = Box("A", {0, 0, 0}, {1, 1, 1});
  BoxCollider* b = OnLayer(Box("B", {1.2f, 0, 0}, {1, 1, 1}), kOther);
  BoxCollider* zone = Box("Zone", {-1.2f, 0, 0}, {1, 1, 1}, true);
  Box("Far", {10, 0, 0}, {1, 1, 1});
  std::array<Collider*, 8> out{};
  // Looks at the first n entries alone, because the buffer is reused and later slots may still
  // hold results of an earlier call.
  auto found = [&](int n, Collider* c) { return std::find(out.begin(), out.begin() + n, c) != out.begin() + n; };

  int n = Physics::OverlapSphere({0, 0, 0}, 1.0f, out);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(found(n, a) && found(n, b));
  n = Physics::OverlapSphere({0, 0, 0}, 1.0f, out, kAllLayers, QueryTriggers::Collide);
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(found(n, zone));
  n = Physics::OverlapSphere({0, 0, 0}, 1.0f, out, 1u << kOther);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(out[0], b);
  std::array<Collider*, 1> small{};
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, small), 1) << "never more than the buffer holds";

  // Flat boxes (zero half height), as a vision cone tests the ground ahead.
  n = Physics::OverlapBox({0, 0.2f, 0}, {0.3f, 0, 0.3f}, QuatIdentity(), out);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(out[0], a);
  // A's top is at y = 0.5, so a level sheet at 0.8 misses it. Tilted by 45 degrees, the sheet
  // drops one metre per metre and is at 0.3 half a metre from its centre.
  EXPECT_FALSE(Physics::CheckBox({0, 0.8f, 0}, {3, 0, 3}));
  EXPECT_TRUE(Physics::CheckBox({0, 0.8f, 0}, {3, 0, 3}, AngleAxis(45, {0, 0, 1})))
      << "tilted, the flat box dips into A";
  // The top of Far is at y = 0.5, which leaves a gap of 0.7 below the sphere's centre: radius 0.75
  // closes it and 0.6 does not.
  EXPECT_TRUE(Physics::CheckSphere({10, 1.2f, 0}, 0.75f));
  EXPECT_FALSE(Physics::CheckSphere({10, 1.2f, 0}, 0.6f));
}

TEST_F(QueryTest, QueriesSeeTransformsWrittenThisFrame) {
  BoxCollider* wall = Box("Wall", {0, 0, 5}, {2, 2, 1});
  Rigidbody* crate = DynamicBox("Crate", {0, 0, 8});
  crate->SetIsKinematic(true);
  GameObject* holder = Object("Holder", {0, 0, 0});
  BoxCollider* held = Box("Held", {0, 0, 12}, {2, 2, 1}, false, holder->transform());
  // Lets the world take in the starting poses. The moves further down are followed by no Step, so
  // the next ray has to pick them up by itself.
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, wall);

  // After the moves the near faces are at 19.5 for the wall, 14.5 for the crate and 5.5 for the
  // held box, whose own transform was never written. Disabling the held box then exposes the
  // crate.
  wall->transform()->SetPosition({0, 0, 20});
  crate->transform()->SetPosition({0, 0, 15});
  holder->transform()->SetPosition({0, 0, -6});  // the child moves to z = 6
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, held);
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  held->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 14.5f, 1e-3f);
  EXPECT_EQ(hit.rigidbody, crate);
}

TEST_F(QueryTest, ScaleAppliesToShapes) {
  BoxCollider* box = Box("Big", {0, 0, 10}, {1, 1, 1});
  // The unit depth becomes 4, so the half depth is 2 and the near face moves from 9.5 to 8.
  box->transform()->SetLocalScale({1, 1, 4});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 8, 1e-3f);
  const Bounds bounds = box->bounds();
  EXPECT_NEAR(bounds.extents.z, 2, 0.05f);
  EXPECT_NEAR(bounds.center.z, 10, 1e-3f);
}

TEST_F(QueryTest, WithoutAWorldEverythingIsAQuietNoOpLoggedOnce) {
  CaptureLog();
  Box("Wall", {0, 0, 5}, {2, 2, 1});
  Rigidbody* body = DynamicBox("Crate", {0, 5, 0});
  CharacterController* cc = Character("Player", {5, 0, 0});
  // From here the components outlive their world, and every call below must leave them unchanged
  // instead of failing.
  world_.reset();
  EXPECT_EQ(cc->Move({1, 0, 0}), CharacterController::kNone);
  EXPECT_EQ(cc->transform()->Position(), Vector3(5, 0, 0));
  EXPECT_TRUE(Logged("CharacterController on 'Player'"));
  EXPECT_EQ(body->gameObject()->GetComponent<BoxCollider>()->attachedRigidbody(), body);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  std::array<Collider*, 4> out{};
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 3, out), 0);
  body->AddForce({0, 10, 0}, ForceMode::Impulse);
  body->AddForce({0, 10, 0}, ForceMode::Impulse);
  Step(3);
  // Neither the two impulses nor gravity over three steps may change the velocity while there is
  // no world.
  EXPECT_EQ(body->Velocity(), Vector3(0));
  int rayLines = 0;
  // The comparison adds 0 or 1 for each logged line, so two failed raycasts must produce a single
  // message.
  for (const auto& l : logged_) rayLines += l.find("Physics::Raycast") != std::string::npos;
  EXPECT_EQ(rayLines, 1);
  EXPECT_TRUE(Logged("AddForce"));
}

}  // namespace
