// Navigation: navmeshes baked with Recast from a level's walkable geometry, and agents walking
// on them through a DetourCrowd.
//
// Who owns what:
//   - The navigation module (CreateNavigationModule) owns every live navmesh, one DetourCrowd per
//     navmesh, and the bake cache. CreateNavigationModule adds it to the running engine;
//     components find it through the engine, and without it they log once and stay idle.
//   - A NavMeshSurface owns one navmesh: enabling it gathers the geometry under its object (or in
//     the whole live scene) from NavMeshSource components (NavMeshBox, and any component that
//     implements NavMeshSource) and from static physics colliders on its walkable and obstacle
//     layers, and bakes. Disabling or destroying it removes the mesh, and the
//     agents on it lose their corridors and wait for a mesh again.
//   - A NavMeshAgent owns one crowd agent, addressed by a handle with a generation so a stale one
//     is refused. It is placed on the nearest navmesh under its position once one is live.
//
// When in the frame:
//   - Surfaces enabled during a frame gather and bake at the module's next hook (the fixed step
//     or PreUpdate), or at once through NavMeshSurface::BuildNavMesh(). A bake larger than a
//     frame's worth of work runs on a worker thread (except on the deterministic clock, where
//     agents must start on the same frame every run); agents wait for it with PathPending()
//     true and start when it lands. Bakes are cached by a hash of their input, so the same geometry
//     again (a level replay) does not bake again.
//   - The crowd steps once per frame in the module's PreUpdate, with the frame's scaled delta
//     time (time scale 0 freezes agents). Before the step, an agent whose transform game code
//     moved since the agent last wrote it follows that move along the mesh surface, clamped at
//     the walls; after the step, each enabled agent writes its object's position (and, with
//     UpdateRotation, its facing).
//
// Paths are planned synchronously: SetDestination runs a path query at once, so
// RemainingDistance() and PathPending() describe the new path as soon as it returns. Only an
// agent that is still waiting for its navmesh reports PathPending() true after SetDestination.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/mesh_data.h"
#include "platform/engine.h"
#include "platform/object/component.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Baking

// Per-triangle area of bake input.
inline constexpr uint8_t kNavAreaNotWalkable = 0;  // solid, never walked on (obstacles)
inline constexpr uint8_t kNavAreaWalkable = 1;     // walkable where its slope allows

// Recast settings in world units. The defaults suit human-sized characters (1.8 m tall,
// 0.4 m radius) on level-sized fields.
struct NavMeshBuildSettings {
  float cellSize = 0.15f;        // [Units: m] [Limit: > 0] horizontal voxel size
  float cellHeight = 0.1f;       // [Units: m] [Limit: > 0]
  float agentHeight = 1.8f;      // [Units: m]
  float agentRadius = 0.4f;      // [Units: m] walls are kept this far from the mesh edge
  float agentMaxClimb = 0.4f;    // [Units: m] highest step an agent walks up
  float agentMaxSlope = 45.0f;   // [Units: deg] [Limit: 0..90)
  float minRegionSize = 8.0f;    // [Units: cells] smaller islands are dropped (side length)
  float mergeRegionSize = 20.0f; // [Units: cells] regions smaller than this merge into neighbours
  float edgeMaxLength = 12.0f;   // [Units: m] longest polygon edge along a border
  float edgeMaxError = 1.3f;     // [Units: cells] how far a border may stray from the contour
  float detailSampleDistance = 6.0f;  // [Units: cells] detail mesh sampling
  float detailSampleMaxError = 1.0f;  // [Units: cells]

  void Fields(FieldVisitor& v) {
    v("cellSize", cellSize);
    v("cellHeight", cellHeight);
    v("agentHeight", agentHeight);
    v("agentRadius", agentRadius);
    v("agentMaxClimb", agentMaxClimb);
    v("agentMaxSlope", agentMaxSlope);
    v("minRegionSize", minRegionSize);
    v("mergeRegionSize", mergeRegionSize);
    v("edgeMaxLength", edgeMaxLength);
    v("edgeMaxError", edgeMaxError);
    v("detailSampleDistance", detailSampleDistance);
    v("detailSampleMaxError", detailSampleMaxError);
  }
};

// A triangle soup in world space with one area per triangle (kNavArea*).
struct NavMeshBakeInput {
  NavMeshBuildSettings settings;
  MeshData mesh;
  std::vector<uint8_t> areas;
};

