// Navigation costs: one frame of a 100-agent crowd on a 100 x 100 m navmesh through our
// components and module, the same crowd on raw Detour calls, the ratio of the two, the same
// again with every agent carrying a kinematic capsule body in the physics world (against raw
// Bullet plus Detour), and the bake of a level-sized field (a 40 x 40 m floor with 30 boxes).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/object/game_object.h"
#include "platform/object/scene.h"
#include "platform/physics/physics.h"

namespace {

using namespace engine;

// Both crowds use this count. The raw crowd is initialised for 256 agents, so a larger value here
// has to stay within that.
constexpr int kAgents = 100;
constexpr float kFrame = 1.0f / 60.0f;

struct Obstacle {
  Vector3 center, size;
};

// A square floor of `side` metres (top at y = 0) with `count` boxes scattered on it.
std::vector<Obstacle> Scatter(float side, int count, uint32_t seed) {
  // The fixed seed gives the same boxes on each call. The draws stand in braces, which C++
  // evaluates left to right, so x comes before z and position before size.
  std::mt19937 rng(seed);
  // Box centres stay within 40% of the side from the middle: for 100 m that is -40 to 40. Widths
  // and depths run from 1 to 3 m, and a centre at y = 1 with height 2 puts each box on the floor.
  std::uniform_real_distribution<float> pos(-side * 0.4f, side * 0.4f), extent(1.0f, 3.0f);
  std::vector<Obstacle> out;
  for (int i = 0; i < count; ++i) out.push_back({{pos(rng), 1, pos(rng)}, {extent(rng), 2, extent(rng)}});
  return out;
}

// The floor is 0.2 m thick and centred at -0.1, which puts its top at y = 0. Boxes go in as not
// walkable, so the bake takes them as obstacles and not as more floor.
NavMeshBakeInput FieldInput(float side, const std::vector<Obstacle>& obstacles) {
  NavMeshBakeInput in;
  AppendNavBox(Matrix4(1), {0, -0.1f, 0}, {side, 0.2f, side}, kNavAreaWalkable, in.mesh, in.areas);
  for (const auto& o : obstacles) AppendNavBox(Matrix4(1), o.center, o.size, kNavAreaNotWalkable, in.mesh, in.areas);
  return in;
}

// The same count, range and seed give the same points, which is how both crowds get equal starts
// and goals. Nothing keeps a point out of a box; the raw crowd moves it to the nearest polygon.
std::vector<Vector3> Points(int n, float half, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-half, half);
  std::vector<Vector3> out;
  for (int i = 0; i < n; ++i) out.push_back({d(rng), 0, d(rng)});
  return out;
}

// Built on the first call and kept, so the engine crowd and the raw crowd walk among the same 60
// boxes.
const std::vector<Obstacle>& CrowdField() {
  static const std::vector<Obstacle> field = Scatter(100, 60, 7);
  return field;
}

// ---- ours: components on the engine, one frame per iteration ----

