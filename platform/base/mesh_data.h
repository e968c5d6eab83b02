// CPU-side triangle mesh shared by the renderer (vertex buffers), physics (convex and triangle
// colliders) and navigation (walkable geometry). Positions in the mesh's local space.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/math.h"

namespace engine {

struct MeshData {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;  // empty or one per position
  std::vector<Vector2> uvs;      // empty or one per position
  std::vector<Color> colors;     // empty or one per position
  std::vector<uint32_t> indices; // triangles, counter-clockwise seen from outside

  size_t TriangleCount() const { return indices.size() / 3; }
  bool Empty() const { return indices.empty(); }
};

}  // namespace engine
