/*
 * Checks the small scene components that dress a level by building each on a bare object and
 * stepping the engine. A component whose fields matter at start-up is added while its object is
 * inactive, gets its fields, and is then activated. The tests read the outcome on the thing being
 * driven: a material's texture offset, a camera's background colour, a light's intensity, or
 * whether the object still exists.
 */
#include <gtest/gtest.h>

#include "core/camera_controller.h"
#include "scene/decoration.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class DecorationTest : public EngineTest {};

TEST_F(DecorationTest, AScrollingMeshFollowsItsTargetAndStandsStillWithoutOne) {
  auto material = std::make_shared<Material>();
  material->SetTexture("_MainTex", Texture::White());
  // Builds one mesh with or without a target. Both meshes share `material`, so the offset read
  // later shows the movement of either one.
  auto make = [&](bool withTarget) {
    GameObject* go = GameObject::Create("backdrop");
    go->transform()->SetLocalScale({20, 1, 1});
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(material);
    go->SetActive(false);
    auto* s = go->AddComponent<scene::ScrollingMesh>();
    s->meshRenderer = r;
    if (withTarget) s->target = GameObject::Create("runner")->transform();
    go->SetActive(true);
    return s;
  };
  scene::ScrollingMesh* still = make(false);
  Step();
  still->transform()->SetPosition({5, 0, 0});
  Step(3);
  // The mesh itself has moved to x = 5, but with no target the shared offset has to stay at zero.
  // That also gives the follower below a clean start.
  EXPECT_EQ(material->GetTextureOffset("_MainTex"), Vector2(0, 0));

  scene::ScrollingMesh* follower = make(true);
  Step();
  follower->target->SetPosition({3, 7, 0});
  Step();
  EXPECT_GT(material->GetTextureOffset("_MainTex").x, 0) << "horizontal: follows x";
  EXPECT_EQ(material->GetTextureOffset("_MainTex").y, 0);
}

TEST_F(DecorationTest, BackgroundsPickFromTheirListsAndLeaveAnEmptyListAlone) {
  GameObject* go = GameObject::Create("bg");
  go->SetActive(false);
  auto* bg = go->AddComponent<scene::GradientBackground>();
  auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
  cam->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
  bg->bgCamera = cam;
  go->SetActive(true);
  Step();
  EXPECT_EQ(cam->backgroundColor, Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(scene::GradientBackground::Instance(), bg);

  GameObject* go2 = GameObject::Create("bg2");
  go2->SetActive(false);
  auto* bg2 = go2->AddComponent<scene::GradientBackground>();
  bg2->bgCamera = cam;
  // With a single pair in the list the random pick has one possible result, so the exact colour
  // can be checked.
  bg2->colorPairs = {{{1, 0, 0, 1}, {0, 1, 0, 1}}};
  go2->SetActive(true);
  Step();
  EXPECT_EQ(cam->backgroundColor, Color(1, 0, 0, 1));
}

TEST_F(DecorationTest, AFlickeringLightStaysWithinItsRange) {
  auto* light = GameObject::Create("lamp")->AddComponent<Light>();
  light->intensity = 2;
  GameObject* go = GameObject::Create("flicker");
  go->SetActive(false);
  auto* h = go->AddComponent<scene::HorrorLight>();
  h->mainLight = light;
  h->glitchDelay = {0.05f, 0.1f};
  h->intensityRate = {-0.5f, 0.5f};
  go->SetActive(true);
  // Both start outside the expected range of 1 to 3, so sampled intensities replace them.
  float lo = 10, hi = 0;
  for (int i = 0; i < 300; ++i) {
    Step();
    lo = std::min(lo, light->intensity);
    hi = std::max(hi, light->intensity);
  }
  // The bounds are the starting intensity 2 scaled by the two rates: 2 * (1 - 0.5) = 1 and 2 * (1
  // + 0.5) = 3.
  EXPECT_GE(lo, 1.0f);
  EXPECT_LE(hi, 3.0f);
  EXPECT_LT(lo, hi) << "it flickers";
}

TEST_F(DecorationTest, AParticleRecyclerRemovesItsObjectAfterItsDuration) {
  GameObject* go = GameObject::Create("puff");
  go->SetActive(false);
  go->AddComponent<scene::ParticleRecycler>()->duration = 0.5f;
  go->SetActive(true);
  // The reference turns false once the object is destroyed, which the raw pointer could not show.
  // The checks fall at 0.4 s and 0.6 s, either side of the 0.5 s duration.
  Ref<GameObject> ref(go);
  RunSeconds(0.4f);
  EXPECT_TRUE(ref);
  RunSeconds(0.2f);
  EXPECT_FALSE(ref);
}

TEST_F(DecorationTest, ATouchBlockerReportsItsGroupOrItsImage) {
  GameObject* withGroup = GameObject::Create("group");
  auto* group = withGroup->AddComponent<CanvasGroup>();
  auto* p1 = withGroup->AddComponent<scene::RaycastPreventor>();
  group->SetBlocksRaycasts(false);
  EXPECT_FALSE(p1->IsBlocking());
  group->SetBlocksRaycasts(true);
  EXPECT_TRUE(p1->IsBlocking());
  GameObject* withImage = GameObject::Create("image");
  auto* image = withImage->AddComponent<Image>();
  auto* p2 = withImage->AddComponent<scene::RaycastPreventor>();
  image->SetRaycastTarget(false);
  EXPECT_FALSE(p2->IsBlocking());
  EXPECT_FALSE(GameObject::Create("none")->AddComponent<scene::RaycastPreventor>()->IsBlocking());
}

TEST_F(DecorationTest, FacingTheCameraWithoutATailIsLoggedAndGoesOn) {
  CaptureLog();
  GameObject::Create("face")->AddComponent<scene::FacingCamera>();
  Step();
  EXPECT_TRUE(Logged("Camera Tail transform not assigned."));
}

}  // namespace
