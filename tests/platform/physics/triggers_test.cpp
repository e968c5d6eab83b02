/*
 * Checks which trigger and collision events the physics world delivers, to which object, and how
 * often. The tests build volumes, characters and bodies with the fixture, attach Recorders,
 * advance the engine by steps, and compare the full event list, so a missing, repeated or extra
 * event fails. Events are read after stepping, since the world reports overlaps as the engine
 * advances. Later tests cover ignored layer pairs, pairs read from a project file, and a world
 * created after its colliders.
 */
#include <gtest/gtest.h>

#include "tests/platform/physics/physics_fixture.h"

using namespace engine;
using physics_testing::Events;
using physics_testing::PhysicsTest;
using physics_testing::Recorder;

namespace {

// Adds a walking helper to the physics fixture for the tests that move a character through a
// volume.
class TriggerTest : public PhysicsTest {
 protected:
  // A character walking along +X through a 1 m wide volume at x = 3 that also overlaps the floor.
  void WalkThrough(CharacterController* cc, float toX) {
    // The cap of 400 moves ends the loop if the character gets stuck. At 0.05 m a move it allows
    // up to 20 m, far more than the 6 m walked here.
    for (int i = 0; i < 400 && cc->transform()->Position().x < toX; ++i) {
      // The small downward part presses the character onto the floor as it walks. A Step follows
      // every move so that the world sees the positions in between and can raise enter and exit at
      // the right time.
      cc->Move({0.05f, -0.02f, 0});
      Step();
    }
  }
};

TEST_F(TriggerTest, CharacterWalkingThroughAVolumeEntersAndExitsOnceOnBothSides) {
  Floor();
  // The volume covers x from 2.5 to 3.5, and its bottom face lies level with the floor's top at y
  // = 0.
  BoxCollider* volume = Box("Goal", {3, 1, 0}, {1, 2, 4}, true);
  Recorder* volumeLog = Record(volume);
  CharacterController* cc = Character("Player", {0, 0, 0});
  Recorder* playerLog = Record(cc);
  Step(2);
  EXPECT_TRUE(volumeLog->events.empty()) << "a level volume must not report the level floor it overlaps";

  // With a capsule radius of 0.5 the overlap starts near x = 2 and ends near x = 4. Stopping at 3
  // therefore shows the enter alone, and walking on to 6 adds the exit.
  WalkThrough(cc, 3.0f);
  EXPECT_EQ(playerLog->events, (Events{"enter:Goal"}));
  WalkThrough(cc, 6.0f);
  Step(3);
  EXPECT_EQ(playerLog->events, (Events{"enter:Goal", "exit:Goal"}));
  EXPECT_EQ(volumeLog->events, (Events{"enter:Player", "exit:Player"}));
}

TEST_F(TriggerTest, BodyFallingThroughAVolumeReportsToTheBodysObjectAndTouchesTheFloorOnce) {
  BoxCollider* floor = Floor();
  Recorder* floorLog = Record(floor);
  // The zone fills y from 2 to 3, so the rock, starting at 6 with radius 0.5, passes right through
  // it before it lands.
  Box("FallZone", {0, 2.5f, 0}, {4, 1, 4}, true);
  GameObject* rock = Object("Rock", {0, 6, 0});
  rock->AddComponent<Rigidbody>();
  Recorder* rockLog = rock->AddComponent<Recorder>();
  // The collider sits on a child: events still reach the body's object.
  auto* shape = Object("RockShape", {0, 6, 0}, rock->transform())->AddComponent<SphereCollider>();
  // The child was placed at world height 6, the same as its parent, so the sphere is centred on
  // the rock and should come to rest with the rock at y = 0.5.
  shape->SetRadius(0.5f);
  RunSeconds(3);
  EXPECT_EQ(rockLog->events, (Events{"enter:FallZone", "exit:FallZone", "hit:Floor"}));
  // The floor is given the collider that touched it, so it records the child's name, although the
  // rock's own events go to the parent that holds the body.
  EXPECT_EQ(floorLog->events, (Events{"hit:RockShape"}));
  ASSERT_EQ(rockLog->collisions.size(), 1u);
  const Collision& c = rockLog->collisions[0];
  EXPECT_EQ(c.collider, floor);
  // The collision describes the other side, and the floor has no Rigidbody.
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_FALSE(c.contacts.empty());
  EXPECT_GT(c.contacts[0].normal.y, 0.9f) << "the normal points from the floor towards the rock";
  EXPECT_LT(c.relativeVelocity.y, -3.0f) << "the rock was falling onto the floor";
  EXPECT_NEAR(rock->transform()->Position().y, 0.5f, 0.05f);
}

// Disabling a collider (or its object) while inside a volume raises no exit: not inside the
// call, not after later steps. Enabling it again inside raises a fresh enter.
TEST_F(TriggerTest, DisablingAColliderInsideAVolumeRaisesNoExit) {
  struct Case {
    const char* what;
    void (*disable)(CharacterController* walker, BoxCollider* volume, bool off);
  };
  // The lambdas capture nothing, so they convert to plain function pointers. The rows switch off
  // the walker's component, the walker's whole object, and the volume on the other side of the
  // pair.
  const Case cases[] = {
      {"walker's controller", [](CharacterController* w, BoxCollider*, bool off) { w->SetEnabled(!off); }},
      {"walker's object", [](CharacterController* w, BoxCollider*, bool off) { w->gameObject()->SetActive(!off); }},
      {"volume collider", [](CharacterController*, BoxCollider* v, bool off) { v->SetEnabled(!off); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxCollider* volume = Box("SafeZone", {0, 1, 0}, {4, 2, 4}, true);
    Recorder* volumeLog = Record(volume);
    CharacterController* cc = Character("Player", {0, 0.1f, 0});
    Recorder* log = Record(cc);
    Step(2);
    ASSERT_EQ(log->events, (Events{"enter:SafeZone"}));
    c.disable(cc, volume, true);
    EXPECT_EQ(log->events, (Events{"enter:SafeZone"})) << "no exit inside the disabling call";
    Step(5);
    EXPECT_EQ(log->events, (Events{"enter:SafeZone"})) << "no exit after the step either";
    EXPECT_EQ(volumeLog->events, (Events{"enter:Player"}));
    c.disable(cc, volume, false);
    Step(2);
    // Two enters in a row with no exit between them show that disabling forgot the overlap
    // silently and that enabling counts as a new one.
    EXPECT_EQ(log->events, (Events{"enter:SafeZone", "enter:SafeZone"}));
    Destroy(volume->gameObject());
    Step(3);
    EXPECT_EQ(log->events, (Events{"enter:SafeZone", "enter:SafeZone"})) << "destroying raises no exit";
    // The next case builds objects with the same names in the same place, so this pair has to be
    // gone first.
    Destroy(cc->gameObject());
    Step();
  }
}

TEST_F(TriggerTest, TriggerAgainstTriggerReportsWithoutBodiesButNotAgainstItsOwnCharacter) {
  Box("DeathZone", {5, 0, 0}, {2, 2, 2}, true);
  CharacterController* cc = Character("Player", {0, 10, 0});
  Recorder* log = Record(cc);
  // The hit box is a body-less trigger on a child of the character, overlapping its controller.
  BoxCollider* hitBox = Box("HitBox", {0, 11, 0}, {1, 2, 1}, true, cc->transform());
  Recorder* hitLog = Record(hitBox);
  Step(2);
  EXPECT_TRUE(hitLog->events.empty()) << "a character's own parts do not trigger each other";

  // The hit box sits 1 m above the root, so the move carries it to (5, 0, 0), the centre of the
  // zone. The capsule's centre, also 1 m up, lands there too, which is why both logs get an enter.
  cc->transform()->SetPosition({5, -1, 0});  // teleported by game code into the zone
  Step(2);
  EXPECT_EQ(hitLog->events, (Events{"enter:DeathZone"}));
  // The hit box's object is not the controller's: the character root hears only its capsule.
  EXPECT_EQ(log->events, (Events{"enter:DeathZone"}));
}

TEST_F(TriggerTest, GrowingSphereTriggerEntersWhenItReachesABody) {
  Floor();
  Rigidbody* crate = DynamicBox("Crate", {4, 0.5f, 0});
  auto* blast = Object("Blast", {0, 0.5f, 0})->AddComponent<SphereCollider>();
  blast->SetIsTrigger(true);
  // The sphere reaches x = 0.5 while the crate's near face is at 3.5. Growing the radius to 4
  // carries it past that face without moving either object.
  blast->SetRadius(0.5f);
  Recorder* log = Record(blast);
  Step(3);
  EXPECT_TRUE(log->events.empty());
  blast->SetRadius(4.0f);  // as a tween grows an explosion
  Step(2);
  // The grown sphere also overlaps the floor, yet the crate is the sole entry: a trigger without a
  // body does not report a static solid.
  EXPECT_EQ(log->events, (Events{"enter:Crate"}));
  EXPECT_EQ(crate->gameObject()->GetComponent<Recorder>(), nullptr);
}

}  // namespace

namespace {

// A Rigidbody on the trigger makes it report a wall that has none, unlike the body-less volumes
// tested earlier.
TEST_F(TriggerTest, MovingTriggerWithABodyReportsStaticSolids) {
  BoxCollider* wall = Box("Ground", {0, 0, 6}, {4, 4, 1});
  Recorder* wallLog = Record(wall);
  GameObject* bullet = Object("Bullet", {0, 0, 0});
  auto* sphere = bullet->AddComponent<SphereCollider>();
  sphere->SetRadius(0.2f);
  sphere->SetIsTrigger(true);
  Rigidbody* body = bullet->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  // At 10 m/s for 0.6 s the bullet ends near z = 6. It touches the wall at about 5.3 and would
  // leave at about 6.7, so it is still inside and no exit is expected.
  body->SetVelocity({0, 0, 10});
  Recorder* log = bullet->AddComponent<Recorder>();
  RunSeconds(0.6f);
  EXPECT_EQ(log->events, (Events{"enter:Ground"}));
  EXPECT_EQ(wallLog->events, (Events{"enter:Bullet"}));
  EXPECT_GT(bullet->transform()->Position().z, 5.5f) << "a trigger is not stopped by what it touches";
}

TEST_F(TriggerTest, IgnoredLayerPairsNeitherCollideNorTrigger) {
  constexpr int kGhost = 22, kGround = 23;
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "ignored" : "colliding");
    // The pair is set in one order and read back in the other, so the setting has to be symmetric.
    Physics::IgnoreLayerCollision(kGhost, kGround, ignore);
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(kGround, kGhost), ignore);
    BoxCollider* floor = Floor();
    floor->gameObject()->SetLayer(kGround);
    BoxCollider* zone = Box("Zone", {0, 3, 0}, {2, 1, 2}, true);
    // Zone and floor share kGround, so one pair setting governs both the trigger events and the
    // solid contact.
    zone->gameObject()->SetLayer(kGround);
    Rigidbody* ghost = DynamicBox("Ghost", {0, 5, 0});
    ghost->gameObject()->SetLayer(kGhost);
    Recorder* log = Record(ghost);
    RunSeconds(1.5f);
    if (ignore) {
      EXPECT_TRUE(log->events.empty());
      EXPECT_LT(ghost->transform()->Position().y, -1.0f) << "fell through the floor";
    } else {
      EXPECT_EQ(log->events, (Events{"enter:Zone", "exit:Zone", "hit:Floor"}));
      EXPECT_NEAR(ghost->transform()->Position().y, 0.5f, 0.02f);
    }
    Destroy(floor->gameObject());
    Destroy(zone->gameObject());
    Destroy(ghost->gameObject());
    Step();
  }
}

