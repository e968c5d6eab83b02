// Interface: canvases, rect layout, images, text, buttons, fade groups, toggles, scroll views,
// number fields, the floating joystick, and the event system that turns the pointer stream into
// press / release / click / drag events.
//
// Who owns what: interface elements are ordinary scene objects. An element carries a
// RectTransform beside its Transform; the hierarchy is the Transform hierarchy. A root Canvas
// (a Canvas with no Canvas above it) covers the whole screen; its CanvasScaler says how many
// screen pixels one canvas unit is. Canvas units have their origin at the canvas' lower-left
// corner with +Y up, like the world; screen pixels (pointer positions) have theirs at the
// top-left with +Y down.
//
// When in the frame: the EventSystem (an EngineModule, added after the input module) takes the
// frame's pointer events (Input::FrameEvents) in PreUpdate, hit-tests the canvases as they stand
// then, and calls the handlers synchronously. Controls animate in Update/LateUpdate on real
// time. In the renderer's overlay pass (after the 3D scene) it builds the draw list and our GL
// backend draws it. Headless runs (null renderer) do everything but the drawing.
//
// Touch rules: the topmost raycast target under the finger is hit (canvases by sort order,
// within one in drawing order: later siblings on top); a fade group that does not block
// raycasts lets touches through. Each event goes to the hit object or its nearest ancestor
// that handles it. Up goes to the object that took the press; click fires on release over that
// same object. Once the finger travels the drag threshold, begin drag / drag / end drag go to
// the nearest drag handler; when that is another object (a scroll view behind a button), the
// pressed one gets its up at once and no click. An object that takes both the press and the
// drag keeps the click and classifies the touch itself (controls with their own thresholds).
//
// Data format (scene and template files; every member is optional):
//   RectTransform  { "anchorMin": [x,y], "anchorMax": [x,y], "pivot": [x,y],
//                    "sizeDelta": [w,h], "anchoredPosition": [x,y] }       canvas units
//                  The object's Transform adds on top: "position" x,y is an extra offset (what
//                  press dips and slides tween), "rotation" z turns the element about its pivot,
//                  "scale" x,y scales it about the pivot.
//   Canvas         { "sortOrder": 0 }                       higher draws later, is hit first
//   CanvasScaler   { "referenceResolution": [1080,1920], "matchWidthOrHeight": 0..1 }
//   CanvasGroup    { "alpha": 1, "interactable": true, "blocksRaycasts": true,
//                    "ignoreParentGroups": false }
//   Image          { "color": "#RRGGBB(AA)" or [r,g,b,a], "raycastTarget": true,
//                    "sprite": "ui/icon.png" (under the assets root; empty: a solid colour),
//                    "cornerRadius": 0 (canvas units; > 0 draws a rounded rectangle),
//                    "imageType": 0 simple | 1 sliced | 2 filled, "border": [l,b,r,t] (sprite px),
//                    "fillMethod": 0 horizontal | 1 vertical | 2 radial360,
//                    "fillOrigin": horizontal 0 left | 1 right, vertical 0 bottom | 1 top,
//                    radial 0 top | 1 right | 2 bottom | 3 left, "fillClockwise": true,
//                    "fillAmount": 1, "preserveAspect": false }
//   Text           { "text": "TIME TO HIDE\n<size=180>3</size>", "font": "" (file under
//                    fonts/; empty: the default), "fontSize": 40, "color": …,
//                    "alignment": 0..8 (upper left, upper centre, upper right, middle …, lower …),
//                    "lineSpacing": 1, "richText": true, "wrap": true, "bestFit": false,
//                    "minSize": 10, "maxSize": 40, "outlineColor": …, "outlineWidth": 0,
//                    "shadowColor": …, "shadowOffset": [x,y], "raycastTarget": false }
//                  Rich text: <size=N>…</size>, <color=#RRGGBB(AA)>…</color>, <b>…</b>
//                  (kept for data compatibility; the font's own weight is used).
//   Button         { "interactable": true, "transition": 0 none | 1 colour tint | 2 scale,
//                    "targetGraphic": "#id", "normalColor", "pressedColor", "disabledColor",
//                    "pressedScale": 0.95, "fadeDuration": 0.1, "onClick": [ calls ] }
//   Toggle         { "interactable": true, "isOn": true, "graphic": "#id" (shown when on),
//                    "graphicOff": "#id" (shown when off), "onValueChanged": [ calls ] }
//   ScrollRect     { "content": "#id", "viewport": "#id" (empty: this object), "horizontal",
//                    "vertical", "movementType": 0 unrestricted | 1 elastic | 2 clamped,
//                    "elasticity": 0.1, "inertia": true, "decelerationRate": 0.135 }
//   RectMask       {}   clips the children to this element's rectangle
//   GridLayout     { "cellSize": [200,200], "spacing": [x,y], "padding": [l,r,t,b],
//                    "columns": 0 (as many as fit), "alignment": 0 left | 1 centre | 2 right,
//                    "fitWidth": false, "fitHeight": false }
//   InputField     { "text": "", "textComponent": "#id", "placeholder": "#id",
//                    "characterLimit": 0 (no limit), "contentType": 0 standard | 1 integer,
//                    "onEndEdit": [ calls ], "onValueChanged": [ calls ] }
//   Joystick       { "handleRange": 1, "deadZone": 0, "axisOptions": 0 both | 1 horizontal |
//                    2 vertical, "background": "#id", "handle": "#id", "hideOnRelease": true }
// Event calls (see platform/object/scene.h) name a component operation and a constant argument,
// or "dynamic": true to receive what the event sends (the toggle's bool, the field's text).
// Operations data may call: CanvasGroup SetAlpha/SetInteractable/SetBlocksRaycasts; Image
// SetAlpha/SetRaycastTarget/SetFillAmount/SetSprite; Text SetText/SetAlpha; Button
// Press/SetInteractable; Toggle SetIsOn/SetIsOnWithoutNotify/Flip; ScrollRect
// SetHorizontalNormalizedPosition/SetVerticalNormalizedPosition/StopMovement; InputField
// SetText/ActivateInputField/DeactivateInputField.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/object/game_object.h"
#include "platform/object/persistent_event.h"
#include "platform/render/renderer.h"

