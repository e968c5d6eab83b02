/*
 * Sells and unlocks the catalogue's skins and headsets through tiles, and dresses a model in what
 * the saved data says is worn. A click on a tile first changes the catalogue or the saved data; a
 * refresh then reads both back and redraws tiles, prices and model, so tiles hold no progress of
 * their own. Show builds the tiles and may borrow the home screen's character, which Hide gives
 * back. The starting-skin offer at the end uses the same helpers for saved data and rewarded
 * videos.
 */
#include "ui/shop.h"

#include "ui/game_ui_controller.h"

#include <algorithm>
#include <cmath>

#include "core/constants.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/sound_controller.h"
#include "core/stage_links.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/object/scene.h"
#include "platform/render/camera.h"
#include "platform/storage/settings_store.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"

namespace ui {

namespace {

// Points straight into the data controller's live data, so writes through it change the real
// balance and worn ids. Null without a controller, which callers have to check.
core::GameData* SavedData() {
  core::DataController* d = core::DataController::Instance();
  return d ? &d->Data : nullptr;
}
void Save() {
  if (core::DataController* d = core::DataController::Instance()) d->SaveData();
}
// Without saved data the balance counts as 0, so anything with a price above 0 is shown as too
// expensive.
int Balance() {
  const core::GameData* d = SavedData();
  return d ? d->Coin : 0;
}
int SavedLevel() {
  const core::GameData* d = SavedData();
  return d ? d->LevelIndex : 0;
}
void LogEvent(const std::string& name, const std::string& param = "", const std::string& value = "") {
  if (core::StageAnalytics* a = core::StageAnalytics::Current()) a->LogCustomEvent(name, param, value);
}
// The reward callback is what grants the unlock. With a controller it is handed over; without one
// it runs at once if ForTesting is set, and is otherwise dropped, so nothing is unlocked.
void ShowVideo(std::function<void()> reward) {
  if (core::GlobalController* g = core::GlobalController::Instance()) {
    g->ShowRewardedVideo(std::move(reward));
  } else if (core::GlobalController::ForTesting && reward) {
    reward();
  }
}
// Accepts null, so optional parts of a template can be left out. Comparing first avoids switching
// an object to the state it already has.
void SetShown(engine::GameObject* go, bool shown) {
  if (go && go->ActiveSelf() != shown) go->SetActive(shown);
}
template <class T>
void SetShown(const engine::Ref<T>& c, bool shown) {
  if (T* p = c.Get()) SetShown(p->gameObject(), shown);
}
// The screen manager lives in this layer but is found by its registered name, so the shop
// works (and is tested) with or without it.
void CallScreenManager(const std::string& method) {
  // Each step of the lookup may fail: the type may not be registered, the method not listed, or no
  // live object may carry the component. In all three cases the call does nothing.
  const engine::ComponentType* type = engine::ComponentRegistry::Find("GameUIController");
  if (!type) return;
  const engine::ComponentType::Method* m = type->FindMethod(method);
  if (!m) return;
  engine::Component* found = nullptr;
  engine::ForEachLiveObject([&](engine::GameObject* go) {
    for (auto& c : go->Components())
      if (&c->Type() == type) found = c.get();
    return found == nullptr;
  });
  if (found) (*m)(*found, engine::CallArg{});
}
}  // namespace

// ------------------------------------------------------------------------------------------
// ShopItem

void ShopItem::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("avatar", avatar);
  v("btnWatchAds", btnWatchAds);
  v("btnUse", btnUse);
  v("select", select);
  v("txtUC", txtUC);
  v("btnPurchase", btnPurchase);
  v("btnPurchaseCanvasGroup", btnPurchaseCanvasGroup);
  v("txtCost", txtCost);
  v("txtUnlockAtLevel", txtUnlockAtLevel);
  v("itemType", type);  // "type" names the component in data
}

void ShopItem::Methods(engine::MethodTable<ShopItem>& m) {
  m.Add("OnSelect", &ShopItem::OnSelect);
  m.Add("OnUse", &ShopItem::OnUse);
  m.Add("OnPurchase", &ShopItem::OnPurchase);
  m.Add("WatchAds", &ShopItem::WatchAds);
}

