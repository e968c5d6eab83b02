// The event system: pointer samples in, handler calls out, once per frame in PreUpdate.
#include <algorithm>

#include "platform/base/log.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_internal.h"

namespace engine {

namespace {
// Function-local static, so the list is built on first use whatever the order of static
// initialisation. It holds plain pointers and owns nothing: the constructor appends, the
// destructor removes.
std::vector<EventSystem*>& Live() {
  static std::vector<EventSystem*> v;
  return v;
}
}  // namespace

namespace {
// Collider taps: the main camera's ray through the touch, to the first collider it meets. The
// object that took the press keeps the rest of the touch, as on the interface.
struct WorldTouch {
  // Every later phase reads this again through Get() and skips the handler calls when that gives
  // null, as handlers ran in between.
  Ref<GameObject> pressed;
  // May be another object than pressed, since it is looked up on its own from the collider that
  // was hit.
  Ref<GameObject> drag;
  // Turns true once the threshold is reached and stays so until release, even if the pointer comes
  // back to where it started. It rules out the click.
  bool dragging = false;
};

// Returns null without a main camera and when the ray meets nothing within the camera's far clip
// distance.
GameObject* ColliderUnder(const Vector2& screen) {
  Camera* cam = Camera::main();
  if (!cam) return nullptr;
  const Ray ray = cam->ScreenPointToRay(screen);
  RaycastHit hit;
  if (!Physics::Raycast(ray.origin, ray.direction, hit, cam->farClipPlane) || !hit.collider) return nullptr;
  return hit.collider->gameObject();
}

// The touches sit behind a shared_ptr so that copies of the returned hook work on one map. The
// threshold is captured by value, once, when the hook is made.
WorldPointerHook DefaultWorldHook(float dragThreshold) {
  auto touches = std::make_shared<std::unordered_map<int, WorldTouch>>();
  return [touches, dragThreshold](PointerPhase phase, PointerEventData& ui) {
    // A Move or Release without a known press creates an empty entry here, whose null objects make
    // the rest do nothing. The reference survives inserts for other pointers, because
    // unordered_map does not move its elements.
    WorldTouch& t = (*touches)[ui.pointerId];
    // World handlers get an event of their own: pointerPress and pointerDrag in the ui event name
    // interface objects, and what a handler writes here must not reach them.
    PointerEventData e;
    e.pointerId = ui.pointerId;
    e.position = ui.position;
    e.pressPosition = ui.pressPosition;
    e.delta = ui.delta;
    e.button = ui.button;
    if (phase == PointerPhase::Press) {
      t = WorldTouch{};
      GameObject* hit = ColliderUnder(ui.position);
      if (!hit) return;
      e.pointerEnter = e.rawPointerPress = hit;
      GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
          hit, [&](IPointerDownHandler& h) { h.OnPointerDown(&e); });
      // An object that handles clicks but not presses is still remembered, or its click could
      // never match at release.
      t.pressed = pressed ? pressed : ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
      t.drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
      return;
    }
    e.pointerPress = t.pressed;
    e.pointerDrag = t.drag;
    e.dragging = t.dragging;
    if (phase == PointerPhase::Move) {
      GameObject* drag = t.drag.Get();
      if (!drag) return;
      // The distance is taken from the press position, not from the last sample. With a threshold
      // of 10, a press at (100, 100) moved to (106, 108) gives a length of 10 and begins the drag.
      if (!t.dragging && glm::length(ui.position - ui.pressPosition) >= dragThreshold) {
        t.dragging = e.dragging = true;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(&e); });
      }
      // The sample that begins the drag also delivers the first OnDrag.
      if (t.dragging) ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(&e); });
      return;
    }
    if (GameObject* pressed = t.pressed.Get()) {
      ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(&e); });
      // A second ray at the release point decides the click: the pointer may leave the object and
      // return, but must end on something whose click handler is the pressed object.
      if (!t.dragging && ExecuteEvents::GetEventHandler<IPointerClickHandler>(ColliderUnder(ui.position)) == pressed)
        ExecuteEvents::Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(&e); });
    }
    if (GameObject* drag = t.drag.Get(); drag && t.dragging)
      ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(&e); });
    // Must stay last, because t refers into the map and dangles after the erase.
    touches->erase(ui.pointerId);
  };
}
}  // namespace

