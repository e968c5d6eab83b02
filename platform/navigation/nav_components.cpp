// NavMeshBox, NavMeshSurface and NavMeshAgent: the components over the navigation module.
#include <DetourCommon.h>

#include "platform/base/log.h"
#include "platform/navigation/nav_internal.h"
#include "platform/object/game_object.h"
#include "platform/object/scene.h"

namespace engine {

namespace {

// The flag is one static shared by every component type and object, so only the first lookup that
// finds no module is logged. Enabling and building come through here; the disable paths call
// FindNavigationModule directly and stay silent.
NavigationModule::Impl* Nav(const Component& who) {
  if (NavigationModule* m = FindNavigationModule()) return &m->Internal();
  static bool warned = false;
  if (!warned)
    LogWarning("{} on '{}': no navigation module in the engine (call Engine::AddModule with "
               "CreateNavigationModule()), navigation stays off",
               who.Type().name, who.gameObject()->Name());
  warned = true;
  return nullptr;
}

// Holds references to the bake input, so sources and colliders append to the same two buffers in
// place. Object handles one object without testing whether it is active; that check is left to the
// caller.
struct Gather {
  uint32_t walkableMask, obstacleMask;
  MeshData& mesh;
  std::vector<uint8_t>& areas;

  void Object(GameObject* go) {
    for (const auto& c : go->Components()) {
      if (!c->Enabled()) continue;
      if (auto* source = dynamic_cast<NavMeshSource*>(c.get())) source->CollectNavGeometry(mesh, areas);
    }
    if (walkableMask | obstacleMask) CollectColliderGeometry(go, walkableMask, obstacleMask, mesh, areas);
  }
  void Tree(GameObject* go) {
    // Returning here prunes the whole subtree, so children of an inactive or dying object are not
    // visited either.
    if (!go->ActiveInHierarchy() || go->IsDestroying()) return;
    Object(go);
    for (Transform* child : go->transform()->Children()) Tree(child->gameObject());
  }
};

}  // namespace

void RegisterNavigationComponents() {
  ComponentRegistry::Register<NavMeshBox>();
  ComponentRegistry::Register<NavMeshSurface>();
  ComponentRegistry::Register<NavMeshAgent>();
}

// ---------------------------------------------------------------------------------------------

void NavMeshBox::CollectNavGeometry(MeshData& worldOut, std::vector<uint8_t>& areaOut) {
  AppendNavBox(transform()->LocalToWorld(), Center, Size, Walkable ? kNavAreaWalkable : kNavAreaNotWalkable,
               worldOut, areaOut);
}

// ---------------------------------------------------------------------------------------------

void NavMeshSurface::OnEnable() {
  // This only marks a record as pending. The geometry is gathered at the next FixedStep or
  // PreUpdate, so objects created later in the same frame can still be part of the bake.
  if (auto* nav = Nav(*this)) nav->AddSurface(this);
}

void NavMeshSurface::OnDisable() {
  if (auto* nav = FindNavigationModule()) nav->Internal().RemoveSurface(this);
}

// AddSurface refreshes the record's name and makes sure one exists, and BuildSurface then clears
// the pending flag, so the next step does not gather again. The final poll installs the mesh at
// once if the bake ran on this thread or its cached result is ready; a worker bake lands in a
// later PreUpdate.
void NavMeshSurface::BuildNavMesh() {
  auto* nav = Nav(*this);
  if (!nav || !IsActiveAndEnabled()) return;
  nav->AddSurface(this);
  if (SurfaceRecord* r = nav->FindSurface(this)) nav->BuildSurface(*r);
  nav->PollBakes(false);
}

void NavMeshSurface::CollectInput(NavMeshBakeInput& out) {
  out.settings = Settings;
  out.mesh = {};
  out.areas.clear();
  Gather gather{static_cast<uint32_t>(WalkableMask), static_cast<uint32_t>(ObstacleMask), out.mesh, out.areas};
  if (CollectObjects == Collect::AllLiveObjects) {
    ForEachLiveObject([&](GameObject* go) {
      // The walk over live objects is flat, so each object is added on its own. Calling Tree here
      // would add children once for every ancestor.
      if (go->ActiveInHierarchy() && !go->IsDestroying()) gather.Object(go);
      return true;
    });
  } else {
    gather.Tree(gameObject());
  }
}

bool NavMeshSurface::HasNavMesh() const {
  auto* nav = FindNavigationModule();
  if (!nav) return false;
  SurfaceRecord* r = nav->Internal().FindSurface(this);
  return r && r->mesh >= 0;
}

bool NavMeshSurface::IsBaking() const {
  auto* nav = FindNavigationModule();
  if (!nav) return false;
  SurfaceRecord* r = nav->Internal().FindSurface(this);
  // A pending gather counts as baking, so this is already true right after OnEnable, before any
  // bake has started.
  return r && (r->baking || r->gatherPending);
}

// ---------------------------------------------------------------------------------------------

void NavMeshAgent::OnEnable() {
  if (auto* nav = Nav(*this)) id_ = nav->AddAgent(this);
}

void NavMeshAgent::OnDisable() {
  if (auto* nav = FindNavigationModule()) nav->Internal().RemoveAgent(id_);
  id_ = {};
}

namespace {
// The slot pointer points into the agents vector, which can reallocate when an agent is added.
// Look it up again in each call instead of storing it.
struct AgentRef {
  NavigationModule::Impl* nav = nullptr;
  AgentSlot* slot = nullptr;
  explicit operator bool() const { return slot != nullptr; }
};
AgentRef Lookup(NavAgentId id) {
  AgentRef r;
  if (NavigationModule* m = FindNavigationModule()) {
    r.nav = &m->Internal();
    r.slot = r.nav->Resolve(id);
  }
  return r;
}
}  // namespace

bool NavMeshAgent::SetDestination(const Vector3& target) {
  AgentRef a = Lookup(id_);
  if (!a) {
    if (!warnedInactive_)
      LogWarning("NavMeshAgent on '{}': SetDestination on an agent that is not enabled, ignored", gameObject()->Name());
    warnedInactive_ = true;  // AI code may ask every step; once per agent is enough to find it
    return false;
  }
  AgentSlot& s = *a.slot;
  if (s.mesh < 0) {
    // Waiting for the navmesh: keep the destination, plan when the mesh lands.
    s.destination = target;
    s.hasDestination = true;
    s.arrived = false;
    return true;
  }
  // Tested before anything is written, so a refused target leaves the previous destination and
  // path as they were.
  if (!a.nav->DestinationOnMesh(s, target)) return false;
  s.destination = target;
  s.hasDestination = true;
  const bool wasStopped = s.stopped;
  // Remaining returns the held value while the flag is set, so it is cleared until the new path
  // has been measured. Hold then stores that length and takes the crowd's target away again.
  s.stopped = false;
  const bool planned = a.nav->PlanPath(s);
  if (wasStopped) {
    // A stopped agent keeps still but already reports the new path; it walks it when resumed.
    const float remaining = planned ? a.nav->Remaining(s) : 0.0f;
    s.stopped = true;
    a.nav->Hold(s, remaining);
  }
  return planned;
}

Vector3 NavMeshAgent::Destination() const {
  AgentRef a = Lookup(id_);
  return a && a.slot->hasDestination ? a.slot->destination : transform()->Position();
}

float NavMeshAgent::RemainingDistance() const {
  AgentRef a = Lookup(id_);
  return a ? a.nav->Remaining(*a.slot) : 0.0f;
}

bool NavMeshAgent::PathPending() const {
  AgentRef a = Lookup(id_);
  if (!a || !a.slot->hasDestination) return false;
  if (a.slot->mesh < 0) return true;
  // Hold has reset the crowd's target for these agents, so its target state says nothing about
  // them.
  if (a.slot->arrived || a.slot->stopped) return false;
  const dtCrowdAgent* ag = a.nav->CrowdAgent(*a.slot);
  return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::HasPath() const {
  AgentRef a = Lookup(id_);
  if (!a || !a.slot->hasDestination || a.slot->mesh < 0) return false;
  // An arrived or stopped agent has no crowd target any more, but still counts as having its path.
  if (a.slot->arrived || a.slot->stopped) return true;
  return a.nav->CrowdAgent(*a.slot)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavMeshAgent::PathPartial() const {
  AgentRef a = Lookup(id_);
  return a && a.slot->hasDestination && a.slot->partial;
}

bool NavMeshAgent::IsStopped() const {
  AgentRef a = Lookup(id_);
  return a && a.slot->stopped;
}

void NavMeshAgent::SetStopped(bool stopped) {
  AgentRef a = Lookup(id_);
  if (!a || a.slot->stopped == stopped) return;
  AgentSlot& s = *a.slot;
  if (stopped) {
    // Read before the flag changes, because Remaining switches to heldRemaining once the agent is
    // stopped. An agent with 7 units left keeps reporting 7 while it stands.
    const float remaining = s.mesh >= 0 ? a.nav->Remaining(s) : 0.0f;
    s.stopped = true;
    if (s.mesh >= 0 && !s.arrived) a.nav->Hold(s, remaining);
    return;
  }
  s.stopped = false;
  // Hold dropped the crowd's target, so resuming plans afresh from where the agent is now.
  if (s.mesh >= 0 && s.hasDestination && !s.arrived) a.nav->PlanPath(s);
}

Vector3 NavMeshAgent::Velocity() const {
  AgentRef a = Lookup(id_);
  if (!a || a.slot->mesh < 0) return vec3::zero;
  const float* v = a.nav->CrowdAgent(*a.slot)->vel;
  return Vector3(v[0], v[1], v[2]);
}

bool NavMeshAgent::Warp(const Vector3& position) {
  AgentRef a = Lookup(id_);
  if (!a) return false;
  AgentSlot& s = *a.slot;
  // The old crowd agent must go first, since TryPlace adds a new one and overwrites the index. The
  // destination is cleared before placing as well, or TryPlace would plan a path back to it.
  a.nav->Unplace(s);
  s.hasDestination = false;
  s.arrived = false;
  s.partial = false;
  if (!a.nav->TryPlace(s, position)) {
    LogWarning("NavMeshAgent on '{}': Warp to ({}, {}, {}) is off the navmesh, the agent waits there",
               gameObject()->Name(), position.x, position.y, position.z);
    // Update retries from the transform minus BaseOffset, so adding the offset here makes it
    // search from exactly `position`. With an offset of 0.5, a warp to height 3 stores 3.5 and
    // searches from 3.
    transform()->SetPosition(position + Vector3(0, BaseOffset, 0));
    return false;
  }
  return true;
}

bool NavMeshAgent::IsOnNavMesh() const {
  AgentRef a = Lookup(id_);
  return a && a.slot->mesh >= 0;
}

void NavMeshAgent::ResetPath() {
  AgentRef a = Lookup(id_);
  if (!a) return;
  AgentSlot& s = *a.slot;
  s.hasDestination = false;
  s.arrived = false;
  s.partial = false;
  // Unlike Hold, this does not zero the velocity, and the stopped flag keeps its value.
  if (s.mesh >= 0) a.nav->meshes[s.mesh].crowd->resetMoveTarget(s.crowdIdx);
}

}  // namespace engine
