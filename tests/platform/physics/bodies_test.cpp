/*
 * Runs rigid bodies, colliders and joints through the physics world and checks the poses and
 * velocities that come out. Tests build their objects with fixture helpers such as Floor,
 * DynamicBox and Object, then advance time, either over longer stretches with Step and RunSeconds
 * or by a single 0.02 s step through world_->FixedStep. Single steps go with exact arithmetic on
 * velocities, while the longer runs check where things come to rest and allow wider tolerances.
 * Results are read from the Transform as well as from the Rigidbody, as the two have to agree.
 */
#include <gtest/gtest.h>

#include "tests/platform/physics/physics_fixture.h"

using namespace engine;
using physics_testing::Events;
using physics_testing::PhysicsTest;
using physics_testing::Recorder;

namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, BoxFallsOntoTheFloorComesToRestAndTouchesItOnce) {
  Floor();
  Rigidbody* box = DynamicBox("Crate", {0, 3, 0});
  // A turn about the vertical axis keeps one face pointing down, so the centre still comes to rest
  // half an edge, 0.5, above the floor.
  box->transform()->SetEulerAngles({0, 30, 0});
  Recorder* log = Record(box);
  RunSeconds(4);
  // One entry for the whole run: lying on the floor must not be reported as further hits.
  EXPECT_EQ(log->events, (Events{"hit:Floor"}));
  EXPECT_NEAR(box->transform()->Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box->transform()->EulerAngles().y, 30, 0.5f) << "poses are written back, rotation included";
  EXPECT_LT(glm::length(box->Velocity()), 0.05f);
}

TEST_F(BodyTest, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    Vector3 force;
    int32_t constraints;
    Vector3 velocity;  // after one 0.02 s step, mass 2
  };
  // The rows are arranged to end at 1 m/s along x. An impulse of 2 on mass 2 gives 1; a force of
  // 100 gives 50 m/s², which over 0.02 s is 1; an acceleration of 50 over 0.02 s is 1 whatever the
  // mass. The last row also pushes along y, where the constraint must discard it.
  const Case cases[] = {
      {ForceMode::Impulse, {2, 0, 0}, kFreezeNone, {1, 0, 0}},
      {ForceMode::VelocityChange, {1, 0, 0}, kFreezeNone, {1, 0, 0}},
      {ForceMode::Force, {100, 0, 0}, kFreezeNone, {1, 0, 0}},
      {ForceMode::Acceleration, {50, 0, 0}, kFreezeNone, {1, 0, 0}},
      {ForceMode::Impulse, {2, 2, 0}, kFreezePositionY, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody* body = DynamicBox("Body", {0, 10, 0});
    body->SetMass(2);
    body->SetUseGravity(false);
    body->SetConstraints(c.constraints);
    body->AddForce(c.force, c.mode);
    world_->FixedStep(0.02f);
    EXPECT_NEAR(body->Velocity().x, c.velocity.x, 1e-3f);
    EXPECT_NEAR(body->Velocity().y, c.velocity.y, 1e-3f);
    // A force that stayed applied would bring the speed to 2 in this second step.
    world_->FixedStep(0.02f);
    EXPECT_NEAR(body->Velocity().x, c.velocity.x, 1e-3f) << "continuous forces last one step";
    Destroy(body->gameObject());
    // Destroy is deferred, so this frame is needed to remove the body before the next case puts
    // one in the same place.
    Step();
  }
  Rigidbody* spinner = DynamicBox("Spinner", {0, 10, 0});
  spinner->SetUseGravity(false);
  // Without angular drag the spin after the step is just what the torque added.
  spinner->SetAngularDrag(0);
  spinner->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
  world_->FixedStep(0.02f);
  EXPECT_NEAR(spinner->AngularVelocity().y, 3, 1e-3f) << "a velocity-change torque ignores mass and inertia";

  // Explosions push away from their centre, weaker with distance, nothing beyond the radius.
  Rigidbody* near = DynamicBox("Near", {2.5f, 20, 0});
  Rigidbody* far = DynamicBox("Far", {0, 20, 6});
  for (Rigidbody* b : {near, far}) {
    b->SetUseGravity(false);
    b->AddExplosionForce(10, {0, 20, 0}, 5, 0, ForceMode::Impulse);
  }
  world_->FixedStep(0.02f);
  EXPECT_NEAR(near->Velocity().x, 5, 1e-3f);
  EXPECT_NEAR(glm::length(far->Velocity()), 0, 1e-6f);
}

