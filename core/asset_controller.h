// The item catalogue: skins and headsets with how each unlocks, kept in step with the saved
// progress lists; and the weapons characters can be handed.
//
// Entry i of GameData::SkinUnlockProgress (and HeadsetUnlockProgress) holds the progress of
// the item whose id is i + 1; the starting skin (id 0) has none. Progress never falls.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/singleton.h"
#include "platform/base/enum_info.h"
#include "platform/render/texture.h"

namespace core {

SP_ENUM(ItemType, Skin = 0, Headset = 1)
SP_ENUM(UnlockConditions, Coin = 0, VideoReward = 1, Level = 2, DailyLogin = 3, Key = 4, ComingSoon = 5)

struct ShopItemData {
  int32_t ID = 0;
  ItemType Type = ItemType::Skin;
  engine::AssetRef<engine::Texture> AvatarSpriteLock;
  engine::AssetRef<engine::Texture> AvatarSprite;
  std::string MainMaterial, PartMaterial;
  UnlockConditions UnlockBy = UnlockConditions::Coin;
  int32_t ValueInCoin = 0;
  int32_t LevelLimit = 0;
  float AttackRange = 0;
  int32_t UCTotal = 1;
  int32_t ucCurrent = 0;
  std::string UCDesc;

  // Level items count the saved level reached; the others their stored progress.
  int32_t UCCurrent() const;
  void SetUCCurrent(int32_t v) { ucCurrent = v; }
  bool IsUnlocked() const;

  void Fields(engine::FieldVisitor& v);
};

class AssetController final : public engine::Component {
  SP_COMPONENT(AssetController)
 public:
  static AssetController* Instance() { return instance_.Get(); }

  std::vector<engine::AssetRef<engine::Texture>> ListSkinSprites;
  std::vector<engine::AssetRef<engine::Texture>> ListHeadsetSprites;
  std::vector<ShopItemData> ListSkinItemData;
  std::vector<ShopItemData> ListHeadsetItemData;
  std::map<int, ShopItemData*> HeadsetItems;
  std::map<int, ShopItemData*> SkinItems;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  void UpdateSkinItemUC(int index, int current, bool saveData);
  void UpdateHeadsetItemUC(int index, int current, bool saveData);
  void UnlockItem(const ShopItemData& item);
  void UnlockSkin(int id);
  void UnlockHeadset(int id);
  ShopItemData* FindSkin(int id);
  ShopItemData* FindHeadset(int id);

 private:
  void BuildMaps();
  static inline engine::Ref<AssetController> instance_;
};

struct Weapon {
  int32_t ID = 0;
  engine::AssetRef<engine::Texture> Avatar;
  float Range = 0;  // [Units: m] reach
  void Fields(engine::FieldVisitor& v) {
    v("ID", ID);
    v("Avatar", Avatar);
    v("Range", Range);
  }
};

class WeaponController final : public Singleton<WeaponController> {
  SP_COMPONENT(WeaponController)
 public:
  std::vector<Weapon> ListWeapons;
  void Fields(engine::FieldVisitor& v) override {
    Component::Fields(v);
    v("ListWeapons", ListWeapons);
  }
  // The weapon at `index`, or an empty one (id 0, range 0) outside the list.
  Weapon GetWeapon(int index) const;
};

}  // namespace core