namespace engine {

class Canvas;
class Graphic;
class UiDrawList;
class UiRenderer;

// ---------------------------------------------------------------------------------------------
// Pointer events

enum class PointerButton { Left, Right, Middle };

// One pointer (finger or mouse) as the event system tracks it from press to release.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0};       // [Units: px] screen, y down from the top-left
  Vector2 pressPosition{0};  // [Units: px] where this touch went down
  Vector2 delta{0};          // [Units: px] movement since the previous sample
  PointerButton button = PointerButton::Left;
  Ref<GameObject> pointerEnter;     // the element hit under the pointer (raw)
  Ref<GameObject> rawPointerPress;  // the element hit at press
  Ref<GameObject> pointerPress;     // the object that took the press (or will take the click)
  Ref<GameObject> pointerDrag;      // the object that takes (or took) the drag
  bool dragging = false;            // begin-drag was sent for this touch
  bool eligibleForClick = false;
};

// Receivers are components that implement these. Every handler accepts a null event: game code
// calls them directly ("release the joystick") with no touch at hand.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData* e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData* e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData* e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData* e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData* e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData* e) = 0;
};

// Sends an event to the handlers on one object or up its parents.
struct ExecuteEvents {
  // The object itself or its nearest ancestor with an active, enabled component implementing I.
  template <class I>
  static GameObject* GetEventHandler(GameObject* go);
  // Calls `fn` on every active handler implementing I on `go`; true when there was one.
  template <class I>
  static bool Execute(GameObject* go, const std::function<void(I&)>& fn);
  // Execute on the nearest handling object; returns it (or null).
  template <class I>
  static GameObject* ExecuteHierarchy(GameObject* go, const std::function<void(I&)>& fn) {
    GameObject* target = GetEventHandler<I>(go);
    if (target) Execute<I>(target, fn);
    return target;
  }
};

// ---------------------------------------------------------------------------------------------
// Layout