class EngineCrowd {
 public:
  // Component types are registered before the first navigation component is added, and the physics
  // world is made before the first collider. With `bodies` false there is no physics world at all.
  explicit EngineCrowd(bool bodies = false) : engine_(EngineConfig{}) {
    RegisterNavigationComponents();
    if (bodies) {
      physics_ = CreatePhysicsWorld();
      auto* ground = GameObject::Create("Ground")->AddComponent<BoxCollider>();
      ground->transform()->SetPosition({0, -0.1f, 0});
      ground->SetSize({100, 0.2f, 100});
    }
    nav_ = CreateNavigationModule();
    engine_.AddModule(nav_.get());
    auto* level = GameObject::Create("Field");
    auto* surface = level->AddComponent<NavMeshSurface>();
    // The bake runs on the main thread and is finished below before any agent is created, so
    // agents start on a ready mesh and no baking falls into the timed frames.
    surface->Mode = NavMeshSurface::BakeMode::MainThread;
    auto* floor = GameObject::Create("Floor", level->transform())->AddComponent<NavMeshBox>();
    floor->Center = {0, -0.1f, 0};
    floor->Size = {100, 0.2f, 100};
    for (const auto& o : CrowdField()) {
      auto* box = GameObject::Create("Box", level->transform())->AddComponent<NavMeshBox>();
      box->Center = o.center;
      box->Size = o.size;
      box->Walkable = false;
    }
    nav_->FinishPendingBakes();
    const auto starts = Points(kAgents, 45, 11);
    // Eight goals per agent, 800 in all. The first 100 are the opening destinations; `next_`
    // starts at 0, so the first agents to arrive are handed those same points again.
    goals_ = Points(kAgents * 8, 45, 13);
    for (int i = 0; i < kAgents; ++i) {
      auto* go = GameObject::Create("Agent");
      go->transform()->SetPosition(starts[i]);
      agents_.push_back(go->AddComponent<NavMeshAgent>());
      agents_.back()->SetDestination(goals_[i]);
      if (bodies) {
        // Agent-driven characters carry a kinematic capsule that follows the transform.
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* capsule = go->AddComponent<CapsuleCollider>();
        // Half the 1.8 m height, so the bottom of the capsule sits at the transform's origin, at
        // the agent's feet.
        capsule->SetCenter({0, 0.9f, 0});
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.8f);
      }
    }
    // One untimed frame, so first-frame work is not counted by the benchmarks.
    engine_.Step();
  }
  ~EngineCrowd() {
    agents_.clear();
  }
  void Step() {
    engine_.Step();
    // The game's own arrival check, then a new destination, as a level's AI does.
    for (size_t i = 0; i < agents_.size(); ++i) {
      NavMeshAgent* a = agents_[i];
      // The pending test comes first: until a path is worked out, the remaining distance says
      // nothing about arrival, and the agent could lose its goal before setting off.
      if (!a->PathPending() && a->RemainingDistance() <= a->StoppingDistance)
        a->SetDestination(goals_[next_++ % goals_.size()]);
    }
  }
  bool Ready() const { return NavMesh::HasNavMesh(); }

 private:
  // Members are destroyed in reverse order, so the navigation module goes first, then the physics
  // world, and the engine last. Keep the engine declared above both.
  Engine engine_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<NavigationModule> nav_;
  std::vector<NavMeshAgent*> agents_;
  std::vector<Vector3> goals_;
  size_t next_ = 0;
};

// ---- raw: the same baked tile and crowd on Detour calls ----

// Kinematic capsules in a Bullet world with a static floor, moved to the crowd's positions and
// stepped at the engine's 0.02 s fixed step.
class RawBodies {
 public:
  RawBodies() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    // Bullet takes half extents: 50, 0.1, 50 is the same 100 x 0.2 x 100 floor that the engine
    // crowd gets from its box collider.
    floorShape_ = std::make_unique<btBoxShape>(btVector3(50, 0.1f, 50));
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(0, -0.1f, 0));
    floor_ = std::make_unique<btCollisionObject>();
    floor_->setCollisionShape(floorShape_.get());
    floor_->setWorldTransform(t);
    world_.addCollisionObject(floor_.get());
    // Bullet's capsule height is only the straight part between the two sphere centres: 1.0 + 2 *
    // 0.4 gives the 1.8 m of the engine's capsule.
    capsule_ = std::make_unique<btCapsuleShape>(0.4f, 1.0f);
  }
  ~RawBodies() {
    // The world holds plain pointers, and the bodies are freed before it because they are declared
    // after it. They have to be taken out here, or the world would be left pointing at freed
    // objects.
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
    world_.removeCollisionObject(floor_.get());
  }
  void Add(const float* pos) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(pos[0], pos[1] + 0.9f, pos[2]));
    states_.push_back(std::make_unique<btDefaultMotionState>(t));
    btRigidBody::btRigidBodyConstructionInfo info(0, states_.back().get(), capsule_.get());
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* b = bodies_.back().get();
    // Set before the body is added, so the world takes it as kinematic from the start. Bullet
    // skips sleeping bodies when it reads kinematic motion states, so deactivation is switched off
    // to keep the capsule following its agent.
    b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(b);
  }
  // Only the motion state is written; the world picks the position up at its next step. `i` is the
  // order of the `Add` calls, which matches the order of `idx_` in the crowd.
  void Move(size_t i, const float* pos) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(pos[0], pos[1] + 0.9f, pos[2]));
    states_[i]->setWorldTransform(t);
  }
  void Frame(float dt) {
    accumulator_ += dt;
    // At 1/60 s a frame the first frame takes no step and the next five take one each: five steps
    // of 0.02 s in six frames. The 1e-7 keeps rounding from pushing a step that is just due into
    // the next frame.
    while (accumulator_ + 1e-7 >= 0.02) {
      accumulator_ -= 0.02;
      // With zero substeps Bullet advances by exactly the time given, in one step, and does no
      // splitting of its own.
      world_.stepSimulation(0.02f, 0);
    }
  }

 private:
  // The order matters: the world is built from pointers to the four members above it, so they must
  // be constructed before it and destroyed after it.
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::unique_ptr<btCollisionShape> floorShape_, capsule_;
  std::unique_ptr<btCollisionObject> floor_;
  std::vector<std::unique_ptr<btDefaultMotionState>> states_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  double accumulator_ = 0;
};

