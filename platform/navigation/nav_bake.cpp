// Recast bake of a world-space triangle soup into one solo Detour tile.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/navigation/nav_internal.h"
#include "platform/navigation/navigation.h"

namespace engine {

const char* ToString(NavBakeStatus status) {
  switch (status) {
    case NavBakeStatus::Ok: return "ok";
    case NavBakeStatus::EmptyInput: return "no geometry to bake";
    case NavBakeStatus::BadSettings: return "bad build settings";
    case NavBakeStatus::NothingWalkable: return "no walkable area";
    case NavBakeStatus::TooLarge: return "too many vertices for one tile (raise cellSize)";
    case NavBakeStatus::Failed: return "Recast failed";
  }
  return "?";
}

namespace {

struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastDeleter>;

bool SettingsValid(const NavMeshBuildSettings& s) {
  return s.cellSize > 0.001f && s.cellHeight > 0.001f && s.agentHeight > 0 && s.agentRadius >= 0 &&
         s.agentMaxClimb >= 0 && s.agentMaxSlope >= 0 && s.agentMaxSlope < 90;
}

void Bounds(const MeshData& mesh, float* bmin, float* bmax) {
  rcCalcBounds(&mesh.positions[0].x, static_cast<int>(mesh.positions.size()), bmin, bmax);
}

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

uint64_t HashBakeInput(const NavMeshBakeInput& in) {
  uint64_t h = 14695981039346656037ull;
  const NavMeshBuildSettings& s = in.settings;
  const float settings[] = {s.cellSize,       s.cellHeight,         s.agentHeight,         s.agentRadius,
                            s.agentMaxClimb,  s.agentMaxSlope,      s.minRegionSize,       s.mergeRegionSize,
                            s.edgeMaxLength,  s.edgeMaxError,       s.detailSampleDistance, s.detailSampleMaxError};
  h = Fnv(h, settings, sizeof(settings));
  h = Fnv(h, in.mesh.positions.data(), in.mesh.positions.size() * sizeof(Vector3));
  h = Fnv(h, in.mesh.indices.data(), in.mesh.indices.size() * sizeof(uint32_t));
  h = Fnv(h, in.areas.data(), in.areas.size());
  return h;
}

int64_t EstimateBakeCells(const NavMeshBakeInput& in) {
  if (in.mesh.positions.empty() || !(in.settings.cellSize > 0)) return 0;
  float bmin[3], bmax[3];
  Bounds(in.mesh, bmin, bmax);
  int w = 0, h = 0;
  rcCalcGridSize(bmin, bmax, in.settings.cellSize, &w, &h);
  return static_cast<int64_t>(w) * h;
}

NavBakeStatus BakeNavMeshData(const NavMeshBakeInput& in, NavMeshData& out) {
  out = {};
  const NavMeshBuildSettings& s = in.settings;
  const MeshData& mesh = in.mesh;
  if (mesh.positions.empty() || mesh.indices.size() < 3) return NavBakeStatus::EmptyInput;
  if (!SettingsValid(s)) return NavBakeStatus::BadSettings;
  const int nv = static_cast<int>(mesh.positions.size());
  const int nt = static_cast<int>(mesh.indices.size() / 3);
  for (uint32_t i : mesh.indices)
    if (i >= mesh.positions.size()) return NavBakeStatus::EmptyInput;

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = static_cast<int>(s.minRegionSize * s.minRegionSize);
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionSize * s.mergeRegionSize);
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  Bounds(mesh, cfg.bmin, cfg.bmax);
  // Recast rounds span tops up to the next cell, which floats a floor at y = 0 a whole cell
  // above the ground when float error lands it a hair over a cell boundary. Starting the field
  // a hair above a world-aligned cell boundary puts surfaces at whole multiples of the cell
  // height (the usual level geometry) just over their true height instead.
  cfg.bmin[1] = std::floor(cfg.bmin[1] / cfg.ch) * cfg.ch - cfg.ch * 0.99f;
  // Headroom above the highest surface so agents standing on top still get their spans.
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0) return NavBakeStatus::EmptyInput;

  rcContext ctx(false);
  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return NavBakeStatus::Failed;

