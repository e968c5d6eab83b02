// One fixed physics step with 100 capsules (80 walking character controllers, 20 dynamic
// capsule bodies) on a floor: through our components, and the same scene on raw Bullet calls
// (one horizontal and one downward sweep per character, then the world step). The ours
// benchmark reports `vs_raw`, its time per step over the raw one's. The same pairing for a batch
// of line casts shows what a query pays on top of Bullet's ray test.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/object/game_object.h"
#include "platform/physics/physics.h"

namespace {

constexpr int kCharacters = 80;
constexpr int kBodies = 20;
constexpr float kDt = 0.02f;

// Written by the raw benchmark and read by `BM_OursStep`. The raw one is registered first and so
// runs first; if it is filtered out, this stays 0 and `vs_raw` is not reported.
double g_rawSecondsPerStep = 0;

// Rows of ten, 1.5 m apart: number 25 is at x = 5 * 1.5 - 7.5 = 0 and z = 2 * 1.5 - 7.5 = -4.5.
engine::Vector3 GridPos(int i) { return {(i % 10) * 1.5f - 7.5f, 0.0f, (i / 10) * 1.5f - 7.5f}; }
// A move of 0.06 m per 0.02 s step, which is 3 m/s, on a heading that turns 0.05 rad each step.
// Adding `i` gives each character its own heading, and the small downward part presses it to the
// floor.
engine::Vector3 Walk(int i, int step) {
  const float a = step * 0.05f + i;
  return {std::cos(a) * 0.06f, -0.05f, std::sin(a) * 0.06f};
}

void BM_RawBulletStep(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));

  // Half extents, so the floor is 80 x 1 x 80 as in `BM_OursStep`; its centre at -0.5 puts the top
  // at y = 0.
  btBoxShape floorShape(btVector3(40, 0.5f, 40));
  btCollisionObject floor;
  floor.setCollisionShape(&floorShape);
  floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addCollisionObject(&floor);

  // Radius 0.5 and a straight part of 1.0 make a capsule 2 m tall, so a centre at y = 1 stands it
  // on the floor. Characters and bodies share this one shape.
  btCapsuleShape capsule(0.5f, 1.0f);
  std::vector<std::unique_ptr<btCollisionObject>> characters;
  for (int i = 0; i < kCharacters; ++i) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&capsule);
    o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    o->forceActivationState(DISABLE_DEACTIVATION);
    const engine::Vector3 p = GridPos(i);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, 1.0f, p.z)));
    world.addCollisionObject(o.get());
    characters.push_back(std::move(o));
  }
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < kBodies; ++i) {
    btVector3 inertia;
    capsule.calculateLocalInertia(1, inertia);
    // There is no motion state, so Bullet takes the start transform set on the next line. The
    // bodies stand in a row from x = -15 to 13.5 with centres at y = 3, and fall 2 m before they
    // touch the floor.
    btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, &capsule, inertia);
    ci.m_startWorldTransform.setOrigin(btVector3(i * 1.5f - 15, 3, 12));
    auto rb = std::make_unique<btRigidBody>(ci);
    world.addRigidBody(rb.get());
    bodies.push_back(std::move(rb));
  }

  // Leaves the moving character out of its own sweep. The sweep starts where its own object lies,
  // so without this it would hit itself at once and never move.
  struct NotMe : btCollisionWorld::ClosestConvexResultCallback {
    explicit NotMe(const btCollisionObject* me) : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), me_(me) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != me_ && ClosestConvexResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* me_;
  };
  auto sweep = [&](btCollisionObject* me, btVector3& pos, const btVector3& delta) {
    NotMe cb(me);
    world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), pos),
                          btTransform(btQuaternion::getIdentity(), pos + delta), cb);
    // Stops short of a hit by 0.01 of the whole move, not by a fixed distance: a hit at 0.5 of a
    // 0.06 m move gives 0.49 * 0.06 = 0.0294 m. The clamp keeps a hit right at the start from
    // pushing the character backwards.
    pos += delta * (cb.hasHit() ? std::max(0.0f, cb.m_closestHitFraction - 0.01f) : 1.0f);
  };

  int step = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < kCharacters; ++i) {
      btCollisionObject* o = characters[i].get();
      btVector3 pos = o->getWorldTransform().getOrigin();
      const engine::Vector3 d = Walk(i, step);
      sweep(o, pos, btVector3(d.x, 0, d.z));
      // The second sweep starts where the first one ended and reaches 0.05 + 0.16 = 0.21 m down.
      sweep(o, pos, btVector3(0, d.y - 0.16f, 0));
      o->getWorldTransform().setOrigin(pos);
      // The broadphase box is refreshed straight away, so the characters that come later in this
      // loop sweep against the new position.
      world.updateSingleAabb(o);
    }
    // Zero substeps makes Bullet take one step of exactly `kDt`, to match the single `FixedStep`
    // of the other benchmark.
    world.stepSimulation(kDt, 0, kDt);
    ++step;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The library may run the function several times to settle the iteration count; each run
  // overwrites this, so the last one stands.
  g_rawSecondsPerStep = step ? seconds / step : 0;

  // Locals are destroyed in reverse order, so bodies and characters would be freed before the
  // world that points to them. They are removed while all are still alive.
  for (auto& rb : bodies) world.removeRigidBody(rb.get());
  for (auto& o : characters) world.removeCollisionObject(o.get());
  world.removeCollisionObject(&floor);
}
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond);