TEST_F(BodyTest, DragSlowsByItsRatePerStep) {
  Rigidbody* body = DynamicBox("Cube", {0, 10, 0});
  body->SetUseGravity(false);
  body->SetDrag(10);
  body->SetVelocity({5, 0, 0});
  world_->FixedStep(0.02f);
  // One step takes off the fraction 10 × 0.02 = 0.2, so 5 × 0.8 leaves 4.
  EXPECT_NEAR(body->Velocity().x, 4, 1e-3f);
}

TEST_F(BodyTest, KinematicSwitchingKeepsThePoseAndStartsFromRest) {
  Floor();
  Rigidbody* body = DynamicBox("Bone", {0, 5, 0});
  // Free fall for 0.3 s covers about 0.44 m, so the body should be near 4.56 and moving at almost
  // 3 m/s when it is made kinematic.
  RunSeconds(0.3f);
  const float fallen = body->transform()->Position().y;
  ASSERT_LT(fallen, 4.8f);
  body->SetIsKinematic(true);
  EXPECT_NEAR(body->transform()->Position().y, fallen, 1e-5f);
  RunSeconds(0.5f);
  EXPECT_NEAR(body->transform()->Position().y, fallen, 1e-5f) << "kinematic bodies ignore gravity";
  body->transform()->SetPosition({2, 3, 0});  // animation drives it
  // These frames carry the position set on the Transform over to the body, whose own Position is
  // read next.
  Step(2);
  EXPECT_NEAR(body->Position().x, 2, 1e-4f);
  body->SetIsKinematic(false);
  world_->FixedStep(0.02f);
  EXPECT_NEAR(body->transform()->Position().x, 2, 1e-4f);
  // One step of gravity from zero gives about -0.196 m/s; speed left over from the earlier fall
  // would show up here.
  EXPECT_NEAR(body->Velocity().y, -9.81f * 0.02f, 1e-3f) << "dynamic again, from rest";
  RunSeconds(2);
  EXPECT_NEAR(body->transform()->Position().y, 0.5f, 0.02f);
}

TEST_F(BodyTest, KinematicBodyPushesDynamicOnes) {
  Floor();
  Rigidbody* pusher = DynamicBox("Pusher", {0, 0.5f, 0});
  pusher->SetIsKinematic(true);
  Rigidbody* crate = DynamicBox("Crate", {1.6f, 0.5f, 0});
  Step(3);
  // Fifty steps of 0.04 m bring the pusher to x = 2. The 1 m boxes start 0.6 m apart, so they meet
  // after some 15 steps, and at the end the crate's centre has to be about 1 m ahead, near 3.
  // Every target starts from the position the last step reached, so MovePosition and FixedStep
  // must alternate.
  for (int i = 0; i < 50; ++i) {
    pusher->MovePosition(pusher->Position() + Vector3(0.04f, 0, 0));
    world_->FixedStep(0.02f);
  }
  EXPECT_NEAR(pusher->transform()->Position().x, 2, 1e-3f) << "the Transform follows MovePosition";
  EXPECT_GT(crate->transform()->Position().x, 2.9f);
}

