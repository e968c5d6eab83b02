/*
 * Starts the save-data component against a temporary settings store and checks what it loads,
 * repairs and writes back. Tests put stored values in place first and then load the root scene,
 * since the record and the login dates are read during that load. The catalogue decides how long
 * the progress lists are, and its items in turn read their progress from the loaded record. The
 * date is pinned, so the daily login results do not depend on the day the tests run.
 */
#include <gtest/gtest.h>

#include "core/asset_controller.h"
#include "core/constants.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/register.h"
#include "platform/object/json_record.h"
#include "platform/storage/settings_store.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using namespace core;
using testing_support::EngineTest;
using testing_support::TempDir;
namespace Key = Constants::Key;

namespace {

// A persistent root as the splash scene builds it: catalogue first, then the save data.
// Three skin slots (ids 1..3) and two headset slots.
const char* kRoot = R"({"objects": [{"name": "Root", "children": [
  {"name": "Catalogue", "components": [{"type": "AssetController",
    "ListSkinSprites": ["", "", ""], "ListHeadsetSprites": ["", ""],
    "ListSkinItemData": [
      {"ID": 0, "UnlockBy": 0, "UCTotal": 1},
      {"ID": 1, "UnlockBy": 0, "ValueInCoin": 500, "UCTotal": 1},
      {"ID": 2, "UnlockBy": 2, "UCTotal": 10},
      {"ID": 3, "UnlockBy": 1, "UCTotal": 3}],
    "ListHeadsetItemData": [{"ID": 1, "UnlockBy": 1, "UCTotal": 2}, {"ID": 2, "UnlockBy": 0, "UCTotal": 1}]}]},
  {"name": "Data", "components": [{"type": "DataController"}]}]}]})";

// Static state such as the settings store, today's date and the test-mode flag outlives a single
// test, so it is set here for every case. No scene is loaded yet; that is left to Start().
class DataControllerTest : public EngineTest {
 protected:
  TempDir dir;
  void SetUp() override {
    EngineTest::SetUp();
    core::RegisterComponents();
    ASSERT_TRUE(Prefs::Open(dir.Path()));
    Time::SetTodayOverride("2026-12-23");
    GlobalController::ForTesting = false;
  }
  void TearDown() override {
    // The store is closed here because the temporary directory is a member and disappears only
    // after TearDown has finished.
    Prefs::Close();
    Time::SetTodayOverride("");
    EngineTest::TearDown();
  }
  // Call this after writing any settings the test needs. Values stored later miss the load, and
  // the component has already stamped the login day by the time this returns.
  DataController* Start() {
    LoadSceneText("Splash", kRoot);
    return DataController::Instance();
  }
};

TEST_F(DataControllerTest, FirstStartGivesAFreshRecordAndStampsTheDay) {
  DataController* dc = Start();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(ToJson(dc->Data),
            R"({"ChestKey":0,"Coin":0,"BestScore":0,"LevelCycleCount":0,"LevelIndex":0,"SkinID":0,"HeadsetID":0,)"
            R"("LastUnlockItemByLevel":-1,"SkinIDs":[0],"SkinUnlockProgress":[0,0,0],"HeadsetIDs":[],)"
            R"("HeadsetUnlockProgress":[0,0]})");
  // The default of 1 differs from the expected 0, so this passes only if the first start really
  // stored the marker.
  EXPECT_EQ(Prefs::GetInt(Key::DataReset, 1), 0);
  EXPECT_EQ(Prefs::GetString(Key::LastLogin), "2026-12-23");
  EXPECT_FALSE(GlobalController::IsDailyShown);
  EXPECT_FALSE(Prefs::HasKey(Key::LoginDay));
  EXPECT_EQ(dc->dataName, "com.survivalparty.game..gamedata");
}

TEST_F(DataControllerTest, AnOldRecordWithoutTheResetMarkerIsIgnoredForThisRun) {
  // The reset marker is deliberately not stored here; the tests that expect a record to load set
  // it to 0 first.
  Prefs::SetString(Key::GameData, R"({"Coin":900,"LevelIndex":12})");
  DataController* dc = Start();
  EXPECT_EQ(dc->Data.Coin, 0);
  EXPECT_EQ(Prefs::GetString(Key::GameData), R"({"Coin":900,"LevelIndex":12})") << "replaced only by the next save";
  dc->SaveData();
  EXPECT_NE(Prefs::GetString(Key::GameData).find("\"Coin\":0"), std::string::npos);
}