class RawCrowd {
 public:
  explicit RawCrowd(bool bodies = false) {
    if (bodies) bodies_ = std::make_unique<RawBodies>();
    NavMeshData data;
    BakeNavMeshData(FieldInput(100, CrowdField()), data);
    // The flag `DT_TILE_FREE_DATA` hands the buffer to the navmesh, which frees it with Detour's
    // own allocator. So the baked bytes are copied out of the vector into memory from `dtAlloc`.
    auto* bytes = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.bytes.size()), DT_ALLOC_PERM));
    std::memcpy(bytes, data.bytes.data(), data.bytes.size());
    nav_ = dtAllocNavMesh();
    ok_ = dtStatusSucceed(nav_->init(bytes, static_cast<int>(data.bytes.size()), DT_TILE_FREE_DATA));
    query_ = dtAllocNavMeshQuery();
    query_->init(nav_, 4096);
    crowd_ = dtAllocCrowd();
    crowd_->init(256, 2.0f, nav_);
    const auto starts = Points(kAgents, 45, 11);
    goals_ = Points(kAgents * 8, 45, 13);
    dtCrowdAgentParams p{};
    p.radius = 0.4f;
    p.height = 1.8f;
    p.maxAcceleration = 8;
    p.maxSpeed = 3.5f;
    // Both ranges scale with the radius: 0.4 * 12 = 4.8 m for neighbours and 0.4 * 30 = 12 m for
    // path shortening.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    for (int i = 0; i < kAgents; ++i) {
      float pos[3];
      dtPolyRef ref = 0;
      query_->findNearestPoly(&starts[i].x, ext_, &filter_, &ref, pos);
      const int idx = crowd_->addAgent(pos, &p);
      idx_.push_back(idx);
      Target(idx, goals_[i]);
      if (bodies_) bodies_->Add(pos);
    }
  }
  ~RawCrowd() {
    // The crowd and the query both point to the navmesh, so it is freed last.
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(nav_);
  }
  void Step() {
    if (bodies_) bodies_->Frame(kFrame);  // the engine runs its fixed steps before the crowd
    crowd_->update(kFrame, nullptr);
    for (size_t i = 0; i < idx_.size(); ++i) {
      const int idx = idx_[i];
      const dtCrowdAgent* a = crowd_->getAgent(idx);
      // Written after the crowd update, so the physics steps of the next frame see this position.
      if (bodies_) bodies_->Move(i, a->npos);
      const float dx = a->npos[0] - a->targetPos[0], dz = a->npos[2] - a->targetPos[2];
      // Squared horizontal distance against 5 cm squared, which saves a root and ignores height.
      // An agent whose new goal found no polygon keeps its old target and tries the next goal on
      // the following frame.
      if (dx * dx + dz * dz < 0.05f * 0.05f) Target(idx, goals_[next_++ % goals_.size()]);
    }
  }
  bool Ready() const { return ok_; }

 private:
  void Target(int idx, const Vector3& goal) {
    float pos[3];
    dtPolyRef ref = 0;
    query_->findNearestPoly(&goal.x, ext_, &filter_, &ref, pos);
    // A zero reference means no polygon lies within the search box of 2, 4, 2 around the goal; the
    // agent then keeps the target it had.
    if (ref) crowd_->requestMoveTarget(idx, ref, pos);
  }
  dtNavMesh* nav_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtCrowd* crowd_ = nullptr;
  dtQueryFilter filter_;
  float ext_[3] = {2, 4, 2};
  std::vector<int> idx_;
  std::vector<Vector3> goals_;
  size_t next_ = 0;
  bool ok_ = false;
  std::unique_ptr<RawBodies> bodies_;
};

