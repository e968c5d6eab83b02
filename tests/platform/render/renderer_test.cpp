/*
 * Exercises the renderer without a GL context, along with the scene components that feed it:
 * overlays, screenshots, tap recolouring, blob shadows, the mesh draw list and render settings.
 * The fixture attaches an input module and a null renderer to the engine, so one Step carries
 * injected pointers to components and calls the overlays. Other tests skip the frame and query
 * components directly, for example through Placement. Overlay lists, log sinks, ground probes and
 * render settings outlive single calls, so the tests watch how such state is added, replaced and
 * dropped.
 */
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/tap_recolor.h"
#include "tests/platform/render/render_fixture.h"

using namespace engine;

namespace {

class NullRendererTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    renderer_ = CreateRenderer(true);
    input_ = CreateInputModule();
    engine_->AddModule(input_.get());
    engine_->AddModule(renderer_.get());
  }
  // Modules leave the engine in the reverse of the order they joined. The input module is detached
  // here but freed only with the fixture object, after the base TearDown.
  void TearDown() override {
    engine_->RemoveModule(renderer_.get());
    engine_->RemoveModule(input_.get());
    renderer_.reset();
    RenderTest::TearDown();
  }
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<EngineModule> input_;
};

// Records its name and the size it was given, such as "a:540x960", in a trace shared by several
// overlays, so one vector shows both who drew and in what order.
struct TraceOverlay : OverlayPass {
  std::vector<std::string>* trace;
  std::string name;
  Renderer* removeOnDraw = nullptr;
  TraceOverlay(std::vector<std::string>* t, std::string n) : trace(t), name(std::move(n)) {}
  void DrawOverlay(int w, int h) override {
    trace->push_back(name + ":" + std::to_string(w) + "x" + std::to_string(h));
    // Removing itself from inside the draw call changes the renderer's overlay list while that
    // list is being drawn.
    if (removeOnDraw) removeOnDraw->RemoveOverlay(this);
  }
};

TEST_F(NullRendererTest, OverlaysDrawEveryFrameInOrderOfAdditionUntilRemoved) {
  std::vector<std::string> trace;
  TraceOverlay a(&trace, "a"), b(&trace, "b"), once(&trace, "once");
  once.removeOnDraw = renderer_.get();
  renderer_->AddOverlay(&a);
  renderer_->AddOverlay(&b);
  renderer_->AddOverlay(&a);  // twice: ignored
  renderer_->AddOverlay(&once);
  EXPECT_FALSE(renderer_->HasGL());
  Step();
  // The overlay a appears once despite being added twice, and once still draws in the frame in
  // which it removes itself. The second step shows that both removals held.
  EXPECT_EQ(trace, (std::vector<std::string>{"a:540x960", "b:540x960", "once:540x960"}));
  trace.clear();
  renderer_->RemoveOverlay(&a);
  Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"b:540x960"}));
}

TEST_F(NullRendererTest, AHeadlessScreenshotIsLoggedAndNothingIsWritten) {
  std::vector<std::string> lines;
  SetLogSink([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
  renderer_->RequestScreenshot("/tmp/never-written.png");
  Step();
  // The sink captures the local vector by reference, so it must be gone before the test returns.
  SetLogSink(nullptr);
  EXPECT_TRUE(renderer_->WrittenScreenshots().empty());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("/tmp/never-written.png"), std::string::npos);
  EXPECT_NE(lines[0].find("headless"), std::string::npos);
}

TEST_F(NullRendererTest, ATapOnTheObjectThroughTheMainCameraRecolorsItAndAMissDoesNot) {
  LoadSceneText("tap", R"({"objects": [
      {"name": "cam", "tag": "MainCamera", "position": [0, 6, -6], "rotation": [45, 0, 0],
       "components": [{"type": "Camera"}]},
      {"name": "ball", "position": [1, 0.5, 0],
       "components": [{"type": "MeshRenderer", "mesh": "builtin:sphere", "color": "#0000FF"},
                      {"type": "TapToRecolor", "radius": 0.5, "colors": ["#0000FF", "#FF0000"]}]}]})");
  // The ball starts in the first colour of the TapToRecolor list, so a single hit should move it
  // to the second, from blue to red.
  auto* ball = GameObject::Find("ball");
  ASSERT_NE(ball, nullptr);
  auto* r = ball->GetComponent<MeshRenderer>();
  const Vector3 onScreen = Camera::main()->WorldToScreenPoint(ball->transform()->Position());
  // Projecting the ball's centre gives the exact pixel to press; 80 pixels to the right is clear
  // of it. An injected event takes effect only during the following Step.
  Input::Inject(PointerEvent{PointerPhase::Press, 0, {onScreen.x + 80, onScreen.y}});
  Step();
  EXPECT_EQ(r->DrawnMaterial().GetColor(), Color(0, 0, 1, 1)) << "a press beside the ball misses";
  Input::Inject(PointerEvent{PointerPhase::Press, 0, {onScreen.x, onScreen.y}});
  Step();
  EXPECT_EQ(ball->GetComponent<TapToRecolor>()->taps, 1);
  EXPECT_EQ(r->DrawnMaterial().GetColor(), Color(1, 0, 0, 1));
}