// Listeners hold a Ref and test it before use, so a click that arrives after the tile is destroyed
// does nothing.
void ShopItem::Awake() {
  // The tile's own buttons are wired here so every copy answers for itself.
  engine::Ref<ShopItem> self(this);
  if (engine::Button* b = btnPurchase.Get()) b->AddListener([self] { if (self) self->OnPurchase(); });
  if (engine::Button* b = btnWatchAds.Get()) b->AddListener([self] { if (self) self->WatchAds(); });
  if (engine::Button* b = btnUse.Get()) b->AddListener([self] { if (self) self->OnUse(); });
  if (engine::Button* b = GetComponent<engine::Button>()) b->AddListener([self] { if (self) self->OnSelect(); });
}

// Places the two buttons around the purchase button's own spot. With a kept width of 208, half is
// (208 - 8) / 2 = 100, and the centres move (100 + 8) / 2 = 54 to either side, purchase right and
// video left, which leaves the gap of 8 between them.
void ShopItem::ArrangeButtons(bool both) {
  // Both ways to unlock share the tile's button row; alone, each takes the whole row.
  auto* buy = btnPurchase ? btnPurchase->GetComponent<engine::RectTransform>() : nullptr;
  auto* video = btnWatchAds ? btnWatchAds->GetComponent<engine::RectTransform>() : nullptr;
  if (!buy || !video) return;
  if (!restKept_) {  // the layout the template gave them, taken before the first change
    restKept_ = true;
    buySize_ = buy->SizeDelta;
    buyPos_ = buy->AnchoredPosition;
    videoSize_ = video->SizeDelta;
    videoPos_ = video->AnchoredPosition;
  }
  // SetUp runs again on every refresh, so sizes are worked out from the kept layout. Halving the
  // current size instead would shrink the buttons a little more each time.
  if (!both) {
    buy->SizeDelta = buySize_;
    buy->AnchoredPosition = buyPos_;
    video->SizeDelta = videoSize_;
    video->AnchoredPosition = videoPos_;
    return;
  }
  const float gap = 8;
  const float half = (buySize_.x - gap) / 2;
  buy->SizeDelta = {half, buySize_.y};
  buy->AnchoredPosition = {buyPos_.x + (half + gap) / 2, buyPos_.y};
  video->SizeDelta = {half, buySize_.y};
  video->AnchoredPosition = {buyPos_.x - (half + gap) / 2, buyPos_.y};
}

// Null until SetUp has given the tile an id, and also without a catalogue. The item type decides
// which list is searched, so id_ and type have to be set together.
core::ShopItemData* ShopItem::Data() const {
  core::AssetController* cat = core::AssetController::Instance();
  if (!cat || id_ < 0) return nullptr;
  return type == core::ItemType::Headset ? cat->FindHeadset(id_) : cat->FindSkin(id_);
}

// With UCTotal 5, UCCurrent 2 and ValueInCoin 100 the price is (5 - 2) x 100 = 300, so videos
// already watched make the item cheaper. With ValueInCoin 0 the price is UCTotal itself, here 5.
int ShopItem::Price(const core::ShopItemData& data) {
  return data.ValueInCoin > 0 ? (data.UCTotal - data.UCCurrent()) * data.ValueInCoin : data.UCTotal;
}

// Asks the saved data rather than the marker, so the answer follows the worn id even before the
// tile is redrawn.
bool ShopItem::IsSelectedType() const {
  const core::GameData* d = SavedData();
  if (!d) return false;
  return id_ == (type == core::ItemType::Headset ? d->HeadsetID : d->SkinID);
}

