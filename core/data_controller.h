// Owner of the saved progress: loads GameData, GameStats and the settings at creation (after
// the catalogue, before the global state), runs the daily-login rule, and writes the records
// back with a durable flush.
#pragma once

#include <functional>
#include <string>

#include "core/game_data.h"
#include "platform/object/game_object.h"

namespace core {

class DataController final : public engine::Component {
  SP_COMPONENT(DataController)
 public:
  static DataController* Instance() { return instance_.Get(); }

  GameData Data;
  GameStats Stats;
  int RateCancel = 0;
  std::string LastLogin;
  std::string dataName;
  std::string statsName;

  void Awake() override;
  void OnDestroy() override;

  void LoadData();
  void SaveData();
  void SaveStats();

  // Whole days from `from` to `to` (ISO dates); false when either cannot be read.
  static bool DaysBetween(const std::string& from, const std::string& to, int& days);

  // Runs once after each LoadData (the command line's --level uses it to set the saved level).
  static inline std::function<void(DataController&)> AfterLoad;

 private:
  static inline engine::Ref<DataController> instance_;
};

}  // namespace core
