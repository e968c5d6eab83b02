/*
 * Covers how a touch finds its object and which events follow. Raycast tests ask the event system
 * directly which targets lie under a point. The others send presses, moves and releases, and the
 * recorders append "name.Event" strings to the shared g_events list, so a single comparison checks
 * the receiver, the order and the absence of extra events. Tests that run several gestures clear
 * that list between them. The last ones follow the same touches into the world hook and onto
 * colliders in front of the camera.
 */
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "tests/platform/ui/ui_fixture.h"

using namespace engine;
using ui_test::DragRecorder;
using ui_test::g_events;
using ui_test::Recorder;
using ui_test::UiTest;
using Events = std::vector<std::string>;

namespace {

std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(h.gameObject->Name());
  return out;
}

TEST_F(UiTest, RaycastListsTargetsTopmostFirstAcrossCanvasesAndSkipsNonTargets) {
  // The canvas with the higher sort order is hit first even though it was made first.
  GameObject* top = MakeCanvas("Top", 5);
  GameObject* bottom = MakeCanvas("Bottom", 0);
  MakeElement("back", bottom, {500, 500}, {400, 400});
  MakeElement("front", bottom, {520, 520}, {400, 400});
  MakeElement("label", bottom, {500, 500}, {400, 400}, /*target=*/false);
  MakeElement("overlay", top, {540, 540}, {100, 100});
  GameObject* hidden = MakeElement("hidden", bottom, {500, 500}, {400, 400});
  hidden->SetActive(false);

  std::vector<RaycastHit2D> hits;
  // At (540, 540) the overlay, front and back all match. The label is not a raycast target and the
  // hidden object is inactive, so both are skipped although they cover the point. Within a canvas,
  // the later sibling lies on top.
  EXPECT_EQ(es_->RaycastAll(Px(540, 540), hits), 3);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"overlay", "front", "back"}));
  // The same vector is passed again without clearing, so each call has to replace the earlier
  // hits. "back" starts at 300 and "front" at 320, so 310 is inside just one of them.
  es_->RaycastAll(Px(310, 310), hits);  // inside back only
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"back"}));
  EXPECT_EQ(es_->RaycastAll(Px(1000, 1800), hits), 0);
}

TEST_F(UiTest, RaycastFollowsRotationScaleAndTransformOffset) {
  GameObject* canvas = MakeCanvas();
  GameObject* bar = MakeElement("bar", canvas, {540, 960}, {400, 40});
  bar->transform()->SetLocalEulerAngles({0, 0, 90});  // now tall and thin
  // Turned by 90 degrees, the bar covers x 520 to 560 and y 760 to 1160. The first point would
  // miss the unrotated bar and the second would hit it, so both tell the two shapes apart.
  EXPECT_EQ(es_->RaycastTop(Px(540, 1100)), bar);
  EXPECT_EQ(es_->RaycastTop(Px(700, 960)), nullptr);
  bar->transform()->SetLocalEulerAngles({0, 0, 0});
  bar->transform()->SetLocalScale({2, 1, 1});
  // Doubled in width, the bar reaches from 140 to 940; unscaled it would end at 740.
  EXPECT_EQ(es_->RaycastTop(Px(900, 960)), bar);
  // Moved 100 units down, the bar covers y 840 to 880, so its old centre no longer hits it.
  bar->transform()->SetLocalPosition({0, -100, 0});  // a dip tween moves it down
  EXPECT_EQ(es_->RaycastTop(Px(540, 960)), nullptr);
  EXPECT_EQ(es_->RaycastTop(Px(540, 860)), bar);
}