// Redraws the whole tile from the entry and the saved data. The id and type are stored first
// because IsSelectedType, called further down, compares them with the saved ids.
void ShopItem::SetUp(const core::ShopItemData& data, Shop* owner) {
  id_ = data.ID;
  type = data.Type;
  shop_ = owner;
  if (engine::Image* img = avatar.Get()) img->SetSprite(data.AvatarSprite.path);

  const bool unlocked = data.IsUnlocked();
  const int level = SavedLevel();
  const bool reached = level >= data.LevelLimit;
  const bool video = data.UnlockBy == core::UnlockConditions::VideoReward;
  // A video item that also has a coin value gets both buttons, which is the case ArrangeButtons
  // splits the row for.
  const bool buyable = data.UnlockBy == core::UnlockConditions::Coin || (video && data.ValueInCoin > 0);
  const bool showBuy = !unlocked && reached && buyable;
  const bool showVideo = video && !unlocked && reached;
  SetShown(btnPurchase, showBuy);
  SetShown(btnWatchAds, showVideo);
  ArrangeButtons(showBuy && showVideo);
  const bool selected = IsSelectedType();
  // An unlocked tile shows either the use button or the worn marker, and a locked tile shows
  // neither.
  SetShown(btnUse, unlocked && !selected);
  SetShown(select.Get(), unlocked && selected);
  SetShown(txtUC, video && !unlocked);
  // Counts down the videos still needed: with UCTotal 3 and UCCurrent 1 the label reads 2.
  if (engine::Text* t = txtUC.Get()) t->SetText(std::to_string(data.UCTotal - data.UCCurrent()));

  const int price = Price(data);
  if (engine::Text* t = txtCost.Get()) t->SetText(std::to_string(price));

  // With LevelLimit 10 and saved level 7 the tile shows the level notice, and both unlock buttons
  // stay hidden because the level is not reached. At level 10 the notice goes and the buttons can
  // appear. A limit of 0 gives no notice.
  const bool levelLocked = data.LevelLimit > 0 && !unlocked && level < data.LevelLimit;
  SetShown(txtUnlockAtLevel, levelLocked);
  if (engine::Text* t = txtUnlockAtLevel.Get(); t && levelLocked)
    t->SetText("UNLOCK AT\n<size=60>Lv." + std::to_string(data.LevelLimit) + "</size>");

  // Depends on the balance, so tiles have to be refreshed whenever coins change; CollectCoin does
  // this.
  const bool affordable = Balance() >= price;
  if (engine::CanvasGroup* g = btnPurchaseCanvasGroup.Get()) {
    g->SetAlpha(affordable ? 1.0f : 0.5f);
    g->SetInteractable(affordable);
  }
  if (engine::Text* t = txtCost.Get(); t && data.ValueInCoin > 0) t->Color = {1, 1, 1, affordable ? 1.0f : 0.2f};
  if (engine::Button* b = btnPurchase.Get()) b->SetInteractable(affordable);
}

// Looks the entry up again, so progress changed elsewhere since the last SetUp is picked up. A
// tile without an entry keeps its look, but the model is still updated.
void ShopItem::Refresh() {
  if (const core::ShopItemData* d = Data()) SetUp(*d, shop_.Get());
  if (Shop* s = shop_.Get()) s->UpdateManequine();
}

// Choosing an unlocked tile wears and saves the item. A locked tile becomes the shop's current one
// too, but leaves the saved ids alone.
void ShopItem::OnSelect() {
  core::ShopItemData* data = Data();
  if (!data) return;
  const bool unlocked = data->IsUnlocked();
  if (unlocked) {
    // This test has to come before the id is written below; afterwards the item would already
    // count as selected and the celebration would not play.
    if (!IsSelectedType())
      if (Shop* s = shop_.Get()) s->OnNewAsset();
    // The conditional yields the field itself, not a copy, so the assignment writes to HeadsetID
    // or SkinID directly.
    if (core::GameData* d = SavedData()) (type == core::ItemType::Headset ? d->HeadsetID : d->SkinID) = id_;
    Save();
  }
  if (Shop* s = shop_.Get()) {
    // A reference to the shop's field, so assigning to it below changes the shop's current tile.
    engine::Ref<ShopItem>& current = type == core::ItemType::Headset ? s->CurrentHeadsetItem : s->CurrentSkinItem;
    // The old tile redraws itself from the saved ids, so the new id must already be stored by now,
    // or the old tile would mark itself as worn again.
    if (ShopItem* old = current.Get(); old && old != this) old->OnDeselect();
    current = this;
  }
  SetShown(select.Get(), true);
  // A new saved selection moves the marker on every tile, not only on the last current one.
  Shop* s = shop_.Get();
  if (unlocked && s) s->Refresh();
  else Refresh();
}

void ShopItem::OnDeselect() {
  SetShown(select.Get(), false);
  Refresh();
}