EventSystem::EventSystem(const EventSystemDef& def) : def_(def), drawList_(std::make_unique<UiDrawList>()) {
  // DragThreshold reads def_, which the initialiser list has already filled.
  worldHook_ = DefaultWorldHook(DragThreshold());
  Live().push_back(this);
}

EventSystem::~EventSystem() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  AttachToRenderer(nullptr);
  // The engine may be gone, or another one may have taken its place, so the module is removed only
  // from the engine it was added to.
  if (registered_ && Engine::Exists() && &Engine::Get() == engine_) Engine::Get().RemoveModule(this);
}

// The newest living system wins. When it is destroyed, the one created before it becomes current
// again.
EventSystem* EventSystem::Current() { return Live().empty() ? nullptr : Live().back(); }

// Registration happens here and not in the constructor, so a directly constructed system joins
// neither engine nor renderer. The engine gets a plain pointer, while the caller owns the object.
std::unique_ptr<EventSystem> CreateEventSystem(const EventSystemDef& def) {
  auto es = std::make_unique<EventSystem>(def);
  if (Engine::Exists()) {
    Engine::Get().AddModule(es.get());
    es->registered_ = true;
    es->engine_ = &Engine::Get();
  }
  es->AttachToRenderer(Renderer::Current());
  return es;
}

// The threshold grows with dense screens but never shrinks. With dragThreshold 10 and referenceDpi
// 160, a 320 dpi screen gives 20, and an 80 dpi screen has ratio 0.5, raised to 1, and gives 10.
float EventSystem::DragThreshold() const {
  const float ratio = def_.referenceDpi > 0 ? def_.screenDpi / def_.referenceDpi : 1.0f;
  return def_.dragThreshold * std::max(1.0f, ratio);
}

int EventSystem::RaycastAll(const Vector2& screen, std::vector<RaycastHit2D>& out) const {
  RaycastCanvases(screen, out);
  return static_cast<int>(out.size());
}

// Relies on RaycastCanvases putting the topmost hit first.
GameObject* EventSystem::RaycastTop(const Vector2& screen) const {
  std::vector<RaycastHit2D> hits;
  RaycastCanvases(screen, hits);
  return hits.empty() ? nullptr : hits.front().gameObject.Get();
}

// Answers for the last known position, which is kept after release. A pointer never seen is tested
// at (-1, -1), outside the screen.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  const Vector2 at = it != pointers_.end() ? it->second.data.position : Vector2(-1);
  return RaycastTop(at) != nullptr;
}

bool EventSystem::IsPointerPressed(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.pressed;
}

void EventSystem::PreUpdate() {
  scratch_.clear();
  if (readsInput_) scratch_ = Input::FrameEvents();
  scratch_.insert(scratch_.end(), queue_.begin(), queue_.end());
  // Emptied before the handlers run, so an event that a handler adds to queue_ waits for the next
  // frame and the loop below runs over a list that stays put.
  queue_.clear();
  // Grids are laid out before the raycasts, so that hits are tested against current cell
  // positions.
  if (!scratch_.empty()) GridLayout::RebuildAll();
  for (const PointerEvent& s : scratch_) Process(s);
  scratch_.clear();
  // Keys come after pointers, so they go to whichever field this frame's presses left focused.
  TypeKeys();
}

