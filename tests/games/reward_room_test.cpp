/*
 * Checks the reward room in simulated time: each test sets up a scene, moves the clock with
 * RunSeconds and compares labels, canvas groups and banknotes at points on that timeline. The base
 * fixture registers the components and fills the settings store before a scene is loaded, since
 * the scene's DataController supplies the balance the tests read and change. One group uses a tiny
 * hand-written panel for the payout count and the fades. The other loads the shipped room template
 * with a physics world, so that notes can fall and land.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/register.h"
#include "games/reward_room/register.h"
#include "games/reward_room/reward_room.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/engine_fixture.h"
#include "ui/shop_register.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// A room as small as the payout rules need: the panel's labels and its two parts.
constexpr const char* kPanelScene = R"({"objects": [
  {"name": "Data", "components": [{"type": "DataController"}]},
  {"name": "Panel", "components": [{"type": "UIRewardRoom", "txtTotal": "#total", "txtEarn": "#earn",
      "txtEarnX": "#earnx", "canvas": "#first", "canvasEarn": "#second"}],
   "children": [
     {"name": "Total", "id": "total", "components": [{"type": "Text"}]},
     {"name": "First", "id": "first", "components": [{"type": "CanvasGroup"}],
      "children": [{"name": "EarnX", "id": "earnx", "components": [{"type": "Text"}]}]},
     {"name": "Second", "id": "second", "components": [{"type": "CanvasGroup"}],
      "children": [{"name": "Earn", "id": "earn", "components": [{"type": "Text"}]}]}]}]})";

class RewardRoomTest : public EngineTest {
 protected:
  // Each test gets its own settings folder. As a member it outlives TearDown, so the store is
  // closed before the folder object is destroyed.
  TempDir dir;
  void SetUp() override {
    EngineTest::SetUp();
    core::RegisterComponents();
    RegisterUiComponents();
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterAudioComponents();
    RegisterAnimationComponents();
    ui::RegisterShopComponents();
    games::RegisterRewardRoomComponents();
    // A fatal failure here makes gtest skip the test body, so no test runs against a store that
    // did not open.
    ASSERT_TRUE(Prefs::Open(dir.Path()));
    Prefs::SetInt(core::Constants::Key::DataReset, 0);
    Prefs::SetString(core::Constants::Key::GameData, R"({"Coin": 400})");
    // The flag is static and outlives a test, so it is reset on both sides; otherwise the
    // level-limit test would change the room for whichever test runs next.
    core::GlobalController::WillLimitLevel = false;
  }
  void TearDown() override {
    core::GlobalController::WillLimitLevel = false;
    Prefs::Close();
    EngineTest::TearDown();
  }
  // Returns a reference, so tests can credit coins in place. It needs a loaded scene with a
  // DataController, because the instance is dereferenced unchecked.
  core::GameData& Data() { return core::DataController::Instance()->Data; }
};

TEST_F(RewardRoomTest, TheBalanceCountsUpToTheCreditedCoinsInHalfASecondThenCallsBack) {
  LoadSceneText("Game", kPanelScene);
  auto* panel = GameObject::FindObjectOfType<games::UIRewardRoom>();
  ASSERT_NE(panel, nullptr);
  panel->SetUp(100, 500);
  EXPECT_EQ(panel->txtTotal->GetText(), "400");
  EXPECT_EQ(panel->txtEarn->GetText(), "100");
  EXPECT_EQ(panel->txtEarnX->GetText(), "500");

  // A gain, no change and a loss, each starting from the balance the last one left: 400 to 500,
  // 500 to 500, then 500 to 450.
  for (const int add : {100, 0, -50}) {
    SCOPED_TRACE(add);
    const int balance = Data().Coin + add;  // the stage controller credits before it calls
    Data().Coin = balance;
    int calls = 0;
    panel->UpdateCashAmount(add, [&] { ++calls; });
    EXPECT_FALSE(panel->canvas->gameObject()->ActiveSelf()) << "the first part goes at once";
    EXPECT_FALSE(panel->canvasEarn->Interactable);
    // The label first steps back to the balance before the credit: with 100 added to reach 500 it
    // reads 400, then counts up.
    EXPECT_EQ(panel->txtTotal->GetText(), std::to_string(balance - add));
    RunSeconds(0.25f);
    const int mid = std::stoi(panel->txtTotal->GetText());
    if (add == 0) {
      EXPECT_EQ(mid, balance);
    } else {
      EXPECT_GT(mid, std::min(balance - add, balance)) << "counting, not jumping";
      EXPECT_LT(mid, std::max(balance - add, balance));
    }
    EXPECT_EQ(calls, 0) << "no call back before the count ends";
    // Now 0.55 seconds in, just past the half-second count.
    RunSeconds(0.3f);
    EXPECT_EQ(panel->txtTotal->GetText(), std::to_string(balance));
    EXPECT_EQ(calls, 1);
    RunSeconds(1);
    EXPECT_EQ(calls, 1) << "called back once";
  }
  // No callback is fine too.
  panel->UpdateCashAmount(10, nullptr);
  // Nothing was credited this time, so the label must end on the stored 450 and not on 460.
  RunSeconds(0.6f);
  EXPECT_EQ(panel->txtTotal->GetText(), std::to_string(Data().Coin));
}

TEST_F(RewardRoomTest, ThePanelShowsItsSecondPartFiveSecondsAfterTheFirst) {
  LoadSceneText("Game", kPanelScene);
  auto* panel = GameObject::FindObjectOfType<games::UIRewardRoom>();
  panel->SetUp(1, 5);
  EXPECT_FLOAT_EQ(panel->canvas->Alpha, 0);
  EXPECT_FALSE(panel->canvas->BlocksRaycasts);
  panel->Show();
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(panel->canvas->Alpha, 1);
  EXPECT_TRUE(panel->canvas->Interactable);
  EXPECT_FALSE(panel->canvasEarn->Interactable) << "the second part's buttons wait for its fade";
  // This reaches 4.8 seconds after Show, still short of the five-second wait; the next step ends
  // at 5.3, which leaves room for the fade.
  RunSeconds(4.5f);
  EXPECT_FALSE(panel->canvasEarn->Interactable);
  RunSeconds(0.5f);
  EXPECT_FLOAT_EQ(panel->canvasEarn->Alpha, 1);
  EXPECT_TRUE(panel->canvasEarn->Interactable);
}

// The shipped room: banknotes are real bodies that fall out of the chute, the dressing follows
// the level limit, and the panel comes after the burst.
class ShippedRoomTest : public RewardRoomTest {
 protected:
  std::unique_ptr<PhysicsWorld> world;
  games::RewardRoom* room = nullptr;
  void Load() {
    world = CreatePhysicsWorld();
    LoadSceneText("Game", R"({"objects": [{"name": "Data", "components": [{"type": "DataController"}]},
        {"name": "Room", "template": "Rooms/RewardRoom"}]})");
    // The room loads inactive, so the search has to include inactive objects.
    room = GameObject::FindObjectOfType<games::RewardRoom>(true);
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->gameObject()->ActiveSelf()) << "hidden until the stage controller shows it";
  }
  void TearDown() override {
    // The physics world goes before the base fixture takes the engine down.
    world.reset();
    RewardRoomTest::TearDown();
  }
  int Notes() const { return room->moneyOut ? room->moneyOut->ChildCount() : 0; }
  static bool AllShown(const std::vector<Ref<GameObject>>& list, bool shown) {
    for (auto& g : list)
      if (!g || g->ActiveSelf() != shown) return false;
    // An empty list counts as a failure, as does a null entry, so dressing missing from the
    // template cannot pass as shown or hidden.
    return !list.empty();
  }
};

TEST_F(ShippedRoomTest, ABurstOfFallingBanknotesThenThePanel) {
  Load();
  room->SetUp(100, 500);
  EXPECT_TRUE(room->gameObject()->ActiveInHierarchy());
  EXPECT_TRUE(AllShown(room->dromps, true));
  EXPECT_TRUE(AllShown(room->noDromps, false));
  EXPECT_EQ(room->avatarCharacter->ShownSkin(), 0) << "the avatar wears the saved skin";
  EXPECT_EQ(room->ui->txtEarnX->GetText(), "500");
  const float chuteY = room->moneyOut->Position().y;
  RunSeconds(0.5f);
  EXPECT_GT(Notes(), 0);
  EXPECT_LT(Notes(), 30);
  EXPECT_FLOAT_EQ(room->ui->canvas->Alpha, 0) << "no panel during the burst";
  // At 3.1 seconds the burst is over and the panel has faded in.
  RunSeconds(2.6f);
  EXPECT_GE(Notes(), 30);
  EXPECT_LE(Notes(), 39);
  // Every note made is still a child of the chute, so none was removed during the burst.
  EXPECT_EQ(Notes(), room->CashCount());
  int fell = 0;
  for (Transform* note : room->moneyOut->Children()) {
    ASSERT_NE(note->gameObject()->GetComponent<Rigidbody>(), nullptr);
    // The half-unit margin keeps notes still near the chute's mouth from counting as fallen.
    if (note->Position().y < chuteY - 0.5f) ++fell;
  }
  // With 31 notes the integer half is 15, so at least 16 must have fallen.
  EXPECT_GT(fell, Notes() / 2) << "the banknotes fall out of the chute";
  EXPECT_TRUE(room->ui->canvas->Interactable) << "the panel follows the burst";
  // The panel's buttons reach the stage flow (absent here, which the room says).
  CaptureLog();
  auto buttons = room->gameObject()->GetComponentsInChildren<Button>();
  // A name that matches no button presses nothing, and the log check after it then fails.
  auto press = [&](const std::string& name) {
    for (Button* b : buttons)
      if (b->gameObject()->Name() == name) b->Press();
  };
  press("ClaimX");
  EXPECT_TRUE(Logged("no stage controller to pay the video reward"));
  press("Claim");
  EXPECT_TRUE(Logged("no stage controller to move on"));
  // They land and stay in the room: on the floor, not through it.
  RunSeconds(4);
  // Heights are taken relative to the room's origin: the small allowance below it tolerates
  // contact overlap, and the upper bound leaves room for notes lying in a pile.
  const float floorY = room->transform()->Position().y;
  for (Transform* note : room->moneyOut->Children()) {
    EXPECT_GT(note->Position().y, floorY - 0.05f);
    EXPECT_LT(note->Position().y, floorY + 1.5f);
  }
}

TEST_F(ShippedRoomTest, WithTheLevelLimitThereIsNoBurstAndThePanelComesAfterOneSecond) {
  Load();
  // Set after Load and before SetUp, which shows that the room picks the flag up when it is set
  // up, not when it is loaded.
  core::GlobalController::WillLimitLevel = true;
  room->SetUp(100, 500);
  EXPECT_TRUE(AllShown(room->noDromps, true));
  EXPECT_TRUE(AllShown(room->dromps, false));
  RunSeconds(0.9f);
  EXPECT_EQ(Notes(), 0);
  EXPECT_FLOAT_EQ(room->ui->canvas->Alpha, 0);
  RunSeconds(0.4f);
  EXPECT_EQ(Notes(), 0);
  // At 1.3 seconds the fade need only have begun, so any alpha above zero passes.
  EXPECT_GT(room->ui->canvas->Alpha, 0);
}

}  // namespace