// Takes the coins, records the item as fully unlocked, then selects it. A refused purchase returns
// before anything has changed.
void ShopItem::OnPurchase() {
  core::ShopItemData* data = Data();
  if (!data) return;
  // Taken once before the unlock, because the price depends on the progress that the unlock
  // changes.
  const int price = Price(*data);
  Shop* s = shop_.Get();
  if (Balance() < price) {
    if (s) s->OnNotEnoughCoin();
    else engine::LogError("Not enough coin");
    return;
  }
  // With a shop, the negative amount also animates the label, saves and refreshes the tiles.
  // Without one, only the balance in memory changes here.
  if (s) s->CollectCoin(-price);
  else if (core::GameData* d = SavedData()) d->Coin -= price;
  core::AssetController* cat = core::AssetController::Instance();
  const std::string id = std::to_string(id_);
  if (type == core::ItemType::Headset) {
    // The update calls take the id less one, while the lookups in Data take the id itself. Passing
    // UCTotal as the progress completes the item in one step.
    if (cat) cat->UpdateHeadsetItemUC(id_ - 1, data->UCTotal, true);
    LogEvent("headset_unlock_coin_" + id);
  } else {
    if (cat) cat->UpdateSkinItemUC(id_ - 1, data->UCTotal, true);
    LogEvent("costume_unlock_coin_" + id);
  }
  // Must follow the unlock, since OnSelect wears and saves only what it finds unlocked.
  OnSelect();
  if (s) {
    s->Refresh();
    s->OnNewAsset();
  }
}

// The reward may come after the shop has rebuilt its tiles, so the callback checks that this tile
// still exists.
void ShopItem::WatchAds() {
  engine::Ref<ShopItem> self(this);
  ShowVideo([self] {
    if (self) self->OnWatchAds();
  });
}

// Adds one step of progress per reward. With UCTotal 3 the first two rewards only redraw the tile;
// the third brings the count to 3 and goes on to select the item.
void ShopItem::OnWatchAds() {
  core::ShopItemData* data = Data();
  if (!data) return;
  const int value = data->UCCurrent() + 1;
  data->SetUCCurrent(value);
  if (core::AssetController* cat = core::AssetController::Instance()) {
    if (type == core::ItemType::Headset) cat->UpdateHeadsetItemUC(id_ - 1, value, true);
    else cat->UpdateSkinItemUC(id_ - 1, value, true);
  }
  if (data->UCCurrent() < data->UCTotal) {
    Refresh();
    return;
  }
  OnSelect();
  if (Shop* s = shop_.Get()) {
    s->Refresh();
    s->OnNewAsset();
  }
  LogEvent(std::string(type == core::ItemType::Headset ? "headset" : "costume") + "_unlock_ads_" +
           std::to_string(id_));
}

// ------------------------------------------------------------------------------------------
// Shop

void Shop::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("shopItemTemplate", shopItemTemplate);
  v("canvasGroup", canvasGroup);
  v("grids", grids);
  v("scrolls", scrolls);
  v("tabCanvasGroups", tabCanvasGroups);
  v("tabContents", tabContents);
  v("manequine", manequine);
  v("eConfetti", eConfetti);
  v("txtCoin", txtCoin);
  v("sfxNewAsset", sfxNewAsset);
  v("rows", rows);
  v("tileSize", tileSize);
  v("spacing", spacing);
  v("manequineViewport", manequineViewport);
  v("manequineSpin", manequineSpin);
}

void Shop::Methods(engine::MethodTable<Shop>& m) {
  m.Add("Show", &Shop::Show);
  m.Add("Hide", &Shop::Hide);
  m.Add("OnTabSelect", &Shop::OnTabSelect);
  m.Add("Refresh", &Shop::Refresh);
  m.Add("CollectCoin", &Shop::CollectCoin);
  m.Add("ShowStartingOffer", &Shop::ShowStartingOffer);
}

Shop* Shop::Find() { return engine::GameObject::FindObjectOfType<Shop>(true); }

void Shop::OnEnable() {
  // Tiles are made under this panel's own children, which must not change while the panel is
  // still being switched on: the build waits until the switch is over (Show, or this frame's Update).
  pendingSetUp_ = true;
}

// Builds at most once per request. The flag is cleared before the work starts, and both Show and
// Update come through here, so whichever runs first does the build.
void Shop::BuildIfSwitchedOn() {
  if (!pendingSetUp_) return;
  pendingSetUp_ = false;
  SetUp();
  OnTabSelect(0);
  PlaceManequine();
  UpdateManequine();
}

void Shop::Update() {
  // Only a visible panel needs tiles: a shop switched on with the scene waits for Show.
  engine::GameObject* panel = canvasGroup ? canvasGroup->gameObject() : gameObject();
  if (panel->ActiveInHierarchy()) BuildIfSwitchedOn();
  // Only a model under this shop is turned; a character borrowed from the home screen is left as
  // it stands. At 30 degrees per second a full turn takes 12 seconds.
  if (core::CharacterLiveAssetController* m = manequine.Get(); m && manequineSpin != 0 && m->transform()->IsChildOf(transform()))
    m->transform()->Rotate({0, manequineSpin * engine::Time::DeltaTime(), 0}, engine::Space::World);
}

