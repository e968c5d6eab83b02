// The glass bridge on a small bridge of the shipped glass pairs, with real characters (their
// bodies and ragdolls from the shipped body templates) in a real physics world, headless on the
// deterministic clock.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "characters/register.h"
#include "core/camera_controller.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "games/glass_bridge/glass_bridge.h"
#include "games/register.h"
#include "platform/base/random.h"
#include "platform/physics/physics.h"
#include "tests/ui/screens_fixture.h"

using namespace engine;
using chars::CharacterState;
using chars::PlonkoCharacter;
using games::GlassBridge;
using games::GlassPair;

namespace {

// ---- the bridge-length rule ----

struct LengthCase {
  int season, opponents, start, cap, expected;
};

class BridgeLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(BridgeLengthTest, GrowsWithSeasonAndOpponentsUpToTheCap) {
  const LengthCase c = GetParam();
  EXPECT_EQ(GlassBridge::BridgeLength(c.start, c.season, c.opponents, c.cap), c.expected)
      << "season " << c.season << ", " << c.opponents << " opponents";
}

INSTANTIATE_TEST_SUITE_P(
    SeasonsAndOpponents, BridgeLengthTest,
    testing::Values(
        // s = 1 adds nothing; s = 2 adds 1, s = 3 and 4 add 2, s = 5 adds 3; opponents / 4 more.
        LengthCase{1, 0, 4, 10, 4}, LengthCase{1, 4, 4, 10, 5}, LengthCase{1, 9, 4, 10, 6},
        LengthCase{2, 0, 4, 10, 5}, LengthCase{2, 4, 4, 10, 6}, LengthCase{2, 9, 4, 10, 7},
        LengthCase{3, 0, 4, 10, 6}, LengthCase{3, 4, 4, 10, 7}, LengthCase{3, 9, 4, 10, 8},
        LengthCase{4, 0, 4, 10, 6}, LengthCase{4, 4, 4, 10, 7}, LengthCase{4, 9, 4, 10, 8},
        LengthCase{5, 0, 4, 10, 7}, LengthCase{5, 4, 4, 10, 8}, LengthCase{5, 9, 4, 10, 9},
        // The cap holds after both additions; season 0 (before any data) counts as the first.
        LengthCase{5, 9, 5, 10, 10}, LengthCase{5, 9, 6, 10, 10}, LengthCase{3, 3, 4, 5, 5},
        LengthCase{0, 0, 4, 10, 4}),
    [](const testing::TestParamInfo<LengthCase>& i) {
      return fmt::format("Season{}Opponents{}Start{}Cap{}", i.param.season, i.param.opponents, i.param.start,
                         i.param.cap);
    });

// ---- a live bridge ----

constexpr float kPairSize = 5;

// A level with `opponents` opponents, a camera rig, a display with a revive panel, the global
// controller (rewarded videos granted at once in test mode) and the stage controller.
std::string BridgeScene(int opponents, int startLength, const std::string& pairTemplate = "$Props/GlassPair",
                        int maxLength = 10) {
  const std::string frames = "[3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3]";
  const std::string air = "[12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12]";
  auto character = [&](const std::string& name, const std::string& id, float x, float z, int type) {
    return fmt::format(
        R"({{"name": "{}", "id": "{}", "position": [{}, 0, {}],
             "components": [{{"type": "PlonkoCharacter", "Type": {}, "MoveMode": 0, "jumpHeight": 2,
                              "jumpStartFrames": {}, "jumpOnAirFrames": {}}}]}})",
        name, id, x, z, type, frames, air);
  };
  std::string ai, aiRefs;
  for (int i = 0; i < opponents; ++i) {
    ai += "," + character(fmt::format("Opponent{}", i), fmt::format("ai{}", i), -3.0f + 1.2f * i, -7, 1);
    aiRefs += fmt::format("{}\"#ai{}\"", i ? ", " : "", i);
  }
  return fmt::format(R"({{"objects": [
    {{"name": "Global", "components": [{{"type": "GlobalController"}}]}},
    {{"name": "Levels", "components": [{{"type": "LevelController"}}]}},
    {{"name": "Stage", "components": [{{"type": "StageController"}}]}},
    {{"name": "CameraRig", "id": "rig", "position": [0, 5, -20],
      "components": [{{"type": "CameraController", "GameCamera": "#cam", "followScript": "#rig"}},
                     {{"type": "TransformFollow", "Stickiness": 1}}],
      "children": [{{"name": "Main Camera", "id": "cam", "tag": "MainCamera",
                     "components": [{{"type": "Camera", "fieldOfView": 40}}]}}]}},
    {{"name": "Level", "id": "level",
      "components": [{{"type": "GlassBridge", "GameType": 1, "ui": "#hud", "uiGlassBridge": "#hud",
        "startBridgeLength": {}, "maxBridgeLength": {}, "glassPairTemplate": "{}",
        "glassPairSize": {}, "bridge": "#bridge", "destination": "#dest", "destinationOffset": 6,
        "camInit": "#camInit", "camStart": "#camStart", "camOver": "#camOver",
        "playerCharacter": "#player", "aiCharacters": [{}]}}],
      "children": [
        {{"name": "Bridge", "id": "bridge", "position": [0, 0, 2]}},
        {{"name": "Destination", "id": "dest", "position": [0.5, 0, 0]}},
        {{"name": "camInit", "id": "camInit", "position": [6, 12, -18], "rotation": [30, -15, 0]}},
        {{"name": "camStart", "id": "camStart", "position": [0, 7, -14], "rotation": [24, 0, 0]}},
        {{"name": "camOver", "id": "camOver", "position": [0, 12, -14], "rotation": [46, 0, 0]}},
        {}{},
        {{"name": "HUD", "id": "hud",
          "components": [{{"type": "RectTransform"}}, {{"type": "Canvas"}},
                         {{"type": "UIGlassBridge", "theGame": "#level", "canvasRevive": "#revive",
                           "tut": ["#tut0", "#tut1", "#tut2"]}}],
          "children": [{{"name": "Tut0", "id": "tut0", "active": false}},
                       {{"name": "Tut1", "id": "tut1", "active": false}},
                       {{"name": "Tut2", "id": "tut2", "active": false}},{{"name": "Revive", "id": "revive",
                         "components": [{{"type": "RectTransform"}},
                                        {{"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": false}}]}}]}}
      ]}}
  ]}})",
                     startLength, maxLength, pairTemplate, kPairSize, aiRefs, character("Player", "player", 0, -4, 0), ai);
}

class GlassBridgeTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    chars::RegisterComponents();
    games::RegisterComponents();
    world_ = CreatePhysicsWorld();
    Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
    core::GlobalController::ForTesting = true;
    Random::InitState(7);
  }
  void TearDown() override {
    core::GlobalController::ForTesting = false;
    world_.reset();
    ScreensTest::TearDown();
    Assets::SetRoot("");
  }

  // Loads the bridge and runs its set-up for season `season`.
  GlassBridge* Build(int opponents, int startLength = 3, int season = 1) {
    return BuildFrom(BridgeScene(opponents, startLength), season);
  }
  GlassBridge* BuildFrom(const std::string& sceneText, int season = 1) {
    LoadSceneText("BridgeTest", sceneText);
    Step();
    auto* level = GameObject::FindObjectOfType<GlassBridge>();
    if (!level) return nullptr;
    core::LevelController::Instance()->Level = level;  // the stage's start tap reaches it
    core::GlobalController::SeasonIndex = season;
    level->SetUp();
    Step();
    return level;
  }
  // Starts the level and runs until clicks choose panes.
  void StartAndWaitReady(GlassBridge* level) {
    core::StageController::Instance()->StartLevel();
    for (int i = 0; i < 60 * 20 && !level->IsLevelReady(); ++i) Step();
    ASSERT_TRUE(level->IsLevelReady()) << "the hints never ended";
  }
  // Runs until the main character has landed (or `limit` seconds).
  void Land(GlassBridge* level, float limit = 3) {
    for (int i = 0; i < static_cast<int>(limit * 60) && level->IsPlayerJumping(); ++i) Step();
    ASSERT_FALSE(level->IsPlayerJumping()) << "the jump never landed";
  }
  static GlassPair* Pair(GlassBridge* level, int i) { return level->listGlassPairs.at(i).Get(); }
  static int Wrong(GlassPair* p) { return 1 - p->RightIndex; }
  static CanvasGroup* ReviveGroup() {
    auto* hud = GameObject::FindObjectOfType<ui::UIGlassBridge>();
    return hud ? hud->canvasRevive.Get() : nullptr;
  }
  bool IsOver() const { return core::StageController::Instance()->IsOver; }

  std::unique_ptr<PhysicsWorld> world_;
};

