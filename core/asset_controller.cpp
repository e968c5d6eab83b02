/*
 * Keeps the catalogue's progress in memory and the saved progress lists in agreement. Lookups go
 * by id through maps built in Awake, while progress updates go by list index, so callers convert
 * between the two. Unlocking raises an item's progress to its UCTotal and records its id in the
 * game data. DataController replays saved progress through the same update methods while loading,
 * so the catalogue has to be awake by then.
 */
#include "core/asset_controller.h"

#include "core/data_controller.h"
#include "core/global_controller.h"
#include "platform/base/log.h"

namespace core {

void ShopItemData::Fields(engine::FieldVisitor& v) {
  v("ID", ID);
  v("Type", Type);
  v("AvatarSpriteLock", AvatarSpriteLock);
  v("AvatarSprite", AvatarSprite);
  v("MainMaterial", MainMaterial);
  v("PartMaterial", PartMaterial);
  v("UnlockBy", UnlockBy);
  v("ValueInCoin", ValueInCoin);
  v("LevelLimit", LevelLimit);
  v("AttackRange", AttackRange);
  v("UCTotal", UCTotal);
  v("ucCurrent", ucCurrent);
  v("UCDesc", UCDesc);
}

int32_t ShopItemData::UCCurrent() const {
  if (UnlockBy == UnlockConditions::Level) {
    // Without a DataController a level item counts as level 0.
    const DataController* data = DataController::Instance();
    return data ? data->Data.LevelIndex : 0;
  }
  return ucCurrent;
}

// With a UCTotal of 3, progress 2 is still locked and 3 is unlocked.
bool ShopItemData::IsUnlocked() const { return GlobalController::ForTesting || UCCurrent() >= UCTotal; }

void AssetController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("ListSkinSprites", ListSkinSprites);
  v("ListHeadsetSprites", ListHeadsetSprites);
  v("ListSkinItemData", ListSkinItemData);
  v("ListHeadsetItemData", ListHeadsetItemData);
}

// The maps point into the two item lists, so this must run again after a list is resized or
// reordered. An id already present is not replaced by emplace, which is why the first of two equal
// ids wins.
void AssetController::BuildMaps() {
  SkinItems.clear();
  HeadsetItems.clear();
  for (ShopItemData& item : ListSkinItemData)
    if (!SkinItems.emplace(item.ID, &item).second)
      engine::LogError("catalogue: two skins share the id {}; the first one is used", item.ID);
  for (ShopItemData& item : ListHeadsetItemData)
    if (!HeadsetItems.emplace(item.ID, &item).second)
      engine::LogError("catalogue: two headsets share the id {}; the first one is used", item.ID);
}

void AssetController::Awake() {
  instance_ = this;
  BuildMaps();
}

void AssetController::OnDestroy() {
  // Another instance may have taken over in the meantime; its reference must survive.
  if (instance_.Get() == this) instance_.Reset();
}

ShopItemData* AssetController::FindSkin(int id) {
  auto it = SkinItems.find(id);
  return it == SkinItems.end() ? nullptr : it->second;
}

ShopItemData* AssetController::FindHeadset(int id) {
  auto it = HeadsetItems.find(id);
  return it == HeadsetItems.end() ? nullptr : it->second;
}

namespace {
// Shared rule of both item kinds: progress never falls; unknown ids change nothing.
void UpdateProgress(ShopItemData* item, std::vector<int32_t>* saved, int index, int current, bool saveData) {
  // The starting skin, id 0, arrives here as index -1.
  if (index < 0) return;
  const int stored = saved && index < static_cast<int>(saved->size()) ? (*saved)[index] : 0;
  // An equal value passes, and loading relies on that to copy saved progress into the items. With
  // 3 stored, a 2 is dropped.
  if (current < stored || !item) return;
  item->SetUCCurrent(current);
  if (!saveData || !saved) return;
  // Index 4 on a list of 2 makes it 5 long, with entries 2 and 3 at 0.
  if (index >= static_cast<int>(saved->size())) saved->resize(index + 1, 0);
  (*saved)[index] = current;
  // No null check is needed: saved points into the DataController's own data.
  DataController::Instance()->SaveData();
}
}  // namespace

void AssetController::UpdateSkinItemUC(int index, int current, bool saveData) {
  DataController* data = DataController::Instance();
  UpdateProgress(FindSkin(index + 1), data ? &data->Data.SkinUnlockProgress : nullptr, index, current, saveData);
}

void AssetController::UpdateHeadsetItemUC(int index, int current, bool saveData) {
  DataController* data = DataController::Instance();
  UpdateProgress(FindHeadset(index + 1), data ? &data->Data.HeadsetUnlockProgress : nullptr, index, current,
                 saveData);
}

void AssetController::UnlockItem(const ShopItemData& item) {
  if (item.Type == ItemType::Skin) {
    UnlockSkin(item.ID);
  } else {
    UnlockHeadset(item.ID);
  }
}

void AssetController::UnlockSkin(int id) {
  ShopItemData* item = FindSkin(id);
  if (!item) return;
  // For id 0 this changes no progress, but the id is still recorded below.
  UpdateSkinItemUC(id - 1, item->UCTotal, true);
  if (DataController* data = DataController::Instance()) data->Data.SkinID = id;
}

void AssetController::UnlockHeadset(int id) {
  ShopItemData* item = FindHeadset(id);
  if (!item) return;
  UpdateHeadsetItemUC(id - 1, item->UCTotal, true);
  if (DataController* data = DataController::Instance()) data->Data.HeadsetID = id;
}

Weapon WeaponController::GetWeapon(int index) const {
  // The caller gets a copy, so changing it does not alter the list.
  if (index >= 0 && index < static_cast<int>(ListWeapons.size())) return ListWeapons[index];
  return Weapon{};
}

}  // namespace core
