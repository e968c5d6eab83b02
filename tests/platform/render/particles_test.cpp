/*
 * Checks that particle systems emit, age, loop, stop and place their particles as their fields
 * say, and that gradients, curves and start rotations evaluate correctly. Most tests take an idle
 * system from Make, overwrite its fields, call Play, then advance the engine with RunSeconds or
 * Step and compare counts. A null renderer is attached as an engine module for these. The curve
 * test needs no engine at all, and the rotation test spawns particles directly with Emit, so it
 * attaches no renderer.
 */
#include <gtest/gtest.h>

#include "tests/platform/render/render_fixture.h"

using namespace engine;

namespace {

class ParticleTest : public RenderTest {
 protected:
  // The base SetUp runs first because the renderer is handed to engine_ straight after it is made.
  void SetUp() override {
    RenderTest::SetUp();
    renderer_ = CreateRenderer(true);
    engine_->AddModule(renderer_.get());
  }
  // The engine got a raw pointer, so the module is removed before the renderer is destroyed, and
  // both happen before the base tears down.
  void TearDown() override {
    engine_->RemoveModule(renderer_.get());
    renderer_.reset();
    RenderTest::TearDown();
  }
  // The object stays inactive while the component is added and configured, so playOnAwake already
  // has its final value when SetActive(true) wakes it. With a zero rate, a test sees only the
  // emission it asks for.
  ParticleSystem* Make(bool playOnAwake = false) {
    auto* go = GameObject::Create("fx");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->rateOverTime = 0;
    ps->startLifetime = {1, 1};
    go->SetActive(true);
    return ps;
  }
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(ParticleTest, BurstsAndRateEmitTheirCountsOnTheFrameClock) {
  ParticleSystem* ps = Make();
  ps->bursts = {{0, 12}, {0.5f, 5}};
  ps->rateOverTime = 30;
  ps->duration = 2;
  ps->startLifetime = {5, 5};
  ps->Play();
  EXPECT_EQ(ps->ParticleCount(), 12) << "a time-0 burst shows on the frame it is played";
  RunSeconds(0.25f);
  EXPECT_NEAR(ps->ParticleCount(), 12 + 30 * 0.25f, 1);
  RunSeconds(0.5f);
  // By 0.75 s the 0.5 s burst has fired: 12 + 5 + 22.5 = 39.5, and the tolerance of 1 absorbs the
  // half particle. The 5 s lifetime keeps deaths out of the sum.
  EXPECT_NEAR(ps->ParticleCount(), 12 + 5 + 30 * 0.75f, 1);
  EXPECT_EQ(renderer_->Stats().particles, ps->ParticleCount()) << "the null renderer simulates too";
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetimeAndAOneShotStopsAfterItsDuration) {
  ParticleSystem* ps = Make();
  ps->loop = false;
  ps->duration = 0.5f;
  ps->bursts = {{0, 10}};
  ps->startLifetime = {0.8f, 0.8f};
  ps->Play();
  RunSeconds(0.6f);
  EXPECT_FALSE(ps->IsPlaying()) << "past its duration";
  EXPECT_TRUE(ps->IsAlive()) << "its particles still live";
  EXPECT_EQ(ps->ParticleCount(), 10);
  // Total time becomes 0.85 s, just past the 0.8 s lifetime of the particles born at time 0.
  RunSeconds(0.25f);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, LoopingBurstsRepeatEveryCycleUpToMaxParticles) {
  ParticleSystem* ps = Make();
  ps->duration = 0.5f;
  ps->bursts = {{0, 4}};
  ps->startLifetime = {10, 10};
  ps->maxParticles = 10;
  ps->Play();
  RunSeconds(0.55f);
  // Cycles start at 0 and 0.5 s, so 0.55 s holds two bursts of 4. The next second would bring the
  // sum to 16 without the cap, since a 10 s lifetime lets none die.
  EXPECT_EQ(ps->ParticleCount(), 8) << "a second cycle, a second burst";
  RunSeconds(1.0f);
  EXPECT_EQ(ps->ParticleCount(), 10) << "capped";
  EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(ParticleTest, StopClearAndPlayOnAwake) {
  ParticleSystem* ps = Make();
  ps->rateOverTime = 60;
  ps->startLifetime = {0.5f, 0.5f};
  EXPECT_FALSE(ps->IsPlaying());
  ps->Play();
  RunSeconds(0.2f);
  const int live = ps->ParticleCount();
  EXPECT_GT(live, 0);
  ps->Stop();
  Step();
  EXPECT_FALSE(ps->IsPlaying());
  // Less than or equal, because a live particle may expire during the step.
  EXPECT_LE(ps->ParticleCount(), live) << "no new particles after Stop";
  EXPECT_GT(ps->ParticleCount(), 0) << "but the live ones finish their lives";
  ps->Clear();
  EXPECT_EQ(ps->ParticleCount(), 0);

  ParticleSystem* awake = Make(true);
  EXPECT_TRUE(awake->IsPlaying());
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindWhenTheEmitterMovesLocalOnesFollow) {
  ParticleSystem* world = Make();
  ParticleSystem* local = Make();
  for (ParticleSystem* ps : {world, local}) {
    // Zero speed and a zero-sized box pin the single particle to the emitter's origin, so a later
    // offset can only come from the emitter moving.
    ps->startSpeed = {0, 0};
    ps->shape = ParticleShape::Box;
    ps->boxSize = {0, 0, 0};
    ps->bursts = {{0, 1}};
    ps->startLifetime = {5, 5};
  }
  world->simulationSpace = SimulationSpace::World;
  world->Play();
  local->Play();
  Step();
  world->transform()->SetPosition({10, 0, 0});
  local->transform()->SetPosition({10, 0, 0});
  Step();
  EXPECT_EQ(world->Particles()[0].position, Vector3(0, 0, 0));
  // Local particles store positions relative to the emitter, so the point must go through its
  // transform before it can be compared in world space.
  const Vector3 localWorld = local->transform()->TransformPoint(local->Particles()[0].position);
  EXPECT_NEAR(localWorld.x, 10, 1e-4);
}

TEST(ParticleCurves, GradientAndCurveInterpolateBetweenKeysAndHoldOutside) {
  const std::vector<ColorKey> g{{0.2f, Color(1, 0, 0, 1)}, {0.6f, Color(0, 0, 1, 0)}};
  EXPECT_EQ(EvaluateGradient(g, 0), Color(1, 0, 0, 1));
  const Color mid = EvaluateGradient(g, 0.4f);
  // 0.4 lies halfway between the keys at 0.2 and 0.6, so each channel, alpha included, is the mean
  // of both colours.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(mid[i], Color(0.5f, 0, 0.5f, 0.5f)[i], 1e-5) << i;
  EXPECT_EQ(EvaluateGradient(g, 1), Color(0, 0, 1, 0));
  EXPECT_EQ(EvaluateGradient({}, 0.5f), Color(1));
  // A quarter of the way from 2 down to 0: 2 - 2 * 0.25 = 1.5.
  EXPECT_FLOAT_EQ(EvaluateCurve({{0, 2}, {1, 0}}, 0.25f), 1.5f);
}

}  // namespace

namespace {

using ParticleRotationTest = RenderTest;

TEST_F(ParticleRotationTest, EachParticleKeepsTheStartRotationItWasBornWith) {
  auto* ps = GameObject::Create("steps")->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->startRotation3D = true;
  ps->startRotation = {90, 0, 0};
  ps->Emit(1);
  ps->startRotation = {90, 45, 0};  // a footprint trail turning: set every step by the game
  ps->Emit(1);
  ASSERT_EQ(ps->ParticleCount(), 2);
  const Vector3 f0 = ps->Particles()[0].rotation * vec3::right;
  const Vector3 f1 = ps->Particles()[1].rotation * vec3::right;
  EXPECT_NEAR(f0.x, 1, 1e-5);
  // Turning about x leaves the right vector alone, so f0 stays on x, while the extra 45 degrees
  // about y swings f1 away. Had both particles read the current startRotation, the dot product
  // would be 1.
  EXPECT_NEAR(glm::dot(f0, f1), std::cos(45 * kDeg2Rad), 1e-4) << "the earlier particle did not turn";
}

}  // namespace
