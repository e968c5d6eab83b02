// Navigation internals: the module's tables of navmeshes, surfaces and agents. Only the
// navigation sources (and its tests and benchmark) include this.
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <future>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/navigation/navigation.h"
#include "platform/object/object.h"

namespace engine {

class GameObject;

// Detour area and flag of baked ground polygons.
inline constexpr unsigned char kNavPolyAreaGround = 1;
inline constexpr unsigned short kNavPolyFlagWalk = 1;

inline constexpr int kMaxAgentsPerCrowd = 256;
inline constexpr int kMaxPathPolys = 256;  // the crowd's corridor length
// Within this of the destination an agent has arrived even with no stopping distance (the
// crowd's braking approaches the goal without ever quite reaching it).
inline constexpr float kArriveEpsilon = 0.05f;
// Bakes over this many grid cells go to a worker thread (about a frame of Recast work).
inline constexpr int64_t kMainThreadBakeCells = 40000;
// Bakes kept for replays: a season's worth of levels, a few megabytes at most.
inline constexpr size_t kBakeCacheEntries = 16;

struct BakeOutcome {
  NavBakeStatus status = NavBakeStatus::Failed;
  NavMeshData data;
};
using BakeFuture = std::shared_future<std::shared_ptr<const BakeOutcome>>;

struct MeshInstance {
  bool live = false;
  Ref<NavMeshSurface> surface;
  dtNavMesh* nav = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  void Release();
};

struct SurfaceRecord {
  Ref<NavMeshSurface> surface;
  bool gatherPending = true;
  bool baking = false;
  BakeFuture bake;
  std::string name;  // for log lines
  int mesh = -1;
};

struct AgentSlot {
  uint32_t generation = 1;
  bool used = false;
  Ref<NavMeshAgent> owner;
  int mesh = -1;  // -1: waiting for a navmesh
  int crowdIdx = -1;
  bool hasDestination = false;
  Vector3 destination{0};
  bool stopped = false;
  bool arrived = false;
  bool partial = false;
  float heldRemaining = 0;
  uint64_t lastVersion = 0;
  mutable bool remainingValid = false;
  mutable float remainingCache = 0;
};

struct NavigationModule::Impl {
  std::vector<MeshInstance> meshes;
  std::vector<SurfaceRecord> surfaces;
  std::vector<AgentSlot> agents{1};  // [0] unused: index 0 is the null handle
  std::vector<uint32_t> freeAgents;
  std::unordered_map<uint64_t, BakeFuture> cache;
  std::vector<uint64_t> cacheOrder;  // oldest first
  NavigationStats stats;
  bool warnedCrowdFull = false;

  ~Impl();

  // ---- surfaces ----
  void AddSurface(NavMeshSurface* s);
  void RemoveSurface(NavMeshSurface* s);
  SurfaceRecord* FindSurface(const NavMeshSurface* s);
  void BuildSurface(SurfaceRecord& r);
  void ProcessPendingSurfaces();
  void PollBakes(bool wait);
  void DropMesh(int mesh);

  // ---- agents ----
  NavAgentId AddAgent(NavMeshAgent* a);
  void RemoveAgent(NavAgentId id);
  AgentSlot* Resolve(NavAgentId id);
  dtCrowdAgent* CrowdAgent(const AgentSlot& s) const;
  bool TryPlace(AgentSlot& s, const Vector3& position);
  void Unplace(AgentSlot& s);
  bool PlanPath(AgentSlot& s);
  bool DestinationOnMesh(const AgentSlot& s, const Vector3& target) const;
  void FollowTransform(AgentSlot& s);
  float Remaining(const AgentSlot& s) const;
  void Hold(AgentSlot& s, float remaining);
  void Update(float dt);

  // ---- queries ----
  // The live mesh with the nearest polygon to `p` within `halfExtents`; -1 when none.
  int NearestMesh(const Vector3& p, const Vector3& halfExtents, dtPolyRef* ref, Vector3* nearest) const;
};

dtCrowdAgentParams MakeAgentParams(const NavMeshAgent& a);

// Static, solid colliders of `go` whose layer is in one of the masks (nav_physics.cpp).
void CollectColliderGeometry(GameObject* go, uint32_t walkableMask, uint32_t obstacleMask, MeshData& mesh,
                             std::vector<uint8_t>& areas);

}  // namespace engine
