/*
 * Moves character controllers across floors and against walls, steps, slopes and one another, and
 * checks where they end up. Walk calls Move many times with a small downward part added, and Feet
 * reads the outcome from the Transform. A move acts within the call itself, so many checks follow
 * without a frame in between; Step appears where the rest of the engine has to advance, for
 * instance to carry out a deferred Destroy.
 */
#include <gtest/gtest.h>

#include "tests/platform/physics/physics_fixture.h"

using namespace engine;
using physics_testing::PhysicsTest;

namespace {

class ControllerTest : public PhysicsTest {
 protected:
  // Moves by `delta` (plus a little gravity) every frame, as game code does in its fixed step.
  static void Walk(CharacterController* cc, const Vector3& delta, int frames) {
    // The downward 0.05 keeps pressing the character onto the ground, so a sideways move also ends
    // with a contact below and IsGrounded stays true.
    for (int i = 0; i < frames; ++i) cc->Move(delta + Vector3(0, -0.05f, 0));
  }
  // The Transform sits at the bottom of the character, so standing on the floor reads as a y close
  // to 0.
  static Vector3 Feet(const CharacterController* cc) { return cc->transform()->Position(); }
};

TEST_F(ControllerTest, StandsGroundedOnAFloorAndFallsWhenThereIsNone) {
  Floor();
  CharacterController* cc = Character("Player", {0, 0.3f, 0});
  Walk(cc, {0, 0, 0}, 20);
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_NEAR(Feet(cc).y, 0, cc->SkinWidth() + 0.02f);
  EXPECT_TRUE(cc->Flags() & CharacterController::kBelow);

  CharacterController* air = Character("Jumper", {10, 5, 0});
  air->Move({0, -0.1f, 0});
  EXPECT_FALSE(air->IsGrounded());
  EXPECT_NEAR(Feet(air).y, 4.9f, 1e-4f);
  // The comma keeps both calls inside the loop, and the limit of 200 ends it if the character
  // never lands.
  for (int i = 0; i < 200 && !air->IsGrounded(); ++i) air->SimpleMove({0, 0, 0}), Step();
  EXPECT_TRUE(air->IsGrounded()) << "SimpleMove falls with gravity and lands";
  EXPECT_NEAR(Feet(air).y, 0, air->SkinWidth() + 0.02f);
}

TEST_F(ControllerTest, StopsAtAWallAndSlidesAlongItWhenMovingDiagonally) {
  Floor();
  Box("Wall", {0, 1, 3}, {40, 2, 1});  // its near face at z = 2.5
  CharacterController* cc = Character("Player", {0, 0, 0});
  Walk(cc, {0, 0, 0.1f}, 60);
  // The wall's face at 2.5 less the radius of 0.5 gives 2.0; the skin width may hold the character
  // a little short of that.
  EXPECT_LT(Feet(cc).z, 2.5f - 0.5f + 1e-3f);
  EXPECT_GT(Feet(cc).z, 2.5f - 0.5f - cc->SkinWidth() - 0.05f);
  EXPECT_NEAR(Feet(cc).x, 0, 1e-3f);
  EXPECT_TRUE(cc->Flags() & CharacterController::kSides);

  Walk(cc, {0.1f, 0, 0.1f}, 50);
  EXPECT_NEAR(Feet(cc).x, 5, 0.1f) << "the sideways part of the motion is kept";
  EXPECT_LT(Feet(cc).z, 2.0f + 1e-3f);
  EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(ControllerTest, ClimbsStepsUpToStepOffsetAndWalkableSlopesOnly) {
  struct Case {
    const char* what;
    float height;     // step height, or 0 for a slope
    float slopeDeg;   // slope angle when height is 0
    bool climbs;
  };
  const Case cases[] = {
      {"low step", 0.2f, 0, true},
      {"high step", 0.6f, 0, false},
      {"gentle slope", 0, 25, true},
      {"steep slope", 0, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* level = Object("Level", {0, 0, 0});
    // With the floor and the obstacle both under Level, one Destroy clears the whole case.
    Floor()->transform()->SetParent(level->transform());
    if (c.height > 0) {
      Box("Step", {0, c.height / 2, 4}, {10, c.height, 4}, false, level->transform());
    } else {
      // A long plank tilted about X rising towards +Z, its lower edge buried at z = 2.
      BoxCollider* ramp = Box("Ramp", {0, 0, 0}, {10, 0.2f, 12}, false, level->transform());
      const float a = c.slopeDeg * kDeg2Rad;
      ramp->transform()->SetRotation(AngleAxis(-c.slopeDeg, {1, 0, 0}));
      // The plank's half length is 6, so its centre lies 6·sin(a) above and 6·cos(a) beyond the
      // lower edge. At 25 degrees that puts it at about y = 2.44, z = 7.44.
      ramp->transform()->SetPosition({0, 6 * std::sin(a) - 0.1f, 2 + 6 * std::cos(a)});
    }
    CharacterController* cc = Character("Player", {0, 0, 0});
    Walk(cc, {0, 0, 0}, 5);
    Walk(cc, {0, 0, 0.05f}, 80);  // 4 m of intended travel
    if (c.climbs) {
      EXPECT_GT(Feet(cc).z, 3.2f);
      EXPECT_GT(Feet(cc).y, 0.15f);
      EXPECT_TRUE(cc->IsGrounded());
    } else {
      // The step's front is at z = 4 - 2 = 2 and the ramp also begins there, so a blocked
      // character cannot get past 2.2.
      EXPECT_LT(Feet(cc).z, 2.2f);
      EXPECT_LT(Feet(cc).y, 0.15f);
    }
    Destroy(level);
    Destroy(cc->gameObject());
    Step();
  }
}

TEST_F(ControllerTest, CharactersBlockEachOtherAndPushNothing) {
  Floor();
  CharacterController* a = Character("A", {0, 0, 0});
  CharacterController* b = Character("B", {3, 0, 0});
  Rigidbody* crate = DynamicBox("Crate", {3, 0.5f, 3});
  Step(2);
  // Forty moves of 0.1 would reach x = 4, but two radii of 0.5 stop A one metre short of B, at 2.
  Walk(a, {0.1f, 0, 0}, 40);
  EXPECT_NEAR(Feet(a).x, 2.0f, 0.12f);
  EXPECT_NEAR(Feet(b).x, 3.0f, 1e-4f) << "the other character is not pushed";

  Walk(b, {0, 0, 0.1f}, 40);
  EXPECT_LT(Feet(b).z, 2.5f - 0.5f + 1e-3f) << "blocked by the dynamic crate";
  Step(5);
  EXPECT_NEAR(crate->transform()->Position().z, 3, 0.01f) << "and the crate is not pushed";

  // Disabled, a controller neither moves nor blocks.
  b->SetEnabled(false);
  EXPECT_EQ(b->Move({0, 0, -5}), CharacterController::kNone);
  EXPECT_LT(Feet(b).z, 2.0f + 1e-3f);
  // Puts B back in A's way, so getting from 2 to beyond 3.5 is possible only if a disabled
  // controller does not block.
  b->transform()->SetPosition({3, 0, 0});
  Walk(a, {0.1f, 0, 0}, 20);
  EXPECT_GT(Feet(a).x, 3.5f);
}

TEST_F(ControllerTest, TakesUpTeleportsBeforeMoving) {
  Floor();
  Box("Wall", {20, 1, 0}, {1, 2, 10});
  CharacterController* cc = Character("Player", {0, 0, 0});
  Walk(cc, {0, 0, 0}, 3);
  cc->transform()->SetPosition({18, 0, 0});  // revive teleport
  // Ten moves of 0.2 from 18 would reach 20, but the wall's face at 19.5 less the radius stops the
  // character at 19. Had the teleport been ignored, it would end near 2.
  Walk(cc, {0.2f, 0, 0}, 10);
  EXPECT_NEAR(Feet(cc).x, 19.5f - 0.5f, cc->SkinWidth() + 0.02f);
  EXPECT_NEAR(cc->Velocity().x, 0, 1e-3f) << "standing against the wall";
}

}  // namespace
