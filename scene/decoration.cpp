/*
 * Small components that dress a scene: scrolling textures, random backgrounds, a flickering light,
 * self-removing particles and a few interface helpers. Fields passes a component's settings to a
 * visitor by name, after those of the base class. Start or OnEnable then picks or caches what the
 * component needs, and Update or a coroutine carries on from there. References may be unset, so
 * methods test them before use. RegisterComponents makes the types known to the component
 * registry.
 */
#include "scene/decoration.h"

#include "core/camera_controller.h"
#include "core/global_controller.h"
#include "platform/base/log.h"
#include "platform/base/random.h"

namespace scene {

using engine::FieldVisitor;

// ---- ScrollingMesh ----------------------------------------------------------------------

void ScrollingMesh::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("meshRenderer", meshRenderer);
  v("scrollingDirection", scrollingDirection);
  v("target", target);
  v("targetFollowRatio", targetFollowRatio);
}

// Caches the material, its texture property and the scroll ratio that Update uses. Without a
// target or renderer `isFollowingTarget` is not set here; without a material Update stops at its
// own test.
void ScrollingMesh::Start() {
  if (!target || !meshRenderer) return;
  lastTargetPos = target->Position();
  isFollowingTarget = true;
  meshMat = meshRenderer->GetSharedMaterial();
  if (!meshMat) return;
  texName = meshMat->FirstTexturePropertyName();
  const engine::Vector2 screenSize = core::GlobalController::ScreenSize();
  const float localScaleX = meshRenderer->transform()->LocalScale().x;
  // Texture offset per unit of target movement. With a follow ratio of 0.5, local scale 20,
  // resolution 10 and screen width 5 it is 0.5 * (20 / 10) / 5 = 0.2, so a move of 3 shifts the
  // texture by 0.6. A zero screen width gives 0, which means no scrolling.
  moveRatio = screenSize.x != 0 ? targetFollowRatio * (localScaleX / core::GlobalController::ScreenResolution.x) /
                                      screenSize.x
                                : 0;
  // Scrolling continues from the offset the material already has instead of jumping to zero.
  textureOffset = meshMat->GetTextureOffset(texName);
}

void ScrollingMesh::Update() {
  if (!isFollowingTarget || !target || !meshMat) return;
  const engine::Vector3 now = target->Position();
  // Movement since the last update, not since Start; it is added to the running offset, so
  // `lastTargetPos` has to be moved on each time.
  targetGap = now - lastTargetPos;
  moveGap = scrollingDirection == Direction::Horizontal ? engine::Vector3(targetGap.x * moveRatio, 0, 0)
                                                        : engine::Vector3(0, targetGap.y * moveRatio, 0);
  textureOffset += engine::Vector2(moveGap.x, moveGap.y);
  // The shared material: every renderer that shares it scrolls together.
  meshMat->SetTextureOffset(texName, textureOffset);
  lastTargetPos = now;
}

// ---- backgrounds ------------------------------------------------------------------------

void GradientBackground::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("colorPairs", colorPairs);
  v("bgCamera", bgCamera);
  v("skyline", skyline);
}

void GradientBackground::Start() {
  if (colorPairs.empty()) return;
  // One pair supplies both colours, so sky and skyline match. The empty test above must come
  // first, as there would be nothing to index.
  const ColorPair& pair = colorPairs[engine::Random::Range(0, static_cast<int>(colorPairs.size()))];
  if (bgCamera) bgCamera->backgroundColor = pair.CameraColor;
  if (skyline) skyline->color = pair.SkylineColor;
}

void PlaneBackground::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("colorSpritePairs", colorSpritePairs);
  v("planeMesh", planeMesh);
  v("background", background);
  v("autoStart", autoStart);
}

void PlaneBackground::Start() {
  // With `autoStart` off, the mesh and background keep the look they were given.
  if (!autoStart || colorSpritePairs.empty()) return;
  const BackgroundColorSpritePair& pair =
      colorSpritePairs[engine::Random::Range(0, static_cast<int>(colorSpritePairs.size()))];
  if (planeMesh) planeMesh->SetColor(pair.PlaneColor);
  if (background) background->texture = pair.Sprite;
}

