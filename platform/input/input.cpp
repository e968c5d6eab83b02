/*
 * Queues pointer and key events as they arrive and turns them into one state per frame. Inject
 * only appends; Update drops last frame's leftovers, then passes each queued event to Apply, which
 * changes the state the getters read. The lifecycle half keeps listeners by kind, and an Escape
 * press links the two by calling the back listeners from inside Update. State sits in
 * function-local statics without locks, so calls belong on one thread.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <map>
#include <set>

namespace engine {

namespace {

struct ScreenSize {
  int width = 540;
  int height = 960;
};
ScreenSize& Size() {
  static ScreenSize s;
  return s;
}

struct InputState {
  std::vector<PointerEvent> pointerQueue;
  std::vector<KeyEvent> keyQueue;
  // Pointer and key events interleaved in injection order: index into the two queues.
  std::vector<std::pair<bool, size_t>> order;
  std::vector<PointerState> pointers;  // ordered by first appearance
  std::vector<PointerEvent> frameEvents;
  std::vector<KeyEvent> frameKeys;
  std::set<std::string> held, down, up;
  PointerState none;
  int lastPointer = -1;  // id of the last pointer seen
};
InputState& S() {
  static InputState s;
  return s;
}

PointerState* Find(int id) {
  for (auto& p : S().pointers)
    if (p.pointerId == id) return &p;
  return nullptr;
}

// An unknown id gets an entry whatever its phase, so a mouse that only hovers is listed with
// pressed false. A press and release taken up in one update leave pressed false but both frame
// flags true, so a quick tap still shows.
void Apply(const PointerEvent& e) {
  auto& s = S();
  PointerState* p = Find(e.pointerId);
  if (!p) {
    s.pointers.push_back({});
    p = &s.pointers.back();
    p->pointerId = e.pointerId;
    p->pressPosition = e.position;
  }
  p->position = e.position;
  switch (e.phase) {
    case PointerPhase::Press:
      p->pressed = true;
      p->downThisFrame = true;
      p->pressPosition = e.position;
      break;
    case PointerPhase::Move:
      break;
    case PointerPhase::Release:
      p->pressed = false;
      p->upThisFrame = true;
      break;
  }
  s.lastPointer = e.pointerId;
  s.frameEvents.push_back(e);
}

void Apply(const KeyEvent& e) {
  auto& s = S();
  bool pressed = false;
  if (e.phase == KeyPhase::Down) {
    // insert reports true only when the key was not yet held. For down, down, up in one update,
    // the down and up sets each get the key once, held ends without it, and frameKeys gains three
    // entries.
    pressed = s.held.insert(e.key).second;
    if (pressed) s.down.insert(e.key);
  } else {
    if (s.held.erase(e.key)) s.up.insert(e.key);
  }
  s.frameKeys.push_back(e);
  // A held key's repeats are not new presses of the back button.
  if (pressed && e.key == "Escape") Application::NotifyBack();
}

}  // namespace

int Screen::Width() { return Size().width; }
int Screen::Height() { return Size().height; }
void Screen::SetSize(int width, int height) {
  if (width > 0) Size().width = width;
  if (height > 0) Size().height = height;
}

void Input::Inject(const PointerEvent& e) {
  // The index is taken before the push, so it is the slot the event will fill. Press, key down,
  // release give (true, 0), (false, 0), (true, 1).
  S().order.emplace_back(true, S().pointerQueue.size());
  S().pointerQueue.push_back(e);
}
void Input::Inject(const KeyEvent& e) {
  S().order.emplace_back(false, S().keyQueue.size());
  S().keyQueue.push_back(e);
}

void Input::Update() {
  auto& s = S();
  // Released touches go once their release frame is over; the mouse stays for hover.
  std::erase_if(s.pointers, [](const PointerState& p) { return !p.pressed && p.upThisFrame && p.pointerId != 0; });
  // Comes after the erase, which reads upThisFrame; cleared first, released touches would stay
  // listed.
  for (auto& p : s.pointers) p.downThisFrame = p.upThisFrame = false;
  s.frameEvents.clear();
  s.frameKeys.clear();
  s.down.clear();
  s.up.clear();
  // Listeners (back) may inject; take up only what was queued before this update.
  auto order = std::move(s.order);
  auto pointers = std::move(s.pointerQueue);
  auto keys = std::move(s.keyQueue);
  // A moved-from vector has no promised content, so the queues are cleared before listeners can
  // inject.
  s.order.clear();
  s.pointerQueue.clear();
  s.keyQueue.clear();
  for (auto [isPointer, i] : order) {
    if (isPointer) Apply(pointers[i]);
    else Apply(keys[i]);
  }
}

void Input::Reset() {
  S() = InputState{};
}

int Input::PointerCount() { return static_cast<int>(S().pointers.size()); }
const PointerState& Input::GetPointer(int index) {
  if (index < 0 || index >= PointerCount()) return S().none;
  return S().pointers[index];
}
const PointerState* Input::FindPointer(int pointerId) { return Find(pointerId); }
// Pressed pointers win in order of first appearance, so a listed mouse beats a touch that arrived
// later. Once a released touch is dropped, its id finds nothing and the default state is returned.
const PointerState& Input::Primary() {
  for (auto& p : S().pointers)
    if (p.pressed) return p;
  if (const PointerState* p = Find(S().lastPointer)) return *p;
  return S().none;
}
const std::vector<PointerEvent>& Input::FrameEvents() { return S().frameEvents; }
const std::vector<KeyEvent>& Input::FrameKeyEvents() { return S().frameKeys; }
bool Input::GetKey(const std::string& key) { return S().held.count(key) > 0; }
bool Input::GetKeyDown(const std::string& key) { return S().down.count(key) > 0; }
bool Input::GetKeyUp(const std::string& key) { return S().up.count(key) > 0; }

// ---- Application ----

namespace {
struct AppState {
  bool paused = false;
  int nextId = 1;
  std::map<int, std::pair<int, Application::Listener>> listeners;  // id -> (kind, fn)
};
AppState& A() {
  static AppState a;
  return a;
}
enum Kind { kPause, kResume, kBack };
Application::ListenerId Add(int kind, Application::Listener fn) {
  const int id = A().nextId++;
  A().listeners[id] = {kind, std::move(fn)};
  return id;
}
// The calls run on copies, so a listener removed by an earlier one still runs this time, and one
// added waits for the next notification.
void Notify(int kind) {
  // Copy first: a listener may add or remove listeners.
  std::vector<Application::Listener> fns;
  for (auto& [id, l] : A().listeners)
    if (l.first == kind) fns.push_back(l.second);
  for (auto& fn : fns) fn();
}
}  // namespace

Application::ListenerId Application::OnPause(Listener fn) { return Add(kPause, std::move(fn)); }
Application::ListenerId Application::OnResume(Listener fn) { return Add(kResume, std::move(fn)); }
Application::ListenerId Application::OnBack(Listener fn) { return Add(kBack, std::move(fn)); }
void Application::RemoveListener(ListenerId id) { A().listeners.erase(id); }
bool Application::IsPaused() { return A().paused; }
void Application::SetPaused(bool paused) {
  if (A().paused == paused) return;
  // Set before the listeners run, so IsPaused already gives the new state inside them.
  A().paused = paused;
  Notify(paused ? kPause : kResume);
}
void Application::NotifyBack() { Notify(kBack); }
// Replaces the whole state: paused turns false with no resume call, and ids restart at 1, so an id
// kept from earlier may match a newer listener.
void Application::ResetListeners() { A() = AppState{}; }

namespace {
class InputModule final : public EngineModule {
 public:
  void PreUpdate() override { Input::Update(); }
};
}  // namespace

std::unique_ptr<EngineModule> CreateInputModule() { return std::make_unique<InputModule>(); }

}  // namespace engine