// An axis-aligned rectangle. In RectTransform::LocalRect it is relative to the pivot.
struct UiRect {
  Vector2 min{0}, max{0};
  Vector2 Size() const { return max - min; }
  Vector2 Center() const { return (min + max) * 0.5f; }
  bool Contains(const Vector2& p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// A 2D affine map: p' = m * p + t.
struct UiAffine {
  glm::mat2 m{1};
  Vector2 t{0};
  Vector2 Apply(const Vector2& p) const { return m * p + t; }
  UiAffine Then(const UiAffine& inner) const { return {m * inner.m, m * inner.t + t}; }
  UiAffine Inverse() const {
    const glm::mat2 inv = glm::inverse(m);
    return {inv, -(inv * t)};
  }
};

class RectTransform final : public Component {
  SP_COMPONENT(RectTransform)
 public:
  Vector2 AnchorMin{0.5f, 0.5f};  // [Limit: 0..1] of the parent's rectangle
  Vector2 AnchorMax{0.5f, 0.5f};  // [Limit: 0..1]
  Vector2 Pivot{0.5f, 0.5f};      // [Limit: 0..1] of this rectangle
  Vector2 SizeDelta{100, 100};    // [Units: canvas] size beyond the anchors' span
  Vector2 AnchoredPosition{0};    // [Units: canvas] pivot relative to the anchors' reference point

  void Fields(FieldVisitor& v) override;

  // This element's rectangle around its pivot, in its own (unrotated, unscaled) space.
  UiRect LocalRect() const;
  // From this element's local space to its root canvas' units.
  UiAffine LocalToCanvas() const;
  // Corners in canvas units: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(std::array<Vector2, 4>& out) const;
  // The same corners in screen pixels (y down).
  void GetScreenCorners(std::array<Vector2, 4>& out) const;
  // A screen pixel point in this element's local space (relative to the pivot).
  Vector2 ScreenToLocal(const Vector2& screen) const;
  // The opposite of ScreenToLocal.
  Vector2 LocalToScreen(const Vector2& local) const;
  bool ContainsScreenPoint(const Vector2& screen) const { return LocalRect().Contains(ScreenToLocal(screen)); }
  Vector2 Size() const { return LocalRect().Size(); }
  // The root canvas this element belongs to, or null when it is not under one.
  Canvas* RootCanvas() const;

  // Computed layout for a parent whose own layout is known (the draw and hit-test walks).
  struct Layout {
    UiRect rect;
    UiAffine toCanvas;
  };
  Layout ComputeLayout(const Layout& parent) const;
  Layout ComputeLayout() const;
  // The same for an element known not to be a root canvas (no canvas lookup).
  Layout ChildLayout(const Layout& parent) const;
};

// Screen-space overlay: the root of an interface tree, drawn after the 3D scene.
class Canvas final : public Component {
  SP_COMPONENT(Canvas)
 public:
  int32_t SortOrder = 0;  // higher draws later and is hit first

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Enabled canvases of the live scenes, in order of enabling.
  static const std::vector<Canvas*>& Enabled();

  // Screen pixels per canvas unit: the CanvasScaler's on this object, else 1.
  float ScaleFactor() const;
  // [Units: canvas] the full screen in canvas units.
  Vector2 CanvasSize() const;
  bool IsRootCanvas() const;
  Vector2 ScreenToCanvas(const Vector2& screen) const;
  Vector2 CanvasToScreen(const Vector2& canvasPoint) const;

  // The screen all canvases cover: platform/input's Screen (the framebuffer). [Units: px]
  static void SetScreenSize(const Vector2& pixels);
  static Vector2 ScreenSize();
};

class CanvasScaler final : public Component {
  SP_COMPONENT(CanvasScaler)
 public:
  Vector2 ReferenceResolution{1080, 1920};  // [Units: canvas]
  float MatchWidthOrHeight = 0;             // [Limit: 0..1] 0 matches the width, 1 the height

  void Fields(FieldVisitor& v) override;
  float ScaleFactor(const Vector2& screen) const;
  // The portrait rule: match the width on screens narrower than the reference ratio, else the
  // height, so the reference layout always fits.
  static float MatchForScreen(const Vector2& screen, const Vector2& reference = {1080, 1920});
};

// Fades and switches the touchability of a whole subtree.
class CanvasGroup final : public Component {
  SP_COMPONENT(CanvasGroup)
 public:
  float Alpha = 1;             // [Limit: 0..1] multiplies down the tree
  bool Interactable = true;    // controls below stay visible but do not react
  bool BlocksRaycasts = true;  // false: touches pass through to what lies below
  bool IgnoreParentGroups = false;

  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<CanvasGroup>& m);
  void SetAlpha(float a) { Alpha = Clamp01(a); }
  void SetInteractable(bool b) { Interactable = b; }
  void SetBlocksRaycasts(bool b) { BlocksRaycasts = b; }
};

// Clips the element's children to its rectangle (scroll view viewports).
class RectMask final : public Component {
  SP_COMPONENT(RectMask)
};

// Lays out its active children on a grid, rows from the top, each row left to right (one
// column: a vertical list; columns >= the child count: a horizontal row), and optionally
// resizes itself to fit them (scroll view content). Children's anchors and pivots are set to
// its upper-left corner. Runs before every hit-test and draw, and on Rebuild().
class GridLayout final : public Component {
  SP_COMPONENT(GridLayout)
 public:
  Vector2 CellSize{200, 200};  // [Units: canvas]
  Vector2 Spacing{0, 0};       // [Units: canvas]
  Vector4 Padding{0};          // [Units: canvas] left, right, top, bottom
  int32_t Columns = 0;         // 0: as many as fit the width
  int32_t Alignment = 0;       // rows: 0 left, 1 centre, 2 right
  bool FitWidth = false;       // set own width to the children's (anchors not stretched in x)
  bool FitHeight = false;      // set own height to the children's (anchors not stretched in y)

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Rebuild();
  // Lays out every enabled grid (parents before children).
  static void RebuildAll();
};

// What the groups above an element allow, combined.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState ComputeGroupState(const GameObject* go);

// ---------------------------------------------------------------------------------------------
// Graphics

// Geometry a graphic emits, in its own local space (relative to the pivot), in canvas units.
struct UiVertexLocal {
  Vector2 position;
  Vector2 uv;
  Vector4 color;
};
struct UiMeshBuilder {
  uint32_t texture = 0;  // UiTextures key; 0 is plain white
  std::vector<UiVertexLocal> vertices;
  std::vector<uint32_t> indices;
  // Call before each run of geometry that uses another texture.
  std::function<void(uint32_t texture)> flush;
  void SetTexture(uint32_t key);
  void Quad(const UiRect& r, const UiRect& uv, const Vector4& color);
};

class Graphic : public Component {
  SP_COMPONENT(Graphic)
 public:
  Vector4 Color{1, 1, 1, 1};
  bool RaycastTarget = true;

  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<Graphic>& m);
  void SetRaycastTarget(bool b) { RaycastTarget = b; }
  void SetAlpha(float a) { Color.w = a; }
  // A multiplier controls put on top of Color (press tints). Not saved.
  Vector4 Tint{1, 1, 1, 1};
  // Emits the graphic's geometry; `pixelsPerUnit` is the canvas scale (for text sharpness).
  virtual void Populate(UiMeshBuilder& /*mesh*/, const UiRect& /*rect*/, float /*pixelsPerUnit*/) {}
  // Whether a local point (relative to the pivot) counts as a hit; the rectangle by default.
  virtual bool HitTest(const UiRect& rect, const Vector2& local) const { return rect.Contains(local); }
};

