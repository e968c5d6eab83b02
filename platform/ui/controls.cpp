// Event calls from data, and the controls: button, toggle, scroll view, number field, joystick.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/base/log.h"
#include "platform/time/time.h"
#include "platform/ui/ui_internal.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Event calls


void InvokeEvent(const PersistentEvent& e, bool sent) {
  // The flag is written in each form a call may want, so true arrives as 1, 1.0, true or "true"
  // depending on which member the receiving operation reads.
  CallArg a;
  a.kind = PersistentCall::Arg::Int;  // every operation kind reads a bool sent this way
  a.i = sent ? 1 : 0;
  a.f = sent ? 1.0f : 0.0f;
  a.b = sent;
  a.s = sent ? "true" : "false";
  InvokeEvent(e, &a);
}

void InvokeEvent(const PersistentEvent& e, const std::string& sent) {
  CallArg a;
  a.kind = PersistentCall::Arg::String;
  a.s = sent;
  char* end = nullptr;
  // Both parsers stop at the first character that does not fit and give 0 when nothing parses:
  // "2.5" yields 2 here and 2.5 in the float, "abc" yields 0 in both. The bool tests for text, not
  // meaning, so "0" counts as true.
  a.i = static_cast<int32_t>(std::strtol(sent.c_str(), &end, 10));
  a.f = std::strtof(sent.c_str(), &end);
  a.b = !sent.empty();
  InvokeEvent(e, &a);
}

// ---------------------------------------------------------------------------------------------
// Button

void Button::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("interactable", Interactable);
  v("transition", Transition);
  v("targetGraphic", TargetGraphic);
  v("normalColor", NormalColor);
  v("pressedColor", PressedColor);
  v("disabledColor", DisabledColor);
  v("pressedScale", PressedScale);
  v("fadeDuration", FadeDuration);
  v("onClick", OnClick);
}

void Button::Methods(MethodTable<Button>& m) {
  m.Add("SetInteractable", &Button::SetInteractable);
  m.Add("Press", &Button::Press);
}

// Gives restScale_ a usable value before any press; OnPointerDown reads it again, since the scale
// may have changed by then.
void Button::Awake() { restScale_ = transform()->LocalScale(); }

