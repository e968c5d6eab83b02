// The walks over every root canvas: one for drawing, one for hit-testing. Both visit a canvas'
// tree in sibling order (later siblings on top) with the fade groups and masks above applied.
#include <algorithm>

#include "platform/ui/ui_internal.h"

namespace engine {

namespace {
struct VisitState {
  float alpha = 1;
  bool blocks = true;
  UiRect clip{{-1e30f, -1e30f}, {1e30f, 1e30f}};  // canvas units
};

struct Visited {
  Graphic* graphic;
  RectTransform::Layout layout;
  VisitState state;
};

template <class Fn>
void Visit(GameObject* go, const RectTransform::Layout& parent, VisitState state, Fn& fn) {
  if (!go->ActiveInHierarchy() || go->IsDestroying()) return;
  RectTransform::Layout layout = parent;
  if (const auto* rt = go->GetComponent<RectTransform>()) layout = rt->ComputeLayout(parent);
  if (const auto* g = go->GetComponent<CanvasGroup>(); g && g->Enabled()) {
    if (g->IgnoreParentGroups) {
      state.alpha = g->Alpha;
      state.blocks = g->BlocksRaycasts;
    } else {
      state.alpha *= g->Alpha;
      state.blocks = state.blocks && g->BlocksRaycasts;
    }
  }
  for (const auto& c : go->Components()) {
    if (auto* graphic = dynamic_cast<Graphic*>(c.get()); graphic && graphic->IsActiveAndEnabled())
      fn(Visited{graphic, layout, state});
  }
  if (const auto* mask = go->GetComponent<RectMask>(); mask && mask->IsActiveAndEnabled()) {
    const UiAffine& a = layout.toCanvas;
    const Vector2 corners[4] = {a.Apply(layout.rect.min), a.Apply({layout.rect.min.x, layout.rect.max.y}),
                                a.Apply(layout.rect.max), a.Apply({layout.rect.max.x, layout.rect.min.y})};
    UiRect box{corners[0], corners[0]};
    for (const Vector2& p : corners) {
      box.min = glm::min(box.min, p);
      box.max = glm::max(box.max, p);
    }
    state.clip = UiRect{glm::max(state.clip.min, box.min), glm::min(state.clip.max, box.max)};
  }
  for (Transform* child : go->transform()->Children()) Visit(child->gameObject(), layout, state, fn);
}

// Root canvases in drawing order: by sort order, then in scene order.
std::vector<Canvas*> RootCanvases() {
  std::vector<Canvas*> all = GameObject::FindObjectsOfType<Canvas>();
  std::vector<Canvas*> roots;
  for (Canvas* c : all)
    if (c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->SortOrder < b->SortOrder; });
  return roots;
}

template <class Fn>
void VisitCanvas(Canvas* canvas, Fn& fn) {
  RectTransform::Layout none;
  Visit(canvas->gameObject(), none, VisitState{}, fn);
}
}  // namespace

void BuildUiDrawList(const Vector2& framebuffer, UiDrawList& out) {
  out.Clear();
  for (Canvas* canvas : RootCanvases()) {
    const float scale = canvas->ScaleFactor();
    auto toPixels = [&](const Vector2& p) { return Vector2(p.x * scale, framebuffer.y - p.y * scale); };
    auto fn = [&](const Visited& v) {
      if (v.state.alpha <= 0.001f) return;
      if (v.state.clip.max.x <= v.state.clip.min.x || v.state.clip.max.y <= v.state.clip.min.y) return;
      const Vector2 c0 = toPixels(v.state.clip.min), c1 = toPixels(v.state.clip.max);
      const Vector4 clip(c0.x, c1.y, c1.x, c0.y);
      UiMeshBuilder mesh;
      auto flush = [&](uint32_t texture) {
        if (mesh.indices.empty()) return;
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
    VisitCanvas(canvas, fn);
  }
}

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
    VisitCanvas(canvas, fn);
  }
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    const Visited& v = it->v;
    if (!v.state.clip.Contains(it->point)) continue;
    const Vector2 local = v.layout.toCanvas.Inverse().Apply(it->point);
    if (!v.graphic->HitTest(v.layout.rect, local)) continue;
    out.push_back({Ref<GameObject>(v.graphic->gameObject()), Ref<Graphic>(v.graphic), it->sortOrder});
  }
}

}  // namespace engine
