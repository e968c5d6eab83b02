// The generated body templates, clips and controllers under assets/, checked against the one
// list of state names and event codes, and the ragdoll built from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/animation/animation.h"
#include "platform/animation/body_viewer.h"
#include "characters/character.h"
#include "characters/character_states.h"
#include "characters/register.h"
#include "platform/animation/ragdoll.h"
#include "platform/object/scene.h"
#include "platform/physics/physics.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
namespace bs = chars::body_states;
using testing_support::EngineTest;

namespace {

// Each name is also a template path, since Spawn loads "Bodies/" plus the name. A new body is
// covered by the state test only once it is listed here or among the role kinds.
const char* kMainKinds[] = {"CameraMan",  "CameraMan1",  "CameraMan2",    "CameraMan3",
                            "CameraMan4", "CameraMan5",  "CameraMan6",    "KrovelHead1",
                            "KrovelSpider1", "KrovelHead2", "KrovelSpider2"};
const char* kRoleKinds[] = {"Doll", "Guard", "Seeker", "Brawler"};

// Points the asset root at the source tree's assets for the length of a test, with the components
// registered and a physics world in place. The tests load real templates and controllers, so a
// changed asset can fail them without any change in code.
class BodiesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The component types are registered before anything is spawned, because the templates refer
    // to components by type.
    RegisterAnimationComponents();
    RegisterPhysicsComponents();
    chars::RegisterComponents();
    savedRoot_ = Assets::Root();
    Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
    // The cache is emptied after the root changes, so clips and controllers loaded under the
    // earlier root are not reused; TearDown empties it again for the tests that follow.
    ClearAnimationAssetCache();
    world_ = CreatePhysicsWorld();
  }
  void TearDown() override {
    // Tear-down runs in reverse: the world made last goes first, and the base fixture closes after
    // the root is restored.
    world_.reset();
    ClearAnimationAssetCache();
    Assets::SetRoot(savedRoot_);
    EngineTest::TearDown();
  }
  // Problems logged, leaving out the render components this test executable does not link.
  std::vector<std::string> Problems() const {
    // The filter looks for the text anywhere in a message, so every line that mentions
    // MeshRenderer is left out, whatever else it says.
    std::vector<std::string> out;
    for (const auto& l : logged_)
      if (l.find("MeshRenderer") == std::string::npos) out.push_back(l);
    return out;
  }
  // Returns null when the template cannot be loaded, so that a test can assert on it and name the
  // kind.
  GameObject* Spawn(const std::string& kind, const Vector3& at = vec3::zero) {
    GameObject* tpl = Resources::Load("Bodies/" + kind);
    if (!tpl) return nullptr;
    return Instantiate(tpl, at, QuatIdentity());
  }
  // Collects the event codes of a state on the first layer, in the order the clip stores them. An
  // unknown state, a state without a clip and a clip without events all give an empty list, so
  // only a non-empty expectation also proves that the state exists.
  static std::vector<int> EventsOf(const Animator& a, const std::string& state) {
    std::vector<int> codes;
    for (const AnimatorState& s : a.controller->layers[0].states)
      if (s.name == state && s.clip)
        for (const AnimationEvent& e : s.clip->events) codes.push_back(e.code);
    return codes;
  }

  std::filesystem::path savedRoot_;
  std::unique_ptr<PhysicsWorld> world_;
};