// An assigned graphic wins over one on the same object. The lookup is repeated on each call, and
// callers must handle null because a button may have neither.
Graphic* Button::Target() const {
  if (Graphic* g = TargetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

bool Button::IsInteractable() const { return Interactable && ComputeGroupState(gameObject()).interactable; }

void Button::Update() {
  Graphic* g = Target();
  if (!g) return;
  if (Transition != ButtonTransition::ColorTint) {
    g->Tint = Vector4(1);
    return;
  }
  // A linear fade over FadeDuration of real time from wherever the tint was when the goal changed.
  const Vector4 goal = !IsInteractable() ? DisabledColor : pressed_ ? PressedColor : NormalColor;
  // Comparing goals rather than states means a colour edited at run time also starts a fade.
  // Taking tint_ as the start keeps a press during a fade from jumping.
  if (goal != fadeGoal_) {
    fadeGoal_ = goal;
    fadeFrom_ = tint_;
    fadeT_ = 0;
  }
  // A zero or negative duration finishes at once and avoids the division. With FadeDuration 0.1
  // and frames of 0.02 s, fadeT_ grows by 0.2 and the fade takes five frames.
  fadeT_ = FadeDuration <= 0 ? 1.0f : std::min(1.0f, fadeT_ + Time::UnscaledDeltaTime() / FadeDuration);
  tint_ = fadeT_ >= 1 ? goal : glm::mix(fadeFrom_, goal, fadeT_);
  g->Tint = tint_;
}

// Leaves the button at rest however it was disabled. Clearing pressed_ makes a later OnPointerUp
// return early, and resetting the fade state to NormalColor lets Update fade from there if the
// button comes back non-interactable.
void Button::OnDisable() {
  if (pressed_ && Transition == ButtonTransition::Scale) transform()->SetLocalScale(restScale_);
  pressed_ = false;
  tint_ = fadeGoal_ = fadeFrom_ = NormalColor;
  fadeT_ = 1;
  if (Graphic* g = Target()) g->Tint = Transition == ButtonTransition::ColorTint ? NormalColor : Vector4(1);
}

void Button::OnPointerDown(PointerEventData*) {
  // The pressed_ test matters for Scale: a second press would store the shrunken size as the rest
  // size, so with PressedScale 0.9 the button would go to 0.81 and release to 0.9.
  if (!IsInteractable() || pressed_) return;
  pressed_ = true;
  if (Transition == ButtonTransition::Scale) {
    restScale_ = transform()->LocalScale();
    transform()->SetLocalScale({restScale_.x * PressedScale, restScale_.y * PressedScale, restScale_.z});
  }
}

void Button::OnPointerUp(PointerEventData*) {
  // Interactability is not asked here, so a button that was switched off while held still gets its
  // scale back.
  if (!pressed_) return;
  pressed_ = false;
  if (Transition == ButtonTransition::Scale) transform()->SetLocalScale(restScale_);
}

void Button::OnPointerClick(PointerEventData*) {
  if (!IsInteractable()) return;
  Press();
}

// Runs the event without checking IsInteractable; that check belongs to OnPointerClick. A call by
// name through the method table therefore fires even on a disabled button.
void Button::Press() { InvokeEvent(OnClick); }

// ---------------------------------------------------------------------------------------------
// Toggle

void Toggle::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("interactable", Interactable);
  v("isOn", isOn_);
  v("graphic", OnGraphic);
  v("graphicOff", OffGraphic);
  v("onValueChanged", OnValueChanged);
}

void Toggle::Methods(MethodTable<Toggle>& m) {
  m.Add("SetIsOn", &Toggle::SetIsOn);
  m.Add("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
  m.Add("Flip", &Toggle::Flip);
}

// Either graphic may be missing. With both set, exactly one is enabled, so they act as a pair of
// on and off pictures.
void Toggle::ShowState() {
  if (Graphic* g = OnGraphic.Get()) g->SetEnabled(isOn_);
  if (Graphic* g = OffGraphic.Get()) g->SetEnabled(!isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowState();
}

// Setting the present value again is silent, which also ends the loop when a handler sets the same
// value back. The state and graphics change before anyone is told, so handlers that read the
// toggle see the new value.
void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  InvokeEvent(OnValueChanged, on);
  // Iterates over a copy, because a listener may add or remove listeners and that would invalidate
  // iterators into the live list.
  const auto listeners = ValueListeners;
  for (const auto& l : listeners)
    if (l) l(on);
}

void Toggle::OnPointerClick(PointerEventData*) {
  if (Interactable && ComputeGroupState(gameObject()).interactable) Flip();
}

// ---------------------------------------------------------------------------------------------
// ScrollRect

namespace {
// A critically damped spring step that updates velocity in place, so the caller must keep it
// between frames. The decay polynomial approximates exp(-x), which stays stable for large dt. From
// 0 to 100 at rest with smoothTime 0.1 and dt 0.02: omega is 20, x is 0.4, decay about 0.67, and
// the result is about 6.2 with a velocity of about 536.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  return target + (change + temp) * decay;
}

// How much of an overshoot a finger pulling past the edge actually shows.
float RubberDelta(float overStretching, float viewSize) {
  // The result keeps the sign of the pull and approaches viewSize without reaching it, so the
  // content gets harder to move the further it goes. In a view of 1000, a pull of 100 shows about
  // 52 and a pull of 1000 about 355.
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// The layout of a content's parent, where its anchoredPosition lives.
RectTransform::Layout ParentLayoutOf(const RectTransform& rt) {
  // Skips ancestors without a RectTransform and takes the nearest one that has it. With none, the
  // screen itself acts as the parent rectangle.
  for (const Transform* t = rt.transform()->Parent(); t; t = t->Parent())
    if (auto* r = t->gameObject()->GetComponent<RectTransform>()) return r->ComputeLayout();
  RectTransform::Layout screen;
  screen.rect.max = Canvas::ScreenSize();
  return screen;
}

// Maps all four corners, since under rotation two opposite corners would no longer give the
// extremes. The result is the axis-aligned box around them.
UiRect BoundsIn(const RectTransform::Layout& l, const UiAffine& toSpace) {
  const UiAffine a = toSpace.Then(l.toCanvas);
  const Vector2 pts[4] = {a.Apply(l.rect.min), a.Apply({l.rect.min.x, l.rect.max.y}), a.Apply(l.rect.max),
                          a.Apply({l.rect.max.x, l.rect.min.y})};
  UiRect r{pts[0], pts[0]};
  for (const Vector2& p : pts) {
    r.min = glm::min(r.min, p);
    r.max = glm::max(r.max, p);
  }
  return r;
}
}  // namespace

void ScrollRect::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("content", Content);
  v("viewport", Viewport);
  v("horizontal", Horizontal);
  v("vertical", Vertical);
  v("movementType", Movement);
  v("elasticity", Elasticity);
  v("inertia", Inertia);
  v("decelerationRate", DecelerationRate);
}

void ScrollRect::Methods(MethodTable<ScrollRect>& m) {
  m.Add("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
  m.Add("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
  m.Add("StopMovement", &ScrollRect::StopMovement);
}

// Adds a mask when the view has none and keeps an existing one with its settings.
void ScrollRect::Awake() {
  RectTransform* view = ViewRect();
  if (view && !view->GetComponent<RectMask>()) view->gameObject()->AddComponent<RectMask>();
}

RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* v = Viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

// Both rectangles in the space of the content's parent (where anchoredPosition moves it).
bool ScrollRect::Bounds(UiRect& content, UiRect& view) const {
  // On false, neither output has been written, so callers must not use the rectangles.
  RectTransform* c = Content.Get();
  RectTransform* v = ViewRect();
  if (!c || !v) return false;
  // Tiles added this frame must count before the next draw lays them out.
  if (auto* grid = c->GetComponent<GridLayout>(); grid && grid->IsActiveAndEnabled()) grid->Rebuild();
  // Working in the parent's space means that differences between these rectangles can be added
  // straight to AnchoredPosition, whatever the canvas scale.
  const UiAffine toParent = ParentLayoutOf(*c).toCanvas.Inverse();
  content = BoundsIn(c->ComputeLayout(), toParent);
  view = BoundsIn(v->ComputeLayout(), toParent);
  return true;
}

// The move that brings content shifted by `delta` back within the view (0 when it is within).
Vector2 ScrollRect::Overshoot(const Vector2& delta) const {
  UiRect c, v;
  // Unrestricted movement has no edges, so it reports no overshoot, and neither the drag nor
  // LateUpdate pulls the content back.
  if (Movement == MovementType::Unrestricted || !Bounds(c, v)) return Vector2(0);
  c.min += delta;
  c.max += delta;
  Vector2 offset(0);
  const bool axes[2] = {Horizontal, Vertical};
  for (int a = 0; a < 2; ++a) {
    if (!axes[a]) continue;
    // For a view from 0 to 100 and content 300 wide, a left edge at 10 leaves a gap and gives -10,
    // while a right edge at 80 gives +20. Content larger than the view cannot leave a gap on both
    // sides, so one correction is enough.
    const float cs = c.max[a] - c.min[a], vs = v.max[a] - v.min[a];
    if (cs <= vs) {
      // Shorter than the view: rests at the left (horizontal) or the top (vertical).
      offset[a] = a == 0 ? v.min[a] - c.min[a] : v.max[a] - c.max[a];
    } else if (c.min[a] > v.min[a]) {
      offset[a] = v.min[a] - c.min[a];
    } else if (c.max[a] < v.max[a]) {
      offset[a] = v.max[a] - c.max[a];
    }
  }
  return offset;
}

Vector2 ScrollRect::NormalizedPosition() const {
  UiRect c, v;
  if (!Bounds(c, v)) return Vector2(0);
  Vector2 out(0);
  for (int a = 0; a < 2; ++a) {
    const float cs = c.max[a] - c.min[a], vs = v.max[a] - v.min[a];
    // Content that fits has no scroll range, and dividing by cs - vs would give zero or a negative
    // number; this case answers just 0 or 1.
    if (cs <= vs) out[a] = v.min[a] > c.min[a] ? 1.0f : 0.0f;
    else out[a] = (v.min[a] - c.min[a]) / (cs - vs);
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(const Vector2& p) {
  UiRect c, v;
  RectTransform* content = Content.Get();
  if (!content || !Bounds(c, v)) return;
  for (int a = 0; a < 2; ++a) {
    const float cs = c.max[a] - c.min[a], vs = v.max[a] - v.min[a];
    if (cs <= vs) continue;
    // The inverse of NormalizedPosition. With a view from 0 to 100, content 300 long and p 0.75,
    // the lower edge must be at 0 - 0.75 * 200 = -150. p is not clamped, so values outside 0 to 1
    // place the content past an edge.
    const float wantMin = v.min[a] - p[a] * (cs - vs);
    content->AnchoredPosition[a] += wantMin - c.min[a];
  }
  // Without this, a jump made during a drag would look like finger speed to LateUpdate and be
  // added to the velocity.
  prevPosition_ = content->AnchoredPosition;
}

// Passes the other axis its current value, so that axis stays where it is.
void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }

// A touch stops a gliding list even when no drag follows.
void ScrollRect::OnPointerDown(PointerEventData*) { velocity_ = Vector2(0); }

void ScrollRect::OnBeginDrag(PointerEventData* e) {
  RectTransform* content = Content.Get();
  if (!e || !content) return;
  dragging_ = true;
  velocity_ = Vector2(0);
  // The finger goes from screen to canvas to the parent's space, the same space AnchoredPosition
  // uses. OnDrag must convert the same way, or its difference from dragStartLocal_ would be
  // meaningless.
  const RectTransform::Layout parent = ParentLayoutOf(*content);
  const Canvas* canvas = content->RootCanvas();
  const Vector2 canvasPoint = canvas ? canvas->ScreenToCanvas(e->position) : e->position;
  dragStartLocal_ = parent.toCanvas.Inverse().Apply(canvasPoint);
  contentStart_ = content->AnchoredPosition;
  prevPosition_ = contentStart_;
}

void ScrollRect::OnDrag(PointerEventData* e) {
  RectTransform* content = Content.Get();
  if (!e || !dragging_ || !content) return;
  const RectTransform::Layout parent = ParentLayoutOf(*content);
  const Canvas* canvas = content->RootCanvas();
  const Vector2 canvasPoint = canvas ? canvas->ScreenToCanvas(e->position) : e->position;
  // Measured from the start of the drag, not from the last event, so rounding and edge corrections
  // do not add up and the content returns under the finger after an overshoot.
  const Vector2 delta = parent.toCanvas.Inverse().Apply(canvasPoint) - dragStartLocal_;
  Vector2 position = contentStart_ + delta;
  // A locked axis keeps its present position rather than contentStart_, so a change made by other
  // code during the drag survives.
  if (!Horizontal) position.x = content->AnchoredPosition.x;
  if (!Vertical) position.y = content->AnchoredPosition.y;
  // Overshoot measures the content where it is now, so it needs the step from there, not the whole
  // drag distance.
  const Vector2 offset = Overshoot(position - content->AnchoredPosition);
  // This puts the content exactly on the edge. Clamped movement stays there; Elastic gives part of
  // the pull back below.
  position += offset;
  if (Movement == MovementType::Elastic) {
    UiRect c, v;
    // offset points back towards the view, so subtracting its softened value moves outwards again.
    // Pulled 100 too far in a view of 1000, offset is -100 and the content ends about 52 past the
    // edge.
    Bounds(c, v);
    for (int a = 0; a < 2; ++a)
      if (offset[a] != 0) position[a] -= RubberDelta(offset[a], v.max[a] - v.min[a]);
  }
  content->AnchoredPosition = position;
}

// velocity_ is left alone: what LateUpdate gathered during the drag becomes the glide.
void ScrollRect::OnEndDrag(PointerEventData*) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  RectTransform* content = Content.Get();
  const float dt = Time::UnscaledDeltaTime();
  // Returning on a zero dt also protects the division by dt in the drag branch.
  if (!content || dt <= 0) return;
  Vector2 position = content->AnchoredPosition;
  if (!dragging_) {
    const Vector2 offset = Overshoot(Vector2(0));
    for (int a = 0; a < 2; ++a) {
      // The spring comes before inertia on an axis past its edge, and carries on with the glide's
      // velocity, so a fling runs over the edge and turns back smoothly. Each axis decides for
      // itself.
      if (Movement == MovementType::Elastic && offset[a] != 0) {
        float speed = velocity_[a];
        position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, Elasticity, dt);
        // Speeds below one unit per second are cut to zero so that the motion settles instead of
        // creeping on.
        if (std::fabs(speed) < 1) speed = 0;
        velocity_[a] = speed;
      } else if (Inertia) {
        // DecelerationRate is the share of speed left after one second, which makes the glide
        // independent of frame rate: at 0.25, half the speed remains after 0.5 s.
        velocity_[a] *= std::pow(DecelerationRate, dt);
        if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
        position[a] += velocity_[a] * dt;
      } else {
        velocity_[a] = 0;
      }
    }
    // Applied after the step, so a glide that would cross the edge this frame ends on it.
    if (Movement == MovementType::Clamped) position += Overshoot(position - content->AnchoredPosition);
    content->AnchoredPosition = position;
  } else if (Inertia) {
    const Vector2 fresh = (position - prevPosition_) / dt;
    // Blends towards the newest speed with a weight of dt * 10: 0.2 for a 0.02 s frame, and full
    // replacement from 0.1 s up. A finger held still feeds in zeros, so the velocity fades and
    // releasing then does not fling the content.
    velocity_ = glm::mix(velocity_, fresh, std::min(1.0f, dt * 10));
  }
  prevPosition_ = content->AnchoredPosition;
}

// ---------------------------------------------------------------------------------------------
// InputField

void InputField::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("text", text_);
  v("textComponent", TextComponent);
  v("placeholder", Placeholder);
  v("characterLimit", CharacterLimit);
  v("contentType", Content);
  v("interactable", Interactable);
  v("onEndEdit", OnEndEdit);
  v("onValueChanged", OnValueChanged);
}

void InputField::Methods(MethodTable<InputField>& m) {
  m.Add("SetText", &InputField::SetText);
  m.Add("ActivateInputField", &InputField::ActivateInputField);
  m.Add("DeactivateInputField", &InputField::DeactivateInputField);
}

// Works on code points, relying on DecodeUtf8 to advance i past each one. An integer field turns
// "-12a3" into "-123" and "1-2" into "12", since a minus is kept only at the front.
std::string InputField::Filter(const std::string& t) const {
  std::string out;
  size_t count = 0;
  for (size_t i = 0; i < t.size();) {
    const size_t start = i;
    const uint32_t cp = DecodeUtf8(t, i);
    if (Content == ContentType::IntegerNumber) {
      const bool digit = cp >= '0' && cp <= '9';
      const bool sign = cp == '-' && out.empty();
      if (!digit && !sign) continue;
    } else if (cp == '\n' || cp == '\r') {
      continue;
    }
    // Dropped characters never reach this count, so they use up none of the limit; a minus sign
    // does. Zero or less means no limit.
    if (CharacterLimit > 0 && static_cast<int32_t>(count) >= CharacterLimit) break;
    out.append(t, start, i - start);
    ++count;
  }
  return out;
}

// Filters like typing does but does not run OnValueChanged; AppendText and Backspace do.
void InputField::SetText(const std::string& t) {
  text_ = Filter(t);
  Refresh();
}

void InputField::Refresh() {
  if (Text* t = TextComponent.Get()) t->SetText(text_);
  if (Graphic* p = Placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::OnPointerClick(PointerEventData*) {
  if (Interactable && ComputeGroupState(gameObject()).interactable) ActivateInputField();
}

void InputField::AppendText(const std::string& typed) {
  // Filters the joined text, because the limit and the minus rule depend on what is already there.
  // Typing "-" after "12" gives "12" again, and the next line returns without an event.
  const std::string next = Filter(text_ + typed);
  if (next == text_) return;
  text_ = next;
  Refresh();
  InvokeEvent(OnValueChanged, text_);
}

void InputField::Backspace() {
  if (text_.empty()) return;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) so that a whole code point goes. For "a"
  // followed by the two bytes C3 A9, cut moves from 2 to 1 and "a" remains.
  size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  text_.erase(cut);
  Refresh();
  InvokeEvent(OnValueChanged, text_);
}

// Disabling a focused field counts as ending the edit, so the pad goes and the end-edit handlers
// run.
void InputField::OnDisable() {
  if (focused_) DeactivateInputField();
}

// The pad hangs under the canvas, not under the field, so it needs its own test; with it, a press
// on a pad key still counts as part of this field.
bool InputField::Owns(const GameObject* go) const {
  if (!go) return false;
  if (go == gameObject()) return true;
  GameObject* pad = pad_.Get();
  return pad && (go == pad || go->transform()->IsChildOf(pad->transform()));
}

void InputField::ActivateInputField() {
  if (focused_) return;
  focused_ = true;
  EventSystem* es = EventSystem::Current();
  if (es) es->SetSelected(gameObject());
  // Without an event system to ask, an integer field opens the pad.
  if (Content == ContentType::IntegerNumber && (!es || es->WantsNumberPad())) OpenNumberPad();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before anything else, so a nested call from the selection change or a handler returns
  // at once and the end of the edit is reported once.
  focused_ = false;
  if (GameObject* pad = pad_.Get()) Destroy(pad);
  pad_.Reset();
  // Clears the selection only if it is still this field; if another object has been selected
  // meanwhile, that choice stands.
  if (EventSystem* es = EventSystem::Current(); es && es->Selected() == gameObject()) es->SetSelected(nullptr);
  InvokeEvent(OnEndEdit, text_);
  const auto listeners = EndEditListeners;
  for (const auto& l : listeners)
    if (l) l(text_);
}

// Our own number pad: a panel of twelve keys along the bottom of the field's canvas.
void InputField::OpenNumberPad() {
  const RectTransform* rt = GetComponent<RectTransform>();
  Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
  // Without a canvas there is nowhere to put the pad; the field stays focused without one.
  if (!canvas) return;
  GameObject* pad = GameObject::Create("NumberPad", canvas->transform());
  pad_ = pad;
  auto* padRect = pad->AddComponent<RectTransform>();
  // Anchored to the full width of the canvas's bottom edge, with the pivot at the bottom, so the
  // 640 units of height grow upwards.
  padRect->AnchorMin = {0, 0};
  padRect->AnchorMax = {1, 0};
  padRect->Pivot = {0.5f, 0};
  padRect->SizeDelta = {0, 640};
  auto* bg = pad->AddComponent<Image>();
  bg->Color = {0.12f, 0.12f, 0.16f, 0.94f};
  const char* labels[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "<", "0", "OK"};
  // The keys are not children of the field and may outlive it, so they hold a Ref and check it on
  // each press instead of capturing this.
  Ref<InputField> self(this);
  for (int k = 0; k < 12; ++k) {
    const int row = k / 3, col = k % 3;
    GameObject* key = GameObject::Create(std::string("Key ") + labels[k], pad->transform());
    auto* kr = key->AddComponent<RectTransform>();
    // Rows count from the top while anchors count from the bottom, hence the 1 minus. Key "0" has
    // k 10, so row 3 and column 1: x runs from 1/3 to 2/3 and y from 0 to 0.25.
    kr->AnchorMin = {col / 3.0f, 1 - (row + 1) / 4.0f};
    kr->AnchorMax = {(col + 1) / 3.0f, 1 - row / 4.0f};
    // Makes each key 24 units smaller than its cell, which leaves the gaps between neighbours.
    kr->SizeDelta = {-24, -24};
    auto* img = key->AddComponent<Image>();
    img->CornerRadius = 28;
    img->Color = k == 11 ? Vector4(0.25f, 0.7f, 0.35f, 1) : Vector4(0.95f, 0.95f, 0.98f, 1);
    auto* button = key->AddComponent<Button>();
    const std::string label = labels[k];
    button->AddListener([self, label] {
      InputField* f = self.Get();
      if (!f) return;
      if (label == "<") f->Backspace();
      else if (label == "OK") f->DeactivateInputField();
      else f->AppendText(label);
    });
    GameObject* textGo = GameObject::Create("Label", key->transform());
    auto* tr = textGo->AddComponent<RectTransform>();
    tr->AnchorMin = {0, 0};
    tr->AnchorMax = {1, 1};
    tr->SizeDelta = {0, 0};
    auto* text = textGo->AddComponent<Text>();
    // The handler compares against "<", so only the shown text is changed to DEL.
    text->SetText(label == "<" ? "DEL" : label);
    text->FontSize = 64;
    text->Alignment = TextAnchor::MiddleCenter;
    text->Color = k == 11 ? Vector4(1) : Vector4(0.15f, 0.15f, 0.2f, 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Joystick

void Joystick::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("handleRange", HandleRange);
  v("deadZone", DeadZone);
  v("axisOptions", Axis);
  v("background", Background);
  v("handle", Handle);
  v("hideOnRelease", HideOnRelease);
}

void Joystick::Start() {
  // The input test keeps the stick visible if a drag has already moved it before Start runs.
  if (HideOnRelease && Background && input_ == Vector2(0)) Background->gameObject()->SetActive(false);
}

Vector2 Joystick::GetMoveDelta() const {
  // Gives direction without strength: (0.3, 0.4) becomes (0.6, 0.8). The length test is needed
  // because normalising a zero vector divides by zero.
  if (glm::length(input_) < 0.00001f) return Vector2(0);
  return glm::normalize(input_);
}

void Joystick::OnPointerDown(PointerEventData* e) {
  if (!e) return;
  RectTransform* base = Background.Get();
  if (base) {
    // Centre the base under the finger, in the coordinates of the base's parent.
    RectTransform::Layout parent;
    if (const Transform* p = base->transform()->Parent())
      if (auto* pr = p->gameObject()->GetComponent<RectTransform>()) parent = pr->ComputeLayout();
    const Canvas* canvas = base->RootCanvas();
    const Vector2 canvasPoint = canvas ? canvas->ScreenToCanvas(e->position) : e->position;
    const Vector2 local = parent.toCanvas.Inverse().Apply(canvasPoint);
    const Vector2 ps = parent.rect.Size();
    // The anchors are fractions of the parent's rectangle, and the pivot picks the point between
    // them. In a parent 800 wide starting at 0, anchors 0.25 and 0.75 give 200 and 600, and a
    // pivot of 0.5 gives 400.
    const Vector2 aMin = parent.rect.min + base->AnchorMin * ps;
    const Vector2 aMax = parent.rect.min + base->AnchorMax * ps;
    const Vector2 reference = aMin + (aMax - aMin) * base->Pivot;
    const UiRect r = base->LocalRect();
    // The pivot goes where the base's centre lands on the finger.
    base->AnchoredPosition = local - reference - r.Center() - Vector2(base->transform()->LocalPosition());
    base->gameObject()->SetActive(true);
  }
  // Handles the press as a first drag step, after the base has moved, so input and handle match
  // the new centre straight away.
  OnDrag(e);
}

void Joystick::OnDrag(PointerEventData* e) {
  if (!e) return;
  RectTransform* base = Background.Get();
  if (!base) return;
  const UiRect r = base->LocalRect();
  // The radii are measured between points mapped to the screen, so canvas and object scale are
  // included and can be compared with the finger's position.
  const Vector2 centre = base->LocalToScreen(r.Center());
  const Vector2 radius = r.Size() * 0.5f;
  const float rx = glm::length(base->LocalToScreen(r.Center() + Vector2(radius.x, 0)) - centre);
  const float ry = glm::length(base->LocalToScreen(r.Center() + Vector2(0, radius.y)) - centre);
  if (rx <= 0 || ry <= 0) return;
  // The y difference is reversed, so a finger with a smaller screen y than the centre gives
  // positive y. With the centre at (200, 600), radii of 100 and the finger at (260, 520), the
  // input is (0.6, 0.8).
  Vector2 in((e->position.x - centre.x) / rx, (centre.y - e->position.y) / ry);
  if (Axis == AxisOptions::Horizontal) in.y = 0;
  if (Axis == AxisOptions::Vertical) in.x = 0;
  // Measured after the axis lock, so movement along the locked axis cannot lift the input out of
  // the dead zone. Past the rim the vector is shortened to length 1 and keeps its direction: (1.2,
  // 1.6) becomes (0.6, 0.8).
  const float mag = glm::length(in);
  if (mag > 1) in /= mag;
  else if (mag < DeadZone) in = Vector2(0);
  input_ = in;
  // Uses the local radius, not the screen one, because AnchoredPosition is in local units. The
  // handle follows the processed input, so it rests at the centre inside the dead zone.
  if (RectTransform* h = Handle.Get()) h->AnchoredPosition = in * radius * HandleRange;
}

void Joystick::OnPointerUp(PointerEventData*) {
  // Input must be zeroed here, since GetMoveDelta keeps returning the last direction until it
  // changes.
  input_ = Vector2(0);
  if (RectTransform* h = Handle.Get()) h->AnchoredPosition = Vector2(0);
  if (HideOnRelease && Background) Background->gameObject()->SetActive(false);
}

}  // namespace engine
