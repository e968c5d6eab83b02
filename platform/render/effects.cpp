/*
 * Simulates particles and trails and evaluates the key curves that shape them.
 * ParticleSystem::Simulate first ages and moves the live particles, then walks the time step
 * through the system's cycles, emitting from bursts and the steady rate. Emit calls Spawn, which
 * places each particle in the space SpaceTransform selects. Play resets the clock, and only
 * Simulate advances it, so a system that is not simulated never finishes. Trails keep time-stamped
 * points that expire.
 */
#include "platform/render/effects.h"

#include <algorithm>

#include "platform/object/game_object.h"
#include "platform/render/render_internal.h"
#include "platform/time/time.h"

namespace engine {

using render_internal::Delist;
using render_internal::ListOf;

// Blends between the two keys around t and holds the end colours outside them. Keys must be
// sorted, because the search stops at the first key not before t.
Color EvaluateGradient(const std::vector<ColorKey>& keys, float t) {
  if (keys.empty()) return Color(1);
  if (t <= keys.front().time) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      // Here t lies past key i - 1 and not past key i, so f runs from 0 to 1: keys at 0 and 0.5
      // with t = 0.125 give 0.25.
      const float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
      return glm::mix(keys[i - 1].color, keys[i].color, f);
    }
  }
  return keys.back().color;
}

// Same search as EvaluateGradient, on plain numbers.
float EvaluateCurve(const std::vector<FloatKey>& keys, float t) {
  if (keys.empty()) return 1;
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      const float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
      return Lerp(keys[i - 1].value, keys[i].value, f);
    }
  }
  return keys.back().value;
}

// ---- ParticleSystem ----

void ParticleSystem::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("duration", duration);
  v("loop", loop);
  v("playOnAwake", playOnAwake);
  v("startLifetime", startLifetime);
  v("startSpeed", startSpeed);
  v("startSize", startSize);
  v("startColor", startColor);
  v("colorOverLifetime", colorOverLifetime);
  v("sizeOverLifetime", sizeOverLifetime);
  v("gravityModifier", gravityModifier);
  v("rateOverTime", rateOverTime);
  v("bursts", bursts);
  v("maxParticles", maxParticles);
  v("shape", shape);
  v("radius", radius);
  v("angle", angle);
  v("boxSize", boxSize);
  v("simulationSpace", simulationSpace);
  v("customSimulationSpace", customSimulationSpace);
  v("startRotation3D", startRotation3D);
  v("startRotation", startRotation);
  v("blend", blend);
  v("texture", texture);
}

void ParticleSystem::Methods(MethodTable<ParticleSystem>& m) {
  m.Add("Play", &ParticleSystem::Play);
  m.Add("Clear", &ParticleSystem::Clear);
  m.Add("StopEmitting", &ParticleSystem::StopEmitting);
}

void ParticleSystem::Awake() {
  // Each system draws its own stream so effects never disturb the game's random sequence.
  rng_ = 0x9E3779B9u ^ static_cast<uint32_t>(GetInstanceID() * 2654435761u);
  // Xorshift turns zero into zero, so a zero seed would repeat the same value forever.
  if (rng_ == 0) rng_ = 1;
}

void ParticleSystem::OnEnable() {
  ListOf<ParticleSystem>().push_back(this);
  // Re-enabling a system that is still playing or has live particles continues it instead of
  // restarting it.
  if (playOnAwake && !playing_ && particles_.empty()) Play();
}

void ParticleSystem::OnDisable() { Delist(this); }

const std::vector<ParticleSystem*>& ParticleSystem::All() { return ListOf<ParticleSystem>(); }