TEST_F(UiTest, FadeGroupsBlockOrLetTouchesThrough) {
  struct Case {
    const char* name;
    float alpha;
    bool blocks;
    // Gives the button a group of its own that ignores the panel's, so the panel's BlocksRaycasts
    // no longer reaches it.
    bool innerIgnoresParent;
    const char* hitAtPanel;
  };
  const Case cases[] = {
      {"visible and blocking", 1, true, false, "panelButton"},
      {"invisible but still blocking", 0, true, false, "panelButton"},
      {"not blocking lets touches through", 1, false, false, "behind"},
      {"a group ignoring its parents blocks again", 1, false, true, "panelButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* canvas = MakeCanvas();
    GameObject* behind = MakeElement("behind", canvas, {540, 960}, {1080, 1920});
    behind->AddComponent<Recorder>();
    // The panel is not a target itself. When its group does not block, nothing in it stops the
    // touch and "behind" gets it.
    GameObject* panel = MakeElement("panel", canvas, {540, 960}, {600, 600}, /*target=*/false);
    auto* group = panel->AddComponent<CanvasGroup>();
    group->Alpha = c.alpha;
    group->BlocksRaycasts = c.blocks;
    GameObject* button = MakeElement("panelButton", panel, {300, 300}, {200, 200});
    button->AddComponent<Recorder>();
    if (c.innerIgnoresParent) button->AddComponent<CanvasGroup>()->IgnoreParentGroups = true;
    g_events.clear();
    Tap(Px(540, 960));
    const std::string who = c.hitAtPanel;
    EXPECT_EQ(g_events, (Events{who + ".Down", who + ".Up", who + ".Click"}));
    // Removed before the next case, since a leftover full-screen "behind" would still take part in
    // its raycasts.
    Destroy(canvas);
    Step();
  }
}

TEST_F(UiTest, EventsBubbleToTheNearestHandlingAncestor) {
  GameObject* canvas = MakeCanvas();
  GameObject* pad = MakeElement("pad", canvas, {540, 960}, {1080, 1920}, /*target=*/false);
  // The pad handles the events but cannot be hit itself, while the image can be hit but handles
  // nothing. The recorded name is that of the handler, not of the object under the finger.
  pad->AddComponent<Recorder>();
  GameObject* image = MakeElement("image", pad, {540, 960}, {400, 400});  // the raycast target
  (void)image;
  Tap(Px(540, 960));
  EXPECT_EQ(g_events, (Events{"pad.Down", "pad.Up", "pad.Click"}));
}

// A button (press and click only) inside a scroll area (drags only).
class ClickOrDragTest : public UiTest {
 protected:
  // The button covers x 240 to 840, so the longest move of 30 px stays on it and a missing click
  // cannot come from leaving the button.
  void Build() {
    GameObject* canvas = MakeCanvas();
    GameObject* area = MakeElement("area", canvas, {540, 960}, {1080, 1920});
    area->AddComponent<DragRecorder>();
    GameObject* button = MakeElement("button", area, {540, 960}, {600, 600});
    button->AddComponent<Recorder>();
  }
};

TEST_F(ClickOrDragTest, MovementBelowTheThresholdIsAClickBeyondItADragWithoutClick) {
  struct Case {
    float screenDpi;
    float moved;  // px
    Events expected;
  };
  const Events click{"button.Down", "button.Up", "button.Click"};
  // When the drag begins on the area, the button is released at once and gets no click. The move
  // that starts the drag also sends a Drag, so two moves give two of them, and EndDrag comes with
  // the release.
  const Events drag{"button.Down", "area.BeginDrag", "button.Up", "area.Drag", "area.Drag", "area.EndDrag"};
  const Case cases[] = {
      {160, 5, click},
      {160, 30, drag},
      {320, 15, click},  // the threshold doubles on a screen of twice the density
      {320, 30, drag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dpi " << c.screenDpi << ", moved " << c.moved);
    EventSystemDef def;
    def.screenDpi = c.screenDpi;
    // The density is fixed when the event system is made, so each case makes a new one before
    // building its canvas.
    MakeEventSystem(def);
    Build();
    g_events.clear();
    // Two moves: the first crosses the threshold (when it does), the second continues.
    Press(Px(540, 960));
    Move(Px(540 + c.moved * 0.75f, 960));
    Move(Px(540 + c.moved, 960));
    Release(Px(540 + c.moved, 960));
    EXPECT_EQ(g_events, c.expected);
    // Inside this loop c is a canvas and not the test case. All canvases go before the next case
    // builds its own.
    for (Canvas* c : GameObject::FindObjectsOfType<Canvas>()) Destroy(c->gameObject());
    Step();
  }
}

TEST_F(UiTest, DragsStayWithTheObjectThatBeganThemAndUpGoesToThePressedOne) {
  GameObject* canvas = MakeCanvas();
  GameObject* a = MakeElement("a", canvas, {300, 300}, {200, 200});
  a->AddComponent<DragRecorder>();
  // Unlike the button in the scroll area, one object takes both the press and the drag here, so
  // beginning the drag does not release it early.
  a->AddComponent<Recorder>();
  GameObject* b = MakeElement("b", canvas, {800, 1500}, {200, 200});
  b->AddComponent<DragRecorder>();
  b->AddComponent<Recorder>();
  // Three steps give three Drags, the first along with BeginDrag. They all go to `a` even when the
  // finger is over `b`, and Up comes before EndDrag.
  Drag(Px(300, 300), Px(800, 1500), 3);
  // `a` takes both press and drag, so it keeps the click decision; released over `b`, no click.
  EXPECT_EQ(g_events, (Events{"a.Down", "a.BeginDrag", "a.Drag", "a.Drag", "a.Drag", "a.Up", "a.EndDrag"}));
  g_events.clear();
  // Released back over itself after a drag, the object that took both still gets the click.
  Drag(Px(300, 300), Px(350, 300), 2);
  EXPECT_EQ(g_events, (Events{"a.Down", "a.BeginDrag", "a.Drag", "a.Drag", "a.Up", "a.Click", "a.EndDrag"}));
}

TEST_F(UiTest, ReleaseOverAnotherObjectIsNoClick) {
  GameObject* canvas = MakeCanvas();
  MakeElement("a", canvas, {300, 300}, {200, 200})->AddComponent<Recorder>();
  MakeElement("b", canvas, {800, 300}, {200, 200})->AddComponent<Recorder>();
  // Neither object handles drags, so no drag events appear. Up still goes to the pressed `a`, and
  // `b` hears nothing because the press did not begin there.
  Drag(Px(300, 300), Px(800, 300));
  EXPECT_EQ(g_events, (Events{"a.Down", "a.Up"}));
}

TEST_F(UiTest, AnObjectDestroyedByItsOwnPressGetsNoFurtherEvents) {
  GameObject* canvas = MakeCanvas();
  GameObject* a = MakeElement("a", canvas, {300, 300}, {200, 200});
  a->AddComponent<Recorder>();
  Press(Px(300, 300));
  // The object goes away while the finger is still down. The Step completes the removal, so the
  // release finds no pressed object left and sends neither Up nor Click.
  Destroy(a);
  Step();
  Release(Px(300, 300));
  EXPECT_EQ(g_events, (Events{"a.Down"}));
}

// ---- collider taps ----

class Tappable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  SP_COMPONENT(Tappable)
 public:
  int downs = 0, ups = 0;
  void OnPointerDown(PointerEventData*) override { ++downs; }
  void OnPointerUp(PointerEventData*) override { ++ups; }
};

TEST_F(UiTest, WorldHookReceivesEveryTouchAlongsideTheInterface) {
  std::vector<PointerPhase> phases;
  es_->SetWorldPointerHook([&](PointerPhase p, PointerEventData& e) {
    phases.push_back(p);
    // The press position must stay at the first point through every phase, although the finger has
    // moved 60 px by the release.
    EXPECT_EQ(e.pressPosition, Px(540, 960));
  });
  GameObject* canvas = MakeCanvas();
  MakeElement("pad", canvas, {540, 960}, {1080, 1920})->AddComponent<Recorder>();
  Drag(Px(540, 960), Px(600, 960), 2);
  EXPECT_EQ(phases, (std::vector<PointerPhase>{PointerPhase::Press, PointerPhase::Move, PointerPhase::Move,
                                               PointerPhase::Release}));
  // The pad handles no drags, so even a 60 px movement that ends on it is still a click.
  EXPECT_EQ(g_events, (Events{"pad.Down", "pad.Up", "pad.Click"}));
}

TEST_F(UiTest, TouchesReachTheFirstColliderUnderTheMainCameraRay) {
  auto world = CreatePhysicsWorld();
  // The engine gets a bare pointer while the test keeps ownership, so the module has to be removed
  // before the world is destroyed at the end of the test.
  engine_->AddModule(world.get());
  GameObject* cam = GameObject::Create("cam");
  cam->transform()->SetPosition({0, 0, -10});
  cam->AddComponent<Camera>();
  GameObject* front = GameObject::Create("front");
  front->AddComponent<BoxCollider>();
  auto* frontTaps = front->AddComponent<Tappable>();
  GameObject* back = GameObject::Create("back");
  // Both boxes lie on the ray through the middle of the screen; from the camera at z = -10, the
  // one at z = 0 comes before the one at z = 5.
  back->transform()->SetPosition({0, 0, 5});
  back->AddComponent<BoxCollider>();
  auto* backTaps = back->AddComponent<Tappable>();
  // A frame runs before the first tap so that the world has the new colliders.
  Step();
  // The interface takes the same touch too: collider taps do not depend on it.
  GameObject* canvas = MakeCanvas();
  MakeElement("pad", canvas, {540, 960}, {1080, 1920})->AddComponent<Recorder>();

  Tap(Px(540, 960));
  EXPECT_EQ(frontTaps->downs, 1);
  EXPECT_EQ(frontTaps->ups, 1);
  EXPECT_EQ(backTaps->downs, 0) << "only the first collider on the ray";
  EXPECT_EQ(g_events, (Events{"pad.Down", "pad.Up", "pad.Click"}));
  Tap(Px(40, 40));  // misses both boxes
  EXPECT_EQ(frontTaps->downs, 1);
  // Has to come before the local world goes out of scope, or the engine would keep a pointer to a
  // destroyed module.
  engine_->RemoveModule(world.get());
}

}  // namespace