// Keys typed this frame go to the focused field: characters, Return ends the edit.
void EventSystem::TypeKeys() {
  auto* field = selected_ ? selected_->GetComponent<InputField>() : nullptr;
  if (!field || !field->IsFocused()) return;
  for (const KeyEvent& k : Input::FrameKeyEvents()) {
    if (k.phase != KeyPhase::Down) continue;
    // One-byte key names are the character itself; longer names such as Space need their own case.
    if (k.key.size() == 1) field->AppendText(k.key);
    else if (k.key == "Space") field->AppendText(" ");
    else if (k.key == "Backspace") field->Backspace();
    else if (k.key == "Return") field->DeactivateInputField();
    // Once the edit has ended, the remaining keys of the frame are dropped.
    if (!field->IsFocused()) break;
  }
}

void EventSystem::Process(const PointerEvent& s) {
  PointerState& p = pointers_[s.pointerId];
  switch (s.phase) {
    case PointerPhase::Press:
      // A second press without a release ends the first as cancelled: its handlers get up and
      // end-drag, but no click.
      if (p.pressed) Release(p, true);
      p.data = PointerEventData{};
      p.data.pointerId = s.pointerId;
      p.data.position = p.data.pressPosition = p.last = s.position;
      p.pressed = true;
      Press(p);
      if (worldHook_) worldHook_(PointerPhase::Press, p.data);
      break;
    case PointerPhase::Move:
      // Hovering only records the position, for IsPointerOverGameObject; no handler is called.
      if (!p.pressed) {
        p.data.position = p.last = s.position;
        break;
      }
      // Must come before last is overwritten. From (100, 50) to (104, 47) the delta is (4, -3).
      p.data.delta = s.position - p.last;
      p.data.position = p.last = s.position;
      MoveWhilePressed(p);
      if (worldHook_) worldHook_(PointerPhase::Move, p.data);
      break;
    case PointerPhase::Release: {
      if (!p.pressed) break;
      p.data.delta = s.position - p.last;
      p.data.position = p.last = s.position;
      // Release clears the pressed and dragged objects and the flags, so the hook gets a copy
      // taken before that.
      PointerEventData atRelease = p.data;
      Release(p, false);
      if (worldHook_) worldHook_(PointerPhase::Release, atRelease);
      break;
    }
  }
}

void EventSystem::Press(PointerState& p) {
  PointerEventData& e = p.data;
  GameObject* hit = RaycastTop(e.position);
  e.pointerEnter = hit;
  e.rawPointerPress = hit;
  // A press anywhere but on the focused field (or its pad) ends the edit.
  if (GameObject* sel = selected_.Get()) {
    auto* field = sel->GetComponent<InputField>();
    // Done before OnPointerDown, so a selection made by that handler stands.
    if (!field || !field->Owns(hit)) SetSelected(nullptr);
  }
  // Set before the handlers run, so OnPointerDown can refuse the click by clearing it.
  e.eligibleForClick = true;
  e.dragging = false;
  GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
      hit, [&](IPointerDownHandler& h) { h.OnPointerDown(&e); });
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
  e.pointerPress = pressed;
  e.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
}

void EventSystem::MoveWhilePressed(PointerState& p) {
  PointerEventData& e = p.data;
  e.pointerEnter = RaycastTop(e.position);
  GameObject* drag = e.pointerDrag.Get();
  if (!drag) return;
  if (!e.dragging && glm::length(e.position - e.pressPosition) >= DragThreshold()) {
    e.dragging = true;
    ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(&e); });
    // The drag belongs to another object (a scroll view behind a button): the pressed one is
    // let go now and gets no click. An object that takes both classifies the touch itself.
    if (GameObject* pressed = e.pointerPress.Get(); pressed && pressed != drag) {
      ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(&e); });
      e.eligibleForClick = false;
      e.pointerPress.Reset();
    }
  }
  // Read again, since OnBeginDrag may have changed the event.
  drag = e.pointerDrag.Get();
  if (e.dragging && drag) ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(&e); });
}

