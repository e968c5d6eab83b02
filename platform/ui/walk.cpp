// The walks over every root canvas: one for drawing, one for hit-testing. Both visit a canvas'
// tree in sibling order (later siblings on top) with the fade groups and masks above applied.
#include <algorithm>

#include "platform/ui/ui_internal.h"

namespace engine {

namespace {
// Handed down the walk by value, so what a group or mask changes reaches its own subtree and never
// leaks to siblings. The starting clip is wide enough to act as no clip at all.
struct VisitState {
  float alpha = 1;
  bool blocks = true;
  UiRect clip{{-1e30f, -1e30f}, {1e30f, 1e30f}};  // canvas units
};

// Layout and state are copies, so a Visited can outlive the step of the walk that made it;
// hit-testing stores them and reads them back later. The graphic is a borrowed pointer.
struct Visited {
  Graphic* graphic;
  RectTransform::Layout layout;
  VisitState state;
};

// One pass over an object's components: the parts the walks need, by exact type where the type
// is final (a dynamic_cast per component and part would dominate the walk).
struct Parts {
  const RectTransform* rect = nullptr;
  const CanvasGroup* group = nullptr;
  const RectMask* mask = nullptr;
  Graphic* graphics[4] = {};
  int graphicCount = 0;
};
// Fills `p` in a single loop. A disabled group counts as absent, and so does a mask that is not
// active and enabled. At most four graphics are kept per object, in component order; later ones
// are left out.
void Scan(GameObject* go, Parts& p) {
  static const ComponentType* rectType = &ComponentType::Of<RectTransform>();
  static const ComponentType* groupType = &ComponentType::Of<CanvasGroup>();
  static const ComponentType* maskType = &ComponentType::Of<RectMask>();
  static const ComponentType* imageType = &ComponentType::Of<Image>();
  static const ComponentType* textType = &ComponentType::Of<Text>();
  static const ComponentType* transformType = &ComponentType::Of<Transform>();
  for (const auto& c : go->Components()) {
    const ComponentType* t = &c->Type();
    if (t == transformType) continue;
    if (t == rectType) {
      p.rect = static_cast<const RectTransform*>(c.get());
    } else if (t == groupType) {
      if (c->Enabled()) p.group = static_cast<const CanvasGroup*>(c.get());
    } else if (t == maskType) {
      if (c->IsActiveAndEnabled()) p.mask = static_cast<const RectMask*>(c.get());
    } else {
      Graphic* g = nullptr;
      if (t == imageType) g = static_cast<Image*>(c.get());
      else if (t == textType) g = static_cast<Text*>(c.get());
      else g = dynamic_cast<Graphic*>(c.get());
      if (g && g->IsActiveAndEnabled() && p.graphicCount < 4) p.graphics[p.graphicCount++] = g;
    }
  }
}

// Axis-aligned box around the transformed rectangle. All four corners are needed once there is
// rotation: a square from (-1,-1) to (1,1) turned by 45 degrees sends its min and max corners to x
// = 0, and only the other two give the real width of about 2.83.
UiRect CanvasBounds(const RectTransform::Layout& layout) {
  const UiAffine& a = layout.toCanvas;
  const Vector2 corners[4] = {a.Apply(layout.rect.min), a.Apply({layout.rect.min.x, layout.rect.max.y}),
                              a.Apply(layout.rect.max), a.Apply({layout.rect.max.x, layout.rect.min.y})};
  UiRect box{corners[0], corners[0]};
  for (const Vector2& p : corners) {
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
  }
  return box;
}

// `fn(visited)` for every enabled graphic in drawing order; `prune(state)` true skips an
// object's children (a mask the touch is outside of).
template <class Fn, class Prune>
void Visit(GameObject* go, const RectTransform::Layout& parent, VisitState state, bool root, Fn& fn, Prune& prune) {
  // Returning here drops the whole subtree, since children are reached only through this call.
  if (!go->ActiveInHierarchy() || go->IsDestroying()) return;
  Parts parts;
  Scan(go, parts);
  RectTransform::Layout layout = parent;
  // An object without a RectTransform hands its parent's layout on unchanged, so its children are
  // placed as if it were not there.
  if (parts.rect) layout = root ? parts.rect->ComputeLayout(parent) : parts.rect->ChildLayout(parent);
  if (const CanvasGroup* g = parts.group) {
    // Ignoring parents replaces the inherited values, otherwise they combine: a group at 0.5
    // inside another at 0.5 draws at 0.25, and one non-blocking group above is enough to stop
    // blocking.
    if (g->IgnoreParentGroups) {
      state.alpha = g->Alpha;
      state.blocks = g->BlocksRaycasts;
    } else {
      state.alpha *= g->Alpha;
      state.blocks = state.blocks && g->BlocksRaycasts;
    }
  }
  // Runs before the mask below is applied, so a mask clips the children but not the graphics on
  // its own object. It also puts a parent beneath its children.
  for (int i = 0; i < parts.graphicCount; ++i) fn(Visited{parts.graphics[i], layout, state});
  if (parts.mask) {
    const UiRect box = CanvasBounds(layout);
    // Nested masks intersect. Masks that do not overlap give an inverted box: 0..10 with 20..30
    // becomes min 20, max 10, which readers of the clip must treat as empty.
    state.clip = UiRect{glm::max(state.clip.min, box.min), glm::min(state.clip.max, box.max)};
    if (prune(state)) return;
  }
  for (Transform* child : go->transform()->Children()) Visit(child->gameObject(), layout, state, false, fn, prune);
}

// Root canvases in drawing order: by sort order, then in order of enabling.
std::vector<Canvas*> RootCanvases() {
  std::vector<Canvas*> roots;
  for (Canvas* c : Canvas::Enabled())
    if (c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c);
  // The sort has to be stable, or canvases with equal SortOrder would lose their order of
  // enabling.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->SortOrder < b->SortOrder; });
  return roots;
}

template <class Fn, class Prune>
void VisitCanvas(Canvas* canvas, Fn& fn, Prune& prune) {
  RectTransform::Layout none;
  Visit(canvas->gameObject(), none, VisitState{}, true, fn, prune);
}
}  // namespace

void BuildUiDrawList(const Vector2& framebuffer, UiDrawList& out) {
  out.Clear();
  for (Canvas* canvas : RootCanvases()) {
    const float scale = canvas->ScaleFactor();
    // Canvas y points up and framebuffer y points down. With scale 2 and a framebuffer 1000 high,
    // canvas y 100 lands at pixel 800.
    auto toPixels = [&](const Vector2& p) { return Vector2(p.x * scale, framebuffer.y - p.y * scale); };
    auto fn = [&](const Visited& v) {
      if (v.state.alpha <= 0.001f) return;
      if (v.state.clip.max.x <= v.state.clip.min.x || v.state.clip.max.y <= v.state.clip.min.y) return;
      // Culled when wholly outside its mask (the rows of a long scroll list).
      const UiRect box = CanvasBounds(v.layout);
      if (box.max.x < v.state.clip.min.x || box.min.x > v.state.clip.max.x || box.max.y < v.state.clip.min.y ||
          box.min.y > v.state.clip.max.y)
        return;
      const Vector2 c0 = toPixels(v.state.clip.min), c1 = toPixels(v.state.clip.max);
      // The flip swaps the vertical ends: the canvas minimum has the larger pixel y, so the top of
      // the clip comes from c1 and the bottom from c0.
      const Vector4 clip(c0.x, c1.y, c1.x, c0.y);
      UiMeshBuilder mesh;
      // Moves the pending mesh into the draw list under one texture and empties it. It serves both
      // as the mesh's own hook during Populate and as the closing call, so clearing at the end
      // keeps geometry from being added twice.
      auto flush = [&](uint32_t texture) {
        if (mesh.indices.empty()) return;
        // Mesh indices count from the mesh's own first vertex. With 100 vertices already in the
        // list, index 2 becomes 102.
        const auto base = static_cast<uint32_t>(out.vertices.size());
        for (const UiVertexLocal& lv : mesh.vertices) {
          Vector4 color = lv.color;
          color.w *= v.state.alpha;
          out.vertices.push_back({toPixels(v.layout.toCanvas.Apply(lv.position)), lv.uv, color, clip});
        }
        const auto first = static_cast<uint32_t>(out.indices.size());
        for (uint32_t i : mesh.indices) out.indices.push_back(base + i);
        const auto* info = UiTextures::Info(texture);
        const bool alpha = info && info->channels == 1;
        // Only the last batch may grow: its indices end where the new ones start, and joining an
        // earlier one would break the drawing order. Differing clips do not split a batch because
        // each vertex carries its own.
        if (!out.batches.empty() && out.batches.back().texture == texture) {
          out.batches.back().indexCount += static_cast<uint32_t>(mesh.indices.size());
        } else {
          out.batches.push_back({texture, alpha, first, static_cast<uint32_t>(mesh.indices.size())});
        }
        mesh.vertices.clear();
        mesh.indices.clear();
      };
      mesh.flush = flush;
      v.graphic->Populate(mesh, v.layout.rect, scale);
      flush(mesh.texture);
    };
    auto keep = [](const VisitState&) { return false; };
    VisitCanvas(canvas, fn, keep);
  }
}

// Collects candidates in drawing order, then tests them backwards so that the topmost hit comes
// first.
void RaycastCanvases(const Vector2& screen, std::vector<RaycastHit2D>& out) {
  out.clear();
  struct Candidate {
    Visited v;
    Vector2 point;  // canvas units
    int sortOrder;
  };
  std::vector<Candidate> ordered;
  for (Canvas* canvas : RootCanvases()) {
    const Vector2 point = canvas->ScreenToCanvas(screen);
    auto fn = [&](const Visited& v) {
      if (v.graphic->RaycastTarget && v.state.blocks) ordered.push_back({v, point, canvas->SortOrder});
    };
    // Children of a mask that does not contain the point cannot be hit, so the walk skips them.
    auto outside = [&](const VisitState& s) { return !s.clip.Contains(point); };
    VisitCanvas(canvas, fn, outside);
  }
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    const Visited& v = it->v;
    if (!v.state.clip.Contains(it->point)) continue;
    // The point is taken back into the graphic's own space, so HitTest can compare with the plain
    // rectangle even when the object is rotated or scaled.
    const Vector2 local = v.layout.toCanvas.Inverse().Apply(it->point);
    if (!v.graphic->HitTest(v.layout.rect, local)) continue;
    out.push_back({Ref<GameObject>(v.graphic->gameObject()), Ref<Graphic>(v.graphic), it->sortOrder});
  }
}

}  // namespace engine