TEST_F(BodiesTest, EveryBodyPlaysEveryCharacterStateWithoutProblems) {
  std::vector<std::string> kinds(std::begin(kMainKinds), std::end(kMainKinds));
  kinds.insert(kinds.end(), std::begin(kRoleKinds), std::end(kRoleKinds));
  for (const std::string& kind : kinds) {
    // The log is emptied for each kind, so a problem is reported against the body that caused it
    // and not against the ones after it.
    logged_.clear();
    CaptureLog();
    GameObject* body = Spawn(kind);
    ASSERT_NE(body, nullptr) << kind;
    Animator* a = body->GetComponent<Animator>();
    ASSERT_NE(a, nullptr) << kind;
    ASSERT_TRUE(a->controller) << kind;
    EXPECT_NE(body->GetComponent<Ragdoll>(), nullptr) << kind;
    // The character side: variant counts as the state list has them, and the links it finds.
    auto* cac = body->GetComponent<chars::CharAnimController>();
    ASSERT_NE(cac, nullptr) << kind;
    // The sizes must agree before the loop below, which indexes characterAnims by the positions of
    // kVariants.
    ASSERT_EQ(cac->characterAnims.size(), bs::kVariants.size()) << kind;
    for (size_t s = 0; s < bs::kVariants.size(); ++s) EXPECT_EQ(cac->characterAnims[s].NumAnims, bs::kVariants[s]) << kind;
    EXPECT_EQ(cac->anim.Get(), a) << kind;
    EXPECT_NE(cac->AnimEvent.Get(), nullptr) << kind;
    // Asserted, unlike the link above, because the next line reads through it.
    ASSERT_NE(cac->Hand.Get(), nullptr) << kind;
    EXPECT_EQ(cac->Hand->gameObject()->Name(), "Hand") << kind;
    for (const char* bone : {"Hand", "HitPoint", "Hat"}) {
      std::vector<Transform*> all;
      body->GetComponentsInChildren(all, true);
      EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](Transform* t) { return t->gameObject()->Name() == bone; }))
          << kind << " has no " << bone;
    }
    // Walks every base state and each of its variants; the names have a two-digit suffix, so a
    // state with two variants, such as attack, gives "attack00" and "attack01". HasState is
    // asserted first, so Play is not called with a name the controller lacks.
    for (int s = 0; s < static_cast<int>(bs::kBaseNames.size()); ++s) {
      for (int v = 0; v < bs::VariantsOf(s); ++v) {
        const std::string name = bs::VariantName(s, v);
        ASSERT_TRUE(a->HasState(name)) << kind << " lacks " << name;
        a->Play(name);
        EXPECT_GT(a->GetClipLength(name), 0.0f) << kind << " " << name;
      }
    }
    // Frames run before the log is read, so that problems raised while the animator updates are
    // counted as well as those from loading.
    Step(2);
    EXPECT_EQ(Problems(), std::vector<std::string>{}) << kind;
    Destroy(body);
    Step();
  }
}

TEST_F(BodiesTest, CharacterClipsSendTheirEventCodes) {
  struct Case {
    const char* state;
    std::vector<int> codes;  // in clip order
  };
  // The lists are compared in order, so an attack whose finish came before its blow would fail
  // even with both codes present.
  const std::vector<Case> cases = {
      {"turnback00", {bs::events::kTurnBackDone}},
      {"turnforward00", {bs::events::kTurnForwardDone}},
      {"attack00", {bs::events::kBlowLands, bs::events::kAttackFinished}},
      {"attack01", {bs::events::kBlowLands, bs::events::kAttackFinished}},
      {"die00", {bs::events::kDie}},
      {"die01", {bs::events::kDie}},
      {"finishoff00", {bs::events::kFinishOff}},
      {"jump00", {bs::events::kJump}},
  };
  for (const char* kind : {"CameraMan", "KrovelHead1", "KrovelSpider2", "Doll"}) {
    GameObject* body = Spawn(kind);
    ASSERT_NE(body, nullptr) << kind;
    const Animator* a = body->GetComponent<Animator>();
    for (const Case& c : cases) EXPECT_EQ(EventsOf(*a, c.state), c.codes) << kind << " " << c.state;
  }
  // The turn clips end on their event: a doll's head is round by the time the game hears it.
  GameObject* doll = Spawn("Doll");
  Animator* a = doll->GetComponent<Animator>();
  // Compares the time of the last event with the clip's length: in a clip of 0.5 s the event would
  // have to sit at 0.5 s, not merely near the end.
  for (const AnimatorState& s : a->controller->layers[0].states)
    if (s.name == "turnback00" || s.name == "turnforward00") {
      ASSERT_TRUE(s.clip);
      EXPECT_FLOAT_EQ(s.clip->events.back().time, s.clip->length) << s.name;
    }
}