TEST_F(GlassBridgeTest, SetUpBuildsTheSeasonsPairsAndPlacesTheLanding) {
  // Season 3 adds 2 and four opponents one more: 3 + 2 + 1 pairs.
  GlassBridge* level = Build(4, 3, 3);
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->bridgeLength, 6);
  ASSERT_EQ(level->listGlassPairs.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    GlassPair* p = Pair(level, i);
    EXPECT_FLOAT_EQ(p->transform()->LocalPosition().z, kPairSize * i);
    EXPECT_EQ(p->transform()->Parent(), level->bridge.Get());
    // The hint lies over the holding pane; the shards wait, hidden, under the other one.
    const Vector3 right = p->RightGlass()->transform()->Position();
    EXPECT_NEAR(glm::distance(p->Hint->transform()->Position(), right + Vector3(0, 0.01f, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(p->fragment->transform()->Position(), p->Glass(Wrong(p))->transform()->Position()), 0,
                1e-4f);
    EXPECT_FALSE(p->fragment->ActiveSelf());
    EXPECT_FALSE(p->Hint->Enabled()) << "the hint is invisible until shown";
  }
  const Vector3 dest = level->destination->LocalPosition();
  EXPECT_FLOAT_EQ(dest.z, kPairSize * 5 + 6);
  EXPECT_FLOAT_EQ(dest.x, 0.5f) << "the landing keeps its x";
  EXPECT_EQ(level->aiCharacterStepIndexes, std::vector<int32_t>(4, 0));
  EXPECT_EQ(core::StageController::Instance()->MainCharacter.Get(), level->playerCharacter.Get());
  int lefts = 0;
  for (auto& p : level->listGlassPairs) lefts += p->RightIndex == 0;
  EXPECT_GT(lefts, 0);
  EXPECT_LT(lefts, 6) << "each pair draws its own holding pane";
}

// Bad template values: a clear log line, and a level that stays safe to play.
struct BadDataCase {
  const char* name;
  std::string pairTemplate;
  int startLength, maxLength;
  size_t pairs;
  const char* logged;
};

class GlassBridgeBadDataTest : public GlassBridgeTest, public testing::WithParamInterface<BadDataCase> {};

TEST_P(GlassBridgeBadDataTest, LogsAndStaysPlayable) {
  const BadDataCase c = GetParam();
  CaptureLog();
  GlassBridge* level = BuildFrom(BridgeScene(0, c.startLength, c.pairTemplate, c.maxLength));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->listGlassPairs.size(), c.pairs);
  EXPECT_TRUE(Logged(c.logged)) << "wanted a line with: " << c.logged;
  StartAndWaitReady(level);
  if (level->listGlassPairs.empty()) {
    level->OnChooseStep(1);
    EXPECT_FALSE(level->IsPlayerJumping()) << "no pane to jump to";
    return;
  }
  level->OnChooseStep(Pair(level, 0)->RightIndex);
  RunSeconds(2);
  EXPECT_EQ(level->playerCharacter->CurrentState, CharacterState::Win) << "the one pair leads to the landing";
}

INSTANTIATE_TEST_SUITE_P(
    Templates, GlassBridgeBadDataTest,
    testing::Values(BadDataCase{"NoPairTemplate", "", 3, 10, 0, "glassPairTemplate and bridge must be set"},
                    BadDataCase{"NoPairs", "$Props/GlassPair", 0, 0, 1, "leave no pair; building one"}),
    [](const testing::TestParamInfo<BadDataCase>& i) { return std::string(i.param.name); });

