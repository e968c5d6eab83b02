// Shared fixture for the interface tests: a fresh engine, a 1080x1920 screen, an event system
// fed by injected pointer events, and helpers to build elements and touch the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "tests/support/engine_fixture.h"

namespace ui_test {

// Appends "<object>.<Event>" for every pointer event it receives.
inline std::vector<std::string> g_events;

class Recorder : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler {
  SP_COMPONENT(Recorder)
 public:
  void OnPointerDown(engine::PointerEventData*) override { Note("Down"); }
  void OnPointerUp(engine::PointerEventData*) override { Note("Up"); }
  void OnPointerClick(engine::PointerEventData*) override { Note("Click"); }

 protected:
  void Note(const char* what) { g_events.push_back(gameObject()->Name() + "." + what); }
};

class DragRecorder : public engine::Component,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
  SP_COMPONENT(DragRecorder)
 public:
  void OnBeginDrag(engine::PointerEventData*) override { Note("BeginDrag"); }
  void OnDrag(engine::PointerEventData* e) override {
    Note("Drag");
    if (e) lastDelta = e->delta;
  }
  void OnEndDrag(engine::PointerEventData*) override { Note("EndDrag"); }
  engine::Vector2 lastDelta{0};

 private:
  void Note(const char* what) { g_events.push_back(gameObject()->Name() + "." + what); }
};

class UiTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RegisterUiComponents();
    engine::Input::Reset();
    engine::Screen::SetSize(1080, 1920);
    g_events.clear();
    MakeEventSystem({});
  }
  void TearDown() override {
    es_.reset();
    EngineTest::TearDown();
  }
  void MakeEventSystem(const engine::EventSystemDef& def) {
    es_.reset();
    es_ = engine::CreateEventSystem(def);
    es_->SetReadsInput(false);
  }

  // A full-screen canvas (1 canvas unit = 1 px at 1080x1920).
  engine::GameObject* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
    auto* go = engine::GameObject::Create(name);
    go->AddComponent<engine::RectTransform>();
    go->AddComponent<engine::Canvas>()->SortOrder = sortOrder;
    return go;
  }
  // An element of `size` whose centre sits at `centre` (canvas units from the parent's
  // lower-left corner), with an Image that takes touches when `target`.
  engine::GameObject* MakeElement(const std::string& name, engine::GameObject* parent, engine::Vector2 centre,
                                  engine::Vector2 size, bool target = true) {
    auto* go = engine::GameObject::Create(name, parent->transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->AnchorMin = rt->AnchorMax = {0, 0};
    rt->SizeDelta = size;
    rt->AnchoredPosition = centre;
    go->AddComponent<engine::Image>()->RaycastTarget = target;
    return go;
  }
  // Screen pixels (y down) of a canvas point on a 1080x1920 screen at scale 1.
  static engine::Vector2 Px(float x, float yUp) { return {x, 1920 - yUp}; }

  void Press(engine::Vector2 at, int id = 0) { Send(engine::PointerPhase::Press, at, id); }
  void Move(engine::Vector2 at, int id = 0) { Send(engine::PointerPhase::Move, at, id); }
  void Release(engine::Vector2 at, int id = 0) { Send(engine::PointerPhase::Release, at, id); }
  void Tap(engine::Vector2 at) {
    Press(at);
    Release(at);
  }
  // Press, move in `steps` frames to `to`, release.
  void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 4) {
    Press(from);
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps));
    Release(to);
  }
  void Send(engine::PointerPhase phase, engine::Vector2 at, int id) {
    es_->Inject(engine::PointerEvent{phase, id, at});
    Step();
  }

  std::unique_ptr<engine::EventSystem> es_;
};

}  // namespace ui_test
