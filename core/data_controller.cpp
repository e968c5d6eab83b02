/*
 * Loads saved progress, statistics and settings when the component wakes, and writes the first two
 * back as JSON on request. LoadData takes the stored record or a fresh one, fits its progress
 * lists to the item catalogue, hands the progress to the catalogue and then works out the daily
 * login state. The list sizes come from the catalogue, so that has to be awake first. Awake also
 * sets the two record keys, which loading and saving both use.
 */
#include "core/data_controller.h"

#include <chrono>
#include <cstdio>

#include "core/asset_controller.h"
#include "core/constants.h"
#include "core/global_controller.h"
#include "platform/base/log.h"
#include "platform/object/json_record.h"
#include "platform/storage/settings_store.h"
#include "platform/time/time.h"

namespace core {

using engine::Prefs;
namespace Key = Constants::Key;

namespace {

bool ParseIsoDate(const std::string& text, std::chrono::sys_days& out) {
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  // The last %c catches trailing text: a plain date fills three fields, while "2026-12-23x" fills
  // four and is refused.
  if (std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return false;
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  // Refuses days that the calendar does not have, such as "2026-02-30".
  if (!ymd.ok()) return false;
  out = std::chrono::sys_days{ymd};
  return true;
}

// Reads a record stored as JSON. Unreadable text is kept under a backup key and logged, and the
// record starts fresh: nothing stored is silently destroyed.
template <class T>
bool ReadRecord(const std::string& key, const std::string& text, T& out) {
  if (engine::FromJson(text, out)) return true;
  engine::LogError("saved record '{}' is not valid JSON; kept as '{}{}' and a fresh record is used", key, key,
                   Key::CorruptSuffix);
  // The next save writes over the main key, so the unreadable text has to be copied before that. A
  // later failure of the same record replaces this copy.
  Prefs::SetString(key + Key::CorruptSuffix, text);
  // On false LoadData assigns a new record, which also replaces anything a failed parse left in
  // out.
  return false;
}

}  // namespace

// The result is signed: from "2026-12-23" to "2026-12-25" is 2, and the other way round is -2.
// When either date is unreadable, days keeps its value.
bool DataController::DaysBetween(const std::string& from, const std::string& to, int& days) {
  std::chrono::sys_days a, b;
  if (!ParseIsoDate(from, a) || !ParseIsoDate(to, b)) return false;
  days = static_cast<int>((b - a).count());
  return true;
}

void DataController::Awake() {
  instance_ = this;
  dataName = Key::GameData;
  statsName = Key::GameStats;
  LoadData();
}

void DataController::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void DataController::LoadData() {
  AssetController* catalogue = AssetController::Instance();
  const size_t skinSlots = catalogue ? catalogue->ListSkinSprites.size() : 0;
  const size_t headsetSlots = catalogue ? catalogue->ListHeadsetSprites.size() : 0;
  if (!catalogue) engine::LogWarning("DataController: no item catalogue exists yet; progress lists are left as stored");

  // 1. The reset marker: a first start (or an old install) ignores what is stored.
  const bool discard = Prefs::GetInt(Key::DataReset, 1) == 1;
  // A missing marker reads as 1; the 0 written here lets the next start read the progress record.
  // Statistics and settings are read whatever the marker says.
  Prefs::SetInt(Key::DataReset, 0);
  const std::string text = discard ? std::string() : Prefs::GetString(dataName, "");

  // 2. The progress record.
  if (text.empty() || !ReadRecord(dataName, text, Data)) Data = GameData::Fresh(skinSlots, headsetSlots);

  // 3-4. Lists grow with the catalogue (never shrink), then the catalogue takes the progress.
  if (Data.SkinUnlockProgress.size() < skinSlots) Data.SkinUnlockProgress.resize(skinSlots, 0);
  if (Data.HeadsetUnlockProgress.size() < headsetSlots) Data.HeadsetUnlockProgress.resize(headsetSlots, 0);
  if (catalogue) {
    // These values come from the record itself, so nothing is written back. The lists were sized
    // first, so each catalogue slot has an entry to read.
    for (size_t i = 0; i < Data.SkinUnlockProgress.size(); ++i)
      catalogue->UpdateSkinItemUC(static_cast<int>(i), Data.SkinUnlockProgress[i], false);
    for (size_t i = 0; i < Data.HeadsetUnlockProgress.size(); ++i)
      catalogue->UpdateHeadsetItemUC(static_cast<int>(i), Data.HeadsetUnlockProgress[i], false);
  }

  // 5. Statistics.
  const std::string stats = Prefs::GetString(statsName, "");
  if (stats.empty() || !ReadRecord(statsName, stats, Stats)) Stats = GameStats{};

  // 6. Settings.
  RateCancel = Prefs::GetInt(Key::CancelRateUs, 0);
  GlobalController::IsRated = Prefs::GetInt(Key::RateUs, 0) == 1;
  GlobalController::IsTutDone = Prefs::GetInt(Key::TutDone, 0) == 1;
  GlobalController::IsHapticOn = Prefs::GetInt(Key::IsHapticOn, 1) == 1;
  GlobalController::IsSoundOn = Prefs::GetInt(Key::IsSoundOn, 1) == 1;
  GlobalController::IsBgmOn = Prefs::GetInt(Key::IsBgmOn, 1) == 1;
  GlobalController::LoginDay = Prefs::GetInt(Key::LoginDay, -1);

  // 7. Daily login. Dates are ISO 8601 ("2026-12-23") whatever the device's language.
  LastLogin = Prefs::GetString(Key::LastLogin, "");
  const std::string today = engine::Time::TodayIso();
  int days = 0;
  // An unreadable date is cleared so that it takes the first-start branch below, which stores a
  // valid one.
  if (!LastLogin.empty() && !DaysBetween(LastLogin, today, days)) {
    engine::LogWarning("saved login date '{}' cannot be read; counted as a first start", LastLogin);
    LastLogin.clear();
  }
  if (LastLogin.empty()) {
    GlobalController::IsDailyShown = false;
    // A first start stores the date but leaves the login day as it is.
    Prefs::SetString(Key::LastLogin, today);
  } else if (days < 1) {
    // Less than one day covers the same date and also a stored date in the future, as after the
    // clock was set back.
    GlobalController::IsDailyShown = true;
  } else {
    GlobalController::IsDailyShown = false;
    // The day runs from 0 to 6: the initial -1 becomes 0, and 6 wraps to 0. An absence of three
    // days still advances it by one.
    Prefs::SetInt(Key::LoginDay, (GlobalController::LoginDay + 1) % 7);
    Prefs::SetString(Key::LastLogin, today);
  }
  // Runs last, so the hook sees the record, the settings and the login state already filled in.
  if (AfterLoad) AfterLoad(*this);
}

// Writes the whole progress record, so any change made to Data since the last save goes with it.
void DataController::SaveData() {
  Prefs::SetString(dataName, engine::ToJson(Data));
  Prefs::Save();
}

void DataController::SaveStats() {
  Prefs::SetString(statsName, engine::ToJson(Stats));
  Prefs::Save();
}

}  // namespace core
