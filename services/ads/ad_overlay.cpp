/*
 * Draws the local ad network's ads from interface objects built in code. ShowAd builds the object
 * tree on demand, then fills in and switches on the panel for the format. HideAd and
 * UpdateCountdown work on an existing tree and do nothing without one, with root_ standing for the
 * whole tree in that test. Taps travel the other way: the button callbacks call the network
 * object, which this class holds by reference.
 */
#include "services/ads/ad_overlay.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/object/game_object.h"
#include "platform/ui/ui.h"

namespace services {

using engine::GameObject;
using engine::Vector2;
using engine::Vector4;

namespace {

// Anchors are fractions of the parent. With equal anchors `size` is the object's own size in
// canvas units; on an axis where the anchors span the parent it is added to the parent's extent,
// so anchors 0 to 1 with size 0 fill it. `position` places the pivot relative to the anchors.
GameObject* Element(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                    Vector2 position = {0, 0}, Vector2 pivot = {0.5f, 0.5f}) {
  auto* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->AnchorMin = anchorMin;
  rt->AnchorMax = anchorMax;
  rt->SizeDelta = size;
  rt->AnchoredPosition = position;
  rt->Pivot = pivot;
  return go;
}

// Returns the image so that a caller can adjust it further, as Build does to stop the card's band
// taking touches.
engine::Image* Fill(GameObject* go, Vector4 color, float corner = 0) {
  auto* img = go->AddComponent<engine::Image>();
  img->Color = color;
  img->CornerRadius = corner;
  return img;
}

// One anchor serves as both minimum and maximum, so the text box keeps its fixed size and is
// centred on that point of the parent. Build passes an empty text for the labels that ShowAd and
// UpdateCountdown fill in later.
engine::Text* Label(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 size, int fontSize,
                    Vector4 color, const std::string& text) {
  auto* go = Element(name, parent, anchor, anchor, size);
  auto* t = go->AddComponent<engine::Text>();
  t->FontSize = fontSize;
  t->Color = color;
  t->Alignment = engine::TextAnchor::MiddleCenter;
  t->SetText(text);
  return t;
}

// The callback runs long after this returns, so whatever it captures must still exist whenever the
// button can be pressed.
void Clickable(GameObject* go, std::function<void()> fn) {
  auto* b = go->AddComponent<engine::Button>();
  b->Transition = engine::ButtonTransition::None;
  b->AddListener(std::move(fn));
}

constexpr Vector4 kInk{0.12f, 0.12f, 0.16f, 1};
constexpr Vector4 kAccent{1.0f, 0.55f, 0.1f, 1};

}  // namespace

AdOverlay::~AdOverlay() {
  // At shutdown the engine may be gone before this object; then there is nothing left to ask for a
  // destroy. Otherwise the root goes, and with it the buttons whose callbacks hold `this`.
  if (!engine::Engine::Exists()) return;
  if (auto* root = root_.Get()) engine::Destroy(root);
}

void AdOverlay::Build() {
  // ShowAd calls this for each ad, so an existing tree is kept as it is.
  if (root_) return;
  // The canvas and its parts live on the persistent scene so a level reload mid-ad keeps them.
  GameObject* root = Element("AdOverlay", nullptr, {0, 0}, {1, 1}, {0, 0});
  root->AddComponent<engine::Canvas>()->SortOrder = kSortOrder;
  auto* scaler = root->AddComponent<engine::CanvasScaler>();
  scaler->ReferenceResolution = {1080, 1920};
  engine::DontDestroyOnLoad(root);
  root_ = root;

  // Full screen: a backdrop that swallows every touch meant for the game below.
  GameObject* fs = Element("Fullscreen", root, {0, 0}, {1, 1}, {0, 0});
  Fill(fs, {0, 0, 0, 0.85f});
  GameObject* card = Element("Card", fs, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 1300});
  Fill(card, {0.98f, 0.96f, 0.9f, 1}, 48);
  Clickable(card, [this] { network_.Click(); });
  GameObject* band = Element("Band", card, {0, 1}, {1, 1}, {0, 220}, {0, 0}, {0.5f, 1});
  // The band covers the top of the card; with touches off, a tap there still reaches the card's
  // click.
  Fill(band, kAccent, 48)->RaycastTarget = false;
  title_ = Label(card, "Title", {0.5f, 0.9f}, {820, 160}, 64, {1, 1, 1, 1}, "");
  Label(card, "Tag", {0.5f, 0.55f}, {820, 300}, 96, kInk, "Your game here");
  hint_ = Label(card, "Hint", {0.5f, 0.3f}, {820, 120}, 40, kInk, "");
  countdown_ = Label(card, "Countdown", {0.5f, 0.12f}, {820, 140}, 72, kAccent, "");
  // Pivot and anchor are both the top right corner, so the offset leaves 40 units to the right
  // edge and 120 to the top. As a child of the backdrop, not of the card, the button is hidden
  // with the panel and lies outside the card's click.
  GameObject* close = Element("Close", fs, {1, 1}, {1, 1}, {140, 140}, {-40, -120}, {1, 1});
  // A radius of 70 is half of the 140 side, which makes the button round.
  Fill(close, {1, 1, 1, 0.95f}, 70);
  Label(close, "X", {0.5f, 0.5f}, {140, 140}, 72, kInk, "X");
  Clickable(close, [this] { network_.PressClose(); });
  close_ = close;
  fs->SetActive(false);
  fullscreen_ = fs;