// ---- HorrorLight -----------------------------------------------------------------------

void HorrorLight::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("mainLight", mainLight);
  v("glitchDelay", glitchDelay);
  v("intensityRate", intensityRate);
}

void HorrorLight::Start() {
  if (!mainLight) return;
  // Kept as the fixed base for each glitch, so the changes do not build up. From 2, a rate of
  // -0.25 gives 1.5, and a following 0.5 gives 3 rather than 2.25.
  startIntensity = mainLight->intensity;
  StartCoroutine("CoGlitch", CoGlitch(glitchDelay.RandomValue()));
}

// Loops without end, drawing a new delay after each change. The light is tested again after the
// wait because it may have gone in the meantime.
engine::Routine HorrorLight::CoGlitch(float delay) {
  for (;;) {
    co_await engine::WaitForSeconds{delay};
    if (mainLight) mainLight->intensity = startIntensity * (1 + intensityRate.RandomValue());
    delay = glitchDelay.RandomValue();
  }
}

// ---- ParticleRecycler -------------------------------------------------------------------

void ParticleRecycler::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("e", e);
  v("eMat", eMat);
  v("duration", duration);
}

void ParticleRecycler::Start() {
  // A duration of 0 means "as long as the effect".
  if (duration == 0 && e) duration = e->duration;
  // The countdown starts here, whether or not Play is called.
  engine::Destroy(gameObject(), duration);
}

void ParticleRecycler::Play() {
  if (e) e->Play();
}

// ---- QuickAnimPlayer --------------------------------------------------------------------

void QuickAnimPlayer::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("anim", anim);
  v("animName", animName);
  v("triggerName", triggerName);
}

// A given animator replaces the stored one; the object's own is looked up only when there is
// neither. Whichever is found stays in `anim` for later calls.
void QuickAnimPlayer::RefreshAnim(engine::Animator* placeholder) {
  if (placeholder) anim = placeholder;
  if (!anim) anim = GetComponent<engine::Animator>();
  if (!anim) return;
  anim->keepStateOnDisable = true;
  anim->Play(animName, 0, 0);
}

// ---- FacingCamera -----------------------------------------------------------------------

void FacingCamera::Start() {
  core::CameraController* cam = core::CameraController::Instance();
  if (!cam || !cam->Tail) engine::LogError("Camera Tail transform not assigned.");
}

void FacingCamera::Update() {
  // Looked up on each update, so a camera that appears or changes after Start is still followed.
  // This needs just the camera's own transform, not the Tail that Start checks.
  if (core::CameraController* cam = core::CameraController::Instance())
    transform()->LookAt(cam->transform()->Position());
}

// ---- RaycastPreventor and the bomb clock -------------------------------------------------

void RaycastPreventor::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("canvas", canvas);
  v("cover", cover);
}

// Replaces whatever Fields stored with the components on this object, or null where it has none.
void RaycastPreventor::OnEnable() {
  canvas = GetComponent<engine::CanvasGroup>();
  cover = GetComponent<engine::Image>();
}

// A CanvasGroup decides alone when there is one, even if the image says otherwise; with neither,
// nothing is blocked.
bool RaycastPreventor::IsBlocking() const {
  if (canvas) return canvas->BlocksRaycasts;
  if (cover) return cover->RaycastTarget;
  return false;
}

void OffScreenIndicatorBomb::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("clock", clock);
  v("screenEdgeOffset", screenEdgeOffset);
}

void OffScreenIndicatorBomb::UpdateClock(float amount) {
  if (clock) clock->SetFillAmount(amount);
}

// A new component type in this file needs its own line here to be registered.
void RegisterComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<ScrollingMesh>();
  ComponentRegistry::Register<GradientBackground>();
  ComponentRegistry::Register<PlaneBackground>();
  ComponentRegistry::Register<HorrorLight>();
  ComponentRegistry::Register<ParticleRecycler>();
  ComponentRegistry::Register<QuickAnimPlayer>();
  ComponentRegistry::Register<FacingCamera>();
  ComponentRegistry::Register<RaycastPreventor>();
  ComponentRegistry::Register<OffScreenIndicatorBomb>();
}

}  // namespace scene