enum class NavBakeStatus { Ok, EmptyInput, BadSettings, NothingWalkable, TooLarge, Failed };
const char* ToString(NavBakeStatus status);

// Baked Detour tile data, ready for dtNavMesh::init (solo mesh, one tile).
struct NavMeshData {
  std::vector<uint8_t> bytes;
  Vector3 boundsMin{0};
  Vector3 boundsMax{0};
  int polyCount = 0;
};

// Bakes `input` into Detour data. Thread-safe: touches nothing but its arguments.
NavBakeStatus BakeNavMeshData(const NavMeshBakeInput& input, NavMeshData& out);
// The bake cache key: a hash of the settings, positions, indices and areas.
uint64_t HashBakeInput(const NavMeshBakeInput& input);
// Grid cells the bake would voxelise; the module bakes on a worker above a frame's worth.
int64_t EstimateBakeCells(const NavMeshBakeInput& input);

// Geometry a level marks for baking. Implemented by NavMeshBox and by game components that
// carry walkable geometry of their own.
class NavMeshSource {
 public:
  virtual ~NavMeshSource() = default;
  // Appends triangles in world space to `worldOut` and one area (kNavArea*) per triangle.
  virtual void CollectNavGeometry(MeshData& worldOut, std::vector<uint8_t>& areaOut) = 0;
};

// Appends an oriented box (`center`, `size` in the space of `localToWorld`) as 12 triangles.
void AppendNavBox(const Matrix4& localToWorld, const Vector3& center, const Vector3& size, uint8_t area,
                  MeshData& worldOut, std::vector<uint8_t>& areaOut);

// ---------------------------------------------------------------------------------------------
// Queries over the live navmeshes

struct NavMeshHit {
  Vector3 position{0};  // on the mesh
  Vector3 normal{0};    // Raycast: the wall's normal (horizontal)
  float distance = 0;   // [Units: m]
  bool hit = false;
};

enum class NavMeshPathStatus { Complete, Partial, Invalid };

// Corners of a path, caller-owned and reused between queries.
struct NavMeshPath {
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::Invalid;
  float Length() const;
  void Clear() {
    corners.clear();
    status = NavMeshPathStatus::Invalid;
  }
};

class NavMesh {
 public:
  // Nearest point of any live navmesh within `maxDistance` of `position`.
  static bool SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance);
  // Walks the mesh surface from `source` toward `target`. True when a wall stops the ray;
  // `hit` then holds where. False (with `hit.position` at the target) when the way is clear.
  static bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit);
  // A path between two points on the same navmesh. False when either end is off the mesh.
  static bool CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path);
  // Triangles of every live navmesh (from the tiles' detail meshes), world space.
  static void CalculateTriangulation(std::vector<Vector3>& vertices, std::vector<int>& indices);
  // A navmesh is live (not merely baking).
  static bool HasNavMesh();
};

// ---------------------------------------------------------------------------------------------
// Components

// A box of walkable ground (its top) or a solid obstacle, for levels to mark geometry.
class NavMeshBox final : public Component, public NavMeshSource {
  SP_COMPONENT(NavMeshBox)
 public:
  Vector3 Center{0, 0, 0};  // [Units: m] local
  Vector3 Size{1, 1, 1};    // [Units: m] local
  bool Walkable = true;     // false: an obstacle agents walk around

  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("center", Center);
    v("size", Size);
    v("walkable", Walkable);
  }
  void CollectNavGeometry(MeshData& worldOut, std::vector<uint8_t>& areaOut) override;
};

class NavMeshSurface final : public Component {
  SP_COMPONENT(NavMeshSurface)
 public:
  enum class Collect : int32_t { Children = 0, AllLiveObjects = 1 };
  // Auto: a worker thread for bakes over about a frame of work, on a real clock only.
  enum class BakeMode : int32_t { Auto = 0, MainThread = 1, Worker = 2 };

  Collect CollectObjects = Collect::Children;
  BakeMode Mode = BakeMode::Auto;
  // Physics colliders on these layers count as walkable ground / as obstacles (when the
  // physics module is part of the build).
  int32_t WalkableMask = 0;
  int32_t ObstacleMask = 0;
  NavMeshBuildSettings Settings;

  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("collectObjects", CollectObjects);
    v("bakeMode", Mode);
    v("walkableMask", WalkableMask);
    v("obstacleMask", ObstacleMask);
    v("settings", Settings);
  }
  static void Methods(MethodTable<NavMeshSurface>& m) { m.Add("BuildNavMesh", &NavMeshSurface::BuildNavMesh); }

  void OnEnable() override;
  void OnDisable() override;

  // Gathers and bakes now (on a worker when the bake is large; see BakeMode).
  void BuildNavMesh();
  // Collects the bake input this surface would use.
  void CollectInput(NavMeshBakeInput& out);
  bool HasNavMesh() const;
  bool IsBaking() const;
};