TEST_F(BodyTest, CollidersUnderABodyFormOneCompoundAndFollowReparenting) {
  Floor();
  GameObject* cart = Object("Cart", {0, 2, 0});
  Rigidbody* body = cart->AddComponent<Rigidbody>();
  // The positions are in world space, so both boxes sit level with the cart's origin and the cart
  // rests with that origin at 0.5.
  Box("Left", {-1, 2, 0}, {1, 1, 1}, false, cart->transform());
  Box("Right", {1, 2, 0}, {1, 1, 1}, false, cart->transform());
  BoxCollider* loose = Box("Loose", {5, 0.5f, 0}, {1, 1, 1});
  RunSeconds(2);
  EXPECT_NEAR(cart->transform()->Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(cart->transform()->EulerAngles().z, 0, 0.5f) << "two feet: the cart rests level";
  EXPECT_EQ(loose->attachedRigidbody(), nullptr);

  // Picked up: a static collider re-parented under the body moves with it from then on.
  loose->transform()->SetParent(cart->transform());
  // The centre is now 1 m above the cart and the box is 1 m high, so its top face lies at the
  // cart's y plus 1.5, where the ray from above must strike.
  loose->transform()->SetLocalPosition({0, 1, 0});
  EXPECT_EQ(loose->attachedRigidbody(), body);
  body->AddForce({0, 6, 0}, ForceMode::VelocityChange);
  // After 0.3 s the cart is still in the air, roughly 1.36 m higher than before, so a collider
  // left behind would fail the height check.
  RunSeconds(0.3f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, loose);
  EXPECT_NEAR(hit.point.y, cart->transform()->Position().y + 1.5f, 0.02f);

  // Dropped: back to the scene root, static again.
  loose->transform()->SetParent(nullptr);
  EXPECT_EQ(loose->attachedRigidbody(), nullptr);
  // Taken after the release. Half a second of gravity would move a dynamic body by more than a
  // metre.
  const float y = loose->transform()->Position().y;
  RunSeconds(0.5f);
  EXPECT_NEAR(loose->transform()->Position().y, y, 1e-5f);
}

TEST_F(BodyTest, MeshCollidersAreTriangleMeshesWhenStaticAndHullsOnBodies) {
  MeshData quad;  // a 20 x 20 ground quad at y = 0, facing up
  quad.positions = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  // The winding sets the side that faces up: for 0, 2, 1 the edges (20, 0, 20) and (20, 0, 0) have
  // the cross product (0, 400, 0), along +Y, and 0, 3, 2 gives the same.
  quad.indices = {0, 2, 1, 0, 3, 2};
  auto* ground = Object("Ground", {0, 0, 0})->AddComponent<MeshCollider>();
  ground->SetMesh(quad);

  MeshData tetra;  // a 1 m tetrahedron
  tetra.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  tetra.indices = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
  GameObject* piece = Object("Piece", {0, 3, 0});
  auto* hull = piece->AddComponent<MeshCollider>();
  hull->SetMesh(tetra);
  // The body is added after the mesh has been set, so the collider must not rely on finding it
  // there from the start.
  piece->AddComponent<Rigidbody>();
  RunSeconds(3);
  // The origin of the piece is one of its corners, so its height depends on how it tips over. The
  // lower limit catches a fall through the ground.
  EXPECT_GT(piece->transform()->Position().y, -0.05f) << "the hull rests on the triangle mesh";
  EXPECT_LT(piece->transform()->Position().y, 1.0f);

  CaptureLog();
  auto* empty = Object("NoMesh", {0, 5, 0})->AddComponent<MeshCollider>();
  Step(2);
  EXPECT_TRUE(Logged("NoMesh"));
  EXPECT_TRUE(empty->IsActiveAndEnabled());
}

// A hanging chain of three boxes joined by character joints, animated (kinematic) first, then
// let go: it must swing under gravity without flying apart.
TEST_F(BodyTest, JointsHoldARagdollChainThroughKinematicSwitching) {
  GameObject* root = Object("Root", {0, 10, 0});
  std::vector<Rigidbody*> bones;
  // Moves down the chain, making each bone a child of the one before, so translating the root
  // carries all three along.
  Transform* parent = root->transform();
  for (int i = 0; i < 3; ++i) {
    GameObject* bone = Object("Bone" + std::to_string(i), {0, 10 - 1.2f * i, 0}, parent);
    auto* capsule = bone->AddComponent<CapsuleCollider>();
    capsule->SetHeight(1.0f);
    capsule->SetIsTrigger(true);  // animated bones only sense
    Rigidbody* rb = bone->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    if (i > 0) {
      auto* joint = bone->AddComponent<CharacterJoint>();
      joint->ConnectedBody = bones.back();
      // Half of the 1.2 m spacing, which puts the joint midway between this bone and the one above
      // it.
      joint->Anchor = {0, 0.6f, 0};
      joint->Axis = {0, 1, 0};
      joint->SwingAxis = {1, 0, 0};
    }
    bones.push_back(rb);
    parent = bone->transform();
  }
  // Animated: the whole chain runs along +X at 12 m/s.
  for (int f = 0; f < 10; ++f) {
    root->transform()->Translate({0.2f, 0, 0});
    Step();
  }
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(bones[i]->transform()->Position().y, 10 - 1.2f * i, 1e-4f);
  EXPECT_GT(bones[2]->Velocity().x, 5.0f) << "kinematic bodies carry the animation's speed";

  const float x0 = bones[0]->transform()->Position().x;
  // Starts at 1 because bone 0 stays kinematic and is what the others hang from.
  for (int i = 1; i < 3; ++i) {
    bones[i]->gameObject()->GetComponent<CapsuleCollider>()->SetIsTrigger(false);
    bones[i]->SetIsKinematic(false);
  }
  // At the animation's 12 m/s two frames would cover 0.4 m, far beyond the 0.05 m allowed below,
  // so speed that carried over would be noticed.
  Step(2);
  for (int i = 1; i < 3; ++i) {
    EXPECT_LT(glm::length(bones[i]->Velocity()), 1.0f) << "bone " << i << " starts from rest";
    EXPECT_NEAR(bones[i]->transform()->Position().x, x0, 0.05f);
  }
  bones[2]->AddForce({3, 0, 0}, ForceMode::VelocityChange);
  float fastest = 0, swing = 0;
  // Peak values are kept over the 90 frames, since a short burst of speed or a swing that has
  // already come back would not show in the last frame.
  for (int f = 0; f < 90; ++f) {
    Step();
    for (Rigidbody* b : bones) fastest = std::max(fastest, glm::length(b->Velocity()));
    swing = std::max(swing, std::fabs(bones[2]->transform()->Position().x - x0));
  }
  EXPECT_LT(fastest, 15.0f) << "switching to dynamic must not explode the chain";
  for (int i = 1; i < 3; ++i) {
    // This is the straight distance between bone origins. It is 1.2 m while the chain hangs
    // straight and gets slightly shorter when a joint bends.
    const float gap = glm::length(bones[i]->transform()->Position() - bones[i - 1]->transform()->Position());
    EXPECT_NEAR(gap, 1.2f, 0.1f) << "bone " << i << " stays attached";
  }
  EXPECT_GT(swing, 0.3f) << "the push made it swing";
  EXPECT_NEAR(bones[0]->transform()->Position().y, 10, 1e-4f) << "the kinematic root holds the chain";
}

}  // namespace

