// Particle systems and trails. Both simulate on game time (scaled) in the renderer's Render
// step, in headless runs too, so effect lifetimes and "is it still playing" read the same with
// and without a window. Particles draw as camera-facing quads (or, with startRotation3D, quads
// turned by a fixed rotation: footprints lying flat), additive or alpha blended.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/fields.h"
#include "platform/render/texture.h"

namespace engine {

class Transform;

struct ColorKey {
  float time = 0;  // [Limit: 0..1] fraction of the particle's life
  Color color{1, 1, 1, 1};
  void Fields(FieldVisitor& v) {
    v("time", time);
    v("color", color);
  }
};
struct FloatKey {
  float time = 0;  // [Limit: 0..1]
  float value = 1;
  void Fields(FieldVisitor& v) {
    v("time", time);
    v("value", value);
  }
};
struct Burst {
  float time = 0;  // [Units: s] into each cycle of the system
  int32_t count = 10;
  void Fields(FieldVisitor& v) {
    v("time", time);
    v("count", count);
  }
};

// Linear interpolation between keys sorted by time; white / 1 with no keys.
Color EvaluateGradient(const std::vector<ColorKey>& keys, float t);
float EvaluateCurve(const std::vector<FloatKey>& keys, float t);

enum class ParticleShape { Sphere, Cone, Box };
enum class SimulationSpace { Local, World, Custom };
enum class ParticleBlend { Alpha, Additive };

struct Particle {
  Vector3 position;  // in the simulation space
  Vector3 velocity;
  Color color;
  float size;
  float age;
  float lifetime;
  Quaternion rotation;  // from startRotation at birth, in the simulation space (startRotation3D)
};

class ParticleSystem final : public Component {
  SP_COMPONENT(ParticleSystem)
 public:
  float duration = 5;                 // [Units: s] one cycle
  bool loop = true;
  bool playOnAwake = true;
  Vector2 startLifetime{1, 1};        // [Units: s] random between min and max
  Vector2 startSpeed{5, 5};           // [Units: m/s]
  Vector2 startSize{1, 1};            // [Units: m]
  Color startColor{1, 1, 1, 1};
  std::vector<ColorKey> colorOverLifetime;  // multiplies startColor
  std::vector<FloatKey> sizeOverLifetime;   // multiplies the start size
  float gravityModifier = 0;          // times 9.81 m/s² down
  float rateOverTime = 10;            // [Units: particles/s]
  std::vector<Burst> bursts;
  int32_t maxParticles = 1000;
  ParticleShape shape = ParticleShape::Cone;
  float radius = 1;                   // sphere and cone base [Units: m]
  float angle = 25;                   // cone half angle [Units: deg]
  Vector3 boxSize{1, 1, 1};           // [Units: m]
  SimulationSpace simulationSpace = SimulationSpace::Local;
  Ref<Transform> customSimulationSpace;
  bool startRotation3D = false;       // quads turned by startRotation instead of facing the camera
  Vector3 startRotation{0, 0, 0};     // [Units: deg] Euler, Z then X then Y; taken by each particle at birth
  ParticleBlend blend = ParticleBlend::Alpha;
  AssetRef<Texture> texture;          // none: a soft round dot

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  static void Methods(MethodTable<ParticleSystem>& m);

  void Play();
  // Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  void StopEmitting() { Stop(false); }
  void Clear();
  void Emit(int count);
  bool IsPlaying() const { return playing_; }
  // Playing, or particles still alive.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  float PlaybackTime() const { return time_; }  // into the current cycle [Units: s]
  const std::vector<Particle>& Particles() const { return particles_; }

  // Advances by dt seconds (the renderer calls it with the game's frame time).
  void Simulate(float dt);
  // The transform particles live in (null: world space).
  Transform* SpaceTransform() const;

  static const std::vector<ParticleSystem*>& All();

 private:
  float Rand01();
  void Spawn();
  std::vector<Particle> particles_;
  bool playing_ = false;
  float time_ = 0;
  float emitCarry_ = 0;
  int cycle_ = 0;
  uint32_t rng_ = 0x9E3779B9u;
};

// A ribbon behind a moving object that fades over `time`.
class TrailRenderer final : public Component {
  SP_COMPONENT(TrailRenderer)
 public:
  float time = 0.5f;          // [Units: s] how long a point stays
  float startWidth = 0.3f;    // [Units: m]
  float endWidth = 0;         // [Units: m]
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.1f;  // [Units: m]
  bool emitting = true;
  bool additive = false;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  static void Methods(MethodTable<TrailRenderer>& m) { m.Add("Clear", &TrailRenderer::Clear); }

  void Clear() { points_.clear(); }
  void Simulate(double now);
  struct Point {
    Vector3 position;
    double time;
  };
  const std::vector<Point>& Points() const { return points_; }
  static const std::vector<TrailRenderer*>& All();

 private:
  std::vector<Point> points_;
};

}  // namespace engine