void Shop::PlaceManequine() {
  core::CharacterLiveAssetController* m = manequine.Get();
  if (m && !m->transform()->IsChildOf(transform())) return;  // someone else's model keeps its place
  engine::Camera* cam = engine::Camera::main();
  if (!m || !cam) return;
  const engine::Vector4 px = cam->PixelRect();
  // Turns viewport fractions into pixels: in a view 1080 wide starting at 0, x 0.5 gives pixel
  // 540. The third value goes through unchanged as the distance.
  const engine::Vector3 feet = cam->ScreenToWorldPoint(
      {px.x + manequineViewport.x * px.z, px.y + manequineViewport.y * px.w, manequineViewport.z});
  engine::Vector3 toCam = cam->transform()->Position() - feet;
  // Dropping the height keeps the model upright when the camera looks from above or below.
  toCam.y = 0;
  m->transform()->SetPosition(feet);
  // A camera straight above the feet leaves almost no horizontal direction, and normalizing a zero
  // vector gives no usable result, so the model keeps its facing.
  if (glm::length(toCam) > 1e-4f) m->transform()->SetForward(glm::normalize(toCam));
}

// Fills column by column. With 2 rows, 5 tiles need (5 + 1) / 2 = 3 columns, and the tile with
// index 3 lands in column 1, row 1. With tiles of 300 x 380 and spacing 24 that is x = 24 + 324 =
// 348 and y = -(24 + 404) = -428.
void Shop::Layout(engine::RectTransform* grid, int count) {
  if (!grid) return;
  // A row count of 0 or less from the data would otherwise end in a division by zero below.
  const int perColumn = std::max(1, rows);
  const int columns = (count + perColumn - 1) / perColumn;
  int i = 0;
  for (engine::Transform* child : grid->transform()->Children()) {
    auto* rt = child->gameObject()->GetComponent<engine::RectTransform>();
    // Old tiles marked for destruction by SetUp may still be among the children. Skipping them
    // without counting lets the new tiles start at the first cell.
    if (!rt || child->gameObject()->IsDestroying()) continue;
    const int col = i / perColumn, row = i % perColumn;
    rt->AnchorMin = rt->AnchorMax = {0, 1};
    rt->Pivot = {0, 1};
    rt->SizeDelta = tileSize;
    rt->AnchoredPosition = {spacing.x + col * (tileSize.x + spacing.x), -(spacing.y + row * (tileSize.y + spacing.y))};
    ++i;
  }
  // The strip is as wide as its tiles, so the scroll view knows how far it goes.
  grid->AnchorMin = {0, 0};
  grid->AnchorMax = {0, 1};
  grid->Pivot = {0, 1};
  // Three columns of 300 with spacing 24 give 24 + 3 x 324 = 996, which includes a margin on both
  // ends.
  grid->SizeDelta = {spacing.x + columns * (tileSize.x + spacing.x), 0};
}

// Replaces all tiles with new ones made from the catalogue. Without a template or catalogue the
// lists stay empty, but the coin label is still set.
void Shop::SetUp() {
  for (auto& g : grids)
    if (engine::RectTransform* rt = g.Get())
      for (engine::Transform* child : rt->transform()->Children()) engine::Destroy(child->gameObject());
  listSkinItems.clear();
  listHeadsetItems.clear();
  core::AssetController* cat = core::AssetController::Instance();
  ShopItem* tpl = shopItemTemplate.Get();
  const core::GameData* d = SavedData();
  if (!cat || !tpl) {
    if (!tpl) engine::LogError("shop '{}': no tile template; the shop shows no items", name());
  } else {
    auto build = [&](std::vector<core::ShopItemData>& entries, size_t gridIndex, std::vector<engine::Ref<ShopItem>>& list,
                     int selectedId, engine::Ref<ShopItem>& current) {
      // A missing container costs only its own list; the other tab is still built.
      engine::Transform* parent = gridIndex < grids.size() && grids[gridIndex] ? grids[gridIndex]->transform() : nullptr;
      if (!parent) {
        engine::LogError("shop '{}': tile container {} is missing", name(), gridIndex);
        return;
      }
      for (core::ShopItemData& entry : entries) {
        ShopItem* tile = engine::Instantiate(tpl, parent);
        if (!tile) continue;
        // The template may itself be switched off, so each copy is switched on explicitly.
        tile->gameObject()->SetActive(true);
        tile->SetUp(entry, this);
        if (entry.ID == selectedId) current = tile;
        list.emplace_back(tile);
      }
      Layout(grids[gridIndex].Get(), static_cast<int>(list.size()));
    };
    build(cat->ListHeadsetItemData, 1, listHeadsetItems, d ? d->HeadsetID : 0, CurrentHeadsetItem);
    build(cat->ListSkinItemData, 0, listSkinItems, d ? d->SkinID : 0, CurrentSkinItem);
  }
  if (engine::Text* t = txtCoin.Get()) t->SetText(std::to_string(Balance()));
  StartCoroutine("CoReposition", CoReposition());
}