namespace {

TEST_F(BodyTest, FixedAndHingeJointsToTheWorldKeepTheirDegreesOfFreedom) {
  GameObject* held = Object("Held", {0, 5, 0});
  held->AddComponent<BoxCollider>();
  held->AddComponent<Rigidbody>();
  // No connected body is set on this joint or on the hinge below, so both hold their object to the
  // world.
  held->AddComponent<FixedJoint>();
  GameObject* door = Object("Door", {4, 5, 0});
  door->AddComponent<BoxCollider>()->SetSize({1, 2, 0.1f});
  Rigidbody* doorBody = door->AddComponent<Rigidbody>();
  doorBody->SetAngularDrag(0);
  auto* hinge = door->AddComponent<HingeJoint>();
  hinge->Axis = {0, 1, 0};
  Step(2);
  // The x part of the torque has to be taken up by the hinge; only the y part lies along its axis
  // and may turn the door.
  doorBody->AddTorque({2, 3, 0}, ForceMode::VelocityChange);
  RunSeconds(1);
  EXPECT_NEAR(held->transform()->Position().y, 5, 0.01f) << "the fixed joint holds against gravity";
  EXPECT_NEAR(door->transform()->Position().y, 5, 0.01f);
  const Vector3 up = door->transform()->Up();
  EXPECT_GT(up.y, 0.99f) << "the hinge only turns about its axis";
  // Turning freely at 3 rad/s for one second would give about 172 degrees, so 20 leaves ample
  // room.
  EXPECT_GT(std::fabs(door->transform()->EulerAngles().y - 0.0f), 20.0f);
}

TEST_F(BodyTest, ComponentsLoadFromSceneData) {
  // The joint of Weight sits at 3.8 + 0.6 = 4.4, and its other end is the kinematic Anchor, found
  // by id. Weight therefore starts in its hanging position and should stay there.
  LoadSceneText("Physics", R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Zone", "position": [0, 3, 0],
     "components": [{"type": "SphereCollider", "radius": 1.5, "isTrigger": true}]},
    {"name": "Anchor", "id": "anchor", "position": [6, 5, 0],
     "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "height": 1}]},
    {"name": "Weight", "position": [6, 3.8, 0],
     "components": [{"type": "Rigidbody", "mass": 3, "drag": 0.5},
                    {"type": "SphereCollider"},
                    {"type": "CharacterJoint", "connectedBody": "#anchor", "anchor": [0, 0.6, 0]}]},
    {"name": "Player", "position": [0, 0.2, 0],
     "components": [{"type": "CharacterController", "center": [0, 1, 0], "stepOffset": 0.4}]}
  ]})");
  auto* zone = GameObject::Find("Zone")->GetComponent<SphereCollider>();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->IsTrigger());
  EXPECT_FLOAT_EQ(zone->Radius(), 1.5f);
  Rigidbody* weight = GameObject::Find("Weight")->GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(weight->Mass(), 3);
  EXPECT_TRUE(GameObject::Find("Anchor")->GetComponent<Rigidbody>()->IsKinematic());
  auto* cc = GameObject::Find("Player")->GetComponent<CharacterController>();
  EXPECT_FLOAT_EQ(cc->StepOffset(), 0.4f);
  RunSeconds(1);
  EXPECT_NEAR(weight->transform()->Position().y, 3.8f, 0.05f) << "hangs on its joint";
  RaycastHit hit;
  // Zone is a trigger, so the query has to ask for triggers explicitly. Its top, at 3 + 1.5 = 4.5,
  // is the first thing below the ray's start.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20, kAllLayers, QueryTriggers::Collide));
  EXPECT_EQ(hit.collider, zone);
}

}  // namespace