  // Banner: a 320x50 strip at the bottom, full width. At the reference width of 1080 canvas
  // units one dp is 3 units.
  GameObject* banner = Element("Banner", root, {0, 0}, {1, 0}, {0, 150}, {0, 0}, {0.5f, 0});
  Fill(banner, {1, 1, 1, 1});
  Label(banner, "Text", {0.5f, 0.5f}, {1000, 140}, 44, kInk, "Ad  |  Survival tips every day");
  Clickable(banner, [this] { network_.Click(); });
  banner->SetActive(false);
  banner_ = banner;

  // Medium rectangle: 300x250 dp at the bottom centre.
  GameObject* mrec = Element("MRec", root, {0.5f, 0}, {0.5f, 0}, {900, 750}, {0, 60}, {0.5f, 0});
  // At 3 units per dp the 900 by 750 box is 300 by 250 dp; its bottom edge sits 60 units above the
  // screen's.
  Fill(mrec, {1, 1, 1, 1}, 24);
  Label(mrec, "Text", {0.5f, 0.6f}, {860, 300}, 64, kInk, "Ad");
  Label(mrec, "Sub", {0.5f, 0.3f}, {860, 160}, 40, kAccent, "Tap to find out more");
  Clickable(mrec, [this] { network_.Click(); });
  mrec->SetActive(false);
  mrec_ = mrec;
}

void AdOverlay::ShowAd(engine::AdFormat format, const engine::AdInfo& info) {
  Build();
  switch (format) {
    case engine::AdFormat::Banner: banner_.Get()->SetActive(true); return;
    case engine::AdFormat::MRec: mrec_.Get()->SetActive(true); return;
    // Every format other than the two strips shares the full-screen card set up below.
    default: break;
  }
  const bool rewarded = format == engine::AdFormat::Rewarded;
  title_.Get()->SetText(fmt::format("{}  -  {}", info.NetworkName, rewarded ? "Rewarded video" : "Advertisement"));
  hint_.Get()->SetText(rewarded ? "Watch to the end to earn your reward" : "");
  // The card is reused, so the last ad's countdown and close button are cleared before it appears.
  // UpdateCountdown brings the button back once closing is allowed.
  countdown_.Get()->SetText("");
  close_.Get()->SetActive(false);
  fullscreen_.Get()->SetActive(true);
  // Over the banner and the MREC, which may stay up beneath it.
  fullscreen_.Get()->transform()->SetAsLastSibling();
}

void AdOverlay::HideAd(engine::AdFormat format) {
  if (!root_) return;
  switch (format) {
    case engine::AdFormat::Banner: banner_.Get()->SetActive(false); return;
    case engine::AdFormat::MRec: mrec_.Get()->SetActive(false); return;
    default: fullscreen_.Get()->SetActive(false); return;
  }
}

void AdOverlay::UpdateCountdown(engine::AdFormat format, float remaining, bool closeAllowed) {
  if (!root_) return;
  // Rounding up keeps a started second on show: 4.2 s left reads 5, and 0 appears once no time is
  // left. A rewarded ad then drops the "Reward in" wording and shows the bare number.
  const int seconds = static_cast<int>(std::ceil(remaining));
  const bool rewarded = format == engine::AdFormat::Rewarded;
  countdown_.Get()->SetText(rewarded && remaining > 0 ? fmt::format("Reward in {}", seconds)
                                                      : fmt::format("{}", seconds));
  close_.Get()->SetActive(closeAllowed);
}

}  // namespace services
