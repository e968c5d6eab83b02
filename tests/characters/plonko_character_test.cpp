// PlonkoCharacter made from the shipped character templates, on a real physics world: blows,
// deaths, revival, the field's zones, release, jumps and the capsule mover's gravity.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "characters/character_states.h"
#include "characters/plonko_character.h"
#include "characters/register.h"
#include "core/constants.h"
#include "core/data_controller.h"
#include "core/register.h"
#include "core/single_level_controller.h"
#include "core/stage_controller.h"
#include "core/stage_links.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using chars::CharacterState;
using chars::PlonkoCharacter;
using testing_support::EngineTest;

namespace {

// The level the characters stand in; counts what the characters ask of it.
class FieldLevel final : public core::SingleLevelController {
  SP_COMPONENT(FieldLevel)
 public:
  int stops = 0;
  // Only counts the request and runs nothing of the base class, so a test can check that the level
  // was told to stop exactly once.
  void StopLevel() override { ++stops; }
};

// A bomb or obstacle of the field.
class Hazard final : public Component, public chars::FieldHazard {
  // Both calls just count and leave the object where it is, so a volume carrying this can be
  // touched more than once.
  SP_COMPONENT(Hazard)
 public:
  int booms = 0, hits = 0;
  void Boom() override { ++booms; }
  void OnHit() override { ++hits; }
};

// Counts physics steps.
class StepCounter final : public Component {
  SP_COMPONENT(StepCounter)
 public:
  int steps = 0;
  // The number of fixed steps within a stretch of seconds is counted here, so tests about per-step
  // motion need not assume a step length.
  void FixedUpdate() override { ++steps; }
};

// Stands in for the game's screens without a UI. Most calls do nothing, and the callbacks given to
// ClearResultScreen and ShowRateUs are dropped, so nothing that waits for those two goes on.
class Screens final : public core::StageScreens {
 public:
  // Every switch in call order, so a test sees on, then off, and also notices a repeated or
  // missing call.
  std::vector<bool> bloodAlert;
  void SwitchStageUI(bool) override {}
  void ShowLevelBreak(std::function<void()> cb, float, float) override {
    // Runs the callback at once, ignoring both durations, so whatever waits for the level break
    // goes on within the same call. An empty function is allowed.
    if (cb) cb();
  }
  void ShowNewDay() override {}
  void SetInGameUIActive(bool) override {}
  void SetEndResultLabelActive(bool, bool) override {}
  void ShowGameEnd(bool) override {}
  void ClearResultScreen(std::function<void()>) override {}
  void ShowRateUs(std::function<void()>, std::function<void()>) override {}
  void UpdateLevelProgress(float) override {}
  void SetBloodAlertActive(bool active) override { bloodAlert.push_back(active); }
};

// Counts how stages end; the other reports are ignored. A stage that ended twice would show as a
// count of 2.
class Outcomes final : public core::StageAnalytics {
 public:
  int complete = 0, fail = 0;
  void LogLevelComplete(int, int) override { ++complete; }
  void LogLevelFail(int, int, int) override { ++fail; }
  void LogLevelSkip(int, int, int) override {}
  void LogCustomEvent(const std::string&, const std::string&, const std::string&) override {}
  void LogEarnCurrency(const std::string&, int, const std::string&) override {}
  void LogAttributionEvent(const std::string&, const std::string&, const std::string&) override {}
};

// Gives each test a fresh field with a stage, two weapon ranges, a level and a flat ground. The
// screens and analytics are members handed out as the current ones by address, so they must be
// withdrawn before the fixture goes.
class CharacterTest : public EngineTest {
 protected:
  // The scene text names its components by type, so every registration has to come before it is
  // loaded. The asset root, the project's layers and the physics world are also in place by then.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterNavigationComponents();
    RegisterAnimationComponents();
    RegisterAudioComponents();
    RegisterUiComponents();
    core::RegisterComponents();
    chars::RegisterComponents();
    ComponentRegistry::Register<FieldLevel>();
    ComponentRegistry::Register<StepCounter>();
    ComponentRegistry::Register<Hazard>();
    savedRoot_ = Assets::Root();
    Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
    Layers::LoadProject();
    world_ = CreatePhysicsWorld();
    nav_ = CreateNavigationModule();
    engine_->AddModule(nav_.get());
    core::StageScreens::SetCurrent(&screens_);
    core::StageAnalytics::SetCurrent(&outcomes_);
    CaptureLog();
    // The ground box is 1 high and centred at -0.5, so its top lies at y = 0, where characters are
    // placed; it reaches 30 units from the origin along x and z. Weapon 1 has range 2.5, which the
    // reach test builds on.
    LoadSceneText("Field", R"({"objects": [
        {"name": "Stage", "components": [{"type": "StageController"}]},
        {"name": "Weapons", "components": [{"type": "WeaponController",
            "ListWeapons": [{"ID": 0, "Range": 1.5}, {"ID": 1, "Range": 2.5}]}]},
        {"name": "Level", "components": [{"type": "FieldLevel", "GameType": 1}, {"type": "StepCounter"}]},
        {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground",
         "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]}]})");
    // A plain pointer into the loaded scene: a test that loads another scene has to look the level
    // up again before calling Make.
    level_ = GameObject::Find("Level")->GetComponent<FieldLevel>();
    ASSERT_NE(core::StageController::Instance(), nullptr);
  }
  // The order matters. The shared pointers are cleared while the objects behind them still exist,
  // and the navigation module is freed only after the base teardown, because the engine was given
  // a bare pointer to it.
  void TearDown() override {
    core::StageScreens::SetCurrent(nullptr);
    core::StageAnalytics::SetCurrent(nullptr);
    world_.reset();
    Assets::SetRoot(savedRoot_);
    EngineTest::TearDown();
    nav_.reset();
  }

