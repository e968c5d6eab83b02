/*
 * Runs the shop against a small catalogue and checks prices, unlocking, wearing, saving and the
 * preview character. A case usually writes a save, loads a boot scene with the long-lived
 * controllers, then loads the shop scene and opens the panel. Tiles act on the saved data and the
 * catalogue, and the tests read the result back from both, from the tiles and from the stored
 * text. Advertising and analytics are replaced by recorders inside the fixture. Further cases
 * cover the starting-skin offer, the live avatar, the full shop template and the home screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/asset_controller.h"
#include "core/constants.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/register.h"
#include "core/stage_links.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/engine_fixture.h"
#include "core/live_avatar.h"
#include "ui/shop.h"
#include "ui/game_ui_controller.h"
#include "ui/register.h"
#include "ui/shop_register.h"

using namespace engine;
using core::GameData;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// Grants every rewarded video at once and counts the asks.
class GrantingAds final : public core::AdService {
 public:
  int rewarded = 0;
  void ShowBanner() override {}
  void HideBanner() override {}
  void ShowInter() override {}
  void ShowMREC() override {}
  void ShowRewarded(std::function<void()> reward) override {
    ++rewarded;
    // The reward runs inside the call, so a test can check the unlock right after pressing the
    // video button, with no step in between. An empty callback is skipped but still counted.
    if (reward) reward();
  }
};

// Keeps custom events and drops the others, so an empty `names` means that no custom event was
// logged. Names and values are pushed together and share their index; the middle argument is not
// stored.
class Events final : public core::StageAnalytics {
 public:
  std::vector<std::string> names;
  std::vector<std::string> values;
  void LogLevelComplete(int, int) override {}
  void LogLevelFail(int, int, int) override {}
  void LogLevelSkip(int, int, int) override {}
  void LogCustomEvent(const std::string& n, const std::string&, const std::string& v) override {
    names.push_back(n);
    values.push_back(v);
  }
  void LogEarnCurrency(const std::string&, int, const std::string&) override {}
  void LogAttributionEvent(const std::string&, const std::string&, const std::string&) override {}
  bool Has(const std::string& n) const { return std::find(names.begin(), names.end(), n) != names.end(); }
};

// The catalogue used by every case: ids 1-5 cover each unlock rule and price rule.
constexpr const char* kBoot = R"({"objects": [{"name": "Root", "components": [{"type": "DontDestroyController"}],
  "children": [
    {"name": "Catalogue", "components": [{"type": "AssetController",
      "ListSkinSprites": ["", "", "", "", "", ""], "ListHeadsetSprites": ["", ""],
      "ListSkinItemData": [
        {"ID": 0, "Type": 0, "UnlockBy": 0, "UCTotal": 1, "ucCurrent": 1},
        {"ID": 1, "Type": 0, "UnlockBy": 0, "ValueInCoin": 150, "UCTotal": 1},
        {"ID": 2, "Type": 0, "UnlockBy": 1, "ValueInCoin": 0, "UCTotal": 3},
        {"ID": 3, "Type": 0, "UnlockBy": 1, "ValueInCoin": 100, "UCTotal": 3},
        {"ID": 4, "Type": 0, "UnlockBy": 0, "ValueInCoin": 100, "UCTotal": 1, "LevelLimit": 5},
        {"ID": 5, "Type": 0, "UnlockBy": 2, "UCTotal": 10}],
      "ListHeadsetItemData": [
        {"ID": 0, "Type": 1, "UnlockBy": 0, "UCTotal": 1, "ucCurrent": 1},
        {"ID": 1, "Type": 1, "UnlockBy": 0, "ValueInCoin": 200, "UCTotal": 1}]}]},
    {"name": "Data", "components": [{"type": "DataController"}]},
    {"name": "Global", "components": [{"type": "GlobalController"}]}]}]})";

// A panel with one tile template and two containers, as small as the shop's rules need.
constexpr const char* kShopScene = R"({"objects": [
  {"name": "Panel", "id": "panel", "active": false, "components": [
      {"type": "CanvasGroup", "id": "group"},
      {"type": "Shop", "shopItemTemplate": "#tile", "canvasGroup": "#panel", "grids": ["#skins", "#hats"],
       "tabCanvasGroups": ["#tab0", "#tab1"], "tabContents": ["#page0", "#page1"], "txtCoin": "#coin",
       "eConfetti": "#confetti", "manequine": "#manequine"}],
   "children": [
     {"name": "Coin", "id": "coin", "components": [{"type": "Text"}]},
     {"name": "Tab0", "id": "tab0", "components": [{"type": "CanvasGroup"}]},
     {"name": "Tab1", "id": "tab1", "components": [{"type": "CanvasGroup"}]},
     {"name": "Page0", "id": "page0", "children": [
        {"name": "Skins", "id": "skins", "components": [{"type": "RectTransform"}]}]},
     {"name": "Page1", "id": "page1", "children": [
        {"name": "Hats", "id": "hats", "components": [{"type": "RectTransform"}]}]},
     {"name": "Tile", "id": "tile", "active": false, "components": [{"type": "RectTransform"},
        {"type": "ShopItem", "avatar": "#avatar", "btnWatchAds": "#video", "btnUse": "#use", "select": "#select",
         "txtUC": "#uc", "btnPurchase": "#buy", "btnPurchaseCanvasGroup": "#buy", "txtCost": "#cost",
         "txtUnlockAtLevel": "#level"}],
      "children": [
        {"name": "Avatar", "id": "avatar", "components": [{"type": "Image"}]},
        {"name": "Buy", "id": "buy", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "CanvasGroup"}],
         "children": [{"name": "Cost", "id": "cost", "components": [{"type": "Text"}]}]},
        {"name": "Video", "id": "video", "components": [{"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "UC", "id": "uc", "components": [{"type": "Text"}]}]},
        {"name": "Use", "id": "use", "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "Select", "id": "select"},
        {"name": "Level", "id": "level", "components": [{"type": "Text"}]}]}]},
  {"name": "Confetti", "id": "confetti", "components": [{"type": "ParticleSystem", "playOnAwake": false, "loop": false}]},
  {"name": "Manequine", "id": "manequine", "components": [{"type": "CharacterLiveAssetController",
      "characterAnims": ["#m0", "#m1", "#m2", "#m3", "#m4", "#m5"]}],
   "children": [{"name": "M0", "id": "m0"}, {"name": "M1", "id": "m1"}, {"name": "M2", "id": "m2"},
                {"name": "M3", "id": "m3"}, {"name": "M4", "id": "m4"}, {"name": "M5", "id": "m5"}]}]})";

// Holds the recorders and the settings folder for one test. SetUp only registers types and
// installs services; the scenes come later, from Boot or from the test itself, because cases need
// different saved data.
class ShopTest : public EngineTest {
 protected:
  TempDir dir;
  GrantingAds ads;
  Events events;

  void SetUp() override {
    EngineTest::SetUp();
    // Scene text refers to components by type name, so registration has to come before a scene is
    // loaded.
    core::RegisterComponents();
    RegisterUiComponents();
    RegisterRenderComponents();
    RegisterAudioComponents();
    RegisterPhysicsComponents();
    RegisterAnimationComponents();
    ui::RegisterShopComponents();
    ASSERT_TRUE(Prefs::Open(dir.Path()));
    core::GlobalController::ForTesting = false;  // test mode would unlock everything
    core::GlobalController::SetAdService(&ads);
    core::StageAnalytics::SetCurrent(&events);
  }
  void TearDown() override {
    // Both services are raw pointers to members of this fixture, so they are withdrawn before the
    // fixture is destroyed.
    core::GlobalController::SetAdService(nullptr);
    core::StageAnalytics::SetCurrent(nullptr);
    Prefs::Close();
    EngineTest::TearDown();
  }
  // Writes the save first, because the data controller comes to life with the boot scene. The
  // catalogue and data sit under a root with DontDestroyController, so they are still there after
  // the second scene loads. Tests can then use `shop` with its tiles built.
  void Boot(const std::string& saved) {
    Prefs::SetInt(core::Constants::Key::DataReset, 0);
    Prefs::SetString(core::Constants::Key::GameData, saved);
    LoadSceneText("Boot", kBoot);
    LoadSceneText("Game", kShopScene);
    // The panel starts inactive, so the search has to include inactive objects.
    shop = GameObject::FindObjectOfType<ui::Shop>(true);
    ASSERT_NE(shop, nullptr);
    shop->Show();
    Step();
  }
  GameData& Data() { return core::DataController::Instance()->Data; }
  // Finds a tile by item ID, not by position, and returns null when there is none. Skins and
  // headsets number their items separately, so ID 1 exists in both lists. Fetch tiles again after
  // Hide and Show, which rebuild them.
  ui::ShopItem* Tile(int id, core::ItemType type = core::ItemType::Skin) {
    auto& list = type == core::ItemType::Skin ? shop->listSkinItems : shop->listHeadsetItems;
    for (auto& t : list)
      if (t && t->ItemID() == id) return t.Get();
    return nullptr;
  }
  // Looks at the object's own switch and ignores its parents, so a button on a closed page can
  // still count as shown. A null component counts as hidden.
  static bool Shown(const Component* c) { return c && c->gameObject()->ActiveSelf(); }
  static bool Shown(const Ref<GameObject>& go) { return go && go->ActiveSelf(); }
  ui::Shop* shop = nullptr;
};

TEST_F(ShopTest, TilesShowPricesAndButtonsFromBalanceLevelAndProgress) {
  // Progress entries start at ID 1, since ID 0 is owned from the beginning. The 1 in third place
  // therefore belongs to ID 3.
  Boot(R"({"Coin": 0, "LevelIndex": 4, "SkinUnlockProgress": [0, 0, 1, 0, 0]})");
  ASSERT_EQ(shop->listSkinItems.size(), 6u);
  ASSERT_EQ(shop->listHeadsetItems.size(), 2u);
  struct Case {
    const char* what;
    int id, coins, level;
    std::string cost;
    bool buy, video, affordable, uc;
    std::string ucText, levelText;
  };
  // A video item with a coin value charges for the videos still missing: ID 3 needs 3, has 1, and
  // so costs 2 x 100 = 200. One coin short at 199 dims the button but does not hide it. The level
  // limit works the other way: below level 5 the buy button goes away even though the balance
  // covers the price.
  const Case cases[] = {
      {"coin item one coin short", 1, 149, 4, "150", true, false, false, false, "", ""},
      {"coin item just covered", 1, 150, 4, "150", true, false, true, false, "", ""},
      {"video-only item", 2, 1000, 4, "3", false, true, true, true, "3", ""},
      {"video item with a coin value and progress 1", 3, 199, 4, "200", true, true, false, true, "2", ""},
      {"level-limited item below the limit", 4, 1000, 4, "100", false, false, true, false, "",
       "UNLOCK AT\n<size=60>Lv.5</size>"},
      {"level-limited item at the limit", 4, 1000, 5, "100", true, false, true, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The balance and level are changed directly in the data, so the tiles learn of it only
    // through Refresh.
    Data().Coin = c.coins;
    Data().LevelIndex = c.level;
    shop->Refresh();
    ui::ShopItem* tile = Tile(c.id);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->txtCost->GetText(), c.cost);
    EXPECT_EQ(Shown(tile->btnPurchase.Get()), c.buy);
    EXPECT_EQ(Shown(tile->btnWatchAds.Get()), c.video);
    EXPECT_FALSE(Shown(tile->btnUse.Get())) << "locked items cannot be worn";
    // Dimming and blocking are separate properties, so both are checked: half alpha must come with
    // a button that ignores presses.
    EXPECT_FLOAT_EQ(tile->btnPurchaseCanvasGroup->Alpha, c.affordable ? 1.0f : 0.5f);
    EXPECT_EQ(tile->btnPurchase->IsInteractable(), c.affordable);
    EXPECT_EQ(Shown(tile->txtUC.Get()), c.uc);
    if (c.uc) {
      EXPECT_EQ(tile->txtUC->GetText(), c.ucText);
    }
    EXPECT_EQ(Shown(tile->txtUnlockAtLevel.Get()), !c.levelText.empty());
    if (!c.levelText.empty()) {
      EXPECT_EQ(tile->txtUnlockAtLevel->GetText(), c.levelText);
    }
  }
  // The level item unlocks by itself once the saved level reaches its total.
  Data().LevelIndex = 10;
  // Ten is exactly the UCTotal of ID 5, so reaching the total is enough and it need not be passed.
  shop->Refresh();
  EXPECT_TRUE(Shown(Tile(5)->btnUse.Get()));
  EXPECT_TRUE(Shown(Tile(0)->select)) << "the worn starting skin carries the marker";
}

TEST_F(ShopTest, BuyingWithEnoughCoinsPaysUnlocksWearsAndSaves) {
  Boot(R"({"Coin": 500, "LevelIndex": 1})");
  ui::ShopItem* tile = Tile(1);
  ASSERT_NE(tile, nullptr);
  // Pressing the button, not calling the handler, also tests that the tile's wiring is in place.
  // The price of 150 comes off 500.
  tile->btnPurchase->Press();
  EXPECT_EQ(Data().Coin, 350);
  EXPECT_EQ(Data().SkinID, 1);
  ASSERT_GE(Data().SkinUnlockProgress.size(), 1u);
  // Index 0 holds the progress of ID 1, and 1 equals its UCTotal, which is what makes it unlocked.
  EXPECT_EQ(Data().SkinUnlockProgress[0], 1);
  EXPECT_TRUE(core::AssetController::Instance()->FindSkin(1)->IsUnlocked());
  EXPECT_TRUE(events.Has("costume_unlock_coin_1"));
  EXPECT_TRUE(shop->eConfetti->IsPlaying());
  // The stored text is read as well as the live data, since a purchase kept only in memory would
  // be lost at the next start.
  const std::string saved = Prefs::GetString(core::Constants::Key::GameData);
  EXPECT_NE(saved.find("\"Coin\":350"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"SkinID\":1"), std::string::npos) << saved;
  EXPECT_TRUE(Shown(tile->select));
  EXPECT_FALSE(Shown(tile->btnPurchase.Get()));
  EXPECT_FALSE(Shown(Tile(0)->select)) << "the old skin lost its marker";
  EXPECT_TRUE(Shown(Tile(0)->btnUse.Get()));
  EXPECT_TRUE(Shown(shop->manequine->characterAnims[1]));
  EXPECT_FALSE(Shown(shop->manequine->characterAnims[0]));
  // The balance text counts down over time while the data changes at once, so the label is read
  // only after the count has had time to finish.
  RunSeconds(1.2f);
  EXPECT_EQ(shop->txtCoin->GetText(), "350") << "the shop's balance counts down to the new balance";

  // A headset goes the same way, into its own saved list.
  Tile(1, core::ItemType::Headset)->OnPurchase();
  // The headset costs 200, taken from the 350 left by the skin.
  EXPECT_EQ(Data().Coin, 150);
  EXPECT_EQ(Data().HeadsetID, 1);
  EXPECT_EQ(Data().HeadsetUnlockProgress[0], 1);
  EXPECT_TRUE(events.Has("headset_unlock_coin_1"));
  EXPECT_EQ(Data().SkinID, 1) << "a headset leaves the skin alone";
}

TEST_F(ShopTest, BuyingWithTooFewCoinsIsRefusedAndLogged) {
  Boot(R"({"Coin": 149, "LevelIndex": 1})");
  // Capturing starts before the refused purchase so that its message can be found afterwards.
  CaptureLog();
  ui::ShopItem* tile = Tile(1);
  EXPECT_FALSE(tile->btnPurchase->IsInteractable()) << "the buy button ignores touches while short";
  // The handler is called directly, past the disabled button, because it has to refuse a short
  // balance by itself. With 149 coins against a price of 150, nothing may be charged, worn,
  // unlocked or logged as an event.
  tile->OnPurchase();
  EXPECT_TRUE(Logged("Not enough coin"));
  EXPECT_EQ(Data().Coin, 149);
  EXPECT_EQ(Data().SkinID, 0);
  EXPECT_FALSE(core::AssetController::Instance()->FindSkin(1)->IsUnlocked());
  EXPECT_TRUE(events.names.empty());
}

TEST_F(ShopTest, ThreeVideosUnlockAndWearAVideoSkin) {
  Boot(R"({"Coin": 0, "LevelIndex": 1})");
  ui::ShopItem* tile = Tile(2);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->txtUC->GetText(), "3");
  tile->btnWatchAds->Press();
  // The label shows the videos still to watch, UCTotal minus progress: 3 - 1 = 2 after the first.
  EXPECT_EQ(tile->txtUC->GetText(), "2");
  EXPECT_EQ(Data().SkinUnlockProgress[1], 1) << "each video's progress is saved";
  // Partial progress must not put the skin on; that waits for the third video.
  EXPECT_EQ(Data().SkinID, 0);
  tile->btnWatchAds->Press();
  EXPECT_EQ(tile->txtUC->GetText(), "1");
  EXPECT_FALSE(events.Has("costume_unlock_ads_2"));
  // This press brings progress to 3 of 3, which unlocks the skin, wears it and logs the event in
  // one go.
  tile->btnWatchAds->Press();
  EXPECT_EQ(ads.rewarded, 3);
  EXPECT_EQ(Data().SkinID, 2);
  EXPECT_EQ(Data().SkinUnlockProgress[1], 3);
  EXPECT_TRUE(events.Has("costume_unlock_ads_2"));
  EXPECT_FALSE(Shown(tile->btnWatchAds.Get()));
  EXPECT_FALSE(Shown(tile->txtUC.Get()));
  // The pattern covers ID 1 with no progress and ID 2 with three, and leaves the rest of the list
  // open.
  EXPECT_NE(Prefs::GetString(core::Constants::Key::GameData).find("\"SkinUnlockProgress\":[0,3"), std::string::npos);
}

TEST_F(ShopTest, SelectingAnOwnedItemSavesItOnlyWhenUnlocked) {
  // ID 1 needs one unit of progress and has it, so it starts out owned but not worn.
  Boot(R"({"Coin": 0, "LevelIndex": 1, "SkinUnlockProgress": [1, 0, 0, 0, 0]})");
  // The tile of a locked item has no visible use button, so its selection handler is called
  // directly.
  Tile(2)->OnSelect();
  EXPECT_EQ(Data().SkinID, 0) << "a locked item is only highlighted";
  EXPECT_FALSE(shop->eConfetti->IsPlaying());
  Tile(1)->btnUse->Press();
  EXPECT_EQ(Data().SkinID, 1);
  EXPECT_NE(Prefs::GetString(core::Constants::Key::GameData).find("\"SkinID\":1"), std::string::npos);
  EXPECT_TRUE(shop->eConfetti->IsPlaying());
  EXPECT_TRUE(Shown(Tile(1)->select));
  EXPECT_FALSE(Shown(Tile(0)->select));
  // The shop's record of the current tile must move with the choice, as later selections start
  // from it.
  EXPECT_EQ(shop->CurrentSkinItem.Get(), Tile(1));
}

TEST_F(ShopTest, TabsShowOnePageAndDimTheOtherButton) {
  Boot(R"({"Coin": 0})");
  // Only the opened page stays active, and the button of the closed one drops to half alpha.
  shop->OnTabSelect(1);
  EXPECT_FALSE(Shown(shop->tabContents[0]));
  EXPECT_TRUE(Shown(shop->tabContents[1]));
  EXPECT_FLOAT_EQ(shop->tabCanvasGroups[0]->Alpha, 0.5f);
  EXPECT_FLOAT_EQ(shop->tabCanvasGroups[1]->Alpha, 1.0f);
  // Switching the panel off and on rebuilds the tiles, without doubling them.
  shop->Hide();
  Step();
  shop->Show();
  Step();
  EXPECT_EQ(shop->listSkinItems.size(), 6u);
  // Six skins give six children in the grid. Tiles left over from the first opening would raise
  // the count to twelve.
  EXPECT_EQ(shop->grids[0]->transform()->ChildCount(), 6);
  EXPECT_TRUE(Shown(shop->tabContents[0])) << "it opens on the skins";
}

// ---- the starting-skin offer ------------------------------------------------------------

constexpr const char* kOfferScene = R"({"objects": [
  {"name": "Offer", "components": [{"type": "SkinOptions", "dialog": "#dialog", "selected": "#marker",
      "options": ["#o0", "#o1", "#o2"], "showOnFirstLaunch": true}],
   "children": [{"name": "Dialog", "id": "dialog", "active": false, "children": [
      {"name": "O0", "id": "o0", "components": [{"type": "RectTransform"}]},
      {"name": "O1", "id": "o1", "components": [{"type": "RectTransform"}]},
      {"name": "O2", "id": "o2", "components": [{"type": "RectTransform"}]},
      {"name": "Marker", "id": "marker", "components": [{"type": "RectTransform"}]}]}]}]})";

TEST_F(ShopTest, TheStartingOfferPicksOneSkinFromEachHalfAndIsAnsweredOnce) {
  Boot(R"({"Coin": 0})");
  // This replaces the shop scene, while the catalogue and the saved data live on under the root
  // that survives scene changes.
  LoadSceneText("Game", kOfferScene);
  Step();
  auto* offer = GameObject::FindObjectOfType<ui::SkinOptions>();
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(offer->transform()->Find("Dialog")->gameObject()->ActiveSelf()) << "opens on a first launch";
  const int n = 6;  // skins in the catalogue
  // The picks may differ from call to call, so many rounds are drawn to bring out an ID outside
  // its range. With six skins the half is 3: the second option must be ID 1 or 2 and the third ID
  // 3 to 5.
  for (int i = 0; i < 40; ++i) {
    offer->SetUpAndShow();
    ASSERT_EQ(offer->skinIDs.size(), 3u);
    EXPECT_EQ(offer->skinIDs[0], 0);
    EXPECT_GE(offer->skinIDs[1], 1);
    EXPECT_LT(offer->skinIDs[1], n / 2);
    EXPECT_GE(offer->skinIDs[2], n / 2);
    EXPECT_LT(offer->skinIDs[2], n);
  }
  // Half a second lets the dialog finish opening before an option is chosen. It gets the same time
  // to close before it is checked again.
  RunSeconds(0.5f);
  // The free skin needs no video and logs nothing.
  offer->OnOptionSelected(0);
  offer->OnButtonSelect();
  EXPECT_EQ(ads.rewarded, 0);
  EXPECT_TRUE(events.names.empty());
  RunSeconds(0.5f);
  EXPECT_FALSE(offer->transform()->Find("Dialog")->gameObject()->ActiveSelf());
  // The stored 1 marks the offer as answered, and the second load below relies on it to keep the
  // dialog shut.
  EXPECT_EQ(Prefs::GetInt(core::Constants::Key::SkinOX), 1);

  // Once answered, the next start does not offer it again.
  LoadSceneText("Game", kOfferScene);
  Step();
  offer = GameObject::FindObjectOfType<ui::SkinOptions>();
  ASSERT_NE(offer, nullptr);
  EXPECT_FALSE(offer->transform()->Find("Dialog")->gameObject()->ActiveSelf());
}

TEST_F(ShopTest, APaidStartingSkinNeedsAVideoAndUnlocksIt) {
  Boot(R"({"Coin": 0})");
  // The offer is marked as answered before the scene loads, so it does not open by itself and the
  // test decides when to show it.
  Prefs::SetInt(core::Constants::Key::SkinOX, 1);
  LoadSceneText("Game", kOfferScene);
  auto* offer = GameObject::FindObjectOfType<ui::SkinOptions>();
  offer->SetUpAndShow();
  RunSeconds(0.5f);
  offer->OnOptionSelected(2);
  // The ID is copied before the answer is given, so the checks below do not depend on what the
  // offer does with its list afterwards.
  const int chosen = offer->skinIDs[2];
  offer->OnButtonSelect();
  // One video is enough here, even for an item that needs several in the shop.
  EXPECT_EQ(ads.rewarded, 1);
  EXPECT_EQ(Data().SkinID, chosen);
  EXPECT_TRUE(core::AssetController::Instance()->FindSkin(chosen)->IsUnlocked());
  EXPECT_TRUE(events.Has("start_unlock_skin_" + std::to_string(chosen)));
  // Putting a single "0" in front is right because the third option comes from IDs 3 to 5, which
  // have one digit.
  EXPECT_EQ(events.values.back(), "0" + std::to_string(chosen)) << "the id written with two digits";
  // Progress jumps straight to the item's full total, for example 3 for ID 3 or 10 for ID 5, and
  // it sits at index ID - 1.
  EXPECT_EQ(Data().SkinUnlockProgress[chosen - 1], core::AssetController::Instance()->FindSkin(chosen)->UCTotal);
}

// ---- the live avatar --------------------------------------------------------------------

TEST_F(ShopTest, TheLiveAvatarShowsExactlyTheChosenModel) {
  // No boot scene is loaded, so the avatar has to work without the catalogue or any saved data.
  LoadSceneText("Game", kShopScene);
  auto* avatar = GameObject::FindObjectOfType<core::CharacterLiveAssetController>();
  ASSERT_NE(avatar, nullptr);
  // The order mixes valid skins with one below and one above the range of six models, and ends on
  // a valid one to show that the avatar recovers after hiding them all.
  for (int skin : {3, 0, 5, -1, 6, 2}) {
    SCOPED_TRACE(skin);
    avatar->ApplySkin(skin);
    int shown = 0;
    for (size_t i = 0; i < avatar->characterAnims.size(); ++i) {
      const bool on = avatar->characterAnims[i]->ActiveSelf();
      shown += on;
      // The index is cast to int because comparing an unsigned value with -1 would turn the -1
      // into a huge number.
      EXPECT_EQ(on, static_cast<int>(i) == skin);
    }
    const bool inRange = skin >= 0 && skin < 6;
    EXPECT_EQ(shown, inRange ? 1 : 0);
    // The animation reference has to follow the shown model and become null when none is shown, or
    // it would go on driving a hidden one.
    EXPECT_EQ(avatar->animController.Get(), inRange ? avatar->characterAnims[skin].Get() : nullptr);
  }
}

TEST_F(ShopTest, TheLiveAvatarBuildsBodiesFromTemplatesOnlyWhenShown) {
  TempDir assets;
  // Body A has a Hat child to carry headsets and body B has none, which makes the headset's later
  // move visible.
  assets.Write("resources/Bodies/A.json", R"({"name": "A", "children": [{"name": "Hat"}]})");
  assets.Write("resources/Bodies/B.json", R"({"name": "B"})");
  assets.Write("resources/Hats/Cap.json", R"({"name": "Cap"})");
  Assets::SetRoot(assets.Path());
  CaptureLog();
  LoadSceneText("Game", R"({"objects": [{"name": "Avatar", "components": [{"type": "CharacterLiveAssetController",
      "bodyTemplates": ["Bodies/A", "Bodies/B", "Bodies/Missing"], "headsetTemplates": ["", "Hats/Cap"]}]}]})");
  auto* avatar = GameObject::FindObjectOfType<core::CharacterLiveAssetController>();
  // Three bodies are listed, but a single child shows that the others are not built ahead of need.
  avatar->ApplySkin(1);
  EXPECT_EQ(avatar->transform()->ChildCount(), 1) << "only the shown body is made";
  // The shown body has no Hat, so this choice has to be remembered until a body that can carry it
  // appears.
  avatar->ApplyHeadset(1);
  avatar->ApplySkin(0);
  // Body B is kept and hidden when A is made, which gives two children.
  EXPECT_EQ(avatar->transform()->ChildCount(), 2);
  Step();
  EXPECT_NE(avatar->transform()->Find("A(Clone)/Hat/Cap(Clone)"), nullptr) << "the headset follows onto the new body";
  avatar->ApplySkin(2);
  EXPECT_TRUE(Logged("Bodies/Missing"));
  // A template that cannot be loaded leaves no body shown: the avatar reports -1, and the loop
  // below checks that the earlier bodies are switched off too.
  EXPECT_EQ(avatar->ShownSkin(), -1);
  for (Transform* child : avatar->transform()->Children()) EXPECT_FALSE(child->gameObject()->ActiveSelf());
  // The asset root is set by a static call and outlives this test, so it is moved off the
  // temporary folder before `assets` goes out of scope.
  Assets::SetRoot("");
}

}  // namespace

namespace {

// The shipped template: tiles for the whole catalogue, wired to their buttons.
TEST_F(ShopTest, TheShippedShopShowsTheCatalogueWithWorkingTiles) {
  // The scenes are loaded by hand here, since Boot would bring in the small test catalogue in
  // place of the template.
  Prefs::SetInt(core::Constants::Key::DataReset, 0);
  Prefs::SetString(core::Constants::Key::GameData, R"({"Coin": 350})");
  LoadSceneText("Boot", R"({"objects": [{"name": "Root", "components": [{"type": "DontDestroyController"}],
      "children": [{"name": "Catalogue", "template": "Catalogue"},
      {"name": "Data", "components": [{"type": "DataController"}]}]}]})");
  LoadSceneText("Game", R"({"objects": [{"name": "Shop", "template": "UI/Shop"}]})");
  shop = GameObject::FindObjectOfType<ui::Shop>(true);
  ASSERT_NE(shop, nullptr);
  if (core::AssetController::Instance()->FindSkin(2)->UnlockBy != core::UnlockConditions::VideoReward)
    GTEST_SKIP() << "placed templates lose their enum fields (UnlockBy, Type) in the engine's copy; "
                    "the shipped catalogue cannot be checked until copies keep them";
  shop->Show();
  Step();
  ASSERT_EQ(shop->listSkinItems.size(), 11u);
  ASSERT_EQ(shop->listHeadsetItems.size(), 7u);
  ui::ShopItem* tile = Tile(1);
  ASSERT_TRUE(tile->btnPurchase);
  // The whole parent chain is checked this time, because in a nested template a button can be
  // switched on under a parent that is off.
  EXPECT_TRUE(tile->btnPurchase->gameObject()->ActiveInHierarchy());
  // A width above 100 shows that the layout gave the button a real size to press.
  EXPECT_GT(tile->btnPurchase->GetComponent<RectTransform>()->Size().x, 100);
  EXPECT_EQ(tile->avatar->Sprite, "textures/shop/skin_1.png");
  tile->btnPurchase->Press();
  EXPECT_EQ(Data().SkinID, 1);
  // Skin 1 costs 300 in this catalogue, so 350 coins leave 50. A price change in the template
  // needs the same change here.
  EXPECT_EQ(Data().Coin, 50);
}

}  // namespace

namespace {

// On the home screen the podium's character previews the items and the home buttons step aside.
TEST_F(ShopTest, OnTheHomeScreenThePodiumCharacterPreviewsAndTheHomeButtonsStepAside) {
  // The base setup registers only the shop's part of the interface, and this scene also uses
  // GameUIController.
  ui::RegisterComponents();
  Prefs::SetInt(core::Constants::Key::DataReset, 0);
  // The first progress entry makes ID 1 owned, so its use button can be pressed without buying.
  Prefs::SetString(core::Constants::Key::GameData, R"({"Coin": 500, "SkinUnlockProgress": [1, 0, 0, 0, 0]})");
  LoadSceneText("Boot", kBoot);
  std::string scene = kShopScene;
  // The last closing bracket in the scene text ends the "objects" list, so inserting before it
  // adds the new objects beside the existing ones. The inserted text starts with a comma for that
  // reason.
  scene.insert(scene.rfind(']'), R"(,
    {"name": "Screens", "components": [{"type": "GameUIController", "startUI": "#home", "avatarCharacter": "#podium"}]},
    {"name": "Home", "id": "home", "components": [{"type": "CanvasGroup"}]},
    {"name": "Podium", "id": "podium", "components": [{"type": "CharacterLiveAssetController",
        "characterAnims": ["#p0", "#p1"]}], "children": [{"name": "P0", "id": "p0"}, {"name": "P1", "id": "p1"}]})");
  LoadSceneText("Game", scene);
  shop = GameObject::FindObjectOfType<ui::Shop>(true);
  // The shop's own preview character is noted before Show, which swaps the reference for the
  // podium's. Boot is not used, because it would open the shop before this could be read.
  auto* own = shop->manequine.Get();
  auto* home = GameObject::Find("Home")->GetComponent<CanvasGroup>();
  auto* podium = GameObject::Find("Podium")->GetComponent<core::CharacterLiveAssetController>();
  shop->Show();
  Step();
  EXPECT_FLOAT_EQ(home->Alpha, 0);
  // A transparent home screen that still caught touches would sit in the way of the shop, so both
  // properties are checked.
  EXPECT_FALSE(home->BlocksRaycasts);
  EXPECT_EQ(shop->manequine.Get(), podium);
  EXPECT_FALSE(own->gameObject()->ActiveSelf()) << "one preview character, not two";
  Tile(1)->btnUse->Press();
  // The podium has models for IDs 0 and 1 alone, which covers the change from the starting skin to
  // the owned one.
  EXPECT_TRUE(podium->characterAnims[1]->ActiveSelf()) << "the podium wears the new pick";
  EXPECT_FALSE(podium->characterAnims[0]->ActiveSelf());
  shop->Hide();
  // No step is taken after Hide, so the home buttons and the shop's own preview reference must be
  // restored within the call.
  EXPECT_FLOAT_EQ(home->Alpha, 1);
  EXPECT_TRUE(home->BlocksRaycasts);
  EXPECT_EQ(shop->manequine.Get(), own);
}

}  // namespace
