// A bot's fingers: where world points land on screen (the input module's y-down pixels) and
// taps that are a press on one frame and a release on the next.
#include <gtest/gtest.h>

#include "games/bots/bot_hands.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class BotHandsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Input::Reset();
    Screen::SetSize(1080, 1920);
    auto* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->AddComponent<Camera>()->fieldOfView = 60;  // at the origin, looking along +Z
  }
  void TearDown() override {
    Input::Reset();
    EngineTest::TearDown();
  }
  games::InputHands hands_;
};

struct ProjectionCase {
  const char* name;
  Vector3 world;
  bool onScreen;
  // Where it must land, when on screen: -1 left of / above the centre, 0 at it, +1 right / below.
  int side_x, side_y;
};

TEST_F(BotHandsTest, WorldPointsLandOnScreenThroughTheMainCamera) {
  const ProjectionCase cases[] = {
      {"ahead", {0, 0, 10}, true, 0, 0},
      {"above", {0, 2, 10}, true, 0, -1},  // y grows downwards
      {"right", {2, 0, 10}, true, 1, 0},
      {"behind", {0, 0, -10}, false, 0, 0},
      {"far aside", {100, 0, 10}, false, 0, 0},
  };
  auto side = [](float v, float centre) { return std::abs(v - centre) < 1 ? 0 : (v < centre ? -1 : 1); };
  for (const auto& c : cases) {
    Vector2 px{-1, -1};
    EXPECT_EQ(hands_.WorldToScreen(c.world, px), c.onScreen) << c.name;
    if (!c.onScreen) continue;
    EXPECT_EQ(side(px.x, 540), c.side_x) << c.name << " x " << px.x;
    EXPECT_EQ(side(px.y, 960), c.side_y) << c.name << " y " << px.y;
  }
}

TEST_F(BotHandsTest, ATapPressesOnOneFrameAndReleasesOnTheNext) {
  hands_.Tap({800, 300});
  Input::Update();
  ASSERT_EQ(Input::PointerCount(), 1);
  EXPECT_TRUE(Input::GetPointer(0).downThisFrame);
  EXPECT_FALSE(Input::GetPointer(0).upThisFrame);
  EXPECT_FLOAT_EQ(Input::GetPointer(0).position.x, 800);
  EXPECT_TRUE(hands_.IsPressed());
  hands_.NextFrame();
  Input::Update();
  ASSERT_EQ(Input::PointerCount(), 1);
  EXPECT_TRUE(Input::GetPointer(0).upThisFrame);
  EXPECT_FALSE(hands_.IsPressed());
  hands_.NextFrame();
  Input::Update();
  EXPECT_FALSE(Input::Primary().pressed) << "one release only";
}

}  // namespace