  // A character from Characters/<kind>, standing at `at`, set up as the mini-games do.
  PlonkoCharacter* Make(const std::string& kind, const Vector3& at = vec3::zero, bool setUp = true) {
    // Gives null when the template is not found, and also when the copy carries no
    // PlonkoCharacter, so callers assert on the result where that matters.
    GameObject* tpl = Resources::Load("Characters/" + kind);
    if (!tpl) return nullptr;
    GameObject* go = Instantiate(tpl, at, QuatIdentity(), level_->transform());
    auto* c = go->GetComponent<PlonkoCharacter>();
    // Passing false for setUp leaves this call to the test, which can then change fields such as
    // MoveMode or add an agent first. SetUp(true) is the form that the saved skin and headset test
    // uses.
    if (c && setUp) c->SetUp(false);
    return c;
  }
  // A static trigger volume tagged `tag`.
  GameObject* Zone(const std::string& tag, const Vector3& at, const Vector3& size) {
    // The tag tells a character what it has touched. The box is centred on `at`, so a volume 2
    // high placed at y = 1 stands on the ground.
    GameObject* go = GameObject::Create(tag + "Zone");
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    return go;
  }
  // State names are compared by their beginning: rfind(prefix, 0) can match only at index 0, so
  // "idle" followed by any ending passes, while a name with "idle" further in does not.
  static std::string Playing(PlonkoCharacter* c) { return c->animator->GetCurrentState().name; }
  bool StageOver() const { return core::StageController::Instance()->IsOver; }