TEST_F(DataControllerTest, AStoredRecordLoadsAndShortListsGrowWithTheCatalogue) {
  Prefs::SetInt(Key::DataReset, 0);
  Prefs::SetString(Key::GameData, R"({"Coin":250,"LevelIndex":9,"SkinUnlockProgress":[1]})");
  DataController* dc = Start();
  EXPECT_EQ(dc->Data.Coin, 250);
  // The stored single entry keeps its place and zeros are appended up to the three skin slots: [1]
  // becomes [1, 0, 0]. The headset list is absent from the record and grows from nothing to [0,
  // 0].
  EXPECT_EQ(dc->Data.SkinUnlockProgress, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_TRUE(dc->Data.HeadsetUnlockProgress == (std::vector<int32_t>{0, 0}));
  // A loaded record differs from a fresh one here: a fresh record starts with -1 and owns skin 0,
  // while members absent from stored text become 0 and an empty list.
  EXPECT_EQ(dc->Data.LastUnlockItemByLevel, 0) << "an absent member reads as the empty value";
  EXPECT_TRUE(dc->Data.SkinIDs.empty());
}

TEST_F(DataControllerTest, AnUnreadableRecordIsKeptAsideAndAFreshOneUsed) {
  CaptureLog();
  Prefs::SetInt(Key::DataReset, 0);
  Prefs::SetString(Key::GameData, "{\"Coin\":12");
  DataController* dc = Start();
  EXPECT_EQ(dc->Data.Coin, 0);
  EXPECT_EQ(dc->Data.SkinUnlockProgress.size(), 3u);
  // The broken text is copied unchanged to a second key, so a later save over the main key does
  // not lose it.
  EXPECT_EQ(Prefs::GetString(Key::GameData + Key::CorruptSuffix), "{\"Coin\":12");
  EXPECT_TRUE(Logged("not valid JSON"));
}

// One row of the login table: what is stored before the start, and what must be in memory and in
// the store afterwards.
struct LoginCase {
  const char* name;
  const char* lastLogin;
  int loginDay;  // stored, -1 for none
  bool dailyShown;
  int storedLoginDayAfter;  // -2: key stays absent
  const char* lastLoginAfter;
};

class DailyLoginTest : public DataControllerTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(DailyLoginTest, FollowsTheSevenDayCycle) {
  const LoginCase& c = GetParam();
  Prefs::SetString(Key::LastLogin, c.lastLogin);
  if (c.loginDay >= 0) Prefs::SetInt(Key::LoginDay, c.loginDay);
  Start();
  EXPECT_EQ(GlobalController::IsDailyShown, c.dailyShown);
  // With -2 the start must not create or remove the login day, so the key exists exactly when the
  // row stored one beforehand.
  if (c.storedLoginDayAfter == -2) {
    EXPECT_EQ(Prefs::HasKey(Key::LoginDay), c.loginDay >= 0);
  } else {
    EXPECT_EQ(Prefs::GetInt(Key::LoginDay, -1), c.storedLoginDayAfter);
  }
  EXPECT_EQ(Prefs::GetString(Key::LastLogin), c.lastLoginAfter);
  EXPECT_EQ(GlobalController::LoginDay, c.loginDay) << "the in-memory value stays as read until next start";
}

// A later day moves the cycle on by one, and 6 wraps to 0. The size of the gap does not count:
// from 2026-11-30 to 2026-12-23 the day still goes only from -1 to 0. A date in the future is
// treated like today and left as stored. An unreadable date leaves the login day alone but is
// replaced by today's date.
INSTANTIATE_TEST_SUITE_P(
    Days, DailyLoginTest,
    ::testing::Values(LoginCase{"SameDay", "2026-12-23", 2, true, -2, "2026-12-23"},
                      LoginCase{"FutureDate", "2027-01-05", 2, true, -2, "2027-01-05"},
                      LoginCase{"NextDayFromSix", "2026-12-22", 6, false, 0, "2026-12-23"},
                      LoginCase{"FirstNewDay", "2026-11-30", -1, false, 0, "2026-12-23"},
                      LoginCase{"UnreadableDate", "23/12/2026 00:00:00", 3, false, -2, "2026-12-23"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataControllerTest, CatalogueProgressRules) {
  Prefs::SetInt(Key::DataReset, 0);
  Prefs::SetString(Key::GameData, R"({"LevelIndex":9,"SkinUnlockProgress":[0,0,2]})");
  Start();
  AssetController* cat = AssetController::Instance();
  ShopItemData* video = cat->FindSkin(3);
  ShopItemData* level = cat->FindSkin(2);
  EXPECT_EQ(video->UCCurrent(), 2);
  EXPECT_FALSE(video->IsUnlocked());
  // The first argument is a list position, not an id: position 2 is skin 3, which needs 3 and has
  // 2. The stored text is checked next without a separate save, so this call has to write the
  // record too.
  cat->UpdateSkinItemUC(2, 3, true);
  EXPECT_TRUE(video->IsUnlocked()) << "one more video unlocks it";
  EXPECT_NE(Prefs::GetString(Key::GameData).find("\"SkinUnlockProgress\":[0,0,3]"), std::string::npos);

  cat->UpdateSkinItemUC(2, 1, true);
  EXPECT_EQ(video->UCCurrent(), 3) << "progress never falls";
  cat->UpdateSkinItemUC(7, 5, true);  // no skin with id 8: nothing changes
  EXPECT_EQ(DataController::Instance()->Data.SkinUnlockProgress.size(), 3u);

  // This skin is measured against the level index instead of its progress entry, so changing the
  // index alone from 9 to 10 reaches its total of 10 and unlocks it.
  EXPECT_FALSE(level->IsUnlocked()) << "level 9 of 10";
  DataController::Instance()->Data.LevelIndex = 10;
  EXPECT_TRUE(level->IsUnlocked());

  // Unlocking also selects the headset, as the HeadsetID check shows.
  cat->UnlockHeadset(1);
  EXPECT_TRUE(cat->FindHeadset(1)->IsUnlocked());
  EXPECT_EQ(DataController::Instance()->Data.HeadsetID, 1);

  GlobalController::ForTesting = true;
  EXPECT_TRUE(cat->FindHeadset(2)->IsUnlocked()) << "test mode unlocks everything";
  GlobalController::ForTesting = false;
}

TEST_F(DataControllerTest, WeaponsOutsideTheListAreEmpty) {
  core::WeaponController w;
  w.ListWeapons = {{1, {}, 1.5f}, {2, {}, 3}};
  // The argument is a list position, so 1 gives the second weapon, whose ID is 2. Positions 2 and
  // -1 lie outside the two entries and give a weapon with zero fields instead of failing.
  EXPECT_EQ(w.GetWeapon(1).Range, 3);
  EXPECT_EQ(w.GetWeapon(2).ID, 0);
  EXPECT_EQ(w.GetWeapon(-1).Range, 0);
}

}  // namespace
