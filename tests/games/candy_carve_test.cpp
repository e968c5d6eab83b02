// Candy carving, headless with a real physics world: the shipped box and circle candy in a small
// scene (stage, camera rig, display), every tap sent as a touch through the event system and
// its ray into the physics world.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/camera_controller.h"
#include "core/constants.h"
#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "games/candy_carve/candy_carve.h"
#include "games/register.h"
#include "platform/object/scene.h"
#include "platform/render/camera.h"
#include "platform/services/device_services.h"
#include "tests/ui/screens_fixture.h"

using namespace engine;
using games::CandyBox;
using games::CandyCarve;
using games::CandyPiece;

namespace {

// The same 5 stands as "duration" inside kScene. Change both together: the clock test runs exactly
// kDuration and still expects a playable level.
constexpr int kDuration = 5;  // [Units: s] the fixture level's clock

// Two boxes on the floor of an empty scene; the camera poses frame them from the front. The
// level stands under the level controller, as a level placed by hand.
constexpr const char* kScene = R"({"objects": [
  {"name": "Stage", "components": [{"type": "StageController"}]},
  {"name": "Levels", "components": [{"type": "LevelController"}], "children": [
  {"name": "CameraRig", "components": [{"type": "CameraController", "GameCamera": "#cam"}], "position": [0, 2, -8],
   "children": [{"name": "Main Camera", "id": "cam", "tag": "MainCamera",
                 "components": [{"type": "Camera", "fieldOfView": 40, "nearClipPlane": 0.1, "farClipPlane": 100}]}]},
  {"name": "Level", "id": "level",
   "components": [{"type": "CandyCarve", "duration": 5, "GameType": 2,
                   "camInitPlaceholder": "#init", "camChoosePlaceholder": "#choose", "camCarvePlaceholder": "#carve",
                   "camWinPlaceholder": "#win", "camFailPlaceholder": "#fail",
                   "listCandyTemplates": ["$Candies/Circle"], "listCandyBoxes": ["#box0", "#box1"],
                   "uiCarveCandy": "#hud", "tutHand": "#hand"}],
   "children": [
     {"name": "Box0", "id": "box0", "template": "Props/CandyBox", "position": [-1.1, 0, 0]},
     {"name": "Box1", "id": "box1", "template": "Props/CandyBox", "position": [1.1, 0, 0]},
     {"name": "Init", "id": "init", "position": [0, 3, -6], "rotation": [20, 0, 0]},
     {"name": "Choose", "id": "choose", "position": [0, 5, -5], "rotation": [40, 0, 0]},
     {"name": "Carve", "id": "carve", "position": [0, 2.9, 0], "rotation": [34, 0, 0]},
     {"name": "Win", "id": "win", "position": [0, 2, -4], "rotation": [10, 0, 0]},
     {"name": "Fail", "id": "fail", "position": [0, 2, -5], "rotation": [10, 0, 0]},
     {"name": "Hand", "id": "hand", "active": false},
     {"name": "HUD", "id": "hud", "components": [{"type": "UICarveCandy", "candyGame": "#level"}]}]}]}]})";

// What analytics hears: the level results and the custom events with their parameters.
class Events final : public core::StageAnalytics {
 public:
  // Both lists keep arrival order, so comparing one with a single-element vector also proves that
  // nothing was reported twice.
  std::vector<std::string> custom, results;
  void LogLevelComplete(int, int) override { results.push_back("complete"); }
  void LogLevelFail(int, int, int) override { results.push_back("fail"); }
  void LogLevelSkip(int, int, int) override { results.push_back("skip"); }
  // The three strings are joined with bars so that one comparison covers them all: the event
  // candy_fail_Circle without parameter or value is stored as "candy_fail_Circle||".
  void LogCustomEvent(const std::string& name, const std::string& param, const std::string& value) override {
    custom.push_back(name + "|" + param + "|" + value);
  }
  void LogEarnCurrency(const std::string&, int, const std::string&) override {}
  void LogAttributionEvent(const std::string&, const std::string&, const std::string&) override {}
  // Counts by prefix, whichever candy's name follows. Searching backwards from position 0 can only
  // match at the very start, so rfind works here as a starts-with test.
  int Fails() const {
    return static_cast<int>(std::count_if(custom.begin(), custom.end(),
                                          [](const std::string& e) { return e.rfind("candy_fail_", 0) == 0; }));
  }
};