void ParticleSystem::Play() {
  // A call during playback changes nothing; restarting takes a Stop first. Particles left from an
  // earlier run stay alive.
  if (playing_) return;
  playing_ = true;
  time_ = 0;
  emitCarry_ = 0;
  cycle_ = 0;
  // Bursts at time 0 go out at once, so a system played this frame shows this frame.
  for (const Burst& b : bursts)
    if (b.time <= 0) Emit(b.count);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

float ParticleSystem::Rand01() {
  // xorshift32
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The upper 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

// Null means world space, which is also the fallback for Custom with no transform set.
Transform* ParticleSystem::SpaceTransform() const {
  switch (simulationSpace) {
    case SimulationSpace::Local: return transform();
    case SimulationSpace::World: return nullptr;
    case SimulationSpace::Custom: return customSimulationSpace ? customSimulationSpace.Get() : nullptr;
  }
  return nullptr;
}

void ParticleSystem::Spawn() {
  // When full, new particles are dropped and old ones kept. A negative limit counts as zero.
  if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
  Vector3 pos(0), dir(0, 0, 1);
  switch (shape) {
    case ParticleShape::Sphere: {
      // An even z and an even angle spread directions evenly over the sphere.
      const float z = Rand01() * 2 - 1, a = Rand01() * 2 * kPi;
      const float r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      // The cube root fills the volume evenly; without it particles would crowd the centre. A draw
      // of 0.5 lands at 0.79 of the radius.
      pos = dir * radius * std::cbrt(Rand01());
      break;
    }
    case ParticleShape::Cone: {
      // Emits along the object's +Z from a disc of `radius`, spreading by up to `angle`.
      const float a = Rand01() * 2 * kPi, d = std::sqrt(Rand01());
      const Vector3 radial(std::cos(a), std::sin(a), 0);
      pos = radial * (radius * d);
      // The tilt grows with distance from the axis: with angle 25, a particle at the centre goes
      // straight and one at half the radius tilts 12.5 degrees.
      const float spread = angle * kDeg2Rad * d;
      dir = glm::normalize(Vector3(radial.x * std::sin(spread), radial.y * std::sin(spread), std::cos(spread)));
      break;
    }
    case ParticleShape::Box:
      pos = {(Rand01() - 0.5f) * boxSize.x, (Rand01() - 0.5f) * boxSize.y, (Rand01() - 0.5f) * boxSize.z};
      dir = {0, 0, 1};
      break;
  }
  const float speed = Lerp(startSpeed.x, startSpeed.y, Rand01());
  Particle p;
  // Emitter-local to the simulation space.
  const Transform* self = transform();
  const Transform* space = SpaceTransform();
  const Vector3 worldPos = self->TransformPoint(pos);
  const Vector3 worldVel = self->TransformDirection(dir) * speed;
  // Local particles are already in the right coordinates; the others go through world space, so
  // they do not follow the emitter afterwards.
  if (space == self) {
    p.position = pos;
    p.velocity = dir * speed;
  } else if (space) {
    p.position = space->InverseTransformPoint(worldPos);
    p.velocity = space->InverseTransformDirection(worldVel);
  } else {
    p.position = worldPos;
    p.velocity = worldVel;
  }
  // The floor keeps lifetime above zero, so age divided by lifetime stays defined.
  p.lifetime = std::max(0.001f, Lerp(startLifetime.x, startLifetime.y, Rand01()));
  p.size = Lerp(startSize.x, startSize.y, Rand01());
  p.color = startColor;
  p.age = 0;
  p.rotation = EulerToQuat(startRotation);
  particles_.push_back(p);
}

// Works on a stopped system too. Zero or negative counts spawn nothing, and Spawn enforces the
// limit.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move first, so particles born this step start at age 0.
  const Transform* space = SpaceTransform();
  Vector3 gravity = Vector3(0, -9.81f * gravityModifier, 0);
  // Gravity points down in the world, so it is turned into the simulation space on every step, in
  // case that space rotates.
  if (space) gravity = space->InverseTransformDirection(gravity);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // Fills the gap with the last particle, which is quick but changes the order. The index
      // stays put because the moved particle has not been stepped yet.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  float remaining = dt;
  while (playing_ && remaining > 0) {
    // Cuts the step at the cycle's end: with duration 5, time_ 4.9 and dt 0.3, it runs 0.1 and
    // then 0.2 in the next cycle. A duration of zero or less means one endless cycle.
    const float step = duration > 0 ? std::min(remaining, duration - time_) : remaining;
    const float from = time_, to = time_ + step;
    // Excluding the start and including the end fires a burst on a step boundary once. Time-0
    // bursts never match here; Play and the cycle restart emit them.
    for (const Burst& b : bursts)
      if (b.time > from && b.time <= to) Emit(b.count);
    // Carries the fraction between steps: rate 10 at 60 steps a second adds about 0.17, one
    // particle every six steps. Without the carry none would appear.
    emitCarry_ += rateOverTime * step;
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    time_ = to;
    remaining -= step;
    if (duration > 0 && time_ >= duration) {
      // The rest of the step is dropped; live particles go on until they expire.
      if (!loop) {
        playing_ = false;
        break;
      }
      // The next cycle; its time-0 bursts go out at its start.
      time_ = 0;
      ++cycle_;
      for (const Burst& b : bursts)
        if (b.time <= 0) Emit(b.count);
    }
  }
}

// ---- TrailRenderer ----

void TrailRenderer::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("time", time);
  v("startWidth", startWidth);
  v("endWidth", endWidth);
  v("startColor", startColor);
  v("endColor", endColor);
  v("minVertexDistance", minVertexDistance);
  v("emitting", emitting);
  v("additive", additive);
}
void TrailRenderer::OnEnable() { ListOf<TrailRenderer>().push_back(this); }
void TrailRenderer::OnDisable() { Delist(this); }
const std::vector<TrailRenderer*>& TrailRenderer::All() { return ListOf<TrailRenderer>(); }

void TrailRenderer::Simulate(double now) {
  // Runs before the emitting check, so a trail that stopped emitting still fades out. The times
  // must come from the same clock as now.
  std::erase_if(points_, [&](const Point& p) { return now - p.time > time; });
  if (!emitting) return;
  const Vector3 here = transform()->Position();
  if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance)
    points_.push_back({here, now});
  else
    points_.back() = {here, points_.back().time};  // the head follows the object between points
}

}  // namespace engine