// Hints: every pair flashes in turn; with nobody else on the bridge they all flash together at
// the end; the camera goes to the play pose once, and a replay bought by video leaves it alone.
TEST_F(GlassBridgeTest, HintsFlashAtTheStartAndReplayByVideoWithoutMovingTheCamera) {
  GlassBridge* level = Build(0, 3);
  ASSERT_NE(level, nullptr);
  core::StageController::Instance()->StartLevel();
  RunSeconds(1.05f);
  EXPECT_GT(Pair(level, 0)->HintAlpha(), 0.2f) << "the first hint shows 1 s after the start";
  EXPECT_EQ(Pair(level, 2)->HintAlpha(), 0.0f);
  // 1 + 3 x 0.3 + 1 s: all three together.
  RunSeconds(1.95f);
  for (int i = 0; i < 3; ++i) EXPECT_GT(Pair(level, i)->HintAlpha(), 0.5f) << "pair " << i;
  RunSeconds(2.45f);
  ASSERT_TRUE(level->IsLevelReady());
  ASSERT_TRUE(level->isLevelStarted);
  auto* rig = core::CameraController::Instance();
  EXPECT_NEAR(glm::distance(rig->transform()->Position(), level->camStart->Position()), 0, 0.05f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Pair(level, i)->HintAlpha(), 0.0f) << "the flash faded";

  // One step forward: the camera follows along z.
  level->OnChooseStep(Pair(level, 0)->RightIndex);
  Land(level);
  RunSeconds(0.5f);
  const Vector3 before = rig->transform()->Position();
  EXPECT_GT(before.z, level->camStart->Position().z + 1) << "the camera follows the player";

  level->WatchAdsHint();
  RunSeconds(1.05f);
  EXPECT_GT(Pair(level, 0)->HintAlpha(), 0.2f) << "the video replays the hints";
  RunSeconds(4);
  EXPECT_NEAR(glm::distance(rig->transform()->Position(), before), 0, 1e-3f) << "the replay moved the camera";
  EXPECT_TRUE(level->IsLevelReady()) << "play goes on";
}

// Taps pick panes by screen half, which only matches the panes from the play pose behind the
// player: from the intro pose the first pair is seen from the side. The level must not take
// taps while the camera is still on its way, with or without opponents (whose hints end sooner).
TEST_F(GlassBridgeTest, TapsAreTakenOnlyOnceTheCameraIsAtThePlayPose) {
  for (int opponents : {0, 3}) {
    SCOPED_TRACE(testing::Message() << opponents << " opponents");
    GlassBridge* level = Build(opponents, 3);
    ASSERT_NE(level, nullptr);
    core::StageController::Instance()->StartLevel();
    auto* rig = core::CameraController::Instance();
    int frames = 0;
    for (; frames < 60 * 10 && !level->IsLevelReady(); ++frames) Step();
    ASSERT_TRUE(level->IsLevelReady());
    EXPECT_TRUE(level->isLevelStarted);
    EXPECT_NEAR(glm::distance(rig->transform()->Position(), level->camStart->Position()), 0, 0.05f)
        << "ready after " << frames << " frames, with the camera still swinging";
  }
}

// The stage's "tap to start" starts the level and the display's first click would start it
// again: the hints (and the opponents) must run once.
TEST_F(GlassBridgeTest, TheStartTapAndTheDisplaysFirstClickStartTheLevelOnce) {
  GlassBridge* level = Build(0, 3);
  ASSERT_NE(level, nullptr);
  core::StageController::Instance()->StartLevel();
  RunSeconds(1.0f);
  auto* hud = GameObject::FindObjectOfType<ui::UIGlassBridge>();
  hud->OnPointerClick(nullptr);  // a click during the hints: the display's first
  ASSERT_TRUE(hud->levelStarted);
  RunSeconds(1.1f);
  EXPECT_EQ(Pair(level, 0)->HintAlpha(), 0.0f) << "the hints started over";
  RunSeconds(2.5f);
  EXPECT_TRUE(level->IsLevelReady()) << "ready when the one hint sequence ends and the camera arrives";
}

