/*
 * Starts tweens, advances engine time and compares transforms, callback counts and the number of
 * active tweens with the expected result. Most runs last a little longer than the tween, so the
 * end value is compared after it has settled. Tweens are tied to a transform or game object, or to
 * nothing when the target is null, and that tie decides what a cancel by target or a destroyed
 * object ends.
 */
#include <gtest/gtest.h>

#include "platform/tween/tween.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class TweenTest : public EngineTest {
 protected:
  Transform* t = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    t = GameObject::Create("mover")->transform();
  }
};

TEST_F(TweenTest, MoveReachesItsEndAndCompletesOnce) {
  int completed = 0;
  Tweens::Move(t, {3, 0, 0}, 0.5f).SetEase(Ease::Linear).SetOnComplete([&] { ++completed; });
  RunSeconds(0.25f);
  // Half of the 0.5 seconds at a linear ease gives 1.5. The object moves 6 units a second, so the
  // tolerance of 0.06 allows for 0.01 seconds of frame rounding.
  EXPECT_NEAR(t->Position().x, 1.5f, 0.06f);
  RunSeconds(0.5f);
  EXPECT_EQ(t->Position(), Vector3(3, 0, 0));
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, SingleAxisTweensOnOneTransformDoNotOverwriteEachOther) {
  Tweens::MoveX(t, 2, 0.5f);
  Tweens::MoveZ(t, -4, 1.0f);
  RunSeconds(1.1f);
  EXPECT_FLOAT_EQ(t->Position().x, 2);
  EXPECT_FLOAT_EQ(t->Position().z, -4);
}

TEST_F(TweenTest, DelayReadsTheStartWhenItBeginsAndRelativeAddsToIt) {
  // The tween begins at 0.5 seconds, after the position below has become 10, and ends at 10 + 5 =
  // 15. Reading the start at creation would have ended at 5.
  Tweens::MoveLocalZ(t, 5, 0.5f).SetRelative().SetDelay(0.5f);
  t->SetLocalPosition({0, 0, 10});  // moved before the delay ends
  RunSeconds(1.2f);
  EXPECT_FLOAT_EQ(t->LocalPosition().z, 15);
}

TEST_F(TweenTest, GameTimeTweensFreezeAtTimeScaleZeroRealTimeOnesGoOn) {
  float scaled = 0, real = 0;
  Tweens::Value(nullptr, 0, 1, 0.5f, [&](float v) { scaled = v; });
  Tweens::Value(nullptr, 0, 1, 0.5f, [&](float v) { real = v; }).SetIgnoreTimeScale();
  Time::SetTimeScale(0);
  RunSeconds(1);
  EXPECT_FLOAT_EQ(scaled, 0);
  EXPECT_FLOAT_EQ(real, 1);
}

TEST_F(TweenTest, CancelByTargetOptionallyCompletes) {
  int completed = 0;
  Tweens::Scale(t, 2.0f, 1).SetOnComplete([&] { ++completed; });
  Step(3);
  // Leaves the scale wherever it has got to and drops the callback.
  Tweens::Cancel(t, /*complete=*/false);
  RunSeconds(1.5f);
  EXPECT_EQ(completed, 0);
  EXPECT_LT(t->LocalScale().x, 2.0f);

  Tweens::Scale(t, 3.0f, 1).SetOnComplete([&] { ++completed; });
  // Jumps to the end value and calls the callback inside Cancel itself, as no frame is run before
  // the checks.
  Tweens::Cancel(t, /*complete=*/true);
  EXPECT_EQ(completed, 1);
  EXPECT_FLOAT_EQ(t->LocalScale().x, 3.0f);
  EXPECT_FALSE(Tweens::IsTweening(t->gameObject()));
}

TEST_F(TweenTest, CancelByIdStopsOnlyThatTween) {
  float a = 0, b = 0;
  TweenId ida = Tweens::Value(t->gameObject(), 0, 1, 1, [&](float v) { a = v; }).Id();
  Tweens::Value(t->gameObject(), 0, 1, 1, [&](float v) { b = v; });
  Tweens::Cancel(ida);
  RunSeconds(1.1f);
  EXPECT_FLOAT_EQ(a, 0);
  EXPECT_FLOAT_EQ(b, 1);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedDiesQuietly) {
  int completed = 0;
  Tweens::Move(t, {1, 1, 1}, 0.5f).SetOnComplete([&] { ++completed; });
  Destroy(t->gameObject());
  RunSeconds(1);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(engine_->Tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, PingPongRunsBackAndForth) {
  float v = 0;
  Tweens::Value(nullptr, -90, 90, 0.5f, [&](float x) { v = x; }).SetEase(Ease::Linear).SetLoopPingPong();
  RunSeconds(0.5f);
  // The sweep covers 180 in 0.5 seconds, so each run of that length ends at a turning point.
  EXPECT_NEAR(v, 90, 1);
  RunSeconds(0.5f);
  EXPECT_NEAR(v, -90, 1);
  // A ping-pong loop has no end, so the tween still counts as active.
  EXPECT_EQ(engine_->Tweens().ActiveCount(), 1);
}

TEST_F(TweenTest, BezierPathFollowsACurveWarpedByAKeyframedEase) {
  // A curve that holds still for the first half, then moves: halfway the object has not left.
  auto curve = std::make_shared<AnimationCurve>(AnimationCurve{{{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 1, 0, 0}}});
  Tweens::MoveBezier(t, {0, 2, 1}, {0, 2, 5}, {0, 0, 6}, 1).SetEase(curve);
  RunSeconds(0.45f);
  // At 0.45 seconds the curve is still in its flat first half, so the object has not left the
  // origin.
  EXPECT_NEAR(glm::length(t->Position()), 0, 1e-3);
  RunSeconds(0.3f);
  // At 0.75 seconds the curve is halfway through its rise, which puts the object near the middle
  // of the path. The control points lift y to 1.5 there, although both ends have y = 0.
  EXPECT_GT(t->Position().y, 0.5f) << "the arc rises between the ends";
  RunSeconds(0.3f);
  EXPECT_NEAR(glm::distance(t->Position(), Vector3(0, 0, 6)), 0, 1e-4);
}

TEST_F(TweenTest, EasesStartAtZeroAndEndAtOne) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack, Ease::InBack,
                 Ease::OutBounce, Ease::OutElastic, Ease::InOutSine, Ease::Default}) {
    EXPECT_NEAR(ApplyEase(e, 0), 0, 1e-5) << static_cast<int>(e);
    EXPECT_NEAR(ApplyEase(e, 1), 1, 1e-5) << static_cast<int>(e);
  }
  EXPECT_GT(ApplyEase(Ease::OutBack, 0.7f), 1.0f) << "out-back overshoots";
}

TEST_F(TweenTest, CallbacksMayStartNewTweens) {
  int chained = 0;
  // The second tween is started while the first is completing, and takes the scale back from 1.5.
  // Together they need about 0.3 of the 0.5 seconds run below.
  Tweens::Scale(t, 1.5f, 0.05f).SetOnComplete([&] {
    Tweens::Scale(t, 1.0f, 0.25f).SetOnComplete([&] { ++chained; });
  });
  RunSeconds(0.5f);
  EXPECT_EQ(chained, 1);
  EXPECT_FLOAT_EQ(t->LocalScale().x, 1.0f);
}

}  // namespace