// Drives one level through its phases, and the helpers must follow that order: Load,
// StartAndWaitForBoxes, TapBox, then piece taps once the camera has arrived. CarveBox runs all of
// it up to the carving. Level and stage are handed over through members because ASSERT_ macros
// need functions that return void.
class CandyCarveTest : public screens_test::ScreensTest {
 protected:
  std::unique_ptr<PhysicsWorld> world_;
  // Registered by address in SetUp, so it may be reassigned during a test but has to be
  // unregistered before the fixture is destroyed.
  Events events_;
  CandyCarve* level = nullptr;
  core::StageController* stage = nullptr;

  void SetUp() override {
    ScreensTest::SetUp();
    games::RegisterComponents();
    Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
    // The world has to exist before a test loads its scene, since taps are resolved by rays into
    // it.
    world_ = CreatePhysicsWorld();
    core::StageAnalytics::SetCurrent(&events_);
    Haptics::Initialize();
    // The haptics record is shared between tests; clearing it lets a test expect a play count of
    // zero.
    Haptics::ResetRecord();
  }
  void TearDown() override {
    // Cleared first, so that nothing in the rest of the tear-down can report to an object about to
    // be destroyed.
    core::StageAnalytics::SetCurrent(nullptr);
    world_.reset();
    ScreensTest::TearDown();
    Assets::SetRoot("");
  }

  // The scene as the stage flow leaves it after the intro flight: waiting for the start tap.
  void Load(const std::string& scene = kScene) {
    core::GlobalController::CurrentStage = core::StageScreen::None;  // no level of the stage's own
    core::GlobalController::StartSceneName = "Splash";                // launched the usual way
    LoadSceneText("Game", scene);
    Step();  // the stage's start finds the level
    level = GameObject::FindObjectOfType<CandyCarve>();
    stage = core::StageController::Instance();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(stage, nullptr);
    // Shows that the level controller took over the hand-placed level, rather than the level
    // merely existing in the scene.
    ASSERT_EQ(core::LevelController::Instance()->Level.Get(), level);
    // The stage was given no level of its own to prepare, so the test calls the set-up itself.
    level->SetUp();
    // 1.1 s lies past the end of the intro flight; TheFirstStartTapStartsTheLevelOnce uses 0.3 s
    // to land in the middle of it.
    RunSeconds(1.1f);
    ASSERT_TRUE(level->IsReadyToStart());
  }
  // The display's first click, then the flight to the boxes.
  void StartAndWaitForBoxes() {
    level->uiCarveCandy->OnPointerClick(nullptr);
    EXPECT_FALSE(level->IsReadyToStart());
    // The wait matters for the next tap: TapWorld projects through the camera where it stands at
    // that moment.
    RunSeconds(0.6f);
  }
  // Load, start, tap box `index`, and wait for the carving camera.
  void CarveBox(int index, const std::string& scene = kScene) {
    Load(scene);
    StartAndWaitForBoxes();
    TapBox(index);
    // The opening and the flight to the box take longer than 0.4 s, where another test still finds
    // the level not ready, and are done by 0.9 s.
    RunSeconds(0.9f);
    ASSERT_TRUE(level->IsLevelReady());
  }
  CandyBox* Box(int index) const { return level->listCandyBoxes[index].Get(); }
  // The point is in the box's own space, 0.72 above its origin, so it moves with the box: for box
  // 0, unrotated and unscaled, it is (-1.1, 0.72, 0) in the world.
  void TapBox(int index) { TapWorld(Box(index)->transform()->TransformPoint({0, 0.72f, 0})); }
  // A touch on the screen point of a world position, through the event system.
  void TapWorld(const Vector3& world) {
    // The ray meets colliders as the physics world knows them, so transforms moved since the last
    // step are pushed there first.
    Physics::SyncTransforms();
    const Vector3 s = Camera::main()->WorldToScreenPoint(world);
    // z is the depth in front of the camera. A point behind it would still project to some x and
    // y, and the tap would land somewhere unrelated.
    ASSERT_GT(s.z, 0) << "behind the camera";
    Tap({s.x, s.y});
  }
  void TapPiece(CandyPiece* piece) { TapWorld(piece->transform()->Position()); }
  // Reads listPieces, skipping empty references, and returns a separate vector in list order.
  // Tests can therefore keep indexing it while taps shrink the box's listPieceToBreak.
  std::vector<CandyPiece*> Pieces(CandyBox* box, const std::string& tag) const {
    std::vector<CandyPiece*> out;
    for (auto& p : box->listPieces)
      if (p && p->CompareTag(tag)) out.push_back(p.Get());
    return out;
  }
  // The flag alone would not show that a piece can drop. It also needs a rigid body and a convex
  // collider, the form physics engines commonly require of a moving mesh.
  static bool FellAway(const CandyPiece* p) {
    return p->isBroken && p->GetComponent<Rigidbody>() && p->Col && p->Col->Convex();
  }
};