struct NavAgentId {
  uint32_t index = 0;  // 0 is null
  uint32_t generation = 0;
  bool IsNull() const { return index == 0; }
  friend bool operator==(const NavAgentId&, const NavAgentId&) = default;
};

class NavMeshAgent final : public Component {
  SP_COMPONENT(NavMeshAgent)
 public:
  float Speed = 3.5f;            // [Units: m/s] [Limit: >= 0]
  float Acceleration = 8.0f;     // [Units: m/s^2] [Limit: >= 0]
  float AngularSpeed = 120.0f;   // [Units: deg/s]
  float StoppingDistance = 0;    // [Units: m] the agent holds once this close to its destination
  float Radius = 0.4f;           // [Units: m]
  float Height = 1.8f;           // [Units: m]
  float BaseOffset = 0;          // [Units: m] height of the object's pivot above the mesh
  bool AutoBraking = true;       // slow down before the destination
  bool UpdateRotation = true;    // turn the object to face its motion at AngularSpeed
  float SeparationWeight = 2.0f; // how hard agents keep apart [Limit: >= 0]

  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("speed", Speed);
    v("acceleration", Acceleration);
    v("angularSpeed", AngularSpeed);
    v("stoppingDistance", StoppingDistance);
    v("radius", Radius);
    v("height", Height);
    v("baseOffset", BaseOffset);
    v("autoBraking", AutoBraking);
    v("updateRotation", UpdateRotation);
    v("separationWeight", SeparationWeight);
  }
  static void Methods(MethodTable<NavMeshAgent>& m) {
    m.Add("ResetPath", &NavMeshAgent::ResetPath);
    m.Add("SetStopped", &NavMeshAgent::SetStopped);
  }

  void OnEnable() override;
  void OnDisable() override;

  // Plans a path to the point of the mesh nearest `target`. False when no mesh lies near it.
  // An agent still waiting for its navmesh keeps the destination (PathPending() true).
  bool SetDestination(const Vector3& target);
  Vector3 Destination() const;
  // Distance left along the path corridor [Units: m]: 0 without a destination, infinity while
  // the agent waits for its navmesh, the length where it stopped while stopped or arrived.
  float RemainingDistance() const;
  bool PathPending() const;
  bool HasPath() const;
  // The path does not reach the destination (it ends at the nearest reachable point).
  bool PathPartial() const;
  bool IsStopped() const;
  // Stopping halts the agent and keeps its destination; resuming walks on to it.
  void SetStopped(bool stopped);
  Vector3 Velocity() const;
  // Moves the agent to `position` on the mesh (the object goes BaseOffset above it), dropping
  // its path. False when off the mesh.
  bool Warp(const Vector3& position);
  bool IsOnNavMesh() const;
  void ResetPath();

  NavAgentId Id() const { return id_; }

 private:
  NavAgentId id_;
  bool warnedInactive_ = false;
};

// ---------------------------------------------------------------------------------------------
// Module

struct NavigationStats {
  int bakesStarted = 0;   // bakes actually run (cache misses)
  int cacheHits = 0;
  int liveMeshes = 0;
  int agents = 0;
};

// The module: live navmeshes, their crowds, the agents and the bake cache. CreateNavigationModule
// adds it to the running engine (if any); it takes itself out of the engine when destroyed.
// Destroy the engine (and so its scenes) first, or its agents and surfaces turn idle.
class NavigationModule final : public EngineModule {
 public:
  NavigationModule();
  ~NavigationModule() override;
  void FixedStep(float dt) override;
  void PreUpdate() override;
  NavigationStats Stats() const;
  void FinishPendingBakes();

  struct Impl;
  Impl& Internal() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

std::unique_ptr<NavigationModule> CreateNavigationModule();
// The module added to the running engine, or nullptr.
NavigationModule* FindNavigationModule();
NavigationStats GetNavigationStats();
// Blocks until every worker bake has landed (loading screens and tests).
void FinishPendingNavBakes();

void RegisterNavigationComponents();

}  // namespace engine
