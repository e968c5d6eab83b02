// Small scene components for looks and housekeeping, configured in templates: a texture that
// scrolls with a moving target, random background colours, a flickering light, a self-removing
// particle effect, a one-shot animation starter, a camera-facing turner and a touch blocker
// that the screen manager polls. None holds saved state.
#pragma once

#include <vector>

#include "core/singleton.h"
#include "platform/animation/animation.h"
#include "platform/base/enum_info.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"
#include "platform/render/effects.h"
#include "platform/ui/ui.h"
#include "scene/ranged.h"

namespace scene {

SP_ENUM(Direction, Horizontal = 0, Vertical = 1)

// Scrolls the texture of a (shared) material in step with a target's movement, so a backdrop
// seems to pass by. Without a target it never scrolls.
class ScrollingMesh final : public engine::Component {
  SP_COMPONENT(ScrollingMesh)
 public:
  engine::Ref<engine::MeshRenderer> meshRenderer;
  Direction scrollingDirection = Direction::Horizontal;
  engine::Ref<engine::Transform> target;
  float targetFollowRatio = 1;

  engine::Vector3 lastTargetPos{0}, targetGap{0}, moveGap{0};
  bool isFollowingTarget = false;
  float moveRatio = 0;
  std::shared_ptr<engine::Material> meshMat;
  std::string texName;
  engine::Vector2 textureOffset{0};

  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
};

struct ColorPair {
  engine::Color CameraColor{0, 0, 0, 1};
  engine::Color SkylineColor{1, 1, 1, 1};
  void Fields(engine::FieldVisitor& v) {
    v("CameraColor", CameraColor);
    v("SkylineColor", SkylineColor);
  }
};

// Picks one colour pair at start for the background camera and the skyline.
class GradientBackground final : public engine::Component {
  SP_COMPONENT(GradientBackground)
 public:
  static GradientBackground* Instance() { return instance_.Get(); }
  std::vector<ColorPair> colorPairs;
  engine::Ref<engine::Camera> bgCamera;
  engine::Ref<engine::SpriteRenderer> skyline;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override { instance_ = this; }
  void Start() override;

 private:
  static inline engine::Ref<GradientBackground> instance_;
};

struct BackgroundColorSpritePair {
  engine::AssetRef<engine::Texture> Sprite;
  engine::Color PlaneColor{1, 1, 1, 1};
  void Fields(engine::FieldVisitor& v) {
    v("Sprite", Sprite);
    v("PlaneColor", PlaneColor);
  }
};

// Picks one colour and picture pair at start for a floor plane and its backdrop.
class PlaneBackground final : public engine::Component {
  SP_COMPONENT(PlaneBackground)
 public:
  static PlaneBackground* Instance() { return instance_.Get(); }
  std::vector<BackgroundColorSpritePair> colorSpritePairs;
  engine::Ref<engine::MeshRenderer> planeMesh;
  engine::Ref<engine::SpriteRenderer> background;
  bool autoStart = true;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override { instance_ = this; }
  void Start() override;

 private:
  static inline engine::Ref<PlaneBackground> instance_;
};

// A light that flickers at random for as long as it lives.
class HorrorLight final : public engine::Component {
  SP_COMPONENT(HorrorLight)
 public:
  engine::Ref<engine::Light> mainLight;
  Ranged::rfloat glitchDelay{0.1f, 1.0f};   // [Units: s]
  Ranged::rfloat intensityRate{-0.5f, 0.5f};
  float startIntensity = 0;

  void Fields(engine::FieldVisitor& v) override;
  void Start() override;

 private:
  engine::Routine CoGlitch(float delay);
};

// A one-shot effect that removes its whole object after `duration` (0: the effect's own).
class ParticleRecycler final : public engine::Component {
  SP_COMPONENT(ParticleRecycler)
 public:
  engine::Ref<engine::ParticleSystem> e;
  engine::Ref<engine::ParticleSystem> eMat;
  float duration = 0;  // [Units: s]

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<ParticleRecycler>& m) { m.Add("Play", &ParticleRecycler::Play); }
  void Start() override;
  void Play();
};

// Plays one animation state from its start whenever it is switched on, keeping the state
// when the object is switched off.
class QuickAnimPlayer final : public engine::Component {
  SP_COMPONENT(QuickAnimPlayer)
 public:
  engine::Ref<engine::Animator> anim;
  std::string animName;
  std::string triggerName;

  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override { RefreshAnim(nullptr); }
  // Adopts `placeholder` when given (the skin switcher swapped the body model) and plays.
  void RefreshAnim(engine::Animator* placeholder);
};

// Turns its object to look at the camera rig every frame.
class FacingCamera final : public engine::Component {
  SP_COMPONENT(FacingCamera)
 public:
  void Start() override;
  void Update() override;
};

// Marks an interface layer that blocks touches on the scene while it is shown.
class RaycastPreventor final : public engine::Component {
  SP_COMPONENT(RaycastPreventor)
 public:
  engine::Ref<engine::CanvasGroup> canvas;
  engine::Ref<engine::Image> cover;

  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  bool IsBlocking() const;
};

// The clock of an off-screen bomb marker.
class OffScreenIndicatorBomb final : public engine::Component {
  SP_COMPONENT(OffScreenIndicatorBomb)
 public:
  engine::Ref<engine::Image> clock;
  float screenEdgeOffset = 1;
  void Fields(engine::FieldVisitor& v) override;
  void UpdateClock(float amount);
};

void RegisterComponents();

}  // namespace scene