void BM_Crowd100_Engine(benchmark::State& state) {
  EngineCrowd crowd;
  if (!crowd.Ready()) {
    state.SkipWithError("no navmesh");
    return;
  }
  for (auto _ : state) crowd.Step();
}
BENCHMARK(BM_Crowd100_Engine)->Unit(benchmark::kMicrosecond);

void BM_Crowd100_RawDetour(benchmark::State& state) {
  RawCrowd crowd;
  if (!crowd.Ready()) {
    state.SkipWithError("no navmesh");
    return;
  }
  for (auto _ : state) crowd.Step();
}
BENCHMARK(BM_Crowd100_RawDetour)->Unit(benchmark::kMicrosecond);

// Both crowds side by side over the same frames: the engine's overhead as a ratio. Argument 1
// gives every agent a kinematic capsule body (physics world against raw Bullet).
void BM_Crowd100_EngineOverRaw(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const bool bodies = state.range(0) != 0;
  double engineSeconds = 0, rawSeconds = 0;
  int64_t frames = 0;
  {
    RawCrowd raw(bodies);
    EngineCrowd ours(bodies);
    // Each iteration runs one frame of both crowds, so the benchmark's own time is their sum. The
    // clock readings split it, and the counters carry the separate figures.
    for (auto _ : state) {
      auto t0 = Clock::now();
      ours.Step();
      auto t1 = Clock::now();
      raw.Step();
      auto t2 = Clock::now();
      engineSeconds += std::chrono::duration<double>(t1 - t0).count();
      rawSeconds += std::chrono::duration<double>(t2 - t1).count();
      ++frames;
    }
  }
  if (frames == 0 || rawSeconds <= 0) return;
  // Seconds to microseconds per frame: 0.03 s over 100 frames gives 300.
  state.counters["engine_us"] = engineSeconds / frames * 1e6;
  state.counters["raw_us"] = rawSeconds / frames * 1e6;
  state.counters["ratio"] = engineSeconds / rawSeconds;
}
BENCHMARK(BM_Crowd100_EngineOverRaw)->ArgName("capsules")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BakeLevelField40m30Boxes(benchmark::State& state) {
  // The input is made once, outside the timing; each iteration bakes it into a fresh
  // `NavMeshData`, so no bake starts from an earlier result.
  const NavMeshBakeInput in = FieldInput(40, Scatter(40, 30, 3));
  state.counters["cells"] = static_cast<double>(EstimateBakeCells(in));
  int polys = 0;
  for (auto _ : state) {
    NavMeshData data;
    if (BakeNavMeshData(in, data) != NavBakeStatus::Ok) {
      state.SkipWithError("bake failed");
      return;
    }
    polys = data.polyCount;
  }
  state.counters["polys"] = polys;
}
BENCHMARK(BM_BakeLevelField40m30Boxes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