  // A triangle is walkable when the level says so and its slope allows; the rest is solid.
  // The slope test ignores the winding: sources come from renderer meshes, physics shapes and
  // hand-made boxes, and a face turned the wrong way must not turn a floor into a wall. A
  // downward face wrongly kept (a box's bottom) has no headroom and is filtered out below.
  std::vector<int> tris(mesh.indices.begin(), mesh.indices.end());
  std::vector<unsigned char> areas(nt, RC_NULL_AREA);
  const float minUp = std::cos(cfg.walkableSlopeAngle * kDeg2Rad);
  bool anyWalkable = false;
  for (int i = 0; i < nt; ++i) {
    const uint8_t requested = i < static_cast<int>(in.areas.size()) ? in.areas[i] : kNavAreaWalkable;
    if (requested == kNavAreaNotWalkable) continue;
    const Vector3& a = mesh.positions[tris[i * 3]];
    const Vector3 n = glm::cross(mesh.positions[tris[i * 3 + 1]] - a, mesh.positions[tris[i * 3 + 2]] - a);
    const float len = glm::length(n);
    if (len > 1e-9f && std::fabs(n.y) / len >= minUp) {
      areas[i] = RC_WALKABLE_AREA;
      anyWalkable = true;
    }
  }
  if (!anyWalkable) return NavBakeStatus::NothingWalkable;
  if (!rcRasterizeTriangles(&ctx, &mesh.positions[0].x, nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb))
    return NavBakeStatus::Failed;

  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return NavBakeStatus::Failed;
  solid.reset();
  // Rasterised obstacles are hollow: the bottom face of a box standing on the floor merges
  // into the floor's spans and the top face leaves headroom, so the floor under it would stay
  // walkable. Clear the ground each obstacle face covers, from a step below it up to it.
  for (int i = 0; i < nt; ++i) {
    const uint8_t requested = i < static_cast<int>(in.areas.size()) ? in.areas[i] : kNavAreaWalkable;
    if (requested != kNavAreaNotWalkable) continue;
    float tri[9];
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (int k = 0; k < 3; ++k) {
      const Vector3& p = mesh.positions[tris[i * 3 + k]];
      tri[k * 3] = p.x;
      tri[k * 3 + 1] = p.y;
      tri[k * 3 + 2] = p.z;
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
    // Spans round up to the next cell, so the top bound takes two cells of slack.
    rcMarkConvexPolyArea(&ctx, tri, 3, lo - s.agentMaxClimb, hi + 2 * cfg.ch, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return NavBakeStatus::Failed;
  if (!rcBuildDistanceField(&ctx, *chf)) return NavBakeStatus::Failed;
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return NavBakeStatus::Failed;

  RcPtr<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return NavBakeStatus::Failed;
  if (cset->nconts == 0) return NavBakeStatus::NothingWalkable;
  RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return NavBakeStatus::Failed;
  RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return NavBakeStatus::Failed;
  if (pmesh->npolys == 0) return NavBakeStatus::NothingWalkable;
  if (pmesh->nverts >= 0xffff) return NavBakeStatus::TooLarge;

  for (int i = 0; i < pmesh->npolys; ++i) {
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = kNavPolyAreaGround;
    pmesh->flags[i] = pmesh->areas[i] == kNavPolyAreaGround ? kNavPolyFlagWalk : 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return NavBakeStatus::Failed;
  out.bytes.assign(data, data + size);
  dtFree(data);
  out.boundsMin = Vector3(pmesh->bmin[0], pmesh->bmin[1], pmesh->bmin[2]);
  out.boundsMax = Vector3(pmesh->bmax[0], pmesh->bmax[1], pmesh->bmax[2]);
  out.polyCount = pmesh->npolys;
  return NavBakeStatus::Ok;
}

void AppendNavBox(const Matrix4& localToWorld, const Vector3& center, const Vector3& size, uint8_t area,
                  MeshData& worldOut, std::vector<uint8_t>& areaOut) {
  const Vector3 h = size * 0.5f;
  const uint32_t base = static_cast<uint32_t>(worldOut.positions.size());
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    worldOut.positions.push_back(Vector3(localToWorld * Vector4(center + corner, 1)));
  }
  // Counter-clockwise seen from outside (Recast takes the up-facing winding as walkable).
  static constexpr uint32_t kFaces[12][3] = {
      {2, 6, 7}, {2, 7, 3},  // +Y
      {0, 1, 5}, {0, 5, 4},  // -Y
      {1, 3, 7}, {1, 7, 5},  // +X
      {0, 4, 6}, {0, 6, 2},  // -X
      {4, 5, 7}, {4, 7, 6},  // +Z
      {0, 2, 3}, {0, 3, 1},  // -Z
  };
  for (const auto& f : kFaces) {
    for (uint32_t k : f) worldOut.indices.push_back(base + k);
    areaOut.push_back(area);
  }
}

}  // namespace engine