  std::filesystem::path savedRoot_;
  std::unique_ptr<PhysicsWorld> world_;
  std::unique_ptr<NavigationModule> nav_;
  FieldLevel* level_ = nullptr;
  Screens screens_;
  Outcomes outcomes_;
};

TEST_F(CharacterTest, TemplatesLoadCleanlyAndMakeOnlyTheShownBody) {
  PlonkoCharacter* c = Make("Player");
  ASSERT_NE(c, nullptr);
  Step();
  EXPECT_EQ(logged_, std::vector<std::string>{});
  EXPECT_EQ(c->CharType, chars::CharacterType::Player);
  EXPECT_EQ(c->MoveMode, chars::MoveMode::CharacterController);
  // Passing true includes inactive objects, so a hidden body still counts. That is what lets the
  // later check tell hiding a body from removing it.
  auto bodies = [&] { return c->gameObject()->GetComponentsInChildren<chars::CharAnimController>(true).size(); };
  EXPECT_EQ(bodies(), 1u);
  ASSERT_NE(c->animController.Get(), nullptr);
  EXPECT_EQ(c->animController->gameObject()->Name(), "CameraMan");
  EXPECT_EQ(Playing(c).rfind("idle", 0), 0u) << Playing(c);
  EXPECT_TRUE(c->indicator->ActiveSelf()) << "the player's marker shows";

  c->CharacterSkin = chars::PlonkoCharacterType::KrovelSpider1;
  // Setting the skin is followed by ApplySkin, which adds the new body beside the old one: the
  // count goes from 1 to 2, and the first entry of characterAnims stays but is switched off.
  c->ApplySkin();
  EXPECT_EQ(bodies(), 2u);
  EXPECT_EQ(c->animController->gameObject()->Name(), "KrovelSpider1");
  EXPECT_FALSE(c->characterAnims[0]->gameObject()->ActiveSelf()) << "the earlier body is hidden";
  // The body that tosses push has to move under the newly shown model. Left under the hidden one,
  // a blow would throw something nobody sees.
  EXPECT_EQ(c->RigidRagdoll->transform()->IsChildOf(c->animController->transform()), true)
      << "tosses push the shown body";

  PlonkoCharacter* spectator = Make("Onlooker", {3, 0, 0});
  ASSERT_NE(spectator, nullptr);
  Step();
  // The log is not emptied between the two checks, so this one covers both templates and the skin
  // change.
  EXPECT_EQ(logged_, std::vector<std::string>{});
  // This template has no capsule mover, so code that handles characters in general has to expect a
  // null controller.
  EXPECT_EQ(spectator->controller.Get(), nullptr);
}

TEST_F(CharacterTest, ThePlayerWearsTheSavedSkinAndHeadsetOthersDoNot) {
  // The saved data must exist before the characters are set up, since SetUp(true) reads the skin
  // and headset from it.
  GameObject::Create("Data")->AddComponent<core::DataController>();
  core::DataController* data = core::DataController::Instance();
  ASSERT_NE(data, nullptr);
  data->Data.SkinID = 1;
  data->Data.HeadsetID = 2;  // a crown in the catalogue
  // The headsets put on the shown body's hat slot (copies of headset templates), by name.
  auto wornOn = [](PlonkoCharacter* c) {
    std::vector<std::string> worn;
    // Looks through inactive parts too, but counts only direct children of a "Hat" object whose
    // name holds "(Clone)", so a part that belongs to the body itself is not taken for a worn
    // headset.
    for (Transform* t : c->animController->gameObject()->GetComponentsInChildren<Transform>(true))
      if (t->gameObject()->Name() == "Hat")
        for (Transform* child : t->Children())
          if (child->gameObject()->Name().find("(Clone)") != std::string::npos) worn.push_back(child->gameObject()->Name());
    return worn;
  };
  // Made without the usual SetUp(false), so the first set-up each character gets is the one that
  // applies saved data.
  PlonkoCharacter* player = Make("Player", vec3::zero, false);
  PlonkoCharacter* opponent = Make("Opponent", {3, 0, 0}, false);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(opponent, nullptr);
  player->SetUp(true);
  opponent->SetUp(true);
  Step();
  EXPECT_EQ(player->animController->gameObject()->Name(), "CameraMan1");
  EXPECT_EQ(wornOn(player), std::vector<std::string>{"Crown(Clone)"});
  // The opponent gets the same SetUp(true) and the same data, so the difference comes from its
  // character type, not from the call.
  EXPECT_EQ(opponent->animController->gameObject()->Name(), "CameraMan");
  EXPECT_EQ(wornOn(opponent), std::vector<std::string>{});

  player->SetUp(true);  // a replay sets the character up again: still one crown
  Step();
  // The whole list is compared, so a second crown put on top of the first would fail here.
  EXPECT_EQ(wornOn(player), std::vector<std::string>{"Crown(Clone)"});
}

TEST_F(CharacterTest, AMissingMoverIsReportedAndLeavesTheHitBoxUnhooked) {
  PlonkoCharacter* c = Make("Opponent", vec3::zero, false);
  // The template brings no agent, so this mode asks for a mover that is absent. SetUp then logs
  // the problem and leaves the hit box without a handler, instead of going on half connected.
  c->MoveMode = chars::MoveMode::NavAgent;
  c->SetUp(false);
  EXPECT_TRUE(Logged("MoveMode is set to NavAgent but agent is nulll."));
  EXPECT_TRUE(c->Box->OnHit.empty());

  PlonkoCharacter* d = Make("Opponent", {3, 0, 0});
  d->SetUp(false);  // a replay sets up again
  // Make has already set this one up once. A second handler on the box would make one touch count
  // as two hits, so setting up again must leave just one.
  EXPECT_EQ(d->Box->OnHit.size(), 1u);
}

TEST_F(CharacterTest, ABlowLandsOnlyWithinReachAndNotThroughAShield) {
  // One case in reach, one beyond it, and one in reach but shielded, so the shield alone accounts
  // for the last survivor.
  struct Case {
    float distance;
    bool shielded;
    bool dies;
  } cases[] = {{2.0f, false, true}, {4.0f, false, false}, {2.0f, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << k.distance << " shield " << k.shielded);
    // The address difference is the index of the case, giving x = 0, 10 and 20, which keeps the
    // pairs out of each other's reach. The loop must take each case by reference, as a copy would
    // not lie inside the array.
    const float x = 10.0f * static_cast<float>(&k - cases);
    PlonkoCharacter* attacker = Make("Opponent", {x, 0, 0});
    PlonkoCharacter* victim = Make("Opponent", {x, 0, k.distance});
    victim->ID = 1;
    if (k.shielded) victim->ActivateShieldOn(5);
    int deaths = 0, blows = 0;
    victim->OnDeath = [&](PlonkoCharacter*) { ++deaths; };
    attacker->Attack([&] { ++blows; }, {});
    // Set after Attack, so it replaces whatever target Attack may have picked, and the blow is
    // measured against this victim.
    attacker->target = victim;
    Step();
    // Raises the animation's event by hand, so the result does not depend on when the clip would
    // reach it.
    attacker->animController->AnimEvent->OnEventState(chars::body_states::events::kBlowLands);
    EXPECT_EQ(blows, 1) << "the blow's own callback runs either way";
    EXPECT_EQ(victim->CurrentState == CharacterState::Die, k.dies);
    EXPECT_EQ(deaths, k.dies ? 1 : 0);
    if (k.dies) {
      // Checked only for the victim that dies: a blow from another character plays a death
      // animation.
      EXPECT_EQ(victim->animController->CurrentAnim.rfind("die", 0), 0u);
    }
  }
}

TEST_F(CharacterTest, ADeathIsReportedOnceAndTheHandlerIsUsedUp) {
  PlonkoCharacter* c = Make("Opponent");
  int deaths = 0;
  c->OnDeath = [&](PlonkoCharacter* who) {
    EXPECT_EQ(who, c);
    ++deaths;
  };
  // The first hit tosses the character and the second asks for the death animation. Only the first
  // counts, as the character is already dead when the second comes.
  c->GetHit({0, 3, 0}, false);
  c->GetHit({0, 3, 0}, true);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(c->CurrentState, CharacterState::Die);
  c->Revive(true);
  // This is a second real death, since Revive ended the first. The count stays at 1 because the
  // handler was cleared when it was called.
  c->GetHit(vec3::zero, true);
  EXPECT_EQ(deaths, 1) << "a revived character has no handler until the game sets one";
  EXPECT_FALSE(StageOver()) << "a computer character's death never ends the stage";
}

TEST_F(CharacterTest, ThePlayerKilledWithoutAHandlerLosesTheStage1_3sLater) {
  PlonkoCharacter* c = Make("Player");
  c->GetHit(vec3::zero, true);
  EXPECT_EQ(screens_.bloodAlert, std::vector<bool>{true});
  // The alert goes on in the same call as the hit and must be off again by 0.35 s.
  RunSeconds(0.35f);
  EXPECT_EQ(screens_.bloodAlert, (std::vector<bool>{true, false}));
  // The checks bracket the delay: 0.35 + 0.85 = 1.20 s is still too early, and another 0.15 makes
  // 1.35 s, by which time the stage must be over.
  RunSeconds(0.85f);
  EXPECT_FALSE(StageOver());
  RunSeconds(0.15f);
  EXPECT_TRUE(StageOver());
  EXPECT_EQ(level_->stops, 1);
  // Runs well past the end to show that the loss is reported once and no win follows.
  RunSeconds(1);
  EXPECT_EQ(outcomes_.fail, 1);
  EXPECT_EQ(outcomes_.complete, 0);
}

TEST_F(CharacterTest, ThePlayerWithAHandlerLeavesTheEndToTheGame) {
  PlonkoCharacter* c = Make("Player");
  int deaths = 0;
  c->OnDeath = [&](PlonkoCharacter*) { ++deaths; };
  c->GetHit(vec3::zero, false);
  // Two seconds is longer than the 1.3 s after which a player without a handler loses, so an end
  // still on its way would have shown.
  RunSeconds(2);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(StageOver());
}

TEST_F(CharacterTest, LeavingTheSafeZoneKillsOnlyALivingCharacterThatReliesOnIt) {
  struct Case {
    // In the second case the one death comes from the hit made inside the zone; leaving it
    // afterwards must not add another.
    bool relying, deadBefore;
    int deaths;
  } cases[] = {{true, false, 1}, {true, true, 1}, {false, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "relying " << k.relying << " dead before " << k.deadBefore);
    const float x = 20.0f * static_cast<float>(&k - cases);
    Zone(core::Constants::Tag::SafeZone, {x, 1, 0}, {4, 4, 4});
    PlonkoCharacter* c = Make("Opponent", {x, 0, 0});
    c->RelyingOnSafeZone = k.relying;
    int deaths = 0;
    c->OnDeath = [&](PlonkoCharacter*) { ++deaths; };
    // Gives physics time to notice the character inside the zone, so that the move away counts as
    // leaving it.
    RunSeconds(0.1f);
    if (k.deadBefore) c->GetHit(vec3::zero, true);
    // The zone ends 2 units from its centre and the next one is centred 20 away, so 8 to the side
    // lies outside both.
    c->transform()->SetPosition({x + 8, 0, 0});
    RunSeconds(0.1f);
    EXPECT_EQ(deaths, k.deaths);
    EXPECT_EQ(c->CurrentState == CharacterState::Die, k.deaths > 0);
  }
}

TEST_F(CharacterTest, TheGoalWinsTheStageOnceForThePlayerOnly) {
  // The opponent goes first on purpose: both share one stage, and once the player has ended it,
  // StageOver could no longer show that an opponent's win leaves it running.
  for (const char* kind : {"Opponent", "Player"}) {
    SCOPED_TRACE(kind);
    const bool player = std::string(kind) == "Player";
    const float x = player ? 20.0f : 0.0f;
    Zone(core::Constants::Tag::Goal, {x, 1, 5}, {6, 2, 1});
    PlonkoCharacter* c = Make(kind, {x, 0, 0});
    // One call is enough to keep the character walking along +z, because no release follows. The
    // goal is 1 deep and centred at z = 5, so it begins at 4.5.
    c->HandleControl({0, 1});
    RunSeconds(1.5f);
    EXPECT_EQ(c->CurrentState, CharacterState::Win);
    EXPECT_EQ(StageOver(), player);
    EXPECT_EQ(level_->stops, player ? 1 : 0);
    RunSeconds(2.5f);
    EXPECT_EQ(Playing(c).rfind("victory", 0), 0u) << Playing(c);
    // Four seconds after the start the character has to be beyond z = 9, so winning does not stop
    // it on the line.
    EXPECT_GT(c->transform()->Position().z, 5 + 4.0f) << "walks on past the line";
  }
  // Counted after both characters have reached a goal, so the single completion belongs to the
  // player.
  EXPECT_EQ(outcomes_.complete, 1);
  EXPECT_EQ(outcomes_.fail, 0);
}

TEST_F(CharacterTest, ReviveStandsTheCharacterUpUnderControl) {
  for (bool dieAnim : {false, true}) {
    SCOPED_TRACE(dieAnim ? "death animation" : "tossed");
    PlonkoCharacter* c = Make("Player", {dieAnim ? 10.0f : 0.0f, 0, 0});
    // An empty handler is still a handler: it keeps the player's death from ending the stage,
    // which the second pass of the loop also plays in.
    c->OnDeath = [](PlonkoCharacter*) {};
    Ragdoll* ragdoll = c->animController->ragdoll.Get();
    ASSERT_NE(ragdoll, nullptr);
    c->GetHit({0, 4, 2}, dieAnim);
    RunSeconds(0.5f);
    // The flag given to GetHit chooses between the two kinds of death. With false the ragdoll
    // takes over and the hit point stays on; with true the ragdoll stays off and the hit point is
    // switched off.
    EXPECT_EQ(ragdoll->IsRagdollActive(), !dieAnim);
    EXPECT_FALSE(c->controller->Enabled());
    EXPECT_EQ(c->HitPoint->gameObject()->ActiveSelf(), !dieAnim);
    c->HandleControl({0, 1});
    EXPECT_EQ(c->CurrentState, CharacterState::Die) << "the dead cannot be steered";

    c->Revive(true);
    EXPECT_EQ(c->CurrentState, CharacterState::Idle);
    EXPECT_FALSE(ragdoll->IsRagdollActive());
    EXPECT_TRUE(c->animator->Enabled());
    EXPECT_TRUE(c->controller->Enabled());
    EXPECT_TRUE(c->HitPoint->gameObject()->ActiveSelf());
    // A toss carries this body away from its place in the model, so revival has to put it back or
    // the next toss would start from the wrong spot.
    EXPECT_NEAR(glm::distance(c->RigidRagdoll->transform()->LocalPosition(), c->rigidStartPos), 0.0f, 1e-4f);
    const Vector3 before = c->transform()->Position();
    c->HandleControl({0, 1});
    RunSeconds(0.5f);
    EXPECT_EQ(c->CurrentState, CharacterState::Move);
    // Shows that steering really moves the character again, not just that its state changed.
    EXPECT_GT(c->transform()->Position().z - before.z, 0.5f);
  }
}

TEST_F(CharacterTest, ReleaseKeepsThePoseInRedLightAndPartyMatchAndIdlesElsewhere) {
  struct Case {
    core::Game game;
    bool holdsPose;
  } cases[] = {{core::Game::RedLight, true}, {core::Game::PartyMatch, true}, {core::Game::GlassBridge, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(engine::EnumName(k.game));
    // The release behaviour depends on the level's game, so it is set before the character is made
    // and steered.
    level_->GameType = k.game;
    const float x = 10.0f * static_cast<float>(&k - cases);
    PlonkoCharacter* c = Make("Player", {x, 0, 0});
    c->HandleControl({0, 1});
    RunSeconds(0.3f);
    // Remembers the exact running state, so the check after the release can demand the same one
    // and not merely another run.
    const std::string stride = Playing(c);
    ASSERT_EQ(stride.rfind("run", 0), 0u) << stride;
    c->OnRelease(0);
    EXPECT_EQ(c->CurrentState, CharacterState::Move) << "a release takes effect from the next frame";
    Step(2);
    EXPECT_EQ(c->CurrentState, CharacterState::Idle);
    EXPECT_EQ(c->moveDirection, vec3::zero);
    // Only the horizontal parts must be zero; the capsule mover keeps pressing a grounded
    // character down, so y is left out.
    EXPECT_EQ(c->CurrentVelocity.x, 0.0f);
    EXPECT_EQ(c->CurrentVelocity.z, 0.0f);
    if (k.holdsPose) {
      // The pose is held by stopping the animator in the running state. Elsewhere the speed is
      // back at 1 and an idle state plays.
      EXPECT_EQ(c->animator->Speed(), 0.0f);
      EXPECT_EQ(Playing(c), stride);
    } else {
      EXPECT_EQ(c->animator->Speed(), 1.0f);
      EXPECT_EQ(Playing(c).rfind("idle", 0), 0u) << Playing(c);
    }
    const Vector3 stopped = c->transform()->Position();
    RunSeconds(0.3f);
    EXPECT_NEAR(glm::distance(c->transform()->Position(), stopped), 0.0f, 0.01f) << "it stays put";
  }
}

TEST_F(CharacterTest, JumpToLandsOnTheTargetAfterTheBodysFrames) {
  PlonkoCharacter* c = Make("Player");
  c->controller->SetEnabled(false);  // the games hand the jump to the curve alone
  const int skin = static_cast<int>(c->CharacterSkin);
  // The frame tables are indexed by skin and count 30 frames to the second: an entry of 15, say,
  // would mean half a second on the ground before take-off.
  const float delay = static_cast<float>(c->jumpStartFrames[skin]) / 30.0f;
  const float air = static_cast<float>(c->jumpOnAirFrames[skin]) / 30.0f;
  ASSERT_GT(air, 0.0f);
  const Vector3 to(1.5f, 0.5f, 4.0f);
  int landed = 0;
  c->JumpTo(to, [&] { ++landed; });
  EXPECT_EQ(Playing(c).rfind("jump", 0), 0u);
  RunSeconds(delay * 0.8f);
  EXPECT_NEAR(glm::distance(c->transform()->Position(), vec3::zero), 0.0f, 1e-4f) << "still crouching";
  // Completes the crouch and half the flight, which is near the top of the arc. The body must then
  // be above y = 0.7, higher than both the start at 0 and the target at 0.5.
  RunSeconds(delay * 0.2f + air * 0.5f);
  EXPECT_GT(c->transform()->Position().y, to.y + 0.2f) << "in the air, above both ends";
  EXPECT_EQ(landed, 0);
  // The other half of the flight plus a small margin, since a frame need not end exactly on the
  // landing.
  RunSeconds(air * 0.5f + 0.05f);
  EXPECT_EQ(landed, 1);
  EXPECT_NEAR(glm::distance(c->transform()->Position(), to), 0.0f, 1e-3f);
  EXPECT_EQ(c->CurrentState, CharacterState::Idle) << "jumping leaves the state alone";
}

TEST_F(CharacterTest, TheCapsuleFallsByHalfGravityAStepUntilGrounded) {
  // Starts high enough that the first 0.3 s is all free fall.
  PlonkoCharacter* c = Make("Opponent", {0, 30, 0});
  auto* counter = level_->GetComponent<StepCounter>();
  const float g = Physics::Gravity().y;
  const int start = counter->steps;
  RunSeconds(0.3f);
  const int steps = counter->steps - start;
  // Guards the next checks: with hardly any steps taken, the speed would prove little.
  ASSERT_GT(steps, 5);
  EXPECT_EQ(c->CurrentState, CharacterState::Idle);
  // Each step adds half of gravity, not scaled by the step's length. With gravity at -10, for
  // example, 15 steps would give 0.5 * -10 * 15 = -75.
  EXPECT_NEAR(c->CurrentVelocity.y, 0.5f * g * static_cast<float>(steps), 1e-3f);
  EXPECT_FALSE(c->IsOnGround);
  RunSeconds(4);
  EXPECT_TRUE(c->IsOnGround);
  EXPECT_NEAR(c->transform()->Position().y, 0.0f, 0.1f);
  // One step's worth, however long the character has stood there. Without the reset the downward
  // speed would keep growing on the ground.
  EXPECT_NEAR(c->CurrentVelocity.y, 0.5f * g, 1e-4f) << "reset on the ground, then pressed down again";
}

TEST_F(CharacterTest, FallZonesBombsAndObstaclesKill) {
  struct Case {
    const std::string tag;
    bool tossed;
    int booms, hits;
  } cases[] = {{core::Constants::Tag::FallZone, true, 0, 0},
               {core::Constants::Tag::Bomb, false, 1, 0},
               {core::Constants::Tag::Obstacle, false, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tag);
    const float x = 10.0f * static_cast<float>(&k - cases);
    PlonkoCharacter* c = Make("Opponent", {x, 0, 0});
    int deaths = 0;
    c->OnDeath = [&](PlonkoCharacter*) { ++deaths; };
    // Lets the character stand alive for a moment before the volume appears around it, so the
    // death can only come from that volume.
    RunSeconds(0.1f);
    GameObject* zone = Zone(k.tag, {x, 1, 0}, {1, 2, 1});
    auto* hazard = zone->AddComponent<Hazard>();
    RunSeconds(0.1f);
    // One death even when two of the character's colliders touch the same volume.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(c->CurrentState, CharacterState::Die);
    EXPECT_EQ(c->animController->ragdoll->IsRagdollActive(), k.tossed);
    // The body collider and the hit box both touch a bomb; it is set off at least once.
    EXPECT_GE(hazard->booms, k.booms);
    // For a bomb the two limits allow 1 or 2 calls; for the other tags both are 0, so Boom must
    // not be called at all.
    EXPECT_LE(hazard->booms, 2 * k.booms);
    EXPECT_GE(hazard->hits, k.hits);
  }
}

TEST_F(CharacterTest, WeaponsSetTheReachAndItsRing) {
  for (auto type : {chars::CharacterType::Player, chars::CharacterType::AI}) {
    SCOPED_TRACE(engine::EnumName(type));
    PlonkoCharacter* c = Make("Opponent", {type == chars::CharacterType::Player ? 0.0f : 5.0f, 0, 0});
    // Both passes use the same template and change only the type, so differences in reach and ring
    // come from the type alone.
    c->CharType = type;
    // Read before the weapon is made ready, because that call may fade the ring.
    const float alpha = c->attackRangeCircle->GetComponentInChildren<SpriteRenderer>(true)->color.w;
    c->GetWeaponReady(1);
    // Weapon 1 has range 2.5 in the field's list. The player type gets twice that, 5.0, and the
    // computer type gets it unchanged; the ring's scale equals the result.
    const float range = type == chars::CharacterType::Player ? 5.0f : 2.5f;
    EXPECT_FLOAT_EQ(c->attackRange, range);
    EXPECT_TRUE(c->attackRangeCircle->ActiveSelf());
    EXPECT_FLOAT_EQ(c->attackRangeCircle->transform()->LocalScale().x, range);
    const float shown = c->attackRangeCircle->GetComponentInChildren<SpriteRenderer>(true)->color.w;
    EXPECT_FLOAT_EQ(shown, type == chars::CharacterType::Player ? alpha : alpha * 0.5f);
    // No time runs after this, so the delayed loss of a player without a handler does not come
    // into the test.
    c->GetHit(vec3::zero, true);
    EXPECT_FALSE(c->attackRangeCircle->ActiveSelf()) << "the ring goes with the character";
    // Set before Revive, which brings the ring back for an aggressive character.
    c->IsAggressive = true;
    c->Revive(false);
    EXPECT_TRUE(c->attackRangeCircle->ActiveSelf());
  }
}

TEST_F(CharacterTest, AnAggressivePlayerStandingNextToSomeoneStrikesByItself) {
  struct Case {
    chars::CharacterType type;
    bool aggressive;
    bool strikes;
  } cases[] = {{chars::CharacterType::Player, true, true},
               {chars::CharacterType::Player, false, false},
               {chars::CharacterType::AI, true, false}};
  // Attack is never called here: each character is left alone for 0.1 s with a neighbour 1 unit
  // away. Only the aggressive player type may start a strike.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << engine::EnumName(k.type) << " aggressive " << k.aggressive);
    const float x = 10.0f * static_cast<float>(&k - cases);
    PlonkoCharacter* c = Make("Opponent", {x, 0, 0});
    c->CharType = k.type;
    c->IsAggressive = k.aggressive;
    PlonkoCharacter* other = Make("Opponent", {x, 0, 1});
    other->ID = 1;
    RunSeconds(0.1f);
    EXPECT_EQ(c->CurrentState == CharacterState::Attack, k.strikes);
    if (!k.strikes) continue;
    // The target was found by the character itself, as the test never sets one.
    EXPECT_EQ(c->target.Get(), other);
    c->animController->AnimEvent->OnEventState(chars::body_states::events::kBlowLands);
    EXPECT_EQ(other->CurrentState, CharacterState::Die);
    // Ends the attack by hand as well; the state would otherwise depend on the length of the clip.
    c->animController->AnimEvent->OnEventState(chars::body_states::events::kAttackFinished);
    EXPECT_EQ(c->CurrentState, CharacterState::Idle) << "the attack's end is the next move";
  }
}

TEST_F(CharacterTest, AHunterChasesItsFeedTargetsAndStopsWhenNoneIsLeft) {
  PlonkoCharacter* hunter = Make("Opponent");
  hunter->IsAggressive = true;
  PlonkoCharacter* prey = Make("Opponent", {6, 0, 6});
  prey->ID = 1;
  // The list is handed over with the hunter in it, so a game can give every character the same
  // list.
  hunter->SetChaseTargets({hunter, prey});
  ASSERT_EQ(hunter->listFeedTargets.size(), 1u) << "a character does not chase itself";
  hunter->isHunting = true;
  const float start = glm::distance(hunter->transform()->Position(), prey->transform()->Position());
  RunSeconds(0.5f);
  EXPECT_EQ(hunter->CurrentState, CharacterState::Move);
  // The two start about 8.5 units apart (6 along each axis), so after half a second less than 7.5
  // may remain.
  EXPECT_LT(glm::distance(hunter->transform()->Position(), prey->transform()->Position()), start - 1);
  prey->GetHit(vec3::zero, true);
  RunSeconds(0.2f);
  // The dead target is dropped from the list during the hunter's own updates, and with the list
  // empty it stops instead of running on to the old position.
  EXPECT_TRUE(hunter->listFeedTargets.empty());
  EXPECT_EQ(hunter->CurrentState, CharacterState::Idle);
}

TEST_F(CharacterTest, TheHandWeaponDropsAtDeathAndReturnsOnRevival) {
  PlonkoCharacter* c = Make("Player", {0, 0, 0});
  for (const char* name : {"Stick", "Bat"}) {
    GameObject* w = GameObject::Create(name, c->weaponContainer.Get());
    w->AddComponent<MeshRenderer>()->mesh.asset = Mesh::Builtin("cube");
    w->transform()->SetLocalScale({0.08f, 0.6f, 0.08f});
    c->weapons.emplace_back(w);
  }
  // The number picks the entry of `weapons` as well as the range: entry 1, the bat, is shown and
  // the stick is hidden.
  c->GetWeaponReady(1);
  GameObject* bat = c->weapons[1].Get();
  EXPECT_EQ(c->currentWeapon.Get(), bat);
  EXPECT_TRUE(bat->ActiveSelf());
  EXPECT_FALSE(c->weapons[0]->ActiveSelf());
  EXPECT_EQ(c->weaponContainer->Parent(), c->animController->Hand.Get()) << "carried in the hand";

  const Vector3 held = bat->transform()->Position();
  c->GetHit(vec3::zero, true);
  // It moves up to the character's own parent, so it no longer follows the hand and can fall by
  // itself.
  EXPECT_EQ(bat->transform()->Parent(), c->transform()->Parent()) << "let go of";
  // Short of the 1.3 s after which this player, who has no death handler, would lose the stage.
  RunSeconds(0.3f);
  EXPECT_GT(glm::distance(bat->transform()->Position(), held), 0.2f) << "thrown up and falling";

  c->Revive(false);
  Step();
  EXPECT_EQ(bat->transform()->Parent(), c->weaponContainer.Get());
  EXPECT_EQ(bat->transform()->LocalPosition(), vec3::zero);
  // The physics parts used for the fall must be gone. A body left on the bat would go on pulling
  // it out of the hand, which the last check would catch.
  EXPECT_EQ(bat->GetComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(bat->GetComponent<Collider>(), nullptr);
  RunSeconds(0.3f);
  EXPECT_EQ(bat->transform()->LocalPosition(), vec3::zero) << "held still in the hand";
}

TEST_F(CharacterTest, TheOffscreenArrowShowsOnlyWhileItsCharacterIsOutOfView) {
  // Screen and canvas get the same size, so the arrow's corners and the camera's pixel rectangle
  // can be compared directly.
  Screen::SetSize(1080, 1920);
  Canvas::SetScreenSize({1080, 1920});
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>();
  cam->transform()->SetPosition({0, 10, -12});
  cam->transform()->LookAt(vec3::zero);
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  PlonkoCharacter* c = Make("Opponent");
  c->ShowOffscreenIndicator(canvas->transform());
  ASSERT_NE(c->osi.Get(), nullptr);
  // The arrow is a child of the indicator and is switched by itself; the indicator's own object is
  // switched off only by HideOffscreenIndicator further down.
  GameObject* arrow = c->osi->transform()->GetChild(0)->gameObject();
  Step(2);
  EXPECT_FALSE(arrow->ActiveSelf()) << "in view";
  c->transform()->SetPosition({60, 0, 0});  // far off to the right
  Step(2);
  EXPECT_TRUE(arrow->ActiveSelf());
  std::array<Vector2, 4> corners;
  c->osi->GetComponent<RectTransform>()->GetScreenCorners(corners);
  // Corners 0 and 2 lie opposite each other, so their average is the centre, whichever way the
  // arrow is turned.
  const float centreX = (corners[0].x + corners[2].x) / 2, centreY = (corners[0].y + corners[2].y) / 2;
  const Vector4 px = Camera::main()->PixelRect();
  // The right edge is the rectangle's x plus its width. With a width of 1080 and a margin of 50,
  // for example, the centre would be held at 1030.
  EXPECT_NEAR(centreX, px.x + px.z - c->osi->margin, 2.0f) << "held at the right edge";
  EXPECT_GT(centreY, px.y);
  EXPECT_LT(centreY, px.y + px.w);
  c->HideOffscreenIndicator();
  EXPECT_FALSE(c->osi->gameObject()->ActiveSelf());
}

TEST_F(CharacterTest, AnAgentWalkerPausesAtEachDestinationThenPicksAnother) {
  LoadSceneText("Nav", R"({"objects": [
      {"name": "Stage", "components": [{"type": "StageController"}]},
      {"name": "Level", "components": [{"type": "FieldLevel", "GameType": 5},
          {"type": "NavMeshSurface", "bakeMode": 1, "settings": {"agentRadius": 0.3, "cellSize": 0.1}}],
       "children": [{"name": "Ground", "components": [{"type": "NavMeshBox", "center": [0, -0.1, 0],
                                                          "size": [30, 0.2, 30]}]}]}]})");
  // The fixture's pointer led into the field scene, so it is looked up again before Make uses it
  // as the parent.
  level_ = GameObject::Find("Level")->GetComponent<FieldLevel>();
  PlonkoCharacter* c = Make("Opponent", vec3::zero, false);
  auto* agent = c->gameObject()->AddComponent<NavMeshAgent>();
  agent->StoppingDistance = 0.3f;
  agent->Acceleration = 40;
  // Adding the component is not enough: the character's own reference must be set before SetUp, or
  // NavAgent mode is reported as having no mover.
  c->agent = agent;
  c->MoveMode = chars::MoveMode::NavAgent;
  c->MoveSpeed = 3;
  c->SetUp(false);
  EXPECT_TRUE(agent->Enabled());
  // Only one mover may drive the character, so choosing the agent switches the capsule off.
  EXPECT_FALSE(c->controller->Enabled());
  Step();
  ASSERT_TRUE(agent->IsOnNavMesh());