// Lights the chosen tab and shows its content. An index that matches no tab dims them all and
// hides every content panel.
void Shop::OnTabSelect(int index) {
  for (size_t i = 0; i < tabCanvasGroups.size(); ++i)
    if (engine::CanvasGroup* g = tabCanvasGroups[i].Get()) g->SetAlpha(static_cast<int>(i) == index ? 1.0f : 0.5f);
  for (size_t i = 0; i < tabContents.size(); ++i) SetShown(tabContents[i].Get(), static_cast<int>(i) == index);
  if (IsActiveAndEnabled()) StartCoroutine("CoReposition", CoReposition());
}

engine::Routine Shop::CoReposition() {
  co_await engine::NextFrame{};
  for (auto& s : scrolls) {
    // The tween goes on after this loop has ended, so its callback holds its own reference and
    // checks it at each step.
    engine::Ref<engine::ScrollRect> scroll = s;
    if (!scroll) continue;
    engine::Tweens::Value(gameObject(), scroll->HorizontalNormalizedPosition(), 0, 0.4f, [scroll](float x) {
      if (scroll) scroll->SetHorizontalNormalizedPosition(x);
    });
  }
}

// The skin is applied only when it differs from the one shown, since every tile's refresh ends up
// here. The headset is applied on each call, after the skin.
void Shop::UpdateManequine() {
  core::CharacterLiveAssetController* m = manequine.Get();
  const core::GameData* d = SavedData();
  if (!m || !d) return;
  if (m->ShownSkin() != d->SkinID) m->ApplySkin(d->SkinID);
  m->ApplyHeadset(d->HeadsetID);
}

// Opens in a fixed order: switch on, build, borrow the home character, then place and dress the
// model that was finally chosen.
void Shop::Show() {
  engine::GameObject* panel = canvasGroup ? canvasGroup->gameObject() : gameObject();
  panel->SetActive(true);
  // The panel may be a different object from the one carrying this component, so both have to end
  // up active.
  if (!gameObject()->ActiveInHierarchy()) gameObject()->SetActive(true);
  pendingSetUp_ = true;  // every opening shows the catalogue afresh
  BuildIfSwitchedOn();
  // On the home screen the podium's character is the preview, with the home buttons out of the
  // way; elsewhere the shop's own model stands in front of the camera.
  if (GameUIController* home = GameUIController::Instance()) {
    if (engine::CanvasGroup* start = home->startUI.Get()) {
      // Remembered so that Hide can bring back exactly what was hidden here.
      homeUI_ = start;
      start->SetAlpha(0);
      start->SetBlocksRaycasts(false);
    }
    // The second test matters when Show runs twice without Hide: the podium character is already
    // in use then, and storing it as the shop's own model would lose the real one.
    if (core::CharacterLiveAssetController* podium = home->avatarCharacter.Get(); podium && podium != manequine.Get()) {
      if (core::CharacterLiveAssetController* own = manequine.Get()) {
        ownManequine_ = own;
        own->gameObject()->SetActive(false);
      }
      manequine = podium;
    }
  }
  PlaceManequine();  // the camera may have moved since the shop was built
  UpdateManequine();
  if (engine::CanvasGroup* g = canvasGroup.Get()) {
    engine::Ref<engine::CanvasGroup> group = g;
    engine::Tweens::Value(gameObject(), g->Alpha, 1, 0.02f, [group](float a) {
      if (group) group->SetAlpha(a);
    });
    // Input is enabled at once rather than after the fade, undoing what Hide switched off.
    g->SetInteractable(true);
    g->SetBlocksRaycasts(true);
  }
  Refresh();
  if (core::GlobalController* gc = core::GlobalController::Instance()) gc->ShowMREC();
}