TEST_F(BodiesTest, RoleBodiesCarryTheirNamedStatesAndTriggers) {
  GameObject* guard = Spawn("Guard");
  ASSERT_NE(guard, nullptr);
  Animator* g = guard->GetComponent<Animator>();
  for (std::string_view t : {bs::guard::kIdlePistol, bs::guard::kIdleGun, bs::guard::kShoot0, bs::guard::kShoot1,
                             bs::guard::kShooting}) {
    const std::string name(t);
    EXPECT_TRUE(g->controller->HasTrigger(name)) << name;
    // Each trigger leads to the state of its name, and shots send the shot event.
    g->SetTrigger(name);
    // The trigger is only a request; the animator needs a frame to make the transition before its
    // current state is read.
    Step();
    EXPECT_EQ(g->GetCurrentState().name, name);
    // Searching backwards from position 0 can match only at the start, so this is a test for names
    // beginning with "shoot".
    if (name.rfind("shoot", 0) == 0) {
      EXPECT_EQ(EventsOf(*g, name).front(), bs::guard::kShot) << name;
    }
  }

  GameObject* brawler = Spawn("Brawler");
  ASSERT_NE(brawler, nullptr);
  Animator* b = brawler->GetComponent<Animator>();
  for (std::string_view s : {bs::brawler::kOnHit, bs::brawler::kSlash, bs::brawler::kThrowDown, bs::brawler::kBombRun})
    EXPECT_TRUE(b->HasState(std::string(s))) << s;
  std::vector<std::string> triggers = {std::string(bs::brawler::kRoll), std::string(bs::brawler::kSlap),
                                       std::string(bs::brawler::kCarryIdle)};
  // The pause names are generated from the count, so a pause added by raising kPauseCount is
  // tested without a change here.
  for (int i = 0; i < bs::brawler::kPauseCount; ++i) triggers.push_back(bs::brawler::PauseName(i));
  for (const std::string& t : triggers) {
    // Each trigger starts from idle, so the result does not depend on a transition out of the
    // state the previous trigger led to.
    b->Play("idle00");
    b->SetTrigger(t);
    Step();
    EXPECT_EQ(b->GetCurrentState().name, t);
  }
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the comma
  // inside the braces.
  EXPECT_EQ(EventsOf(*b, "slash"), (std::vector<int>{bs::brawler::kBlowLands, bs::brawler::kAttackDone}));
  EXPECT_EQ(EventsOf(*b, "roll"), std::vector<int>{bs::brawler::kRollDone});
  EXPECT_EQ(EventsOf(*b, "slap"), std::vector<int>{bs::brawler::kSlapHit});
  EXPECT_EQ(EventsOf(*b, "onhit"), std::vector<int>{bs::brawler::kBackToIdle});
  EXPECT_EQ(EventsOf(*b, "throwdown"), std::vector<int>{bs::brawler::kThrowHit});
  EXPECT_EQ(EventsOf(*b, "pause4"), std::vector<int>{bs::brawler::kTugDone});
  EXPECT_EQ(EventsOf(*b, "pause6"), std::vector<int>{bs::brawler::kPaperThrow});
}

// Loads the controllers directly, without spawning a prop, and checks one state in each. An empty
// code list is a real expectation: that clip must carry no events at all.
TEST_F(BodiesTest, PropControllersPlayTheirClips) {
  struct Case {
    const char* controller;
    std::string_view state;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"props/camera_shake", bs::props::kShake, {}},
      {"props/box", bs::props::kOpen, {bs::props::kLidOpen}},
      {"props/clock_blink", bs::props::kBlink, {}},
      {"props/countdown", bs::props::kCount, {}},
  };
  for (const Case& c : cases) {
    auto ctrl = LoadAnimatorController(std::string("animation/controllers/") + c.controller);
    ASSERT_TRUE(ctrl) << c.controller;
    const int i = ctrl->layers[0].FindState(std::string(c.state));
    // A state that is not found gives a negative index, so this has to stop the test before the
    // index is used.
    ASSERT_GE(i, 0) << c.controller;
    const AnimatorState& s = ctrl->layers[0].states[i];
    ASSERT_TRUE(s.clip) << c.controller;
    std::vector<int> codes;
    for (const AnimationEvent& e : s.clip->events) codes.push_back(e.code);
    EXPECT_EQ(codes, c.codes) << c.controller;
  }
}

// ---- ragdolls ----

// Something updating that is created after the body, as a level has plenty of. (It keeps the
// body's animator from being the last entry of the engine's update list, which the object model
// does not yet handle across a disable / enable.)
class Ticker : public Component {
  SP_COMPONENT(Ticker)
 public:
  void Update() override {}
};

// Adds a floor to the body fixture and puts another updating object into the scene after each
// body, so that ragdolls can fall, land and be switched back to animation.
class RagdollTest : public BodiesTest {
 protected:
  // A body that failed to load is returned as null with the ticker still created; the calling test
  // does the check.
  GameObject* SpawnInLevel(const std::string& kind, const Vector3& at = vec3::zero) {
    GameObject* body = Spawn(kind, at);
    GameObject::Create("Level")->AddComponent<Ticker>();
    return body;
  }
  void SetUp() override {
    BodiesTest::SetUp();
    GameObject* ground = GameObject::Create("Ground");
    auto* box = ground->AddComponent<BoxCollider>();
    box->SetSize(Vector3(40, 1, 40));
    // A box 1 high and centred at -0.5 has its top face at y = 0, so world heights in these tests
    // read directly as heights above the ground.
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
  }
};

