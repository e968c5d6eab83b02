// Level geometry from physics colliders: static boxes, meshes (and round shapes as boxes) on the surface's walkable and
// obstacle layers go into the bake beside the NavMeshSource components.
#include <algorithm>

#include "platform/navigation/nav_internal.h"
#include "platform/physics/physics.h"

namespace engine {

void CollectColliderGeometry(GameObject* go, uint32_t walkableMask, uint32_t obstacleMask, MeshData& mesh,
                             std::vector<uint8_t>& areas) {
  if (go->Layer() < 0 || go->Layer() >= 32) return;
  const uint32_t bit = 1u << go->Layer();
  uint8_t area;
  if (walkableMask & bit) {
    area = kNavAreaWalkable;
  } else if (obstacleMask & bit) {
    area = kNavAreaNotWalkable;
  } else {
    return;
  }
  for (const auto& c : go->Components()) {
    auto* collider = dynamic_cast<Collider*>(c.get());
    // Triggers are volumes, not ground; bodies move, so a bake would leave them behind.
    if (!collider || !collider->Enabled() || collider->IsTrigger() || collider->attachedRigidbody()) continue;
    const Matrix4& toWorld = go->transform()->LocalToWorld();
    if (auto* box = dynamic_cast<BoxCollider*>(collider)) {
      AppendNavBox(toWorld, box->Center(), box->Size(), area, mesh, areas);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(collider)) {
      // Round shapes bake as their bounding box: agents keep a little wider of a pillar's
      // corners, which costs nothing a player would see and keeps the bake to boxes.
      AppendNavBox(toWorld, sphere->Center(), Vector3(sphere->Radius() * 2), area, mesh, areas);
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider)) {
      Vector3 size(capsule->Radius() * 2);
      const int axis = capsule->Direction() >= 0 && capsule->Direction() < 3 ? capsule->Direction() : 1;
      size[axis] = std::max(capsule->Height(), capsule->Radius() * 2);
      AppendNavBox(toWorld, capsule->Center(), size, area, mesh, areas);
    } else if (auto* mc = dynamic_cast<MeshCollider*>(collider); mc && mc->Mesh()) {
      const MeshData& src = *mc->Mesh();
      const uint32_t base = static_cast<uint32_t>(mesh.positions.size());
      for (const Vector3& p : src.positions) mesh.positions.push_back(Vector3(toWorld * Vector4(p, 1)));
      for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
        if (src.indices[i] >= src.positions.size() || src.indices[i + 1] >= src.positions.size() ||
            src.indices[i + 2] >= src.positions.size())
          continue;
        for (int k = 0; k < 3; ++k) mesh.indices.push_back(base + src.indices[i + k]);
        areas.push_back(area);
      }
    }
  }
}

}  // namespace engine