void Shop::Hide() {
  engine::GameObject* panel = canvasGroup ? canvasGroup->gameObject() : gameObject();
  if (engine::CanvasGroup* g = canvasGroup.Get()) {
    g->SetInteractable(false);
    g->SetBlocksRaycasts(false);
  }
  panel->SetActive(false);
  if (engine::CanvasGroup* start = homeUI_.Get()) {
    start->SetAlpha(1);
    start->SetBlocksRaycasts(true);
  }
  homeUI_.Reset();
  // Set only if Show swapped models, so a shop that kept its own model is left alone.
  if (ownManequine_) {
    manequine = ownManequine_;
    ownManequine_.Reset();
  }
  if (core::GlobalController* gc = core::GlobalController::Instance()) gc->ShowBanner();
  CallScreenManager("RefreshShopAvatar");
}

// Also used for spending, with a negative value: from 500 coins, -200 makes the label count from
// 500 to 300. The old balance is read first because the label needs both ends.
void Shop::CollectCoin(int value) {
  const int balance = Balance();
  CallScreenManager("RefreshCoin");
  UpdateCoin(balance, balance + value, 1.0f);
  if (core::GameData* d = SavedData()) d->Coin += value;
  Save();
  Refresh();
}

// The callback runs when the count ends, or at once if there is no label, so callers waiting for
// it are not held up.
void Shop::UpdateCoin(int previous, int value, float duration, std::function<void()> callback) {
  engine::Text* label = txtCoin.Get();
  if (!label) {
    if (callback) callback();
    return;
  }
  engine::Transform* t = label->transform();
  // A pulse still running is stopped and the scale set back to 1, so quick changes in a row each
  // start from the normal size.
  engine::Tweens::Cancel(t);
  t->SetLocalScale(engine::Vector3(1));
  engine::Tweens::Scale(t, 1.5f, 0.05f).SetOnComplete([tr = engine::Ref<engine::Transform>(t)] {
    if (tr) engine::Tweens::Scale(tr.Get(), 1.0f, 0.25f);
  });
  // Two counts running together would write different numbers to the same label, so the earlier
  // one is stopped.
  if (!coinTween_.IsNull()) engine::Tweens::Cancel(coinTween_);
  engine::Ref<engine::Text> txt = label;
  coinTween_ = engine::Tweens::Value(label->gameObject(), static_cast<float>(previous), static_cast<float>(value),
                                     duration,
                                     [txt](float v) {
                                       if (txt) txt->SetText(std::to_string(static_cast<int>(v)));
                                     })
                   .SetOnComplete([txt, value, cb = std::move(callback)] {
                     // Steps are cut to whole numbers and a float holds these exactly only up to
                     // 16,777,216, so the true value is written at the end.
                     if (txt) txt->SetText(std::to_string(value));
                     if (cb) cb();
                   })
                   .Id();
}

void Shop::OnNewAsset() {
  if (engine::ParticleSystem* p = eConfetti.Get()) p->Play();
  if (core::SoundController* s = core::SoundController::Instance(); s && sfxNewAsset.asset)
    s->PlaySingle(sfxNewAsset.asset, 1, false, 1, 1);
}

// Each tile redraws itself from the catalogue and the balance. Tiles already destroyed are skipped
// through their references.
void Shop::Refresh() {
  for (auto& list : {&listSkinItems, &listHeadsetItems})
    for (auto& tile : *list)
      if (ShopItem* t = tile.Get()) t->Refresh();
  UpdateManequine();
}

void Shop::OnNotEnoughCoin() { engine::LogError("Not enough coin"); }

void Shop::ShowStartingOffer() {
  if (SkinOptions* offer = gameObject()->GetComponentInChildren<SkinOptions>(true)) offer->SetUpAndShow();
  else engine::LogWarning("shop '{}': no starting-skin offer under it", name());
}

// ------------------------------------------------------------------------------------------
// SkinOptions

void SkinOptions::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("options", options);
  v("selected", selected);
  v("clacs", clacs);
  v("skinIDs", skinIDs);
  v("skinID", skinID);
  v("optionImages", optionImages);
  v("dialog", dialog);
  v("showOnFirstLaunch", showOnFirstLaunch);
}

void SkinOptions::Methods(engine::MethodTable<SkinOptions>& m) {
  m.Add("SetUpAndShow", &SkinOptions::SetUpAndShow);
  m.Add("OnOptionSelected", &SkinOptions::OnOptionSelected);
  m.Add("OnButtonSelect", &SkinOptions::OnButtonSelect);
  m.Add("StartWithSkin", &SkinOptions::StartWithSkin);
}