TEST_F(RagdollTest, AnimatedUntilSwitchedOnThenFallsAndComesToRest) {
  GameObject* body = SpawnInLevel("CameraMan", Vector3(0, 0.5f, 0));
  ASSERT_NE(body, nullptr);
  Ragdoll* r = body->GetComponent<Ragdoll>();
  ASSERT_NE(r, nullptr);
  ASSERT_GE(r->Parts().size(), 10u);
  Rigidbody* hips = r->Root();
  ASSERT_NE(hips, nullptr);
  EXPECT_EQ(hips->gameObject()->Name(), "Hips");
  RunSeconds(1.0f);
  const float standing = hips->transform()->Position().y;
  // The hips rest 0.95 above the body's root, so a body spawned at 0.5 has them at 1.45. If
  // gravity acted during that second, the half metre of air below would take them out of the 0.1
  // tolerance.
  EXPECT_NEAR(standing, 0.5f + 0.95f, 0.1f) << "kinematic parts follow the animation, not gravity";

  r->SetRagdollActive(true);
  // The animator has to be off while physics drives the parts, or both would write the same
  // transforms.
  EXPECT_FALSE(body->GetComponent<Animator>()->Enabled());
  for (const auto& p : r->Parts()) EXPECT_FALSE(p->IsKinematic()) << p->gameObject()->Name();
  RunSeconds(4.0f);
  const Vector3 lying = hips->transform()->Position();
  // Standing hips are at about 1.45, so below 0.6 means a real fall; the lower bound of 0, the top
  // of the floor, catches a body that sinks through it.
  EXPECT_LT(lying.y, 0.6f) << "the body fell";
  EXPECT_GT(lying.y, 0.0f) << "and stays on the ground";
  EXPECT_LT(glm::length(hips->Velocity()), 0.3f) << "and comes to rest";

  r->SetRagdollActive(false);
  EXPECT_TRUE(body->GetComponent<Animator>()->Enabled());
  EXPECT_TRUE(hips->IsKinematic());
  // Back on the animation's pose (idle breathes a centimetre around the rest height), not
  // where the fall left it.
  EXPECT_NEAR(hips->transform()->LocalPosition().y, 0.95f, 0.02f);
  // Read in local space, like the height, so the spawn position plays no part. The limit is far
  // tighter than the one for height, which the idle clip moves, so a sideways remainder of the
  // fall would show here.
  EXPECT_NEAR(hips->transform()->LocalPosition().z, 0.0f, 1e-4f);
}

TEST_F(RagdollTest, TossPushesTheRootAway) {
  GameObject* body = SpawnInLevel("KrovelSpider1");
  ASSERT_NE(body, nullptr);
  Ragdoll* r = body->GetComponent<Ragdoll>();
  ASSERT_NE(r, nullptr);
  // Lets the animation pose the body first, so the start position is not that of the raw template.
  Step(2);
  const Vector3 start = r->Root()->transform()->Position();
  // Nothing has switched the ragdoll on before this call; Toss is expected to do so itself.
  r->Toss(Vector3(0, 20, 40));
  EXPECT_TRUE(r->IsRagdollActive());
  // The time is kept short because the height check needs the body still above its start; given
  // longer, gravity would bring it down again.
  RunSeconds(0.3f);
  const Vector3 moved = r->Root()->transform()->Position();
  EXPECT_GT(moved.z - start.z, 0.5f);
  EXPECT_GT(moved.y, start.y);
}

// ---- the viewer ----

TEST_F(BodiesTest, ViewerCyclesEveryStateThenDropsTheBodies) {
  // The third body does not exist on purpose: the viewer has to skip it and carry on with the
  // other two. The short times let the whole cycle finish within the frame limit below.
  LoadSceneText("viewer", R"({ "objects": [ { "name": "Viewer", "components": [
      { "type": "BodyViewer", "bodies": ["Bodies/CameraMan", "Bodies/KrovelHead1", "Bodies/Missing"],
        "stateSeconds": 0.1, "ragdollSeconds": 0.2 } ] } ] })");
  auto* v = GameObject::Find("Viewer")->GetComponent<BodyViewer>();
  ASSERT_NE(v, nullptr);
  Step();  // Start
  ASSERT_EQ(v->BodyCount(), 2) << "a missing body is left out";
  std::vector<std::string> seen;
  // The limit of 600 frames, ten seconds at 60 frames a second, turns a viewer that never finishes
  // into a failed check instead of an endless loop. At 0.1 s a state that leaves room for roughly
  // a hundred states.
  for (int frame = 0; frame < 60 * 10 && !v->CurrentStateOf(0).empty(); ++frame) {
    // A name is stored only when it changes, so a state shown for several frames counts once and
    // the list keeps the order of play.
    if (seen.empty() || seen.back() != v->CurrentStateOf(0)) seen.push_back(v->CurrentStateOf(0));
    Step();
  }
  EXPECT_TRUE(v->CurrentStateOf(0).empty()) << "the bodies lie as ragdolls after the last state";
  // The expected order is read from the humanoid controller itself, so adding or moving a state
  // there needs no edit here; what is tested is that the viewer shows them all, in that order.
  const std::vector<std::string> expected = [] {
    std::vector<std::string> names;
    for (const AnimatorState& s : LoadAnimatorController("animation/controllers/humanoid")->layers[0].states)
      names.push_back(s.name);
    return names;
  }();
  EXPECT_EQ(seen, expected);
}

}  // namespace
