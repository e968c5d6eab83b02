// The navigation module: live navmeshes with their crowds, the bake cache, the agent table and
// the queries over the live meshes.
#include <DetourCommon.h>
#include <DetourPathQueue.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/base/log.h"
#include "platform/navigation/nav_internal.h"
#include "platform/object/game_object.h"
#include "platform/time/time.h"

namespace engine {

namespace {

// How far from an agent or a destination the mesh is looked for.
constexpr float kPlaceHalfExtents[3] = {2.0f, 4.0f, 2.0f};

// Relies on the vector's three floats lying next to each other. The pointer is good only while the
// vector lives.
inline const float* F(const Vector3& v) { return &v.x; }
inline Vector3 V(const float* f) { return Vector3(f[0], f[1], f[2]); }

Vector3 AgentOffset(const NavMeshAgent& a) { return Vector3(0, a.BaseOffset, 0); }

// Shortest signed turn in degrees, within -180 to 180. From 350 to 10 the difference is -340,
// which becomes +20; from 10 to 350 it is 340, which becomes -20.
float DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// Sums the legs from start through n packed xyz corners. From the origin through (3,0,0) and
// (3,0,4) that is 3 + 4 = 7. With no corners it is 0.
float StraightLength(const Vector3& start, const float* corners, int n) {
  float len = 0;
  Vector3 prev = start;
  for (int i = 0; i < n; ++i) {
    const Vector3 c = V(corners + i * 3);
    len += glm::length(c - prev);
    prev = c;
  }
  return len;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Module

NavigationModule::NavigationModule() : impl_(std::make_unique<Impl>()) {}

NavigationModule::~NavigationModule() {
  // The engine holds a plain pointer to the module, so it has to be taken out before the object
  // goes. The engine may already be gone at this point.
  if (Engine::Exists()) Engine::Get().RemoveModule(this);
}

std::unique_ptr<NavigationModule> CreateNavigationModule() {
  auto module = std::make_unique<NavigationModule>();
  // The engine gets only the raw pointer and the caller keeps ownership, so navigation lasts as
  // long as the returned pointer does.
  if (Engine::Exists()) Engine::Get().AddModule(module.get());
  return module;
}

NavigationModule* FindNavigationModule() {
  if (!Engine::Exists()) return nullptr;
  for (EngineModule* m : Engine::Get().Modules())
    if (auto* nav = dynamic_cast<NavigationModule*>(m)) return nav;
  return nullptr;
}

NavigationStats NavigationModule::Stats() const {
  // Works on a copy: the bake counters come from the running totals, while live meshes and agents
  // are counted afresh on each call.
  NavigationStats s = impl_->stats;
  s.liveMeshes = 0;
  for (const auto& m : impl_->meshes) s.liveMeshes += m.live ? 1 : 0;
  s.agents = 0;
  for (const auto& a : impl_->agents) s.agents += a.used ? 1 : 0;
  return s;
}

NavigationStats GetNavigationStats() {
  NavigationModule* m = FindNavigationModule();
  return m ? m->Stats() : NavigationStats{};
}

// Pending surfaces must start their bakes first, otherwise the blocking poll would have nothing to
// wait for on them.
void NavigationModule::FinishPendingBakes() {
  impl_->ProcessPendingSurfaces();
  impl_->PollBakes(true);
}

void FinishPendingNavBakes() {
  if (NavigationModule* m = FindNavigationModule()) m->FinishPendingBakes();
}

void NavigationModule::FixedStep(float) {
  // Surfaces enabled this frame gather their geometry before anything asks for a path.
  impl_->ProcessPendingSurfaces();
}

// Finished bakes are installed before the agents update, so an agent waiting for a mesh can be
// placed in the same frame the mesh lands.
void NavigationModule::PreUpdate() {
  impl_->ProcessPendingSurfaces();
  impl_->PollBakes(false);
  impl_->Update(Time::DeltaTime());
}

// The crowd and the query both point at the navmesh, so they are freed before it. Detour's free
// functions accept null, which lets PollBakes release a half-built instance. Clearing nav also
// marks the table slot as reusable.
void MeshInstance::Release() {
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(nav);
  crowd = nullptr;
  query = nullptr;
  nav = nullptr;
  live = false;
  surface.Reset();
}

NavigationModule::Impl::~Impl() {
  for (auto& m : meshes) m.Release();
  // Worker bakes still running finish before their futures go (std::async's shared state).
}

// ---------------------------------------------------------------------------------------------
// Surfaces and bakes

SurfaceRecord* NavigationModule::Impl::FindSurface(const NavMeshSurface* s) {
  for (auto& r : surfaces)
    if (r.surface == s) return &r;
  return nullptr;
}

// Adding a surface again reuses its record and only requests a new gather; the old mesh stays
// until BuildSurface runs. A new record can reallocate the vector, so SurfaceRecord pointers must
// not be held across this call.
void NavigationModule::Impl::AddSurface(NavMeshSurface* s) {
  SurfaceRecord* r = FindSurface(s);
  if (!r) {
    surfaces.emplace_back();
    r = &surfaces.back();
    r->surface = s;
  }
  r->name = s->gameObject()->Name();
  r->gatherPending = true;
}

void NavigationModule::Impl::RemoveSurface(NavMeshSurface* s) {
  for (size_t i = 0; i < surfaces.size(); ++i) {
    if (!(surfaces[i].surface == s)) continue;
    if (surfaces[i].mesh >= 0) DropMesh(surfaces[i].mesh);
    surfaces.erase(surfaces.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void NavigationModule::Impl::ProcessPendingSurfaces() {
  for (size_t i = 0; i < surfaces.size(); ++i) {
    if (surfaces[i].gatherPending) BuildSurface(surfaces[i]);
  }
}

void NavigationModule::Impl::BuildSurface(SurfaceRecord& r) {
  // Cleared before the early return, so a record whose surface is gone is not tried again on every
  // step.
  r.gatherPending = false;
  NavMeshSurface* surface = r.surface.Get();
  if (!surface) return;
  // The old mesh goes before the new bake starts. Its agents lose their place and destination, and
  // wait until the replacement is installed.
  if (r.mesh >= 0) {
    DropMesh(r.mesh);
    r.mesh = -1;
  }
  auto input = std::make_shared<NavMeshBakeInput>();
  surface->CollectInput(*input);
  // The key is computed from the gathered input rather than the surface, so surfaces with the same
  // input share one bake.
  const uint64_t key = HashBakeInput(*input);
  r.baking = true;
  // The cached future may belong to a bake still running on a worker; both records then wait on
  // the same result.
  if (auto it = cache.find(key); it != cache.end()) {
    ++stats.cacheHits;
    r.bake = it->second;
    // The level played last stays the longest.
    cacheOrder.erase(std::find(cacheOrder.begin(), cacheOrder.end(), key));
    cacheOrder.push_back(key);
    return;
  }
  ++stats.bakesStarted;
  // On the deterministic clock (headless runs, bots, golden runs) agents must start on the same
  // frame every run, so Auto keeps the bake on the main thread there.
  const bool deterministic = Engine::Exists() && Engine::Get().Config().deterministicClock;
  // Auto goes to a worker only above the limit: an estimate of exactly 40000 cells still bakes
  // here. Worker mode ignores both the estimate and the deterministic clock.
  const bool worker = surface->Mode == NavMeshSurface::BakeMode::Worker ||
                      (surface->Mode == NavMeshSurface::BakeMode::Auto && !deterministic &&
                       EstimateBakeCells(*input) > kMainThreadBakeCells);
  // Captures the shared pointer by value, so the input outlives this function when a worker runs
  // the bake. The worker reads that gathered copy and does not go back to the surface.
  auto bake = [input]() {
    auto outcome = std::make_shared<BakeOutcome>();
    outcome->status = BakeNavMeshData(*input, outcome->data);
    return std::shared_ptr<const BakeOutcome>(std::move(outcome));
  };
  if (worker) {
    r.bake = std::async(std::launch::async, bake).share();
  } else {
    // A future that is already fulfilled lets PollBakes treat main thread and worker bakes alike.
    std::promise<std::shared_ptr<const BakeOutcome>> done;
    done.set_value(bake());
    r.bake = done.get_future().share();
  }
  cache[key] = r.bake;
  cacheOrder.push_back(key);
  // The seventeenth entry pushes out the one at the front, which is the least recently used
  // because hits move their key to the back.
  if (cacheOrder.size() > kBakeCacheEntries) {
    // A bake still running stays reachable through its surface record; only the entry goes.
    cache.erase(cacheOrder.front());
    cacheOrder.erase(cacheOrder.begin());
  }
}

// With `wait` false, bakes still running are skipped until a later poll; with `wait` true, get()
// blocks until each one is done. On a failure below, the record is no longer baking and its mesh
// stays -1.
void NavigationModule::Impl::PollBakes(bool wait) {
  for (auto& r : surfaces) {
    if (!r.baking) continue;
    if (!wait && r.bake.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
    r.baking = false;
    std::shared_ptr<const BakeOutcome> outcome = r.bake.get();
    // Drops this record's hold on the future; `outcome` keeps the result alive for the rest of the
    // loop.
    r.bake = {};
    if (!r.surface) continue;
    if (outcome->status != NavBakeStatus::Ok) {
      LogWarning("navmesh surface '{}': bake failed ({}), no navmesh for its agents", r.name,
                 ToString(outcome->status));
      continue;
    }
    MeshInstance m;
    m.nav = dtAllocNavMesh();
    // Detour patches links into the tile data, so each live mesh gets its own copy of the
    // cached bytes.
    const int size = static_cast<int>(outcome->data.bytes.size());
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    std::memcpy(data, outcome->data.bytes.data(), outcome->data.bytes.size());
    // DT_TILE_FREE_DATA makes the navmesh own the buffer once init succeeds. On failure it is
    // still ours, hence the dtFree below.
    if (!m.nav || dtStatusFailed(m.nav->init(data, size, DT_TILE_FREE_DATA))) {
      dtFree(data);
      m.Release();
      LogWarning("navmesh surface '{}': Detour refused the baked data", r.name);
      continue;
    }
    m.query = dtAllocNavMeshQuery();
    m.crowd = dtAllocCrowd();
    // 4096 is the size of the query's search node pool, and 2.0 the largest agent radius the crowd
    // is set up for. If either fails, Release also frees the navmesh together with its tile data.
    if (!m.query || dtStatusFailed(m.query->init(m.nav, 4096)) || !m.crowd ||
        !m.crowd->init(kMaxAgentsPerCrowd, 2.0f, m.nav)) {
      m.Release();
      LogWarning("navmesh surface '{}': out of memory for the navmesh query", r.name);
      continue;
    }
    // The same filter is copied into the crowd's slot 0, the one MakeAgentParams selects, so the
    // crowd's steering and the direct queries accept the same polygons.
    m.filter.setIncludeFlags(kNavPolyFlagWalk);
    m.filter.setExcludeFlags(0);
    *m.crowd->getEditableFilter(0) = m.filter;
    m.live = true;
    m.surface = r.surface;
    // Reuse a released slot so mesh indices stay small.
    int index = -1;
    for (size_t i = 0; i < meshes.size(); ++i)
      if (!meshes[i].live && !meshes[i].nav) index = static_cast<int>(i);
    if (index < 0) {
      index = static_cast<int>(meshes.size());
      // This copies raw pointers, and MeshInstance has no destructor that frees them. The table
      // entry is the owner from here on, so the local must not be released.
      meshes.push_back(m);
    } else {
      meshes[index] = m;
    }
    r.mesh = index;
  }
}

void NavigationModule::Impl::DropMesh(int mesh) {
  if (mesh < 0 || mesh >= static_cast<int>(meshes.size())) return;
  // Agents must leave the crowd before it is freed. They go back to waiting without a destination,
  // but keep their stopped flag.
  for (auto& a : agents) {
    if (!a.used || a.mesh != mesh) continue;
    Unplace(a);
    a.hasDestination = false;
    a.arrived = false;
  }
  // The emptied entry stays in the vector, because agents and surfaces refer to the other meshes
  // by index.
  meshes[mesh].Release();
}

// ---------------------------------------------------------------------------------------------
// Agents

dtCrowdAgentParams MakeAgentParams(const NavMeshAgent& a) {
  dtCrowdAgentParams p{};
  // Radius and height have a small floor, and the ranges below scale with the radius: 0.5 gives a
  // collision range of 6 and a path optimization range of 15.
  p.radius = std::max(0.01f, a.Radius);
  p.height = std::max(0.01f, a.Height);
  p.maxAcceleration = std::max(0.0f, a.Acceleration);
  p.maxSpeed = std::max(0.0f, a.Speed);
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.separationWeight = std::max(0.0f, a.SeparationWeight);
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | (p.separationWeight > 0 ? DT_CROWD_SEPARATION : 0);
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

NavAgentId NavigationModule::Impl::AddAgent(NavMeshAgent* a) {
  uint32_t index;
  if (!freeAgents.empty()) {
    index = freeAgents.back();
    freeAgents.pop_back();
  } else {
    index = static_cast<uint32_t>(agents.size());
    agents.emplace_back();
  }
  AgentSlot& s = agents[index];
  // The generation survives the reset of the slot, so handles to an earlier agent in it stay
  // stale.
  const uint32_t generation = s.generation;
  s = AgentSlot{};
  s.generation = generation;
  s.used = true;
  s.owner = a;
  // The result is ignored on purpose: an agent that finds no mesh or no free place keeps mesh at
  // -1, and Update tries again each frame.
  TryPlace(s, a->transform()->Position() - AgentOffset(*a));
  return NavAgentId{index, generation};
}

void NavigationModule::Impl::RemoveAgent(NavAgentId id) {
  AgentSlot* s = Resolve(id);
  if (!s) return;
  Unplace(*s);
  s->used = false;
  s->owner.Reset();
  // Makes old handles fail in Resolve. If slot 3 was at generation 1, it moves to 2 and the handle
  // {3, 1} no longer matches.
  ++s->generation;
  freeAgents.push_back(id.index);
}

AgentSlot* NavigationModule::Impl::Resolve(NavAgentId id) {
  if (id.index == 0 || id.index >= agents.size()) return nullptr;
  AgentSlot& s = agents[id.index];
  return s.used && s.generation == id.generation ? &s : nullptr;
}

dtCrowdAgent* NavigationModule::Impl::CrowdAgent(const AgentSlot& s) const {
  if (s.mesh < 0) return nullptr;
  return meshes[s.mesh].crowd->getEditableAgent(s.crowdIdx);
}

// Searches each live mesh within the box and keeps the closest hit; on a tie the lower index wins.
// `ref` and `nearest` may be null, and are left untouched when nothing is found.
int NavigationModule::Impl::NearestMesh(const Vector3& p, const Vector3& ext, dtPolyRef* ref, Vector3* nearest) const {
  int best = -1;
  float bestDist = FLT_MAX;
  for (size_t i = 0; i < meshes.size(); ++i) {
    const MeshInstance& m = meshes[i];
    if (!m.live) continue;
    dtPolyRef r = 0;
    float pt[3];
    // Detour reports success with a zero reference when the box holds no polygon, so both have to
    // be checked.
    if (dtStatusFailed(m.query->findNearestPoly(F(p), F(ext), &m.filter, &r, pt)) || !r) continue;
    const float d = glm::length(V(pt) - p);
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
      if (ref) *ref = r;
      if (nearest) *nearest = V(pt);
    }
  }
  return best;
}

bool NavigationModule::Impl::TryPlace(AgentSlot& s, const Vector3& position) {
  NavMeshAgent* owner = s.owner.Get();
  if (!owner) return false;
  Vector3 nearest;
  const int mesh = NearestMesh(position, V(kPlaceHalfExtents), nullptr, &nearest);
  if (mesh < 0) return false;
  const dtCrowdAgentParams params = MakeAgentParams(*owner);
  const int idx = meshes[mesh].crowd->addAgent(F(nearest), &params);
  if (idx < 0) {
    if (!warnedCrowdFull)
      LogWarning("navigation: the crowd is full ({} agents), agent '{}' waits for a free place",
                 kMaxAgentsPerCrowd, owner->gameObject()->Name());
    // Set once and not cleared here, so the retries made every frame by waiting agents do not fill
    // the log.
    warnedCrowdFull = true;
    return false;
  }
  s.mesh = mesh;
  s.crowdIdx = idx;
  s.remainingValid = false;
  Transform* t = owner->transform();
  // Snaps the object onto the mesh, then records the version so that FollowTransform does not take
  // this move for one made by game code.
  t->SetPosition(nearest + AgentOffset(*owner));
  s.lastVersion = t->Version();
  // Plans toward a destination given while the agent was waiting. A stopped agent is left alone,
  // as SetStopped(false) plans for it later.
  if (s.hasDestination && !s.stopped) PlanPath(s);
  return true;
}

void NavigationModule::Impl::Unplace(AgentSlot& s) {
  if (s.mesh >= 0 && meshes[s.mesh].crowd) meshes[s.mesh].crowd->removeAgent(s.crowdIdx);
  s.mesh = -1;
  s.crowdIdx = -1;
  s.remainingValid = false;
}

// Uses the same box and filter as PlanPath, so a target accepted here is also found there while
// the mesh is unchanged.
bool NavigationModule::Impl::DestinationOnMesh(const AgentSlot& s, const Vector3& target) const {
  const MeshInstance& m = meshes[s.mesh];
  dtPolyRef ref = 0;
  float pt[3];
  return dtStatusSucceed(m.query->findNearestPoly(F(target), kPlaceHalfExtents, &m.filter, &ref, pt)) && ref;
}

// The crowd plans paths over later frames; planning here instead, and handing the corridor to
// the crowd agent, is what lets RemainingDistance() describe the new path the moment
// SetDestination returns.
bool NavigationModule::Impl::PlanPath(AgentSlot& s) {
  dtCrowdAgent* ag = CrowdAgent(s);
  if (!ag) return false;
  // Takes up any move made by game code first, so that the path starts where the object is now.
  FollowTransform(s);
  const MeshInstance& m = meshes[s.mesh];
  dtPolyRef targetRef = 0;
  float target[3];
  if (dtStatusFailed(m.query->findNearestPoly(F(s.destination), kPlaceHalfExtents, &m.filter, &targetRef, target)) ||
      !targetRef)
    return false;
  dtPolyRef path[kMaxPathPolys];
  int n = 0;
  // Starts from the polygon the agent already stands on instead of searching by position, which
  // could pick another floor where levels overlap.
  const dtPolyRef startRef = ag->corridor.getFirstPoly();
  m.query->findPath(startRef, targetRef, ag->npos, target, &m.filter, path, &n, kMaxPathPolys);
  if (n == 0) return false;
  // findPath gives the way to the closest polygon it reached if the goal cannot be reached, and
  // cuts the path at kMaxPathPolys. In both cases the last polygon is not the target's.
  s.partial = path[n - 1] != targetRef;
  // Moves the goal onto the last polygon of the path, so distance and arrival are measured to a
  // point the corridor leads to.
  if (s.partial) m.query->closestPointOnPoly(path[n - 1], target, target, nullptr);
  ag->corridor.setCorridor(target, path, n);
  ag->targetRef = path[n - 1];
  dtVcopy(ag->targetPos, target);
  // With no queue request and a valid state, the crowd treats the corridor as planned and does not
  // start a search of its own.
  ag->targetPathqRef = DT_PATHQ_INVALID;
  ag->targetReplan = false;
  ag->targetReplanTime = 0;
  ag->targetState = DT_CROWDAGENT_TARGET_VALID;
  ag->partial = s.partial;
  s.arrived = false;
  s.remainingValid = false;
  return true;
}

// Game code moved the object (a joystick, a tween): take the move up along the surface so the
// agent slides along walls instead of passing through them, and put the object where the
// agent ended up.
void NavigationModule::Impl::FollowTransform(AgentSlot& s) {
  dtCrowdAgent* ag = CrowdAgent(s);
  NavMeshAgent* owner = s.owner.Get();
  if (!ag || !owner) return;
  Transform* t = owner->transform();
  // The module records the version after its own writes, so a difference means something else has
  // changed the transform.
  if (t->Version() == s.lastVersion) return;
  const Vector3 offset = AgentOffset(*owner);
  const Vector3 wanted = t->Position() - offset;
  const MeshInstance& m = meshes[s.mesh];
  ag->corridor.movePosition(F(wanted), m.query, &m.filter);
  dtVcopy(ag->npos, ag->corridor.getPos());
  // The nearby wall segments were collected around the old position; resetting them makes the
  // crowd gather them again.
  ag->boundary.reset();
  const Vector3 placed = V(ag->npos);
  // Written back only if the mesh constrained the move, so an unobstructed move leaves the object
  // exactly where game code put it.
  if (glm::length(placed - wanted) > 1e-4f) t->SetPosition(placed + offset);
  s.lastVersion = t->Version();
  s.remainingValid = false;
}

float NavigationModule::Impl::Remaining(const AgentSlot& s) const {
  if (!s.hasDestination) return 0;
  // Infinity keeps a waiting agent from passing a "close enough" test before it has a path.
  if (s.mesh < 0) return std::numeric_limits<float>::infinity();
  if (s.stopped || s.arrived) return s.heldRemaining;
  if (s.remainingValid) return s.remainingCache;
  const dtCrowdAgent* ag = meshes[s.mesh].crowd->getAgent(s.crowdIdx);
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return s.remainingCache;  // the crowd replans
  const MeshInstance& m = meshes[s.mesh];
  float corners[kMaxPathPolys * 3];
  int n = 0;
  m.query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(),
                            corners, nullptr, nullptr, &n, kMaxPathPolys);
  // Measures along the corners of the corridor, not straight to the goal. The cache is dropped
  // whenever the agent moves or replans, so repeated calls in a frame do this work once.
  s.remainingCache = n > 0 ? StraightLength(V(ag->npos), corners, n) : glm::length(V(ag->corridor.getTarget()) - V(ag->npos));
  s.remainingValid = true;
  return s.remainingCache;
}

// Stores the distance to report while the agent stands, even if it has no crowd agent. Zeroing all
// three velocities stops it at once instead of letting it brake under its acceleration limit.
void NavigationModule::Impl::Hold(AgentSlot& s, float remaining) {
  s.heldRemaining = remaining;
  if (dtCrowdAgent* ag = CrowdAgent(s)) {
    meshes[s.mesh].crowd->resetMoveTarget(s.crowdIdx);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
  }
}

// Runs in three stages: feed placement, parameters and outside moves into the crowds, step the
// crowds, then copy positions and headings back to the transforms.
void NavigationModule::Impl::Update(float dt) {
  // Agents waiting for a mesh, then moves made by game code since the last frame.
  for (auto& s : agents) {
    if (!s.used) continue;
    NavMeshAgent* owner = s.owner.Get();
    if (!owner) continue;
    if (s.mesh < 0) {
      TryPlace(s, owner->transform()->Position() - AgentOffset(*owner));
      continue;
    }
    dtCrowdAgentParams params = MakeAgentParams(*owner);
    if (!owner->AutoBraking && dt > 0 && s.hasDestination && !s.arrived && !s.stopped) {
      // The crowd always brakes within two radii of the goal, scaling its speed by the distance
      // left; raising the top speed by the inverse keeps full speed to the goal without
      // stepping past it.
      const dtCrowdAgent* ag = CrowdAgent(s);
      const float brake = params.radius * 2;
      const float dist = glm::length(Vector2(ag->npos[0] - ag->targetPos[0], ag->npos[2] - ag->targetPos[2]));
      // Radius 0.5 gives a brake distance of 1. At 0.25 from the goal with speed 5 and dt 0.02,
      // the top speed becomes min(5, 12.5) * 1 / 0.25 = 20, which the crowd scales by 0.25 back to
      // 5. At 0.05 the minimum is 2.5, so the step is 0.05 and ends on the goal. The 1e-3 floor
      // avoids dividing by zero.
      if (dist < brake) params.maxSpeed = std::min(params.maxSpeed, dist / dt) * brake / std::max(dist, 1e-3f);
    }
    // Passed on every frame, so changes to the component's fields take effect without enabling it
    // again.
    meshes[s.mesh].crowd->updateAgentParameters(s.crowdIdx, &params);
    FollowTransform(s);
  }
  // With no time passing, agents are still placed and outside moves followed, but the crowds do
  // not step.
  if (dt <= 0) return;
  for (auto& m : meshes)
    if (m.live) m.crowd->update(dt, nullptr);

  for (auto& s : agents) {
    if (!s.used || s.mesh < 0) continue;
    NavMeshAgent* owner = s.owner.Get();
    if (!owner) continue;
    dtCrowdAgent* ag = CrowdAgent(s);
    s.remainingValid = false;
    if (s.hasDestination && !s.arrived && !s.stopped && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      const float threshold = std::max(owner->StoppingDistance, kArriveEpsilon);
      // The straight distance is a cheap first test; the path length below has to pass too. A goal
      // 0.8 away through a thin wall but 6 away on foot does not count as reached with a stopping
      // distance of 1.
      if (glm::length(V(ag->npos) - V(ag->corridor.getTarget())) <= threshold) {
        const float remaining = Remaining(s);
        if (remaining <= threshold) {
          s.arrived = true;
          // Within kArriveEpsilon the agent reports exactly 0. If it stopped at 1.4 because of a
          // stopping distance of 1.5, it keeps reporting 1.4.
          Hold(s, remaining <= kArriveEpsilon ? 0.0f : remaining);
        }
      }
    }
    Transform* t = owner->transform();
    // Idle agents leave their transform alone, so its version only moves when something does.
    const Vector3 npos = V(ag->npos) + AgentOffset(*owner);
    if (glm::length(t->Position() - npos) > 1e-6f) t->SetPosition(npos);
    const Vector3 v = V(ag->vel);
    // Below about 0.01 units per second the heading is mostly noise, so the agent keeps facing the
    // way it did.
    if (owner->UpdateRotation && v.x * v.x + v.z * v.z > 1e-4f) {
      const float current = t->EulerAngles().y;
      // With x first and z second, yaw 0 faces +z: a velocity of (1, 0, 0) gives 90 degrees.
      const float wanted = std::atan2(v.x, v.z) * kRad2Deg;
      const float d = DeltaAngle(current, wanted);
      const float step = owner->AngularSpeed * dt;
      // Turns by at most AngularSpeed * dt, 2.4 degrees for 120 per second at 0.02, and lands
      // exactly on the wanted yaw when it is nearer than that.
      const float yaw = std::fabs(d) <= step ? wanted : current + (d > 0 ? step : -step);
      t->SetRotation(AngleAxis(yaw, vec3::up));
    }
    s.lastVersion = t->Version();
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {
// Silent lookup for the static queries, which answer false or empty when there is no module.
NavigationModule::Impl* Nav() {
  NavigationModule* m = FindNavigationModule();
  return m ? &m->Internal() : nullptr;
}
}  // namespace

float NavMeshPath::Length() const {
  float len = 0;
  for (size_t i = 1; i < corners.size(); ++i) len += glm::length(corners[i] - corners[i - 1]);
  return len;
}

bool NavMesh::HasNavMesh() {
  auto* nav = Nav();
  if (!nav) return false;
  for (const auto& m : nav->meshes)
    if (m.live) return true;
  return false;
}

bool NavMesh::SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance) {
  hit = {};
  auto* nav = Nav();
  // Written as a negated comparison so that NaN is refused along with zero and negative distances.
  if (!nav || !(maxDistance > 0)) return false;
  Vector3 nearest;
  if (nav->NearestMesh(position, Vector3(maxDistance), nullptr, &nearest) < 0) return false;
  const float d = glm::length(nearest - position);
  // The search volume is a box, whose corners lie farther away than maxDistance. With 4, a point
  // offset by (3, 0, 3) is inside the box but 4.24 away, and is refused.
  if (d > maxDistance) return false;
  hit.position = nearest;
  hit.distance = d;
  hit.normal = vec3::up;
  hit.hit = true;
  return true;
}

// Returns true when a mesh edge blocks the way and false when the target is reached. It also
// returns false if no mesh is near the source, in which case `hit` keeps its defaults.
bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit) {
  hit = {};
  auto* nav = Nav();
  if (!nav) return false;
  dtPolyRef start = 0;
  Vector3 from;
  const int mi = nav->NearestMesh(source, V(kPlaceHalfExtents), &start, &from);
  if (mi < 0) return false;
  const MeshInstance& m = nav->meshes[mi];
  float t = 0;
  float normal[3] = {0, 0, 0};
  dtPolyRef visited[kMaxPathPolys];
  int n = 0;
  Vector3 to = target;
  // Detour casts the ray in the xz plane, so the end is flattened to the start's height and the
  // distances come out horizontal before the height is corrected.
  to.y = from.y;
  m.query->raycast(start, F(from), F(to), &m.filter, &t, normal, visited, &n, kMaxPathPolys);
  // Detour leaves t at FLT_MAX when the ray gets to the end without meeting a wall.
  if (t >= 1.0f || t == FLT_MAX) {
    hit.position = target;
    hit.distance = glm::length(to - from);
    return false;
  }
  hit.position = from + (to - from) * t;
  if (n > 0) {
    float h = hit.position.y;
    // Takes the ground height from the last polygon the ray crossed. If that fails, the source's
    // height stands.
    if (dtStatusSucceed(m.query->getPolyHeight(visited[n - 1], F(hit.position), &h))) hit.position.y = h;
  }
  hit.normal = V(normal);
  hit.distance = glm::length(hit.position - from);
  hit.hit = true;
  return true;
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) {
  path.Clear();
  auto* nav = Nav();
  if (!nav) return false;
  dtPolyRef startRef = 0;
  Vector3 from;
  const int mi = nav->NearestMesh(source, V(kPlaceHalfExtents), &startRef, &from);
  if (mi < 0) return false;
  const MeshInstance& m = nav->meshes[mi];
  dtPolyRef endRef = 0;
  float to[3];
  // The end is looked up only on the mesh that holds the start, so a target that lies only on
  // another surface's mesh gives no path.
  if (dtStatusFailed(m.query->findNearestPoly(F(target), kPlaceHalfExtents, &m.filter, &endRef, to)) || !endRef)
    return false;
  dtPolyRef polys[kMaxPathPolys];
  int n = 0;
  m.query->findPath(startRef, endRef, F(from), to, &m.filter, polys, &n, kMaxPathPolys);
  if (n == 0) return false;
  const bool partial = polys[n - 1] != endRef;
  // As in PlanPath, a path that stops short ends at the nearest point of its last polygon, and is
  // reported as Partial.
  if (partial) m.query->closestPointOnPoly(polys[n - 1], to, to, nullptr);
  float corners[kMaxPathPolys * 3];
  int nc = 0;
  m.query->findStraightPath(F(from), to, polys, n, corners, nullptr, nullptr, &nc, kMaxPathPolys);
  for (int i = 0; i < nc; ++i) path.corners.push_back(V(corners + i * 3));
  path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
  return nc > 0;
}

void NavMesh::CalculateTriangulation(std::vector<Vector3>& vertices, std::vector<int>& indices) {
  vertices.clear();
  indices.clear();
  auto* nav = Nav();
  if (!nav) return;
  for (const auto& m : nav->meshes) {
    if (!m.live) continue;
    const dtNavMesh* mesh = m.nav;
    for (int ti = 0; ti < mesh->getMaxTiles(); ++ti) {
      const dtMeshTile* tile = mesh->getTile(ti);
      // The loop runs over the navmesh's tile capacity, and unused tiles have no header.
      if (!tile || !tile->header) continue;
      // Polygon corners are shared between polygons; detail vertices belong to one each.
      const int base = static_cast<int>(vertices.size());
      for (int v = 0; v < tile->header->vertCount; ++v) vertices.push_back(V(&tile->verts[v * 3]));
      for (int pi = 0; pi < tile->header->polyCount; ++pi) {
        const dtPoly& poly = tile->polys[pi];
        // Off-mesh connections are links between two points and have no surface to triangulate.
        if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
        const dtPolyDetail& pd = tile->detailMeshes[pi];
        const int detailBase = static_cast<int>(vertices.size());
        for (int v = 0; v < pd.vertCount; ++v) vertices.push_back(V(&tile->detailVerts[(pd.vertBase + v) * 3]));
        for (int j = 0; j < pd.triCount; ++j) {
          // Each detail triangle takes four bytes: three corner indices and a flags byte that is
          // not needed here.
          const unsigned char* tri = &tile->detailTris[(pd.triBase + j) * 4];
          for (int k = 0; k < 3; ++k) {
            // Indices below the polygon's corner count mean its own corners, and the rest count
            // into its detail vertices. For a polygon with 4 corners, 2 maps to base + verts[2]
            // and 5 to detailBase + 1.
            indices.push_back(tri[k] < poly.vertCount ? base + poly.verts[tri[k]]
                                                      : detailBase + (tri[k] - poly.vertCount));
          }
        }
      }
    }
  }
}

}  // namespace engine