// The stored mark is written by StartWithSkin, so an offer left unanswered opens again at the next
// start.
void SkinOptions::Start() {
  if (showOnFirstLaunch && engine::Prefs::GetInt(core::Constants::Key::SkinOX, 0) != 1) SetUpAndShow();
}

void SkinOptions::SetUpAndShow() {
  core::AssetController* cat = core::AssetController::Instance();
  const int n = cat ? static_cast<int>(cat->ListSkinItemData.size()) : 0;
  // The first option is always skin 0, the free one. With 10 catalogue entries the other two come
  // from Range(1, 5) and Range(5, 10), one draw for each half of the list.
  skinIDs = {0, engine::Random::Range(1, n / 2), engine::Random::Range(n / 2, n)};
  for (size_t i = 0; i < clacs.size() && i < skinIDs.size(); ++i)
    if (core::CharacterLiveAssetController* c = clacs[i].Get()) c->ApplySkin(skinIDs[i]);
  for (size_t i = 0; i < optionImages.size() && i < skinIDs.size(); ++i) {
    engine::Image* img = optionImages[i].Get();
    const core::ShopItemData* item = cat ? cat->FindSkin(skinIDs[i]) : nullptr;
    if (img && item) img->SetSprite(item->AvatarSprite.path);
  }
  engine::Transform* d = Dialog();
  // Scaled to nothing before being switched on, so the dialog does not flash up at full size ahead
  // of its animation.
  d->SetLocalScale(engine::Vector3(0));
  d->gameObject()->SetActive(true);
  SetShown(selected, false);
  engine::Ref<SkinOptions> self(this);
  // The marker stays hidden until the dialog has its full size; then the free option is
  // preselected.
  engine::Tweens::Scale(d, 1.0f, 0.4f).SetOnComplete([self] {
    if (self) self->OnOptionSelected(0);
  });
}

void SkinOptions::OnOptionSelected(int index) {
  if (index < 0 || index >= static_cast<int>(skinIDs.size())) return;
  if (engine::RectTransform* s = selected.Get()) {
    if (index < static_cast<int>(options.size()) && options[index]) {
      engine::RectTransform* option = options[index].Get();
      // A marker beside the options moves behind the chosen one; elsewhere it goes onto it.
      if (s->transform()->Parent() == option->transform()->Parent()) {
        s->AnchorMin = option->AnchorMin;
        s->AnchorMax = option->AnchorMax;
        s->AnchoredPosition = option->AnchoredPosition;
      } else {
        s->transform()->SetParent(option->transform(), false);
        s->AnchoredPosition = {0, 0};
      }
    }
    SetShown(s->gameObject(), true);
  }
  // Set even when there is no marker to move, as the choice itself does not depend on the display.
  skinID = skinIDs[index];
}

// The free skin starts right away and the others need a video. StartWithSkin reads skinID when the
// reward arrives, not when the button is pressed.
void SkinOptions::OnButtonSelect() {
  if (skinID == 0) {
    StartWithSkin();
    return;
  }
  engine::Ref<SkinOptions> self(this);
  ShowVideo([self] {
    if (self) self->StartWithSkin();
  });
}

void SkinOptions::StartWithSkin() {
  if (core::GameData* d = SavedData()) d->SkinID = skinID;
  // Skin 0 needs no unlocking, so it skips both the event and the catalogue update.
  if (skinID != 0) {
    char two[16];
    // Pads to two digits: 7 becomes 07 and 12 stays 12.
    std::snprintf(two, sizeof two, "%02d", skinID);
    LogEvent("start_unlock_skin_" + std::to_string(skinID), "skin_id", two);
    core::AssetController* cat = core::AssetController::Instance();
    const core::ShopItemData* item = cat ? cat->FindSkin(skinID) : nullptr;
    if (cat && item) cat->UpdateSkinItemUC(skinID - 1, item->UCTotal, true);
  }
  engine::Transform* d = Dialog();
  engine::Ref<engine::GameObject> go = d->gameObject();
  // Switching off waits for the shrink to finish. The answered mark is written even if the dialog
  // object has gone by then.
  engine::Tweens::Scale(d, 0.0f, 0.4f).SetOnComplete([go] {
    if (go) go->SetActive(false);
    engine::Prefs::SetInt(core::Constants::Key::SkinOX, 1);
  });
}

}  // namespace ui