TEST_F(GlassBridgeTest, ClicksWhileInTheAirAreIgnored) {
  GlassBridge* level = Build(0, 3);
  ASSERT_NE(level, nullptr);
  level->OnChooseStep(0);
  Step(10);
  EXPECT_FALSE(level->IsPlayerJumping()) << "no pane is chosen before the hints end";
  StartAndWaitReady(level);
  GlassPair* first = Pair(level, 0);
  const int right = first->RightIndex;
  level->OnChooseStep(right);
  Step(5);
  ASSERT_TRUE(level->IsPlayerJumping());
  level->OnChooseStep(Wrong(first));  // mid-air, towards the breaking pane
  Land(level);
  Step();
  PlonkoCharacter* player = level->playerCharacter.Get();
  EXPECT_NEAR(player->transform()->Position().x, first->RightGlass()->transform()->Position().x, 1e-3f);
  EXPECT_EQ(level->stepIndex, 1) << "one landing, one step";
  EXPECT_FALSE(first->IsBroken());
  EXPECT_NE(player->CurrentState, CharacterState::Die);
  EXPECT_TRUE(level->IsLevelReady());
}

// A wrong pane shatters into real shards flung apart, the player drops through as a ragdoll,
// and two seconds later the revive offer shows while the game runs on.
TEST_F(GlassBridgeTest, AWrongPaneShattersAndEndsInOneReviveOffer) {
  GlassBridge* level = Build(0, 3);
  ASSERT_NE(level, nullptr);
  StartAndWaitReady(level);
  GlassPair* pair = Pair(level, 0);
  const int wrong = Wrong(pair);
  PlonkoCharacter* player = level->playerCharacter.Get();
  level->OnChooseStep(wrong);
  Land(level);
  ASSERT_TRUE(pair->fragment->ActiveSelf());
  EXPECT_FALSE(pair->Glass(wrong)->gameObject()->ActiveInHierarchy()) << "the broken pane is no longer drawn";
  EXPECT_TRUE(pair->RightGlass()->gameObject()->ActiveInHierarchy());
  EXPECT_TRUE(pair->IsRightIndexRevealed);
  EXPECT_EQ(player->CurrentState, CharacterState::Die);
  ASSERT_GE(pair->fragments.size(), 4u);
  std::vector<Vector3> start;
  for (auto& s : pair->fragments) start.push_back(s->transform()->Position());

  RunSeconds(0.5f);
  float maxSideways = 0, maxSpin = 0;
  for (size_t i = 0; i < pair->fragments.size(); ++i) {
    Rigidbody* shard = pair->fragments[i].Get();
    EXPECT_FALSE(shard->IsKinematic());
    const Vector3 moved = shard->transform()->Position() - start[i];
    maxSideways = std::max(maxSideways, std::hypot(moved.x, moved.z));
    maxSpin = std::max(maxSpin, glm::length(shard->AngularVelocity()));
  }
  EXPECT_GT(maxSideways, 0.5f) << "the impulses fling the shards apart";
  EXPECT_GT(maxSpin, 0.5f) << "the torques spin them";
  RunSeconds(0.9f);
  for (size_t i = 0; i < pair->fragments.size(); ++i)
    EXPECT_LT(pair->fragments[i]->transform()->Position().y, start[i].y - 1) << "shard " << i << " falls";
  ASSERT_TRUE(player->RigidRagdoll);
  EXPECT_FALSE(player->RigidRagdoll->IsKinematic());
  EXPECT_LT(player->RigidRagdoll->transform()->Position().y, level->startY - 0.3f) << "the player drops through";

  CanvasGroup* offer = ReviveGroup();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->Alpha, 0.0f) << "2 s after the break, not before";
  RunSeconds(0.9f);
  EXPECT_GT(offer->Alpha, 0.9f) << "the revive offer shows 2 s after the break";
  EXPECT_TRUE(level->isRevived);
  EXPECT_FALSE(IsOver());
  EXPECT_EQ(Time::TimeScale(), 1.0f) << "the game is not frozen under the offer";
  // Left alone, the offer runs out after 5 s and the level is lost.
  RunSeconds(5.5f);
  EXPECT_TRUE(IsOver());
}