TEST_F(CandyCarveTest, SetUpFillsEveryBoxWithACandyAndSortsItsPiecesByTag) {
  Load();
  for (int i = 0; i < 2; ++i) {
    CandyBox* box = Box(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(box->CandyName, "Circle");
    EXPECT_FALSE(box->Enabled()) << "not choosable before the start tap";
    const auto shape = Pieces(box, core::Constants::Tag::CandyPiece);
    const auto ring = Pieces(box, core::Constants::Tag::CandyPieceToBreak);
    ASSERT_FALSE(shape.empty());
    ASSERT_FALSE(ring.empty());
    EXPECT_EQ(box->listPieceToBreak.size(), ring.size());
    // Outer means everything but the shape, so the ring is included: 40 pieces with 10 in the
    // shape would give 30 outer ones. Tests that want only the pieces beyond the ring filter out
    // the ring's tag.
    EXPECT_EQ(box->listOuterPieces.size(), box->listPieces.size() - shape.size());
    for (CandyPiece* p : shape) EXPECT_EQ(p->transform()->Parent(), box->CandyCore.Get());
    for (auto& p : box->listPieces) {
      EXPECT_EQ(p->gameObject()->Layer(), Layers::NameToLayer("CandyPiece"));
      EXPECT_TRUE(p->Col) << "a collider from the piece's own mesh";
    }
  }
}

// The outcome of a carving, by which pieces the player taps after the box opened.
struct CarveCase {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  int ringTaps;     // ring pieces tapped first (-1: all of them)
  int outerTaps;    // then outer pieces outside the ring
  bool tapShape;    // then one piece of the shape
  bool win;
};

class CarveOutcomeTest : public CandyCarveTest, public testing::WithParamInterface<CarveCase> {};

TEST_P(CarveOutcomeTest, TheWholeRingWinsAndAShapePieceFails) {
  const CarveCase c = GetParam();
  CarveBox(0);
  CandyBox* box = Box(0);
  const auto ring = Pieces(box, core::Constants::Tag::CandyPieceToBreak);
  const auto shape = Pieces(box, core::Constants::Tag::CandyPiece);
  std::vector<CandyPiece*> outside;
  for (auto& p : box->listOuterPieces)
    if (!p->CompareTag(core::Constants::Tag::CandyPieceToBreak)) outside.push_back(p.Get());

  // -1 becomes the ring's full size, which keeps the winning cases independent of how many pieces
  // the shipped candy has.
  const int ringTaps = c.ringTaps < 0 ? static_cast<int>(ring.size()) : c.ringTaps;
  // The counts index the vectors directly, so the candy needs at least 4 ring pieces and 3 outside
  // ones for the listed cases.
  for (int i = 0; i < ringTaps; ++i) TapPiece(ring[i]);
  for (int i = 0; i < c.outerTaps; ++i) TapPiece(outside[i]);
  // The middle index exists for any shape that is not empty: 7 pieces give index 3, a single piece
  // gives 0.
  if (c.tapShape) TapPiece(shape[shape.size() / 2]);
  for (int i = 0; i < ringTaps; ++i) EXPECT_TRUE(FellAway(ring[i])) << "ring piece " << i;
  // A win and a loss both end readiness, so this only shows that a decision fell; the haptic and
  // the analytics result tell which one.
  EXPECT_FALSE(level->IsLevelReady()) << "decided";
  if (c.win) {
    for (CandyPiece* p : outside) EXPECT_TRUE(FellAway(p)) << "the rest of the outside falls on completion";
    for (CandyPiece* p : shape) EXPECT_FALSE(p->isBroken) << "the shape stays whole";
    EXPECT_EQ(Haptics::LastPlayed(), HapticType::Success);
  } else {
    EXPECT_EQ(Haptics::LastPlayed(), HapticType::Failure);
    // In ShapeAfterSomeRing indexes 0 to 3 are already broken, so the last piece of a longer ring
    // is a fresh one. A ring of 12 must stay at 8 left to break, not drop to 7.
    TapPiece(ring.back());
    EXPECT_EQ(box->listPieceToBreak.size(), ring.size() - ringTaps) << "the ring stops counting once cracked";
  }

  // The box and piece pointers must not be used after this wait, because the level is gone; only
  // the stage and the recorded events are read.
  RunSeconds(4.5f);  // the stage ends the level (and takes it down)
  EXPECT_TRUE(stage->IsOver);
  EXPECT_EQ(events_.results, std::vector<std::string>{c.win ? "complete" : "fail"});
  if (c.win)
    EXPECT_EQ(events_.Fails(), 0);
  else
    EXPECT_EQ(events_.custom, std::vector<std::string>{"candy_fail_Circle||"}) << "one event, no parameter";
}

// Ring taps come before outer taps in every case, so the three outer taps of
// WholeRingAfterOuterPieces arrive when the ring is already broken and must not disturb the win.
INSTANTIATE_TEST_SUITE_P(Taps, CarveOutcomeTest,
                         testing::Values(CarveCase{"WholeRing", -1, 0, false, true},
                                         CarveCase{"WholeRingAfterOuterPieces", -1, 3, false, true},
                                         CarveCase{"ShapeFirst", 0, 0, true, false},
                                         CarveCase{"ShapeAfterSomeRing", 4, 2, true, false}),
                         [](const testing::TestParamInfo<CarveCase>& i) { return std::string(i.param.name); });

TEST_F(CandyCarveTest, OnlyTheFirstBoxTappedOpensAndTheCameraGoesInFrontOfIt) {
  Load();
  TapBox(0);
  EXPECT_FALSE(Box(0)->isChosen) << "boxes wait for the start tap";
  StartAndWaitForBoxes();
  // Box 1 goes first so that the box tapped first cannot be confused with the first one in the
  // list.
  TapBox(1);
  TapBox(0);
  RunSeconds(0.9f);
  EXPECT_EQ(level->currentCandyBox.Get(), Box(1));
  EXPECT_FALSE(Box(1)->top->ActiveSelf()) << "the lid went at the opening's event";
  EXPECT_FALSE(Box(1)->box->Enabled());
  EXPECT_TRUE(Box(0)->top->ActiveSelf()) << "the second tap opened nothing";
  EXPECT_TRUE(Box(0)->box->Enabled());
  EXPECT_NE(Box(0)->anim->GetCurrentState().name, "Open");
  const Vector3 cam = core::CameraController::Instance()->transform()->Position();
  const Vector3 at = Box(1)->transform()->Position();
  // The carve placeholder stands at x 0 and box 1 at 1.1, so this x can only come from the box,
  // while the height of 2.9 comes from the placeholder.
  EXPECT_NEAR(cam.x, at.x, 1e-3f);
  EXPECT_NEAR(cam.z, at.z - CandyCarve::kCarveDistance, 1e-3f);
  EXPECT_NEAR(cam.y, 2.9f, 1e-3f) << "the carving pose keeps its own height";
}

// The stage's shared start overlay and the display's first click can both arrive; the first
// one starts the level, also while the intro flight is still on.
TEST_F(CandyCarveTest, TheFirstStartTapStartsTheLevelOnce) {
  for (const bool duringIntro : {false, true}) {
    SCOPED_TRACE(duringIntro ? "overlay tapped during the intro" : "overlay tapped once ready");
    // The scene is loaded by hand here because Load waits out the intro and insists on a level
    // ready to start, which would rule out the early tap.
    core::GlobalController::CurrentStage = core::StageScreen::None;
    core::GlobalController::StartSceneName = "Splash";
    LoadSceneText("Game", kScene);
    Step();
    level = GameObject::FindObjectOfType<CandyCarve>();
    stage = core::StageController::Instance();
    level->SetUp();
    RunSeconds(duringIntro ? 0.3f : 1.1f);
    stage->StartLevel();  // what the overlay does
    // After the early tap this reaches 1.4 s, beyond the point where the intro would have ended,
    // so a late request for a start would show.
    RunSeconds(1.1f);
    EXPECT_FALSE(level->IsReadyToStart()) << "the intro's end does not ask for a start again";
    EXPECT_TRUE(Box(0)->IsReady);
    // The second start, through the display this time; box and camera must then behave as after a
    // single one.
    level->uiCarveCandy->OnPointerClick(nullptr);
    TapBox(0);
    RunSeconds(0.9f);
    EXPECT_TRUE(level->IsLevelReady()) << "a late second start does not pull the camera off the box";
    const Vector3 cam = core::CameraController::Instance()->transform()->Position();
    EXPECT_NEAR(cam.z, Box(0)->transform()->Position().z - CandyCarve::kCarveDistance, 1e-3f);
  }
}

TEST_F(CandyCarveTest, PiecesTappedWhileTheCameraStillMovesBreakWithoutEffectAndTheRingCanStillBeWon) {
  Load();
  StartAndWaitForBoxes();
  TapBox(0);
  RunSeconds(0.4f);  // past the lid's event, before the camera arrives
  // The lid is off but carving has not begun: this gap, in which pieces can already be hit, is
  // what the test is about.
  ASSERT_FALSE(Box(0)->box->Enabled());
  ASSERT_FALSE(level->IsLevelReady());
  CandyBox* box = Box(0);
  const auto ring = Pieces(box, core::Constants::Tag::CandyPieceToBreak);
  const auto shape = Pieces(box, core::Constants::Tag::CandyPiece);
  TapPiece(ring[0]);
  TapPiece(shape[0]);
  EXPECT_TRUE(FellAway(ring[0]));
  EXPECT_TRUE(FellAway(shape[0]));
  EXPECT_EQ(Haptics::PlayCount(), 0) << "no reaction before carving";
  // 1.0 s in total since the box was tapped, more than the 0.9 s CarveBox allows for the camera.
  RunSeconds(0.6f);
  ASSERT_TRUE(level->IsLevelReady()) << "the shape piece broken early did not fail the level";
  EXPECT_EQ(events_.Fails(), 0);
  // Starts at 1 because ring[0] broke during the flight; the win below shows that it was taken off
  // the count then.
  for (size_t i = 1; i < ring.size(); ++i) TapPiece(ring[i]);
  EXPECT_FALSE(level->IsLevelReady()) << "the piece broken early counts towards the ring";
  RunSeconds(2);
  EXPECT_TRUE(stage->IsOver);
  EXPECT_EQ(events_.results, std::vector<std::string>{"complete"});
}

// A dialog over the scene (the screen manager's touch blockers) swallows taps on boxes and pieces.
TEST_F(CandyCarveTest, TapsUnderAnInterfaceOverlayAreIgnored) {
  std::string scene = kScene;
  // The first bracket opens the "objects" array, so the new objects become its first entries; the
  // trailing comma keeps the text valid before the existing ones.
  scene.insert(scene.find('[') + 1, R"(
    {"name": "GameUI", "components": [{"type": "GameUIController", "raycastPreventors": ["#dialog"]}]},
    {"name": "Dialog", "id": "dialog", "active": false,
     "components": [{"type": "CanvasGroup", "alpha": 1, "blocksRaycasts": true}]},)");
  Load(scene);
  GameObject* dialog = nullptr;
  // The dialog is loaded inactive, so it is picked from the scene's roots by name and does not
  // depend on a search that covers active objects only.
  for (GameObject* root : SceneManager::ActiveScene()->Roots())
    if (root->Name() == "Dialog") dialog = root;
  ASSERT_NE(dialog, nullptr);
  StartAndWaitForBoxes();
  dialog->SetActive(true);
  TapBox(0);
  EXPECT_FALSE(Box(0)->isChosen);
  dialog->SetActive(false);
  // The same tap on the same point now works, which proves that the dialog alone stopped the first
  // one and not a poor aim.
  TapBox(0);
  ASSERT_TRUE(Box(0)->isChosen);
  RunSeconds(0.9f);
  CandyPiece* piece = Pieces(Box(0), core::Constants::Tag::CandyPieceToBreak)[0];
  dialog->SetActive(true);
  TapPiece(piece);
  EXPECT_FALSE(piece->isBroken);
  dialog->SetActive(false);
  TapPiece(piece);
  EXPECT_TRUE(FellAway(piece));
}

TEST_F(CandyCarveTest, OuterPiecesOnlyCrackGreyOverThreeSecondsAndTheClockRunsOn) {
  CarveBox(0);
  CandyBox* box = Box(0);
  ASSERT_TRUE(level->tutHand->gameObject()->ActiveSelf()) << "the hand points at a piece to tap";
  std::vector<CandyPiece*> outside;
  for (auto& p : box->listOuterPieces)
    if (!p->CompareTag(core::Constants::Tag::CandyPieceToBreak)) outside.push_back(p.Get());
  const size_t ring = box->listPieceToBreak.size();
  // Taken before the taps, to be compared after 3.1 s of carving.
  const int clock = level->uiCarveCandy->time;
  TapPiece(outside[0]);
  TapPiece(outside[1]);
  EXPECT_TRUE(FellAway(outside[0]));
  EXPECT_EQ(Haptics::LastPlayed(), HapticType::Selection);
  EXPECT_FALSE(level->tutHand->gameObject()->ActiveSelf()) << "the hand goes with the first break";
  EXPECT_EQ(box->listPieceToBreak.size(), ring);
  EXPECT_TRUE(level->IsLevelReady());

  // Copied by value right after the break, as the starting point of the fade; x is the red
  // channel.
  const Color start = outside[0]->Rend->GetMaterial().GetColor();
  RunSeconds(1.5f);
  const Color mid = outside[0]->Rend->GetMaterial().GetColor();
  EXPECT_LT(mid.x, start.x);
  EXPECT_GT(mid.x, 0.5f) << "still on its way to grey";
  // 3.1 s in all, just past the three-second fade, so the colour must have arrived at 0.5 in each
  // channel.
  RunSeconds(1.6f);
  const Color grey = outside[0]->Rend->GetMaterial().GetColor();
  EXPECT_NEAR(grey.x, 0.5f, 1e-3f);
  EXPECT_NEAR(grey.y, 0.5f, 1e-3f);
  EXPECT_NEAR(grey.z, 0.5f, 1e-3f);
  EXPECT_LT(outside[0]->transform()->Position().y, box->CandyBase->transform()->Position().y + 1.0f);
  EXPECT_LT(level->uiCarveCandy->time, clock) << "the clock keeps running";
  // 3.1 s of the 5 s clock have gone, so time is left and broken outer pieces alone must not end
  // the level.
  EXPECT_FALSE(stage->IsOver);
}

TEST_F(CandyCarveTest, TheClockRunningOutFailsWithTheChosenCandysEvent) {
  CarveBox(1);
  RunSeconds(static_cast<float>(kDuration));
  EXPECT_TRUE(level->IsLevelReady()) << "00:00 is still playable";
  // At 5 s the clock shows zero and the level still plays; the failure comes with the following
  // second, so 6.1 s is safely past it.
  RunSeconds(1.1f);
  EXPECT_FALSE(level->IsLevelReady());
  EXPECT_EQ(events_.custom, std::vector<std::string>{"candy_fail_Circle||"});
  EXPECT_FALSE(stage->IsOver) << "the camera turns to the executor first";
  // The loss arrives in steps: the fail event at once, the stage's over flag within these 2.6 s,
  // and the level result by the end of the 1.2 s after that.
  RunSeconds(2.6f);
  EXPECT_TRUE(stage->IsOver);
  RunSeconds(1.2f);
  EXPECT_EQ(events_.results, std::vector<std::string>{"fail"});
}

TEST_F(CandyCarveTest, TheFirstOutcomeStands) {
  for (const bool winFirst : {true, false}) {
    SCOPED_TRACE(winFirst ? "complete, then fail" : "fail, then complete");
    // Empties the lists in place. The object keeps the address registered with the analytics, so
    // the second pass is recorded as well.
    events_ = Events{};
    // Loads the scene anew, so the second pass starts with an undecided level and fresh pointers.
    CarveBox(0);
    if (winFirst) {
      for (CandyPiece* p : Pieces(Box(0), core::Constants::Tag::CandyPieceToBreak)) TapPiece(p);
      // Called directly, because taps cannot bring both outcomes together; it arrives after the
      // last ring piece has already won.
      level->Fail();  // the clock reaching its end in the same second
    } else {
      level->Fail();
      level->Complete();
    }
    RunSeconds(4.5f);
    EXPECT_EQ(events_.results, std::vector<std::string>{winFirst ? "complete" : "fail"});
    // The fail event follows the outcome that stands, not the calls: Fail() runs in both passes
    // but is reported only where it came first.
    EXPECT_EQ(events_.Fails(), winFirst ? 0 : 1);
  }
}

}  // namespace