enum class ImageType : int32_t { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 2 };

class Image final : public Graphic {
  SP_COMPONENT(Image)
 public:
  std::string Sprite;     // texture path under the assets root; empty: solid colour
  float CornerRadius = 0; // [Units: canvas] > 0: a rounded rectangle
  ImageType Kind = ImageType::Simple;  // data "imageType" ("type" names the component)
  Vector4 Border{0};      // [Units: sprite px] left, bottom, right, top (sliced)
  FillMethod Method = FillMethod::Horizontal;
  int32_t FillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 top, 1 right…
  bool FillClockwise = true;
  float FillAmount = 1;    // [Limit: 0..1]
  bool PreserveAspect = false;

  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<Image>& m);
  void SetFillAmount(float f) { FillAmount = Clamp01(f); }
  void SetSprite(const std::string& path) { Sprite = path; }
  void Populate(UiMeshBuilder& mesh, const UiRect& rect, float pixelsPerUnit) override;
  // The rectangle actually covered (narrower with preserveAspect).
  UiRect DrawRect(const UiRect& rect) const;
};

enum class TextAnchor : int32_t {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

class Text final : public Graphic {
  SP_COMPONENT(Text)
 public:
  Text() { RaycastTarget = false; }
  std::string Font;       // file under fonts/ (or a system font path); empty: the default
  int32_t FontSize = 40;  // [Units: canvas]
  TextAnchor Alignment = TextAnchor::UpperLeft;
  float LineSpacing = 1;
  bool RichText = true;
  bool Wrap = true;
  bool BestFit = false;
  int32_t MinSize = 10;
  int32_t MaxSize = 40;
  Vector4 OutlineColor{0, 0, 0, 1};
  float OutlineWidth = 0;  // [Units: canvas] 0: no outline
  Vector4 ShadowColor{0, 0, 0, 0.5f};
  Vector2 ShadowOffset{0};  // [Units: canvas] (0,0): no shadow

  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<Text>& m);
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& t) { text_ = t; }
  // The font size used after best fit, for the current rectangle.
  int32_t ResolvedFontSize(const UiRect& rect) const;
  // [Units: canvas] the laid-out text's width and height without wrapping limits.
  Vector2 PreferredSize() const;
  void Populate(UiMeshBuilder& mesh, const UiRect& rect, float pixelsPerUnit) override;

 private:
  int32_t FitFontSize(const UiRect& rect) const;
  std::string text_;
  struct FitCache {
    std::string text;
    Vector2 box{0};
    int32_t minSize = 0, maxSize = 0;
    std::string font;
    bool wrap = false;
    int32_t size = -1;
  };
  mutable FitCache fitCache_;
};

