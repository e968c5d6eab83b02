// Rect layout, canvases, scalers and fade groups.
#include <algorithm>
#include <cmath>

#include "platform/ui/ui.h"

namespace engine {

namespace {
Vector2 ScreenPixels() { return Vector2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())); }

// Nearest T on the object itself or an ancestor; to leave the object out, pass its parent, as
// IsRootCanvas does.
template <class T>
T* FindUp(const GameObject* go) {
  for (const Transform* t = go->transform(); t; t = t->Parent())
    if (auto* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

// The search starts above the element and passes over ancestors that have no RectTransform.
RectTransform* ParentRect(const RectTransform& rt) {
  for (const Transform* t = rt.transform()->Parent(); t; t = t->Parent())
    if (auto* r = t->gameObject()->GetComponent<RectTransform>()) return r;
  return nullptr;
}

// The element's own turn and scale from its Transform (the parts tweens animate).
UiAffine LocalPose(const Transform& t, const Vector2& pivotPosition) {
  UiAffine a;
  const Quaternion& q = t.LocalRotation();
  glm::mat2 rot{1};
  if (q != QuatIdentity()) {
    // The angle is read from where the x axis lands in the screen plane, so a quarter turn about z
    // sends it to (0, 1) and gives 90 degrees.
    const Vector3 x = q * Vector3(1, 0, 0);
    const float angle = std::atan2(x.y, x.x);
    const float c = std::cos(angle), s = std::sin(angle);
    // glm takes matrices column by column, so this is a counter-clockwise turn with y up.
    rot = glm::mat2(c, s, -s, c);
  }
  const Vector3& sc = t.LocalScale();
  // Scale acts before rotation, along the element's own axes; z is ignored.
  a.m = rot * glm::mat2(sc.x, 0, 0, sc.y);
  // Local space has its origin at the pivot, so placing that origin here makes turns and scaling
  // happen about the pivot.
  a.t = pivotPosition;
  return a;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// RectTransform

void RectTransform::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("anchorMin", AnchorMin);
  v("anchorMax", AnchorMax);
  v("pivot", Pivot);
  v("sizeDelta", SizeDelta);
  v("anchoredPosition", AnchoredPosition);
}

RectTransform::Layout RectTransform::ComputeLayout(const Layout& parent) const {
  // A root canvas ignores the layout passed in and always covers the screen.
  if (const Canvas* canvas = GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
    Layout out;
    const Vector2 size = canvas->CanvasSize();
    // The rectangle is stored around the pivot: a centred pivot on 1080 by 1920 gives a minimum of
    // (-540, -960).
    out.rect.min = -Pivot * size;
    out.rect.max = out.rect.min + size;
    // Shifts the pivot so that the lower-left corner lands on (0, 0) of the canvas. The canvas
    // object's own position, rotation and scale play no part.
    out.toCanvas.t = Pivot * size;
    return out;
  }
  return ChildLayout(parent);
}

RectTransform::Layout RectTransform::ChildLayout(const Layout& parent) const {
  Layout out;
  const Vector2 parentSize = parent.rect.Size();
  // With equal anchors SizeDelta is the size itself; with stretched ones it is added to the span.
  // Anchors 0 to 1 in a 400 wide parent with a delta of -20 give 380.
  const Vector2 size = (AnchorMax - AnchorMin) * parentSize + SizeDelta;
  const Vector2 aMin = parent.rect.min + AnchorMin * parentSize;
  const Vector2 aMax = parent.rect.min + AnchorMax * parentSize;
  // The point between the anchors at the pivot's fraction, from which AnchoredPosition is
  // measured.
  const Vector2 reference = aMin + (aMax - aMin) * Pivot;
  const Vector3& offset = transform()->LocalPosition();
  out.rect.min = -Pivot * size;
  out.rect.max = out.rect.min + size;
  // The element's own pose applies first and the parent's map after it, so a parent's turn and
  // scale carry the children along.
  out.toCanvas = parent.toCanvas.Then(LocalPose(*transform(), reference + AnchoredPosition + Vector2(offset)));
  return out;
}

RectTransform::Layout RectTransform::ComputeLayout() const {
  // Recurses up to the topmost rectangle on every call and keeps nothing, so the cost grows with
  // depth. Code walking down a tree should pass the parent's layout along instead.
  if (RectTransform* parent = ParentRect(*this)) return ComputeLayout(parent->ComputeLayout());
  // Not under a canvas: lay out against the whole screen at one pixel per unit.
  Layout screen;
  // The minimum stays at zero and the map stays the identity, so local units are pixels counted
  // from the lower-left corner.
  screen.rect.max = Canvas::ScreenSize();
  return ComputeLayout(screen);
}

UiRect RectTransform::LocalRect() const { return ComputeLayout().rect; }
UiAffine RectTransform::LocalToCanvas() const { return ComputeLayout().toCanvas; }

void RectTransform::GetWorldCorners(std::array<Vector2, 4>& out) const {
  const Layout l = ComputeLayout();
  out[0] = l.toCanvas.Apply(l.rect.min);
  out[1] = l.toCanvas.Apply({l.rect.min.x, l.rect.max.y});
  out[2] = l.toCanvas.Apply(l.rect.max);
  out[3] = l.toCanvas.Apply({l.rect.max.x, l.rect.min.y});
}

void RectTransform::GetScreenCorners(std::array<Vector2, 4>& out) const {
  GetWorldCorners(out);
  const Canvas* canvas = RootCanvas();
  // Without a canvas there is no scale to apply, but y still has to be flipped.
  for (auto& p : out) p = canvas ? canvas->CanvasToScreen(p) : Vector2(p.x, Canvas::ScreenSize().y - p.y);
}

Vector2 RectTransform::ScreenToLocal(const Vector2& screen) const {
  const Canvas* canvas = RootCanvas();
  const Vector2 c = canvas ? canvas->ScreenToCanvas(screen) : Vector2(screen.x, Canvas::ScreenSize().y - screen.y);
  // The inverse exists only while no x or y scale between the element and its root is zero.
  return LocalToCanvas().Inverse().Apply(c);
}

Vector2 RectTransform::LocalToScreen(const Vector2& local) const {
  const Vector2 c = LocalToCanvas().Apply(local);
  const Canvas* canvas = RootCanvas();
  return canvas ? canvas->CanvasToScreen(c) : Vector2(c.x, Canvas::ScreenSize().y - c.y);
}

Canvas* RectTransform::RootCanvas() const {
  Canvas* found = nullptr;
  // The loop runs to the top and keeps overwriting the result, so the outermost canvas wins and
  // nested ones share its units.
  for (const Transform* t = transform(); t; t = t->Parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  return found;
}

// ---------------------------------------------------------------------------------------------
// Canvas

void Canvas::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("sortOrder", SortOrder);
}

void Canvas::Awake() {
  // The layout code works on RectTransform, so a canvas adds one when the data left it out.
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

namespace {
std::vector<Canvas*>& EnabledCanvases() {
  static std::vector<Canvas*> v;
  return v;
}
}  // namespace

void Canvas::OnEnable() { EnabledCanvases().push_back(this); }
void Canvas::OnDisable() {
  auto& v = EnabledCanvases();
  // remove keeps the remaining canvases in their order of enabling.
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
const std::vector<Canvas*>& Canvas::Enabled() { return EnabledCanvases(); }

bool Canvas::IsRootCanvas() const {
  const Transform* parent = transform()->Parent();
  return !parent || !FindUp<Canvas>(parent->gameObject());
}

float Canvas::ScaleFactor() const {
  // A disabled scaler counts as absent and leaves one pixel per unit.
  if (const auto* s = GetComponent<CanvasScaler>(); s && s->Enabled()) return s->ScaleFactor(ScreenPixels());
  return 1;
}

Vector2 Canvas::CanvasSize() const { return ScreenPixels() / ScaleFactor(); }

Vector2 Canvas::ScreenToCanvas(const Vector2& screen) const {
  // The flip happens in pixels, before the division: y = 100 on a 1920 pixel screen at scale 2
  // becomes 910. CanvasToScreen undoes the steps in reverse order.
  return Vector2(screen.x, ScreenPixels().y - screen.y) / ScaleFactor();
}

Vector2 Canvas::CanvasToScreen(const Vector2& p) const {
  const Vector2 px = p * ScaleFactor();
  return {px.x, ScreenPixels().y - px.y};
}

void Canvas::SetScreenSize(const Vector2& pixels) {
  // Sizes that are not positive are ignored and fractions are cut off.
  if (pixels.x > 0 && pixels.y > 0) Screen::SetSize(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
}
Vector2 Canvas::ScreenSize() { return ScreenPixels(); }

// ---------------------------------------------------------------------------------------------
// CanvasScaler

void CanvasScaler::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("referenceResolution", ReferenceResolution);
  v("matchWidthOrHeight", MatchWidthOrHeight);
}

float CanvasScaler::ScaleFactor(const Vector2& screen) const {
  // Zero or negative sizes have no usable logarithm, so they fall back to one pixel per unit.
  if (ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blend in log space so that matching halfway between a wide and a tall screen is symmetric.
  const float logW = std::log2(screen.x / ReferenceResolution.x);
  const float logH = std::log2(screen.y / ReferenceResolution.y);
  // A screen of 2160 by 1920 against 1080 by 1920 gives logs 1 and 0; a match of 0.5 yields about
  // 1.41.
  return std::exp2(Lerp(logW, logH, Clamp01(MatchWidthOrHeight)));
}

float CanvasScaler::MatchForScreen(const Vector2& screen, const Vector2& reference) {
  // 1080 by 2400 is narrower than 1080 by 1920 and matches the width, while 1536 by 2048 is wider
  // and matches the height.
  return screen.x / screen.y < reference.x / reference.y ? 0.0f : 1.0f;
}

// ---------------------------------------------------------------------------------------------
// CanvasGroup

void CanvasGroup::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("alpha", Alpha);
  v("interactable", Interactable);
  v("blocksRaycasts", BlocksRaycasts);
  v("ignoreParentGroups", IgnoreParentGroups);
}

void CanvasGroup::Methods(MethodTable<CanvasGroup>& m) {
  m.Add("SetAlpha", &CanvasGroup::SetAlpha);
  m.Add("SetInteractable", &CanvasGroup::SetInteractable);
  m.Add("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
}

GroupState ComputeGroupState(const GameObject* go) {
  GroupState s;
  // Begins at the object itself, so its own group counts; a null object yields the defaults.
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->Parent()) {
    const auto* g = t->gameObject()->GetComponent<CanvasGroup>();
    // A disabled group is passed over entirely, including its IgnoreParentGroups.
    if (!g || !g->Enabled()) continue;
    s.alpha *= g->Alpha;
    s.interactable = s.interactable && g->Interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->BlocksRaycasts;
    // Tested last, so the group that stops the walk still contributes its own values.
    if (g->IgnoreParentGroups) break;
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// GridLayout

namespace {
std::vector<GridLayout*>& EnabledGrids() {
  static std::vector<GridLayout*> v;
  return v;
}
// Counts the transform itself, so a root has depth 1.
int Depth(const Transform* t) {
  int d = 0;
  for (; t; t = t->Parent()) ++d;
  return d;
}
}  // namespace

void GridLayout::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("cellSize", CellSize);
  v("spacing", Spacing);
  v("padding", Padding);
  v("columns", Columns);
  v("alignment", Alignment);
  v("fitWidth", FitWidth);
  v("fitHeight", FitHeight);
}

void GridLayout::OnEnable() { EnabledGrids().push_back(this); }
void GridLayout::OnDisable() {
  auto& v = EnabledGrids();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void GridLayout::Rebuild() {
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  std::vector<RectTransform*> cells;
  for (Transform* child : transform()->Children()) {
    GameObject* go = child->gameObject();
    // Inactive or dying children take no cell, so the others close the gap.
    if (!go->ActiveSelf() || go->IsDestroying()) continue;
    if (auto* rt = go->GetComponent<RectTransform>()) cells.push_back(rt);
  }
  const int n = static_cast<int>(cells.size());
  // Padding x and y are left and right here. With FitWidth this value goes unused, since the width
  // follows from the cells.
  const float innerWidth = (FitWidth ? 0.0f : self->LocalRect().Size().x) - Padding.x - Padding.y;
  int columns = Columns;
  if (columns <= 0) {
    // n cells need only n - 1 gaps, so one spacing is added before dividing: 640 units with cells
    // of 200 and gaps of 20 hold 660 / 220 = 3. FitWidth puts all children in one row.
    columns = FitWidth ? std::max(n, 1)
                       : std::max(1, static_cast<int>((innerWidth + Spacing.x) / std::max(1.0f, CellSize.x + Spacing.x)));
  }
  // Rounds up, so 7 cells in 3 columns take 3 rows.
  const int rows = n == 0 ? 0 : (n + columns - 1) / columns;
  const int usedColumns = std::min(columns, std::max(n, 1));
  const float rowWidth = n == 0 ? 0.0f : usedColumns * CellSize.x + (usedColumns - 1) * Spacing.x;
  if (FitWidth) self->SizeDelta.x = rowWidth + Padding.x + Padding.y;
  if (FitHeight) self->SizeDelta.y = (rows > 0 ? rows * CellSize.y + (rows - 1) * Spacing.y : 0) + Padding.z + Padding.w;
  const float width = FitWidth ? rowWidth : innerWidth;
  for (int i = 0; i < n; ++i) {
    const int row = i / columns, col = i % columns;
    // The last row may be short, and it is aligned by its own width: one 200 wide cell centred in
    // 640 moves right by 220.
    const int inRow = std::min(columns, n - row * columns);
    const float thisRow = inRow * CellSize.x + (inRow - 1) * Spacing.x;
    const float shift = Alignment == 1 ? (width - thisRow) * 0.5f : Alignment == 2 ? width - thisRow : 0.0f;
    RectTransform* c = cells[i];
    // With anchors and pivot at the upper-left corner, positions count from there and y goes
    // negative downwards. Values set on the children by hand are overwritten at each rebuild.
    c->AnchorMin = c->AnchorMax = {0, 1};
    c->Pivot = {0, 1};
    c->SizeDelta = CellSize;
    c->AnchoredPosition = {Padding.x + shift + col * (CellSize.x + Spacing.x), -Padding.z - row * (CellSize.y + Spacing.y)};
  }
}

void GridLayout::RebuildAll() {
  // Sorting a copy leaves the shared list in its order of enabling.
  std::vector<GridLayout*> grids = EnabledGrids();
  // A grid sets the size of its cells, and a nested grid reads its own width to count columns, so
  // parents must run first. The stable sort keeps grids of equal depth in their order of enabling.
  std::stable_sort(grids.begin(), grids.end(),
                   [](GridLayout* a, GridLayout* b) { return Depth(a->transform()) < Depth(b->transform()); });
  for (GridLayout* g : grids) g->Rebuild();
}

}  // namespace engine