void EventSystem::Release(PointerState& p, bool cancelled) {
  PointerEventData& e = p.data;
  GameObject* over = RaycastTop(e.position);
  e.pointerEnter = over;
  if (GameObject* pressed = e.pointerPress.Get()) {
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(&e); });
    // Read again, since OnPointerUp may have changed the event. The click then needs the release
    // to be over the same click handler that was pressed.
    pressed = e.pointerPress.Get();
    if (!cancelled && e.eligibleForClick && pressed && pressed == ExecuteEvents::GetEventHandler<IPointerClickHandler>(over))
      ExecuteEvents::Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(&e); });
  }
  if (GameObject* drag = e.pointerDrag.Get(); drag && e.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(&e); });
  e.pointerPress.Reset();
  e.pointerDrag.Reset();
  e.rawPointerPress.Reset();
  e.dragging = false;
  e.eligibleForClick = false;
  p.pressed = false;
}

void EventSystem::SetSelected(GameObject* go) {
  GameObject* previous = selected_.Get();
  if (previous == go) return;
  // Stored before the old field is deactivated, so code run by that call already sees the new
  // selection.
  selected_ = go;
  if (previous)
    if (auto* field = previous->GetComponent<InputField>(); field && field->IsFocused()) field->DeactivateInputField();
  if (onTextInputWanted) onTextInputWanted(go && go->GetComponent<InputField>());
}

namespace {
// A field can stay selected after its edit has ended; it then takes no more text.
InputField* FocusedField(GameObject* go) {
  auto* f = go ? go->GetComponent<InputField>() : nullptr;
  return f && f->IsFocused() ? f : nullptr;
}
}  // namespace

void EventSystem::SubmitText(const std::string& typed) {
  if (InputField* f = FocusedField(selected_.Get())) f->AppendText(typed);
}
void EventSystem::SubmitBackspace() {
  if (InputField* f = FocusedField(selected_.Get())) f->Backspace();
}
void EventSystem::SubmitEnter() {
  if (InputField* f = FocusedField(selected_.Get())) f->DeactivateInputField();
}

const UiDrawList& EventSystem::BuildDrawList(int w, int h) {
  // The screen size comes first, then the grids, then the list, as each step builds on the one
  // before. The returned list is a member that the next call overwrites.
  Canvas::SetScreenSize(Vector2(static_cast<float>(w), static_cast<float>(h)));
  GridLayout::RebuildAll();
  BuildUiDrawList(Vector2(static_cast<float>(w), static_cast<float>(h)), *drawList_);
  return *drawList_;
}

void EventSystem::AttachToRenderer(Renderer* renderer) {
  if (overlayOf_ == renderer) return;
  // Only detach from a renderer that still exists (it may have gone first at shutdown).
  if (overlayOf_ && overlayOf_ == Renderer::Current()) overlayOf_->RemoveOverlay(this);
  overlayOf_ = renderer;
  if (renderer) renderer->AddOverlay(this);
}

void EventSystem::Render() {}

void EventSystem::DrawOverlay(int w, int h) {
  if (w <= 0 || h <= 0) return;
  // Draws only into the renderer it is attached to, and only while that one is current and has GL.
  if (!overlayOf_ || overlayOf_ != Renderer::Current() || !overlayOf_->HasGL()) return;
  if (!gl_) gl_ = CreateGlUiRenderer();
  gl_->Draw(BuildDrawList(w, h), w, h);
}

void RegisterUiComponents() {
  ComponentRegistry::Register<RectTransform>();
  ComponentRegistry::Register<Canvas>();
  ComponentRegistry::Register<CanvasScaler>();
  ComponentRegistry::Register<CanvasGroup>();
  ComponentRegistry::Register<RectMask>();
  ComponentRegistry::Register<GridLayout>();
  ComponentRegistry::Register<Image>();
  ComponentRegistry::Register<Text>();
  ComponentRegistry::Register<Button>();
  ComponentRegistry::Register<Toggle>();
  ComponentRegistry::Register<ScrollRect>();
  ComponentRegistry::Register<InputField>();
  ComponentRegistry::Register<Joystick>();
}

}  // namespace engine