// ---------------------------------------------------------------------------------------------
// Controls

// Raises an event with the value it sends to calls bound "dynamic": the toggle's state, the
// field's text (every operation kind can take either). See platform/object/persistent_event.h.
void InvokeEvent(const PersistentEvent& e, bool sent);
void InvokeEvent(const PersistentEvent& e, const std::string& sent);

enum class ButtonTransition : int32_t { None = 0, ColorTint = 1, Scale = 2 };

class Button final : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
  SP_COMPONENT(Button)
 public:
  bool Interactable = true;
  ButtonTransition Transition = ButtonTransition::ColorTint;
  Ref<Graphic> TargetGraphic;  // empty: the first graphic on this object
  Vector4 NormalColor{1, 1, 1, 1};
  Vector4 PressedColor{0.78f, 0.78f, 0.78f, 1};
  Vector4 DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float PressedScale = 0.95f;
  float FadeDuration = 0.1f;  // [Units: s] real time
  PersistentEvent OnClick;

  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<Button>& m);
  void Awake() override;
  void Update() override;
  void OnDisable() override;

  void AddListener(std::function<void()> fn) { OnClick.listeners.push_back(std::move(fn)); }
  void SetInteractable(bool b) { Interactable = b; }
  // Interactable itself and allowed by every fade group above it.
  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }
  void Press();  // runs the click as a tap would

  void OnPointerDown(PointerEventData* e) override;
  void OnPointerUp(PointerEventData* e) override;
  void OnPointerClick(PointerEventData* e) override;

 private:
  Graphic* Target() const;
  bool pressed_ = false;
  Vector4 tint_{1, 1, 1, 1};
  Vector4 fadeFrom_{1, 1, 1, 1};
  Vector4 fadeGoal_{1, 1, 1, 1};
  float fadeT_ = 1;
  Vector3 restScale_{1, 1, 1};
};

class Toggle final : public Component, public IPointerClickHandler {
  SP_COMPONENT(Toggle)
 public:
  bool Interactable = true;
  Ref<Graphic> OnGraphic;   // data "graphic"
  Ref<Graphic> OffGraphic;  // data "graphicOff"
  PersistentEvent OnValueChanged;
  std::vector<std::function<void(bool)>> ValueListeners;

  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<Toggle>& m);
  void OnEnable() override { ShowState(); }

  bool IsOn() const { return isOn_; }
  // Changes the state and raises the event when it changed.
  void SetIsOn(bool on);
  // Changes the state and the pictures only.
  void SetIsOnWithoutNotify(bool on);
  void Flip() { SetIsOn(!isOn_); }
  void OnPointerClick(PointerEventData* e) override;

 private:
  void ShowState();
  bool isOn_ = true;
};

enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect final : public Component,
                         public IPointerDownHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
  SP_COMPONENT(ScrollRect)
 public:
  Ref<RectTransform> Content;
  Ref<RectTransform> Viewport;  // empty: this object
  bool Horizontal = true;
  bool Vertical = true;
  MovementType Movement = MovementType::Elastic;
  float Elasticity = 0.1f;  // [Units: s] time to spring back
  bool Inertia = true;
  float DecelerationRate = 0.135f;  // [Limit: 0..1] velocity kept per second

  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<ScrollRect>& m);
  void Awake() override;
  void LateUpdate() override;

  // 0 at the left / bottom, 1 at the right / top of the content.
  Vector2 NormalizedPosition() const;
  void SetNormalizedPosition(const Vector2& p);
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  Vector2 Velocity() const { return velocity_; }  // [Units: canvas/s]
  void StopMovement() { velocity_ = Vector2(0); }

  void OnPointerDown(PointerEventData* e) override;
  void OnBeginDrag(PointerEventData* e) override;
  void OnDrag(PointerEventData* e) override;
  void OnEndDrag(PointerEventData* e) override;

 private:
  RectTransform* ViewRect() const;
  // Content bounds and viewport bounds in the viewport's local space.
  bool Bounds(UiRect& content, UiRect& view) const;
  // How far the content lies outside the viewport (0 when within).
  Vector2 Overshoot(const Vector2& contentOffset) const;
  bool dragging_ = false;
  Vector2 velocity_{0};
  Vector2 dragStartLocal_{0};
  Vector2 contentStart_{0};
  Vector2 prevPosition_{0};
};

enum class ContentType : int32_t { Standard = 0, IntegerNumber = 1 };

class InputField final : public Component, public IPointerClickHandler {
  SP_COMPONENT(InputField)
 public:
  Ref<Text> TextComponent;
  Ref<Graphic> Placeholder;
  int32_t CharacterLimit = 0;  // 0: no limit
  ContentType Content = ContentType::Standard;
  bool Interactable = true;
  PersistentEvent OnEndEdit;       // sends the text
  PersistentEvent OnValueChanged;  // sends the text
  std::vector<std::function<void(const std::string&)>> EndEditListeners;

  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<InputField>& m);
  void OnEnable() override { Refresh(); }
  void OnDisable() override;

  const std::string& GetText() const { return text_; }
  // Sets the text (filtered by the content type and limit) without raising events.
  void SetText(const std::string& t);
  bool IsFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();  // ends the edit: raises onEndEdit
  // Typed input while focused (keyboard text, the number pad's keys).
  void AppendText(const std::string& typed);
  void Backspace();
  void OnPointerClick(PointerEventData* e) override;
  // This field or a key of its number pad (a press there keeps the focus).
  bool Owns(const GameObject* go) const;

 private:
  std::string Filter(const std::string& t) const;
  void Refresh();
  void OpenNumberPad();
  std::string text_;
  bool focused_ = false;
  Ref<GameObject> pad_;
};

enum class AxisOptions : int32_t { Both = 0, Horizontal = 1, Vertical = 2 };

// The floating joystick: it sits on a touch area (give the area a raycast-target Image); a press
// centres the base (`background`, a child of the area) at the finger, drags move the handle (a
// child of the base, anchored at its centre) within `HandleRange` of the base's radius, release
// re-centres it (and hides the base).
class Joystick final : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
  SP_COMPONENT(Joystick)
 public:
  float HandleRange = 1;  // [Limit: >= 0] of the base's radius
  float DeadZone = 0;     // [Limit: 0..1]
  AxisOptions Axis = AxisOptions::Both;
  Ref<RectTransform> Background;
  Ref<RectTransform> Handle;
  bool HideOnRelease = true;

  void Fields(FieldVisitor& v) override;
  void Start() override;

  // The unit direction from the base's centre to the handle; (0, 0) within 0.00001 of it.
  Vector2 GetMoveDelta() const;
  // The raw input, length [Limit: 0..1].
  Vector2 InputVector() const { return input_; }
  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }

  void OnPointerDown(PointerEventData* e) override;
  void OnDrag(PointerEventData* e) override;
  void OnPointerUp(PointerEventData* e) override;

 private:
  Vector2 input_{0};
};

// ---------------------------------------------------------------------------------------------
// Event system

struct RaycastHit2D {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  int sortOrder = 0;
};

struct EventSystemDef {
  float dragThreshold = 10;     // [Units: px at referenceDpi]
  float referenceDpi = 160;
  float screenDpi = 160;        // the display's; scales the threshold
  // A physical keyboard types into number fields; without one they open our number pad.
  bool hasKeyboard = false;
};

// A collider tap: the pointer phase and event, sent to a hook that casts it into the world.
using WorldPointerHook = std::function<void(PointerPhase phase, PointerEventData& e)>;