void BM_OursStep(benchmark::State& state) {
  engine::Engine engine;
  engine::RegisterPhysicsComponents();
  auto world = engine::CreatePhysicsWorld();
  auto* floor = engine::GameObject::Create("Floor")->AddComponent<engine::BoxCollider>();
  floor->transform()->SetPosition({0, -0.5f, 0});
  // Full size here, where Bullet's box shape takes half.
  floor->SetSize({80, 1, 80});
  std::vector<engine::CharacterController*> characters;
  for (int i = 0; i < kCharacters; ++i) {
    auto* cc = engine::GameObject::Create("Character")->AddComponent<engine::CharacterController>();
    // The capsule centre is 1 m above the transform, so `GridPos` with y = 0 places the feet on
    // the floor.
    cc->SetCenter({0, 1, 0});
    cc->transform()->SetPosition(GridPos(i));
    characters.push_back(cc);
  }
  for (int i = 0; i < kBodies; ++i) {
    engine::GameObject* go = engine::GameObject::Create("Body");
    go->transform()->SetPosition({i * 1.5f - 15, 3, 12});
    go->AddComponent<engine::CapsuleCollider>();
    go->AddComponent<engine::Rigidbody>();
  }
  // Hands the positions set above to the physics world before the clock starts, so the first timed
  // step does not pay for the set-up.
  world->SyncTransforms();

  int step = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < kCharacters; ++i) characters[i]->Move(Walk(i, step));
    world->FixedStep(kDt);
    ++step;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Above 1 means slower than raw Bullet: 300 us against 200 us gives 1.5.
  if (g_rawSecondsPerStep > 0 && step > 0) state.counters["vs_raw"] = (seconds / step) / g_rawSecondsPerStep;
}
BENCHMARK(BM_OursStep)->Unit(benchmark::kMicrosecond);

// A vision cone's worth of line casts (400) through a level of 100 static boxes, ours (each
// cast first takes up moved transforms) against raw rayTest calls.
constexpr int kCasts = 400;
constexpr int kBoxes = 100;
// The same hand-over as for the step benchmarks, for one batch of `kCasts` casts.
double g_rawSecondsPerBatch = 0;

// Ten by ten boxes, 3 m apart: number 37 is at x = 7 * 3 - 15 = 6 and z = 3 * 3 - 15 = -6. A
// height of 0.5 rests a 1 m cube on y = 0.
engine::Vector3 BoxPos(int i) { return {(i % 10) * 3.0f - 15, 0.5f, (i / 10) * 3.0f - 15}; }
// The ends are spread evenly round a circle of 20 m, 0.9 degrees apart; cast 100 is a quarter turn
// and ends at about (0, 0.5, 20).
engine::Vector3 CastEnd(int i) {
  const float a = i * (6.2831853f / kCasts);
  return {std::cos(a) * 20, 0.5f, std::sin(a) * 20};
}

void BM_RawBulletLinecasts(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
  std::vector<std::unique_ptr<btCollisionObject>> boxes;
  for (int i = 0; i < kBoxes; ++i) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&box);
    const engine::Vector3 p = BoxPos(i);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    world.addCollisionObject(o.get());
    boxes.push_back(std::move(o));
  }
  // Once is enough, because the boxes do not move after this.
  world.updateAabbs();
  int batches = 0, hits = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < kCasts; ++i) {
      const engine::Vector3 e = CastEnd(i);
      btCollisionWorld::ClosestRayResultCallback cb(btVector3(0.1f, 0.5f, 0.1f), btVector3(e.x, e.y, e.z));
      world.rayTest(btVector3(0.1f, 0.5f, 0.1f), btVector3(e.x, e.y, e.z), cb);
      hits += cb.hasHit();
    }
    ++batches;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  g_rawSecondsPerBatch = batches ? seconds / batches : 0;
  // Using the sum keeps the compiler from dropping the casts as work without a result.
  benchmark::DoNotOptimize(hits);
  for (auto& o : boxes) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_RawBulletLinecasts)->Unit(benchmark::kMicrosecond);

void BM_OursLinecasts(benchmark::State& state) {
  engine::Engine engine;
  engine::RegisterPhysicsComponents();
  auto world = engine::CreatePhysicsWorld();
  for (int i = 0; i < kBoxes; ++i) {
    auto* b = engine::GameObject::Create("Box")->AddComponent<engine::BoxCollider>();
    b->transform()->SetPosition(BoxPos(i));
  }
  // Takes up the box positions before the timing, so the first cast does not carry the cost of
  // placing all 100.
  world->SyncTransforms();
  int batches = 0, hits = 0;
  engine::RaycastHit hit;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < kCasts; ++i) hits += engine::Physics::Linecast({0.1f, 0.5f, 0.1f}, CastEnd(i), hit);
    ++batches;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(hits);
  if (g_rawSecondsPerBatch > 0 && batches > 0) state.counters["vs_raw"] = (seconds / batches) / g_rawSecondsPerBatch;
}
BENCHMARK(BM_OursLinecasts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
