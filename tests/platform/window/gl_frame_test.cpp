// The GL renderer drawing real frames, offscreen (SDL's offscreen driver over EGL, so no display
// is needed). Skipped where the machine has no GL at all.
#include <gtest/gtest.h>
#include <unistd.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "platform/input/input.h"
#include "platform/object/game_object.h"
#include "platform/object/scene.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class GlFrameTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Assets::SetRoot(SP_SOURCE_DIR "/assets");
    RegisterRenderComponents();
    WindowConfig wc;
    wc.width = 64;
    wc.height = 96;
    wc.vsync = false;
    std::string error;
    window_ = OpenWindow(wc, &error);
    if (!window_) GTEST_SKIP() << "no offscreen GL: " << error;
    renderer_ = CreateRenderer(false);
    if (!renderer_->HasGL()) GTEST_SKIP() << "no GL renderer";
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    cam->orthographic = true;
    cam->orthographicSize = 3;  // 4 x 6 world units on a 64 x 96 frame
  }
  void TearDown() override {
    if (Engine::Exists()) SceneManager::Shutdown();
    renderer_.reset();
    window_.reset();
    unsetenv("SDL_VIDEODRIVER");
    EngineTest::TearDown();
  }
  // An unlit quad facing the camera (which looks along +Z from the origin).
  MeshRenderer* Quad(Vector3 pos, Vector2 size, Color color, MaterialMode mode = MaterialMode::Opaque) {
    auto* go = GameObject::Create("quad");
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale({size.x, size.y, 1});
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh.asset = Mesh::Builtin("quad");
    auto m = std::make_shared<Material>();
    m->shader = ShaderKind::Unlit;
    m->mode = mode;
    m->SetColor("_Color", color);
    r->SetSharedMaterial(m);
    return r;
  }
  // Renders one frame to a PNG and reads it back (RGBA, top row first).
  std::vector<uint8_t> Capture(int& w, int& h) {
    // One file per process: ctest runs these cases side by side.
    const auto path =
        (std::filesystem::temp_directory_path() / ("sp_gl_frame_test_" + std::to_string(::getpid()) + ".png")).string();
    renderer_->RequestScreenshot(path);
    renderer_->Render();
    int n = 0;
    uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    EXPECT_NE(data, nullptr) << "the screenshot must be a PNG";
    std::vector<uint8_t> px;
    if (data) px.assign(data, data + w * h * 4);
    stbi_image_free(data);
    std::filesystem::remove(path);
    return px;
  }
  static Color At(const std::vector<uint8_t>& px, int w, int x, int y) {
    const uint8_t* p = &px[(y * w + x) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
  }
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
};

void ExpectColor(const Color& got, const Color& want, const char* where) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 0.03f) << where << " channel " << i;
}

TEST_F(GlFrameTest, ScreenshotsAreUprightAndUnmirroredAndFrontFacesAreDrawn) {
  Quad({0, 1.5f, 5}, {4, 3}, {1, 0, 0, 1});      // top half: red
  Quad({-1, -1.5f, 5}, {2, 3}, {0, 0, 1, 1});    // bottom left: blue
  Quad({1, -1.5f, 5}, {2, 3}, {0, 1, 0, 1});     // bottom right (+X): green
  int w = 0, h = 0;
  auto px = Capture(w, h);
  ASSERT_EQ(w, Screen::Width());
  ASSERT_EQ(h, Screen::Height());
  ExpectColor(At(px, w, w / 2, h / 4), {1, 0, 0, 1}, "top");
  ExpectColor(At(px, w, w / 4, h * 3 / 4), {0, 0, 1, 1}, "bottom left");
  ExpectColor(At(px, w, w * 3 / 4, h * 3 / 4), {0, 1, 0, 1}, "bottom right");
  // Where WorldToScreenPoint says the red quad is, the picture has it.
  const Vector3 s = Camera::main()->WorldToScreenPoint({1.5f, 2.5f, 5});
  ExpectColor(At(px, w, static_cast<int>(s.x), static_cast<int>(s.y)), {1, 0, 0, 1}, "projected point");
}

TEST_F(GlFrameTest, TransparentObjectsBlendBackToFront) {
  // Created near first, so drawing in creation order would put the far one on top.
  Quad({0, 0, 3}, {4, 6}, {1, 0, 0, 0.5f}, MaterialMode::Fade);
  Quad({0, 0, 6}, {4, 6}, {0, 0, 1, 0.5f}, MaterialMode::Fade);
  int w = 0, h = 0;
  auto px = Capture(w, h);
  // Far blue over black, then near red over that: (0.5, 0, 0.25).
  ExpectColor(At(px, w, w / 2, h / 2), {0.5f, 0, 0.25f, 1}, "centre");
}

TEST_F(GlFrameTest, DisabledRenderersAndInstanceColoursShowInTheFrame) {
  auto* a = Quad({-1, 0, 5}, {2, 6}, {1, 1, 1, 1});
  auto* b = Quad({1, 0, 5}, {2, 6}, {1, 1, 1, 1});
  b->SetSharedMaterial(a->GetSharedMaterial());  // one material, one batch
  a->SetColor({1, 1, 0, 1});
  int w = 0, h = 0;
  auto px = Capture(w, h);
  ExpectColor(At(px, w, w / 4, h / 2), {1, 1, 0, 1}, "own instance colour");
  ExpectColor(At(px, w, w * 3 / 4, h / 2), {1, 1, 1, 1}, "shared colour");
  b->SetEnabled(false);
  px = Capture(w, h);
  ExpectColor(At(px, w, w * 3 / 4, h / 2), {0, 0, 0, 1}, "disabled: background");
}

TEST_F(GlFrameTest, TheSkyGradientRunsFromTheLevelsTopColourDownToItsHorizon) {
  Camera* cam = Camera::main();
  cam->clearFlags = CameraClear::Sky;
  cam->orthographic = false;
  cam->fieldOfView = 90;  // straight ahead: the horizon across the middle of the frame
  auto sky = std::make_shared<Material>();
  sky->shader = ShaderKind::Sky;
  sky->SetColor("_TopColor", {0, 0, 1, 1});
  sky->SetColor("_HorizonColor", {1, 1, 1, 1});
  sky->SetColor("_BottomColor", {0, 1, 0, 1});
  RenderSettings::SetSkybox(sky);
  Quad({0.4f, 0, 1}, {0.2f, 0.2f}, {1, 0, 0, 1});  // right of centre: drawn over the sky
  int w = 0, h = 0;
  auto px = Capture(w, h);
  RenderSettings::SetSkybox(nullptr);
  const Color top = At(px, w, 2, 0), middle = At(px, w, 2, h / 2), bottom = At(px, w, 2, h - 1);
  EXPECT_GT(top.z, 0.8f);
  EXPECT_LT(top.x, 0.6f) << "the top row is near the top colour";
  EXPECT_GT(middle.x, 0.9f) << "the horizon is white";
  EXPECT_GT(bottom.y, 0.8f);
  EXPECT_LT(bottom.x, 0.6f) << "below the horizon the bottom colour";
  const Vector3 q = cam->WorldToScreenPoint({0.4f, 0, 1});
  ExpectColor(At(px, w, static_cast<int>(q.x), static_cast<int>(q.y)), {1, 0, 0, 1}, "objects stay in front of the sky");
}

}  // namespace
