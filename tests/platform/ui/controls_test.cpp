/*
 * Exercises the input controls end to end: calls bound by name, buttons, toggles, scroll views,
 * number fields and joysticks. The tests build a small canvas tree, send touches through the
 * fixture's Press, Move, Release and Tap or call handlers directly, then compare the control's
 * state with what its listeners heard. Receiver is the object that named calls land on, and CallOn
 * builds those calls. The scroll, number field and joystick tests have fixtures of their own,
 * which keep pointers to the parts their tests poke at.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/ui_fixture.h"

using namespace engine;
using ui_test::UiTest;

namespace {

// Records what the data-bound calls delivered.
class Receiver : public Component {
  SP_COMPONENT(Receiver)
 public:
  int pings = 0;
  // Starts at a value that the successful calls in these tests do not send, so a call that never
  // arrived can be told from one that did.
  int32_t number = -1;
  float value = -1;
  std::string name = "unset";
  // Counts deliveries as well as storing the last value, so a repeated or unwanted call shows up
  // even when the flag itself does not change.
  int flagCalls = 0;
  bool flag = false;
  // The strings here are what PersistentCall::method is matched against. A test that names a
  // method must find it in this table; "Explode" is left out, which is what the broken-call test
  // relies on.
  static void Methods(MethodTable<Receiver>& m) {
    m.Add("Ping", &Receiver::Ping);
    m.Add("SetNumber", &Receiver::SetNumber);
    m.Add("SetValue", &Receiver::SetValue);
    m.Add("SetName", &Receiver::SetName);
    m.Add("SetFlag", &Receiver::SetFlag);
  }
  void Ping() { ++pings; }
  void SetNumber(int n) { number = n; }
  void SetValue(float v) { value = v; }
  void SetName(const std::string& s) { name = s; }
  void SetFlag(bool b) {
    flag = b;
    ++flagCalls;
  }
};

// Addresses the target by object id and the component by its class name, so the call holds no
// pointer to the Receiver. For an Int, Float or String argument the caller still has to fill in
// intArg, floatArg or stringArg on the returned value; None and Dynamic need nothing more.
PersistentCall CallOn(GameObject* go, const std::string& method, PersistentCall::Arg arg = PersistentCall::Arg::None) {
  PersistentCall c;
  c.target = go->Id();
  c.component = "Receiver";
  c.method = method;
  c.arg = arg;
  return c;
}

// Averages two opposite corners, which gives the middle of the rectangle even when it is rotated
// or scaled. The result is already in screen pixels, so it goes straight to Tap or Press without
// Px. The object must have a RectTransform.
Vector2 ScreenCentre(GameObject* go) {
  std::array<Vector2, 4> c;
  go->GetComponent<RectTransform>()->GetScreenCorners(c);
  return (c[0] + c[2]) * 0.5f;
}

// ---- event calls from data ----

TEST_F(UiTest, EventCallsReachOperationsByNameWithEachArgumentKind) {
  GameObject* go = GameObject::Create("receiver");
  auto* r = go->AddComponent<Receiver>();
  PersistentEvent e;
  e.calls.push_back(CallOn(go, "Ping"));
  auto number = CallOn(go, "SetNumber", PersistentCall::Arg::Int);
  // The argument is set on the local copy before push_back, because the event stores its own copy
  // of the call.
  number.intArg = 7;
  e.calls.push_back(number);
  auto value = CallOn(go, "SetValue", PersistentCall::Arg::Float);
  value.floatArg = 2.5f;
  e.calls.push_back(value);
  auto name = CallOn(go, "SetName", PersistentCall::Arg::String);
  name.stringArg = "Level 3";
  e.calls.push_back(name);
  // There is no separate bool kind: a bool parameter is fed from intArg, where 1 arrives as true.
  auto flag = CallOn(go, "SetFlag", PersistentCall::Arg::Int);  // data "bool": true
  flag.intArg = 1;
  e.calls.push_back(flag);
  int listened = 0;
  // Listeners added from code run on the same InvokeEvent as the calls from data.
  e.listeners.push_back([&] { ++listened; });
  InvokeEvent(e);
  EXPECT_EQ(r->pings, 1);
  EXPECT_EQ(r->number, 7);
  EXPECT_EQ(r->value, 2.5f);
  EXPECT_EQ(r->name, "Level 3");
  EXPECT_TRUE(r->flag);
  EXPECT_EQ(listened, 1);
}

TEST_F(UiTest, DynamicCallsReceiveWhatTheEventSends) {
  GameObject* go = GameObject::Create("receiver");
  auto* r = go->AddComponent<Receiver>();
  PersistentEvent e;
  // One event feeds four parameter types, so each call has to convert the same payload to what its
  // method takes.
  for (const char* m : {"SetNumber", "SetValue", "SetName", "SetFlag"})
    e.calls.push_back(CallOn(go, m, PersistentCall::Arg::Dynamic));
  // The string "42" becomes the integer 42, the float 42.0, the unchanged text "42" and, for the
  // bool, true.
  InvokeEvent(e, std::string("42"));
  EXPECT_EQ(r->number, 42);
  EXPECT_EQ(r->value, 42.0f);
  EXPECT_EQ(r->name, "42");
  EXPECT_TRUE(r->flag);
  // A bool payload converts as well: false reaches SetNumber as 0 and SetFlag as false.
  InvokeEvent(e, false);
  EXPECT_EQ(r->number, 0);
  EXPECT_FALSE(r->flag);
  EXPECT_EQ(r->flagCalls, 2);
}

TEST_F(UiTest, BrokenEventCallsAreLoggedOnceAndTheRestStillRun) {
  CaptureLog();
  GameObject* go = GameObject::Create("receiver");
  auto* r = go->AddComponent<Receiver>();
  PersistentEvent e;
  // The broken calls come first in the list, so the Ping at the end runs only if a failed call
  // does not stop the loop.
  e.calls.push_back(CallOn(go, "Explode"));
  PersistentCall gone = CallOn(go, "Ping");
  // An emptied id stands for a target that cannot be found, although the component and method
  // names are still valid.
  gone.target = {};
  e.calls.push_back(gone);
  e.calls.push_back(CallOn(go, "Ping"));
  InvokeEvent(e);
  // The second run separates the two rules: the good Ping runs again, giving 2 pings, while the
  // line about "Explode" must still be in the log just once.
  InvokeEvent(e);
  EXPECT_EQ(r->pings, 2);
  EXPECT_EQ(std::count_if(logged_.begin(), logged_.end(), [](const std::string& l) { return l.find("Explode") != std::string::npos; }), 1);
  EXPECT_TRUE(Logged("absent"));
}

// ---- button ----

TEST_F(UiTest, ButtonClicksOnlyWhenItAndItsGroupsAreInteractable) {
  GameObject* canvas = MakeCanvas();
  // Child positions are measured from the parent's lower-left corner. The 800 unit panel starts at
  // (140, 560), so the button at (400, 400) inside it is centred on (540, 960), where the taps
  // land.
  GameObject* panel = MakeElement("panel", canvas, {540, 960}, {800, 800}, false);
  auto* group = panel->AddComponent<CanvasGroup>();
  GameObject* go = MakeElement("btn", panel, {400, 400}, {300, 120});
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  Tap(Px(540, 960));
  EXPECT_EQ(clicks, 1);
  button->Interactable = false;
  Tap(Px(540, 960));
  EXPECT_EQ(clicks, 1);
  button->Interactable = true;
  // The button itself is interactable again at this point, so the group is the one thing left that
  // can refuse the tap.
  group->Interactable = false;
  Tap(Px(540, 960));
  EXPECT_EQ(clicks, 1) << "a fade group that is not interactable disables the buttons in it";
}

TEST_F(UiTest, ButtonTintsWhilePressedAndScalesWithTheScaleTransition) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeElement("btn", canvas, {540, 960}, {300, 120});
  auto* button = go->AddComponent<Button>();
  auto* image = go->GetComponent<Image>();
  Press(Px(540, 960));
  // The tint fades over time and is compared exactly below, so the fade has to be finished before
  // the check.
  RunSeconds(0.3f);
  EXPECT_EQ(image->Tint, button->PressedColor);
  Release(Px(540, 960));
  RunSeconds(0.3f);
  EXPECT_EQ(image->Tint, button->NormalColor);

  button->Transition = ButtonTransition::Scale;
  // A starting scale of 2 shows that PressedScale multiplies the scale the object already had.
  // Release must bring back 2, not 1, and z stays untouched. No time is run in between, unlike
  // with the tint.
  go->transform()->SetLocalScale({2, 2, 1});
  Press(Px(540, 960));
  EXPECT_EQ(go->transform()->LocalScale(), Vector3(2 * button->PressedScale, 2 * button->PressedScale, 1));
  Release(Px(540, 960));
  EXPECT_EQ(go->transform()->LocalScale(), Vector3(2, 2, 1));
}

// ---- toggle ----

TEST_F(UiTest, ToggleFlipsOnTapSendsItsStateAndSwapsItsGraphic) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeElement("sound", canvas, {540, 960}, {200, 100});
  // The check sits in the middle of the toggle, right under the tap. It is not a raycast target,
  // so the touch goes on to the toggle beneath it.
  GameObject* check = MakeElement("check", go, {100, 50}, {60, 60}, false);
  auto* toggle = go->AddComponent<Toggle>();
  toggle->OnGraphic = check->GetComponent<Image>();
  GameObject* rGo = GameObject::Create("settings");
  auto* r = rGo->AddComponent<Receiver>();
  // Dynamic passes the toggle's new state to SetFlag, so the data call and the code listener below
  // can be compared with each other.
  toggle->OnValueChanged.calls.push_back(CallOn(rGo, "SetFlag", PersistentCall::Arg::Dynamic));
  std::vector<bool> heard;
  toggle->ValueListeners.push_back([&](bool on) { heard.push_back(on); });

  // The toggle starts on, so the first tap turns it off: the graphic is hidden and false is sent.
  // The second tap sends true.
  Tap(Px(540, 960));
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_FALSE(check->GetComponent<Image>()->Enabled());
  EXPECT_EQ(r->flagCalls, 1);
  EXPECT_FALSE(r->flag);
  Tap(Px(540, 960));
  EXPECT_TRUE(r->flag);
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  // The second tap left the toggle on, so this is a real change of state. The graphic has to
  // follow it while the call count stays at 2.
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(check->GetComponent<Image>()->Enabled());
  EXPECT_EQ(r->flagCalls, 2) << "setting the state from code raises no event";
}

// ---- scroll view ----

class ScrollTest : public UiTest {
 protected:
  // The base SetUp has to run first, since MakeCanvas builds on what it prepares.
  void SetUp() override {
    UiTest::SetUp();
    canvas_ = MakeCanvas();
    // A 600x500 viewport centred on the screen, over 1500 units of content.
    view_ = MakeElement("view", canvas_, {540, 960}, {600, 500});
    scroll_ = view_->AddComponent<ScrollRect>();
    scroll_->Horizontal = false;
    GameObject* content = GameObject::Create("content", view_->transform());
    content_ = content->AddComponent<RectTransform>();
    // Both anchors lie on the view's top edge and span its width, and the pivot is the content's
    // own top edge. AnchoredPosition.y is therefore the distance scrolled: 0 shows the top, and
    // 1500 - 500 = 1000 shows the bottom.
    content_->AnchorMin = {0, 1};
    content_->AnchorMax = {1, 1};
    content_->Pivot = {0.5f, 1};
    content_->SizeDelta = {0, 1500};
    scroll_->Content = content_;
    // The tile's centre is 100 units below the content's top (1500 - 1400), so with a height of
    // 150 it covers 25 to 175 units below the top and is in view at the start.
    GameObject* btn = MakeElement("tile", content, {300, 1400}, {500, 150});
    button_ = btn->AddComponent<Button>();
    button_->AddListener([this] { ++clicks_; });
  }
  GameObject* canvas_ = nullptr;
  GameObject* view_ = nullptr;
  ScrollRect* scroll_ = nullptr;
  RectTransform* content_ = nullptr;
  Button* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(ScrollTest, NormalizedPositionFollowsTheContentBothWays) {
  EXPECT_FLOAT_EQ(scroll_->VerticalNormalizedPosition(), 1) << "content top at the view top";
  content_->AnchoredPosition.y = 500;  // scrolled halfway through the 1000 hidden units
  EXPECT_FLOAT_EQ(scroll_->VerticalNormalizedPosition(), 0.5f);
  scroll_->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(content_->AnchoredPosition.y, 1000);
  scroll_->SetVerticalNormalizedPosition(0.25f);
  EXPECT_FLOAT_EQ(content_->AnchoredPosition.y, 750);
}

TEST_F(ScrollTest, AButtonInsidePassesItsDragToTheScrollViewAndIsNotClicked) {
  scroll_->Inertia = false;  // the content stops where the finger left it
  // Drag takes screen pixels with y pointing down, so a negative y offset moves the finger up and
  // the content's y grows.
  const Vector2 start = ScreenCentre(button_->gameObject());
  Drag(start, start + Vector2(0, -300), 4);  // finger moves up 300 px in four 75 px steps
  EXPECT_EQ(clicks_, 0);
  EXPECT_FALSE(button_->IsPressed()) << "the button is let go when the scroll view takes the drag";
  // The content follows the finger from where the drag began (the first step).
  EXPECT_NEAR(content_->AnchoredPosition.y, 225, 0.01f);
  // 1 - 225 / 1000 = 0.775.
  EXPECT_NEAR(scroll_->VerticalNormalizedPosition(), 0.775f, 1e-4f);
  // The tile now lies above the viewport: clipped away, it takes no touches there.
  Tap(ScreenCentre(button_->gameObject()));
  // The tile reached 175 units below the view's top and has moved up 225, so its lower edge is now
  // 50 units above the viewport.
  EXPECT_EQ(clicks_, 0);
  // Back at the top the tile is visible again. Its centre is worked out anew for the next tap
  // because it has moved with the content.
  scroll_->SetVerticalNormalizedPosition(1);
  Tap(ScreenCentre(button_->gameObject()));
  EXPECT_EQ(clicks_, 1) << "back in view, a tap on it clicks";
}

TEST_F(ScrollTest, PullingPastTheEndStretchesLessAndSpringsBack) {
  // The middle of the view is 250 units below its top, clear of the tile, so the press starts on
  // the scroll area and no button is involved.
  const Vector2 start = ScreenCentre(view_);
  Press(start);
  // The first 20 px start the drag. The content follows the finger from here, so the next move
  // counts as 220 - 20 = 200 units.
  Move(start + Vector2(0, 20));
  Move(start + Vector2(0, 220));  // pulls the content 200 units down past its top
  const float pulled = content_->AnchoredPosition.y;
  EXPECT_LT(pulled, 0);
  EXPECT_GT(pulled, -200) << "elastic: the overshoot shows less than the finger moved";
  Release(start + Vector2(0, 220));
  // The spring acts over time after the release, so the content is checked only after a second of
  // frames.
  RunSeconds(1);
  EXPECT_NEAR(content_->AnchoredPosition.y, 0, 0.5f);
  // The same gesture with clamped movement must hold the content at 0 while the finger is still
  // down, with no spring back to wait for.
  scroll_->Movement = MovementType::Clamped;
  Press(start);
  Move(start + Vector2(0, 20));
  Move(start + Vector2(0, 220));
  EXPECT_NEAR(content_->AnchoredPosition.y, 0, 1e-3f);
  Release(start + Vector2(0, 220));
}

TEST_F(ScrollTest, AFlickKeepsScrollingAfterReleaseAndSlowsDown) {
  const Vector2 start = ScreenCentre(view_);
  Press(start);
  // Four even 40 px steps upward give the scroll view a steady motion to take its speed from. The
  // release follows at the last position with no pause, so that speed is still there when the
  // finger lifts.
  for (int i = 1; i <= 4; ++i) Move(start + Vector2(0, -40.0f * i));
  Release(start + Vector2(0, -160));
  const float atRelease = content_->AnchoredPosition.y;
  const float speed = scroll_->Velocity().y;
  // The finger moved up, which increases AnchoredPosition.y, so the velocity is positive. The 1000
  // units of travel leave plenty of room for the content to glide on.
  EXPECT_GT(speed, 0);
  RunSeconds(0.5f);
  EXPECT_GT(content_->AnchoredPosition.y, atRelease);
  EXPECT_LT(scroll_->Velocity().y, speed);
}

// ---- number field ----

class NumberFieldTest : public UiTest {
 protected:
  // Called from the test body and not from SetUp, so a test can install another event system
  // first, as the keyboard test does. The label child shows the field's text, and OnEndEdit hands
  // the final text to SetNumber, which receives it as an integer.
  void Build() {
    canvas_ = MakeCanvas();
    GameObject* go = MakeElement("level", canvas_, {540, 1500}, {400, 120});
    field_ = go->AddComponent<InputField>();
    field_->Content = ContentType::IntegerNumber;
    field_->CharacterLimit = 3;
    GameObject* label = GameObject::Create("label", go->transform());
    label->AddComponent<RectTransform>();
    field_->TextComponent = label->AddComponent<Text>();
    GameObject* rGo = GameObject::Create("selector");
    receiver_ = rGo->AddComponent<Receiver>();
    field_->OnEndEdit.calls.push_back(CallOn(rGo, "SetNumber", PersistentCall::Arg::Dynamic));
  }
  // Searches the canvas on each call, because the pad exists only while a field is being edited.
  // Returns null when no pad is open; with an open pad, the label has to be one of its keys.
  GameObject* Key(const std::string& label) {
    Transform* pad = canvas_->transform()->Find("NumberPad");
    return pad ? pad->Find("Key " + label)->gameObject() : nullptr;
  }
  GameObject* canvas_ = nullptr;
  InputField* field_ = nullptr;
  Receiver* receiver_ = nullptr;
};

TEST_F(NumberFieldTest, KeepsDigitsWithinTheLimit) {
  Build();
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"12", "12"}, {"1a2b", "12"}, {"-5", "-5"}, {"5-", "5"}, {"98765", "987"}, {"", ""}};
  for (const Case& c : cases) {
    field_->SetText(c.in);
    EXPECT_EQ(field_->GetText(), c.out) << c.in;
  }
  // The last case set an empty string, so the label must have been cleared too and not still show
  // "987".
  EXPECT_EQ(field_->TextComponent->GetText(), "");
}

TEST_F(NumberFieldTest, TapOpensOurNumberPadWhoseKeysTypeAndOkEndsTheEdit) {
  Build();
  Tap(ScreenCentre(field_->gameObject()));
  ASSERT_TRUE(field_->IsFocused());
  // Asserted rather than expected, because the loop below uses the keys without checking for null.
  ASSERT_NE(Key("4"), nullptr);
  // The text goes "4", "47", "4" after "<", then "42". OK comes last because it ends the edit and
  // closes the pad.
  for (const char* k : {"4", "7", "<", "2", "OK"}) Tap(ScreenCentre(Key(k)));
  EXPECT_FALSE(field_->IsFocused());
  EXPECT_EQ(field_->GetText(), "42");
  EXPECT_EQ(field_->TextComponent->GetText(), "42");
  EXPECT_EQ(receiver_->number, 42);
  // The pad is gone once a frame has passed, so it is looked up again only after this step.
  Step();
  EXPECT_EQ(canvas_->transform()->Find("NumberPad"), nullptr) << "the pad closes with the edit";
}

TEST_F(NumberFieldTest, WithAKeyboardTypedTextGoesInAndATapElsewhereEndsTheEdit) {
  EventSystemDef def;
  // The event system with a keyboard has to be in place before the field is built and tapped; with
  // it, no number pad opens.
  def.hasKeyboard = true;
  MakeEventSystem(def);
  Build();
  Tap(ScreenCentre(field_->gameObject()));
  EXPECT_EQ(canvas_->transform()->Find("NumberPad"), nullptr);
  // Typed text passes the same filter as SetText, so "1x5" is stored as "15".
  es_->SubmitText("1x5");
  EXPECT_EQ(receiver_->number, -1) << "no end of edit while typing";
  // The field covers x 340 to 740 and y 1440 to 1560, so (100, 100) is well outside it. Losing the
  // focus sends 15 to the receiver.
  Tap(Px(100, 100));
  EXPECT_FALSE(field_->IsFocused());
  EXPECT_EQ(receiver_->number, 15);

  // Keys from the platform's input stream: digits type, Return ends the edit.
  Tap(ScreenCentre(field_->gameObject()));
  // The field still holds "15" from the first edit. "2" is appended, "A" is dropped as no digit,
  // and Return ends the edit with 152.
  for (const char* k : {"2", "A", "Return"}) Input::Inject(KeyEvent{KeyPhase::Down, k});
  // The injected keys go through Input::Update before the frame that hands them to the field, so
  // the two calls have to stay in this order.
  Input::Update();
  Step();
  EXPECT_FALSE(field_->IsFocused());
  EXPECT_EQ(receiver_->number, 152);
}

// ---- joystick ----

class JoystickTest : public UiTest {
 protected:
  // Background and Handle are assigned before the Step, so the joystick's first frame already has
  // both. The tests rely on that frame having run: the base must be hidden before the first touch.
  void SetUp() override {
    UiTest::SetUp();
    GameObject* canvas = MakeCanvas();
    area_ = MakeElement("pad", canvas, {540, 960}, {1080, 1920});
    stick_ = area_->AddComponent<Joystick>();
    GameObject* base = GameObject::Create("base", area_->transform());
    auto* br = base->AddComponent<RectTransform>();
    br->SizeDelta = {200, 200};  // radius 100
    GameObject* handle = GameObject::Create("handle", base->transform());
    handle->AddComponent<RectTransform>()->SizeDelta = {80, 80};
    stick_->Background = br;
    stick_->Handle = handle->GetComponent<RectTransform>();
    Step();
  }
  // Fills in just the position, in screen pixels, and leaves the other fields at their defaults.
  PointerEventData At(Vector2 p) {
    PointerEventData e;
    e.position = p;
    return e;
  }
  GameObject* area_ = nullptr;
  Joystick* stick_ = nullptr;
};

TEST_F(JoystickTest, PressCentresTheBaseAtTheFingerAndDragsGiveUnitDirections) {
  EXPECT_FALSE(stick_->Background->gameObject()->ActiveSelf()) << "hidden until touched";
  const Vector2 down(300, 1500);
  auto e = At(down);
  stick_->OnPointerDown(&e);
  EXPECT_TRUE(stick_->Background->gameObject()->ActiveSelf());
  // The base jumps to the finger wherever it lands, so a touch starts at the centre of the stick
  // and gives no direction until it moves.
  EXPECT_NEAR(glm::length(ScreenCentre(stick_->Background->gameObject()) - down), 0, 1e-3f);
  EXPECT_EQ(stick_->GetMoveDelta(), Vector2(0));

  // The delta is the offset divided by its length, not by the radius: (30, 40) has length 50 and
  // gives (0.6, -0.8), y being flipped from screen to canvas. The handle instead keeps the real
  // distance up to the radius of 100. An offset of 0.0005 is 0.000005 of the radius, which is
  // below the 0.00001 limit, so it gives no direction.
  struct Case {
    Vector2 offset;  // screen px from the press
    Vector2 delta;
    Vector2 handle;  // handle offset from the base's centre, canvas units
  };
  const Case cases[] = {
      {{300, 0}, {1, 0}, {100, 0}},          // beyond the range: clamped to the rim
      {{0, -50}, {0, 1}, {0, 50}},           // up on screen is +y
      {{30, 40}, {0.6f, -0.8f}, {30, -40}},  // inside the range: the handle follows exactly
      {{0.0005f, 0}, {0, 0}, {0.0005f, 0}},  // within 0.00001 of the centre: no direction
  };
  for (const Case& c : cases) {
    // Each offset is taken from the original press and not from the last drag, so the cases do not
    // depend on their order.
    e = At(down + c.offset);
    stick_->OnDrag(&e);
    EXPECT_NEAR(stick_->GetMoveDelta().x, c.delta.x, 1e-5f);
    EXPECT_NEAR(stick_->GetMoveDelta().y, c.delta.y, 1e-5f);
    EXPECT_NEAR(stick_->Handle->AnchoredPosition.x, c.handle.x, 1e-4f);
    EXPECT_NEAR(stick_->Handle->AnchoredPosition.y, c.handle.y, 1e-4f);
  }
}

TEST_F(JoystickTest, ReleaseRecentresEvenWithoutAnEventAndNullEventsAreIgnored) {
  auto e = At({500, 900});
  stick_->OnPointerDown(&e);
  e = At({600, 900});
  stick_->OnDrag(&e);
  // The null calls below prove something only if the stick is already pushed away from the centre.
  ASSERT_EQ(stick_->GetMoveDelta(), Vector2(1, 0));
  stick_->OnDrag(nullptr);
  stick_->OnPointerDown(nullptr);
  EXPECT_EQ(stick_->GetMoveDelta(), Vector2(1, 0));
  // Unlike the other two handlers, a release acts without an event: it clears the direction,
  // recentres the handle and hides the base.
  stick_->OnPointerUp(nullptr);
  EXPECT_EQ(stick_->GetMoveDelta(), Vector2(0));
  EXPECT_EQ(stick_->Handle->AnchoredPosition, Vector2(0));
  EXPECT_FALSE(stick_->Background->gameObject()->ActiveSelf());
}

TEST_F(JoystickTest, FollowsTheTouchThroughTheEventSystemAndAxisOptions) {
  stick_->Axis = AxisOptions::Horizontal;
  Press({540, 960});
  // The finger goes 20 px right and 60 px up. With the vertical part dropped, the remaining 20 px
  // become the full direction (1, 0).
  Move({560, 900});
  EXPECT_EQ(stick_->GetMoveDelta(), Vector2(1, 0));
  Release({560, 900});
  EXPECT_EQ(stick_->GetMoveDelta(), Vector2(0));
  stick_->SetEnabled(false);
  Press({540, 960});
  Move({540, 800});
  EXPECT_EQ(stick_->GetMoveDelta(), Vector2(0)) << "a disabled joystick takes no touches";
}

}  // namespace

namespace {

// Game code calls handlers directly with no touch at hand ("release the joystick").
TEST_F(UiTest, ControlsTakeHandlerCallsWithoutAnEvent) {
  // The button, toggle and scroll view share one object, but each handler is called on its own
  // component, so the calls do not pass from one to another.
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeElement("all", canvas, {540, 960}, {400, 400});
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  auto* toggle = go->AddComponent<Toggle>();
  auto* scroll = go->AddComponent<ScrollRect>();
  GameObject* content = GameObject::Create("content", go->transform());
  scroll->Content = content->AddComponent<RectTransform>();
  scroll->Content->AnchorMin = {0, 0};  // exactly the view's size: at rest
  scroll->Content->AnchorMax = {1, 1};
  scroll->Content->SizeDelta = {0, 0};
  // Press and release need no event to change the pressed state, and neither of them counts as a
  // click. The click arrives through its own handler below.
  button->OnPointerDown(nullptr);
  EXPECT_TRUE(button->IsPressed());
  button->OnPointerUp(nullptr);
  EXPECT_FALSE(button->IsPressed());
  button->OnPointerClick(nullptr);
  EXPECT_EQ(clicks, 1);
  toggle->OnPointerClick(nullptr);
  EXPECT_FALSE(toggle->IsOn());
  const Vector2 before = scroll->Content->AnchoredPosition;
  // A whole drag without events must leave the content where it is. The Step afterwards lets any
  // leftover movement show before the comparison.
  scroll->OnPointerDown(nullptr);
  scroll->OnBeginDrag(nullptr);
  scroll->OnDrag(nullptr);
  scroll->OnEndDrag(nullptr);
  Step();
  EXPECT_EQ(scroll->Content->AnchoredPosition, before);
}

}  // namespace