TEST_F(TriggerTest, ProjectFileListsLayerPairsThatNeverCollide) {
  testing_support::TempDir dir;
  // The list holds one valid pair, one pair with an unknown layer name, and one entry that is not
  // a pair. The last two must be logged without stopping the first from applying.
  dir.Write("project.json", R"({"collision": [["Default", "TestSwamp"], ["Default", "NoSuchLayer"], 7]})");
  // The name has to be defined before the world is created, because the project file refers to
  // layers by name.
  Layers::Define(24, "TestSwamp");
  const std::filesystem::path oldRoot = Assets::Root();
  Assets::SetRoot(dir.Path());
  CaptureLog();
  // Destroys the old world first. The assignment alone would build the new one while the old one
  // was still alive.
  world_.reset();
  world_ = CreatePhysicsWorld();
  Assets::SetRoot(oldRoot);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 24));
  // A pair that the file does not list keeps colliding.
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 1));
  EXPECT_TRUE(Logged("NoSuchLayer"));
  EXPECT_TRUE(Logged("7"));
}

// The volume and the character start while there is no world. The enter event after two steps
// proves that the new world took in both of them.
TEST_F(TriggerTest, AWorldCreatedLateAdoptsRunningColliders) {
  world_.reset();
  CaptureLog();
  BoxCollider* volume = Box("Goal", {0, 1, 0}, {4, 2, 4}, true);
  CharacterController* cc = Character("Player", {0, 0.1f, 0});
  Recorder* log = Record(cc);
  world_ = CreatePhysicsWorld();
  Step(2);
  EXPECT_EQ(log->events, (Events{"enter:Goal"}));
  EXPECT_TRUE(volume->IsActiveAndEnabled());
}

}  // namespace