// The revive puts the player on the holding pane of the pair where it fell and completes that
// step; a second fall then loses the level one second after the break, with no second offer.
TEST_F(GlassBridgeTest, ReviveCompletesTheStepAndASecondFallLoses) {
  GlassBridge* level = Build(0, 3);
  ASSERT_NE(level, nullptr);
  StartAndWaitReady(level);
  PlonkoCharacter* player = level->playerCharacter.Get();
  level->OnChooseStep(Pair(level, 0)->RightIndex);
  Land(level);
  ASSERT_EQ(level->stepIndex, 1);
  GlassPair* second = Pair(level, 1);
  level->OnChooseStep(Wrong(second));
  Land(level);
  RunSeconds(2.5f);
  ASSERT_GT(ReviveGroup()->Alpha, 0.9f);

  level->WatchAdsRevive();  // granted at once in test mode
  EXPECT_NE(player->CurrentState, CharacterState::Die);
  EXPECT_TRUE(player->RigidRagdoll->IsKinematic()) << "the ragdoll is frozen again";
  Land(level);
  Step();
  const Vector3 holding = second->RightGlass()->transform()->Position();
  EXPECT_NEAR(player->transform()->Position().x, holding.x, 1e-3f);
  EXPECT_NEAR(player->transform()->Position().z, holding.z, 1e-3f);
  EXPECT_EQ(level->stepIndex, 2) << "the revive completes the step where it fell";
  EXPECT_TRUE(level->IsLevelReady());
  RunSeconds(0.5f);
  EXPECT_LT(ReviveGroup()->Alpha, 0.05f) << "the offer is gone";
  RunSeconds(6);
  EXPECT_FALSE(IsOver()) << "the cancelled offer's countdown no longer ends the level";

  level->OnChooseStep(Wrong(Pair(level, 2)));
  Land(level);
  RunSeconds(0.9f);
  EXPECT_FALSE(IsOver());
  RunSeconds(0.2f);
  EXPECT_TRUE(IsOver()) << "lost one second after the second break, with no second offer";
}

TEST_F(GlassBridgeTest, TheLastHoldingPaneLeadsToTheLandingAndAWin) {
  GlassBridge* level = Build(0, 2);
  ASSERT_NE(level, nullptr);
  StartAndWaitReady(level);
  for (int i = 0; i < 2; ++i) {
    level->OnChooseStep(Pair(level, i)->RightIndex);
    Land(level);
  }
  PlonkoCharacter* player = level->playerCharacter.Get();
  const Vector3 dest = level->destination->Position();
  EXPECT_NEAR(player->transform()->Position().z, dest.z, 1e-3f);
  EXPECT_NEAR(player->transform()->Position().x, dest.x, 1e-3f);
  EXPECT_EQ(player->CurrentState, CharacterState::Win);
  EXPECT_FALSE(level->IsLevelReady());
  RunSeconds(0.9f);
  EXPECT_FALSE(IsOver());
  RunSeconds(0.2f);
  EXPECT_TRUE(IsOver());
}

// An opponent that breaks a pane reveals its pair: the opponents after it take the holding pane.
class OpponentRevealTest : public GlassBridgeTest, public testing::WithParamInterface<uint64_t> {};

TEST_P(OpponentRevealTest, LaterOpponentsTakeTheRevealedHoldingPane) {
  GlassBridge* level = Build(6, 3);
  ASSERT_NE(level, nullptr);
  Random::InitState(GetParam());
  GlassPair* first = Pair(level, 0);
  level->OnChooseStepAI(0, Wrong(first), 0);
  RunSeconds(1);
  ASSERT_EQ(level->aiCharacters[0]->CurrentState, CharacterState::Die);
  ASSERT_TRUE(first->IsRightIndexRevealed);
  ASSERT_TRUE(first->IsBroken());

  core::StageController::Instance()->StartLevel();
  RunSeconds(4 + 3.5f);  // hints, the camera, and every opponent's first wait and jump
  EXPECT_EQ(level->aiCharacterStepIndexes[0], 0) << "the fallen opponent stays where it fell";
  for (int i = 1; i < 6; ++i) EXPECT_GE(level->aiCharacterStepIndexes[i], 1) << "opponent " << i << " fell at pair 0";
  // The broken pane stays broken for the player too; the player gets no help.
  EXPECT_FALSE(first->Glass(Wrong(first))->gameObject()->ActiveInHierarchy());
  EXPECT_EQ(level->stepIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OpponentRevealTest, testing::Values(1u, 2u, 3u, 4u));

}  // namespace