TEST_F(NullRendererTest, BlobShadowLiesOnTheGroundAndFadesWithHeight) {
  auto* go = GameObject::Create("hero");
  auto* s = go->AddComponent<BlobShadow>();
  s->size = 2;
  s->opacity = 0.5f;
  s->fadeHeight = 4;
  Vector3 c;
  float d, a;
  go->transform()->SetPosition({3, 0, 4});
  ASSERT_TRUE(s->Placement(c, d, a));
  // The shadow sits 0.01 above the ground. At height 0 it has its full size and opacity.
  EXPECT_NEAR(c.y, 0.01f, 1e-4);
  EXPECT_FLOAT_EQ(d, 2);
  EXPECT_FLOAT_EQ(a, 0.5f);
  go->transform()->SetPosition({3, 2, 4});
  ASSERT_TRUE(s->Placement(c, d, a));
  // Opacity falls linearly with height: 0.5 * (1 - 2 / 4) = 0.25. The diameter shrinks too.
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_LT(d, 2);
  go->transform()->SetPosition({3, 5, 4});
  EXPECT_FALSE(s->Placement(c, d, a)) << "faded out above fadeHeight";

  // The probe replaces the flat ground with a surface at 1.5 for positive x. A hero at y = 1.5
  // then stands at height 0 above it, which is why opacity returns to the full 0.5.
  BlobShadow::SetGroundProbe([](const Vector3& from, float& y) {
    y = from.x > 0 ? 1.5f : 0;
    return true;
  });
  go->transform()->SetPosition({3, 1.5f, 4});
  ASSERT_TRUE(s->Placement(c, d, a));
  EXPECT_NEAR(c.y, 1.51f, 1e-4) << "on the surface the probe found";
  EXPECT_FLOAT_EQ(a, 0.5f);
  // The probe is static, so leaving it set would change where shadows fall in later tests.
  BlobShadow::SetGroundProbe(nullptr);
}

TEST_F(NullRendererTest, DisabledRenderersLeaveTheDrawList) {
  auto* r = GameObject::Create("a")->AddComponent<MeshRenderer>();
  // Comparing with exactly 1 also catches a renderer that is registered twice, not just a missing
  // one.
  auto in = [&] { return std::count(MeshRenderer::All().begin(), MeshRenderer::All().end(), r) == 1; };
  EXPECT_TRUE(in());
  r->SetEnabled(false);
  EXPECT_FALSE(in());
  // Enabled again first, so that the inactive object is the only reason left for its absence.
  r->SetEnabled(true);
  r->gameObject()->SetActive(false);
  EXPECT_FALSE(in());
}

}  // namespace

namespace {

TEST_F(NullRendererTest, RenderSettingsComeWithTheSceneAndGoWithIt) {
  LoadSceneText("lit", R"({"objects": [{"name": "settings", "components": [
      {"type": "RenderSettings", "ambientSkyColor": "#FF0000", "fog": true, "fogEnd": 40}]}]})");
  EXPECT_EQ(RenderSettings::Current().ambientSky, Color(1, 0, 0, 1));
  EXPECT_TRUE(RenderSettings::Current().fog);
  RenderSettings::Current().ambientGround = Color(0, 0, 0, 1);  // written at run time by a level
  LoadSceneText("plain", R"({"objects": []})");
  // A scene without settings must bring back the defaults, both for values the earlier scene
  // loaded and for ambientGround, which was changed only by code.
  EXPECT_EQ(RenderSettings::Current().ambientSky, RenderSettings::State{}.ambientSky);
  EXPECT_EQ(RenderSettings::Current().ambientGround, RenderSettings::State{}.ambientGround);
  EXPECT_FALSE(RenderSettings::Current().fog);
}

}  // namespace


namespace {

TEST_F(NullRendererTest, BlobShadowFindsTheColliderBelowButNotItsOwn) {
  // The world is held in a local so that it lives for the whole test; the colliders are added
  // after it exists.
  auto world = CreatePhysicsWorld();
  auto* box = GameObject::Create("platform");
  box->transform()->SetPosition({0, 0.5f, 0});
  box->AddComponent<BoxCollider>()->SetSize({4, 1, 4});  // top at y = 1
  auto* hero = GameObject::Create("hero");
  hero->transform()->SetPosition({0, 1.6f, 0});
  hero->AddComponent<SphereCollider>();
  auto* s = hero->AddComponent<BlobShadow>();
  Vector3 c;
  float d, a;
  ASSERT_TRUE(s->Placement(c, d, a));
  EXPECT_NEAR(c.y, 1.01f, 1e-3) << "on the platform's top, not on the hero's own collider";
  hero->transform()->SetPosition({10, 1.6f, 0});  // off the platform: nothing below
  ASSERT_TRUE(s->Placement(c, d, a));
  // With no collider underneath, placement still succeeds and falls back to the component's own
  // groundHeight.
  EXPECT_NEAR(c.y, s->groundHeight + 0.01f, 1e-3);
}

}  // namespace
