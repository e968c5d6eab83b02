// The home screen's shop: the catalogue's skins and headsets as tiles in two tabs, bought with
// coins or unlocked by rewarded videos, selected to wear; and the starting-skin offer.
//
// Who owns what: the catalogue (core::AssetController, on the persistent root) owns the items
// and their progress; the saved GameData owns the balance and the worn ids. The shop only shows
// them: its tiles are rebuilt every time the panel is switched on and refreshed after every
// purchase, unlock or selection, so buttons and prices always follow the balance.
#pragma once

#include <functional>
#include <vector>

#include "core/asset_controller.h"
#include "platform/audio/audio.h"
#include "platform/render/effects.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "core/live_avatar.h"

namespace ui {

class Shop;

// One catalogue entry's tile.
class ShopItem final : public engine::Component {
  SP_COMPONENT(ShopItem)
 public:
  engine::Ref<engine::Image> avatar;
  engine::Ref<engine::Button> btnWatchAds;
  engine::Ref<engine::Button> btnUse;
  engine::Ref<engine::GameObject> select;
  engine::Ref<engine::Text> txtUC;
  engine::Ref<engine::Button> btnPurchase;
  engine::Ref<engine::CanvasGroup> btnPurchaseCanvasGroup;
  engine::Ref<engine::Text> txtCost;
  engine::Ref<engine::Text> txtUnlockAtLevel;
  core::ItemType type = core::ItemType::Skin;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<ShopItem>& m);
  void Awake() override;

  Shop* shop() const { return shop_.Get(); }
  // The catalogue entry, looked up by id each time (the catalogue outlives every tile).
  core::ShopItemData* Data() const;
  int ItemID() const { return id_; }

  void SetUp(const core::ShopItemData& data, Shop* shop);
  void Refresh();
  void OnSelect();
  void OnDeselect();
  void OnUse() { OnSelect(); }
  void OnPurchase();
  void WatchAds();
  void OnWatchAds();

  // (UCTotal - UCCurrent) x ValueInCoin for items with a coin value, else UCTotal.
  static int Price(const core::ShopItemData& data);

 private:
  bool IsSelectedType() const;
  void ArrangeButtons(bool both);
  engine::Ref<Shop> shop_;
  engine::Vector2 buySize_{0}, buyPos_{0}, videoSize_{0}, videoPos_{0};
  bool restKept_ = false;
  int id_ = -1;
};

class Shop final : public engine::Component {
  SP_COMPONENT(Shop)
 public:
  engine::Ref<ShopItem> shopItemTemplate;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  std::vector<engine::Ref<engine::RectTransform>> grids;  // 0 skins, 1 headsets
  std::vector<engine::Ref<engine::ScrollRect>> scrolls;
  std::vector<engine::Ref<engine::CanvasGroup>> tabCanvasGroups;
  std::vector<engine::Ref<engine::GameObject>> tabContents;
  engine::Ref<core::CharacterLiveAssetController> manequine;
  engine::Ref<engine::ParticleSystem> eConfetti;
  engine::Ref<engine::Text> txtCoin;
  engine::AssetRef<engine::AudioClip> sfxNewAsset;
  std::vector<engine::Ref<ShopItem>> listSkinItems, listHeadsetItems;
  engine::Ref<ShopItem> CurrentSkinItem, CurrentHeadsetItem;
  // Tile layout inside a container: rows per column of the horizontal strip.
  int32_t rows = 2;
  engine::Vector2 tileSize{300, 380};  // [Units: canvas]
  engine::Vector2 spacing{24, 24};     // [Units: canvas]
  // Where the preview stands in front of the main camera: viewport x, y (top-left origin) and
  // the distance [Units: m]; it turns slowly to show itself off.
  engine::Vector3 manequineViewport{0.5f, 0.46f, 5.0f};
  float manequineSpin = 30;  // [Units: deg/s]

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<Shop>& m);
  void OnEnable() override;
  void Update() override;

  // The live shop, if one is loaded (its panel may be off).
  static Shop* Find();

  void SetUp();
  void OnTabSelect(int index);
  void UpdateManequine();
  void Show();
  void Hide();
  void CollectCoin(int value);
  void UpdateCoin(int previous, int value, float duration, std::function<void()> callback = {});
  void OnNewAsset();
  void Refresh();
  void OnNotEnoughCoin();
  // Opens the starting-skin offer placed with the shop (the home screen's way to reach it).
  void ShowStartingOffer();

 private:
  engine::Routine CoReposition();
  void Layout(engine::RectTransform* grid, int count);
  void PlaceManequine();
  void BuildIfSwitchedOn();
  engine::TweenId coinTween_;
  bool pendingSetUp_ = false;
  engine::Ref<engine::CanvasGroup> homeUI_;               // hidden while the shop is open
  engine::Ref<core::CharacterLiveAssetController> ownManequine_;  // set aside for the podium's
};

// The starting-skin offer: the free starting skin or one of two others for a video.
class SkinOptions final : public engine::Component {
  SP_COMPONENT(SkinOptions)
 public:
  std::vector<engine::Ref<engine::RectTransform>> options;  // 3 positions
  engine::Ref<engine::RectTransform> selected;
  std::vector<engine::Ref<core::CharacterLiveAssetController>> clacs;
  std::vector<int32_t> skinIDs;
  int32_t skinID = 0;
  std::vector<engine::Ref<engine::Image>> optionImages;  // the offered skins' pictures
  engine::Ref<engine::Transform> dialog;                 // what scales in and out; empty: this
  bool showOnFirstLaunch = true;  // opens by itself while the offer was never answered

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<SkinOptions>& m);
  void Start() override;

  void SetUpAndShow();
  void OnOptionSelected(int index);
  void OnButtonSelect();
  void StartWithSkin();

 private:
  engine::Transform* Dialog() const { return dialog ? dialog.Get() : transform(); }
};

}  // namespace ui