  const Vector3 first(4, 0, 0);
  c->MoveToPos(first);
  EXPECT_EQ(c->CurrentState, CharacterState::Move);
  EXPECT_FLOAT_EQ(agent->Speed, 3.0f) << "no speed scale for agents";
  // The loop has a limit, so a walker that never arrives fails the next check instead of hanging
  // the test.
  for (int i = 0; i < 600 && c->CurrentState == CharacterState::Move; ++i) Step();
  ASSERT_EQ(c->CurrentState, CharacterState::Idle) << "arrival is the next move";
  const Vector3 arrived = c->transform()->Position();
  // Height is left out, and 0.5 leaves room for the agent's stopping distance of 0.3.
  EXPECT_LT(glm::distance(Vector3(arrived.x, 0, arrived.z), first), 0.5f);
  // Waits a little longer than the longest pause, so any length within idleRange has run out.
  RunSeconds(c->idleRange.Max + 0.1f);
  EXPECT_EQ(c->CurrentState, CharacterState::Move) << "decided on a new destination";
  const float away = glm::distance(Vector3(c->movePos.x, 0, c->movePos.z), Vector3(arrived.x, 0, arrived.z));
  // The new destination is measured from where the walker stood, and must lie within the band
  // given by moveRadius, with a little room for rounding.
  EXPECT_GE(away, c->moveRadius.Min - 1e-3f);
  EXPECT_LE(away, c->moveRadius.Max + 1e-3f);
  EXPECT_GT(glm::distance(agent->Destination(), first), 0.1f);

