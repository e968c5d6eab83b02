// The saved records: progress (GameData) and statistics (GameStats), stored as compact JSON
// with members in this declared order.
#pragma once

#include <vector>

#include "platform/object/fields.h"

namespace core {

struct GameData {
  int32_t ChestKey = 0;
  int32_t Coin = 0;
  int32_t BestScore = 0;
  int32_t LevelCycleCount = 0;
  int32_t LevelIndex = 0;  // highest level reached; 0 reads as 1
  int32_t SkinID = 0;
  int32_t HeadsetID = 0;
  int32_t LastUnlockItemByLevel = -1;
  std::vector<int32_t> SkinIDs{0};
  std::vector<int32_t> SkinUnlockProgress;     // entry i: progress of the skin with id i + 1
  std::vector<int32_t> HeadsetIDs;
  std::vector<int32_t> HeadsetUnlockProgress;  // entry i: progress of the headset with id i + 1

  // A fresh record with one zero per skin and headset picture of the catalogue.
  static GameData Fresh(size_t skinSlots, size_t headsetSlots) {
    GameData d;
    d.SkinUnlockProgress.assign(skinSlots, 0);
    d.HeadsetUnlockProgress.assign(headsetSlots, 0);
    return d;
  }

  void Fields(engine::FieldVisitor& v) {
    v("ChestKey", ChestKey);
    v("Coin", Coin);
    v("BestScore", BestScore);
    v("LevelCycleCount", LevelCycleCount);
    v("LevelIndex", LevelIndex);
    v("SkinID", SkinID);
    v("HeadsetID", HeadsetID);
    v("LastUnlockItemByLevel", LastUnlockItemByLevel);
    v("SkinIDs", SkinIDs);
    v("SkinUnlockProgress", SkinUnlockProgress);
    v("HeadsetIDs", HeadsetIDs);
    v("HeadsetUnlockProgress", HeadsetUnlockProgress);
  }
};

struct GameStats {
  int32_t GamePlayCount = 0;
  int32_t TotalScore = 0;
  void Fields(engine::FieldVisitor& v) {
    v("GamePlayCount", GamePlayCount);
    v("TotalScore", TotalScore);
  }
};

}  // namespace core