// Reads the frame's pointer events (platform/input: add the event system after the input
// module) plus those injected here, and draws the canvases as the renderer's overlay.
class EventSystem final : public EngineModule, public OverlayPass {
 public:
  explicit EventSystem(const EventSystemDef& def = {});
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The most recently created live event system, or null.
  static EventSystem* Current();

  // Queues a pointer event for the next PreUpdate, beside the input module's stream (tests).
  void Inject(const PointerEvent& e) { queue_.push_back(e); }
  // Whether PreUpdate also takes Input::FrameEvents() (on by default).
  void SetReadsInput(bool reads) { readsInput_ = reads; }
  // Collider taps: every press, move while pressed and release also goes, whatever the
  // interface did with it, to this hook. The default casts a ray from the main camera into the
  // physics world and sends down / begin drag / drag / end drag / up / click to the first
  // collider's object (or its nearest handling parent). Null switches collider taps off.
  void SetWorldPointerHook(WorldPointerHook hook) { worldHook_ = std::move(hook); }

  void PreUpdate() override;
  void Render() override;

  // Elements under a screen point, topmost first. Fills `out` (cleared); returns the count.
  int RaycastAll(const Vector2& screen, std::vector<RaycastHit2D>& out) const;
  GameObject* RaycastTop(const Vector2& screen) const;
  // [Units: px] the distance a touch travels before it counts as a drag.
  float DragThreshold() const;
  bool IsPointerOverGameObject(int pointerId = 0) const;
  bool IsPointerPressed(int pointerId = 0) const;
  bool WantsNumberPad() const { return !def_.hasKeyboard; }

  // Focus for keyboard text (input fields).
  GameObject* Selected() const { return selected_.Get(); }
  void SetSelected(GameObject* go);
  void SubmitText(const std::string& typed);
  void SubmitBackspace();
  void SubmitEnter();
  // Called when a text field gains (true) or loses focus, so the platform can open its keyboard.
  std::function<void(bool)> onTextInputWanted;

  // The draw list of every canvas for a framebuffer.
  const UiDrawList& BuildDrawList(int framebufferWidth, int framebufferHeight);
  // Draws as an overlay of `renderer` (null: detaches). With a GL renderer the interface is
  // drawn by our GL backend; with the null renderer nothing is drawn.
  void AttachToRenderer(Renderer* renderer);
  // The overlay pass: draws every canvas into the bound framebuffer.
  void DrawOverlay(int framebufferWidth, int framebufferHeight) override;

 private:
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
    Vector2 last{0};
  };
  void Process(const PointerEvent& s);
  void TypeKeys();
  void Press(PointerState& p);
  void MoveWhilePressed(PointerState& p);
  void Release(PointerState& p, bool cancelled);

  EventSystemDef def_;
  std::vector<PointerEvent> queue_;
  std::vector<PointerEvent> scratch_;
  bool readsInput_ = true;
  WorldPointerHook worldHook_;
  std::unordered_map<int, PointerState> pointers_;
  Renderer* overlayOf_ = nullptr;
  Ref<GameObject> selected_;
  std::unique_ptr<UiDrawList> drawList_;
  std::unique_ptr<UiRenderer> gl_;
  bool registered_ = false;
  Engine* engine_ = nullptr;
  friend std::unique_ptr<EventSystem> CreateEventSystem(const EventSystemDef& def);
};

// A new event system, added to the running engine's modules (removed again when destroyed) and
// to the current renderer's overlays.
std::unique_ptr<EventSystem> CreateEventSystem(const EventSystemDef& def = {});

// Registers the component types above for data files.
void RegisterUiComponents();

// ---- template implementations ----
template <class I>
GameObject* ExecuteEvents::GetEventHandler(GameObject* go) {
  for (GameObject* g = go; g; g = g->transform()->Parent() ? g->transform()->Parent()->gameObject() : nullptr) {
    for (auto& c : g->Components())
      if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return g;
  }
  return nullptr;
}

template <class I>
bool ExecuteEvents::Execute(GameObject* go, const std::function<void(I&)>& fn) {
  if (!go) return false;
  Ref<GameObject> keep(go);
  // A handler may add or remove components; collect handles first.
  std::vector<Ref<Component>> targets;
  for (auto& c : go->Components())
    if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
  for (auto& t : targets) {
    Component* c = t.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    fn(*dynamic_cast<I*>(c));
  }
  return !targets.empty();
}

}  // namespace engine