  c->GetHit(vec3::zero, true);
  EXPECT_FALSE(agent->Enabled()) << "the dead stop walking";
  c->Revive(false);
  EXPECT_FALSE(agent->Enabled()) << "revival leaves the agent to the game";
}

TEST_F(CharacterTest, WithoutAMoverItTurnsOnTheSpotBeforeWalkingBackwards) {
  PlonkoCharacter* c = Make("Opponent", vec3::zero, false);
  c->MoveMode = chars::MoveMode::None;
  // Switched off so that neither the capsule nor an agent moves the character; with mode None it
  // has to move itself.
  c->controller->SetEnabled(false);
  c->SetUp(false);
  auto* counter = level_->GetComponent<StepCounter>();
  c->HandleControl({0, -1});  // straight behind it
  // Counts fixed steps instead of frames, since one frame need not hold exactly one step.
  const int start = counter->steps;
  while (counter->steps < start + 3) Step();
  EXPECT_NEAR(glm::distance(c->transform()->Position(), vec3::zero), 0.0f, 1e-5f) << "facing 90 degrees or more away";
  EXPECT_GT(std::fabs(c->angle), 30.0f) << "but turning";
  // This factor is 0 while the character faces 90 degrees or more away from its direction, and
  // close to 1 once it faces it, so it turns first and then walks.
  EXPECT_EQ(c->deltaAngle, 0.0f);
  RunSeconds(1);
  // The absolute value is taken because facing straight back may be reached as 180 or -180.
  EXPECT_NEAR(std::fabs(c->angle), 180.0f, 1.0f);
  EXPECT_NEAR(c->deltaAngle, 1.0f, 0.01f);
  EXPECT_LT(c->transform()->Position().z, -1.0f) << "walking the way it was sent";
  // Walking begins before the turn is complete, so a small drift sideways is allowed.
  EXPECT_NEAR(c->transform()->Position().x, 0.0f, 0.3f);
}

}  // namespace
