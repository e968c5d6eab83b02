/*
 * Checks the order in which components receive their handlers through creation, activation,
 * frames, destruction and scene changes. Tracer components append to one global trace, which the
 * fixture empties before each test; a test then triggers a change, usually advances frames with
 * Step, and compares or searches the trace. As the tracers share it, the trace also shows the
 * order between objects, and tests clear it midway to leave just the phase they study. Ref handles
 * serve beside it to tell when an object has really gone.
 */
#include <gtest/gtest.h>

#include "platform/object/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Appends "<name>.<Handler>" to a shared trace for every handler it receives.
std::vector<std::string> g_trace;

class Tracer : public Component {
  SP_COMPONENT(Tracer)
 public:
  // An active object's Awake and OnEnable run inside AddComponent, before the caller can assign
  // another label, so those two entries then read "t".
  std::string label = "t";
  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("label", label);
  }
  void Awake() override { g_trace.push_back(label + ".Awake"); }
  void OnEnable() override { g_trace.push_back(label + ".OnEnable"); }
  void Start() override { g_trace.push_back(label + ".Start"); }
  void FixedUpdate() override { g_trace.push_back(label + ".FixedUpdate"); }
  void Update() override { g_trace.push_back(label + ".Update"); }
  void LateUpdate() override { g_trace.push_back(label + ".LateUpdate"); }
  void OnDisable() override { g_trace.push_back(label + ".OnDisable"); }
  void OnDestroy() override { g_trace.push_back(label + ".OnDestroy"); }
};

// Overrides Update only; its base's Update must not run.
class TracerSpecial final : public Tracer {
  SP_COMPONENT(TracerSpecial)
 public:
  void Update() override { g_trace.push_back(label + ".SpecialUpdate"); }
};

class LifecycleTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The trace is global and would otherwise still hold the entries of an earlier test in the
    // same process.
    g_trace.clear();
  }
  // Creates an object named after the label unless one is passed in. The label is set after
  // AddComponent, so on an active object it shows up only in entries from Start onwards.
  Tracer* MakeTracer(const std::string& label, GameObject* go = nullptr) {
    if (!go) go = GameObject::Create(label);
    auto* t = go->AddComponent<Tracer>();
    t->label = label;
    return t;
  }
};

TEST_F(LifecycleTest, AwakeAndEnableRunInsideTheCreatingCallStartBeforeFirstUpdate) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Tracer>();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
  g_trace.clear();
  // 1/60 s frames: the first frame holds no 0.02 s fixed step, the second one does.
  Step();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.Start", "t.Update", "t.LateUpdate"}));
  g_trace.clear();
  // Two frames add up to about 0.033 s, enough for one fixed step of 0.02 s but not for two; that
  // step runs before Update.
  Step();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.FixedUpdate", "t.Update", "t.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectsGetNothingUntilActivated) {
  GameObject* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Tracer>();
  Step(3);
  EXPECT_TRUE(g_trace.empty());
  go->SetActive(true);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
  go->SetActive(false);
  EXPECT_EQ(g_trace.back(), "t.OnDisable");
  g_trace.clear();
  // The object was active only between frames, so its Start is still outstanding and must not be
  // delivered now either.
  Step();
  EXPECT_TRUE(g_trace.empty()) << "an inactive object must not update";
}

TEST_F(LifecycleTest, ASpecialisationsHandlerReplacesItsBase) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<TracerSpecial>();
  // Drops the Awake and OnEnable entries that TracerSpecial inherits from Tracer.
  g_trace.clear();
  Step();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.Start", "t.SpecialUpdate", "t.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesReadAbsent) {
  Tracer* t = MakeTracer("a");
  GameObject* child = GameObject::Create("child", t->transform());
  // A raw pointer cannot tell that its target is gone, whereas a Ref turns false once the object
  // has been deleted.
  Ref<GameObject> parentRef(t->gameObject());
  Ref<GameObject> childRef(child);
  Ref<Tracer> compRef(t);
  // Gets Start out of the way, so that the trace after Destroy could show it only by mistake.
  Step();
  g_trace.clear();

  Destroy(t->gameObject());
  EXPECT_TRUE(parentRef) << "destroy waits for the end of the frame";
  EXPECT_TRUE(parentRef->IsDestroying());
  Step();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef) << "children go with their parent";
  EXPECT_FALSE(compRef);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}))
      << "no Update after Destroy, then the destruction handlers";
}

TEST_F(LifecycleTest, DestroyingAComponentAloneKeepsTheObject) {
  Tracer* t = MakeTracer("a");
  GameObject* go = t->gameObject();
  // Passing the component and not its object removes just that component, so go may still be used
  // after the Step.
  Destroy(t);
  Step();
  EXPECT_EQ(go->GetComponent<Tracer>(), nullptr);
  EXPECT_NE(go->transform(), nullptr);
}

TEST_F(LifecycleTest, SelfDestructionDuringAwakeStopsTheRestOfTheObject) {
  struct Suicide : Component {
    SP_COMPONENT(Suicide)
   public:
    void Awake() override { Destroy(gameObject()); }
  };
  GameObject* go = GameObject::Create("dup");
  // While the object is inactive, Awake is held back for both components, and SetActive(true) then
  // wakes them in the order they were added. On an active object the first would have run its
  // Awake before the second was even added.
  go->SetActive(false);
  go->AddComponent<Suicide>();
  MakeTracer("after", go);
  go->SetActive(true);
  Step();
  EXPECT_TRUE(g_trace.empty()) << "a component after the self-destroying one must not wake";
}

TEST_F(LifecycleTest, SceneLoadDestroysTheOldSceneBeforeCreatingTheNew) {
  ComponentRegistry::Register<Tracer>();
  LoadSceneText("One", R"({"objects":[{"name":"old","components":[{"type":"Tracer","label":"old"}]}]})");
  EXPECT_EQ(SceneManager::ActiveScene()->Name(), "One");
  GameObject* keeper = GameObject::Create("keeper");
  keeper->AddComponent<Tracer>()->label = "keeper";
  DontDestroyOnLoad(keeper);
  Ref<GameObject> keeperRef(keeper);
  // Removes the entries from waking the old scene and the keeper, leaving those of the second
  // load.
  g_trace.clear();

  LoadSceneText("Two", R"({"objects":[{"name":"new","components":[{"type":"Tracer","label":"new"}]}]})");
  std::vector<std::string> load(g_trace.begin(), g_trace.end());
  // Gives the index of the first match, or the size of the trace when there is none.
  const auto pos = [&](const std::string& s) { return std::find(load.begin(), load.end(), s) - load.begin(); };
  // An absent entry would have the trace's size as its position, so this makes sure the old object
  // was destroyed at all before the order is compared.
  ASSERT_LT(pos("old.OnDestroy"), static_cast<long>(load.size()));
  EXPECT_LT(pos("old.OnDestroy"), pos("new.Awake"));
  EXPECT_TRUE(keeperRef) << "objects kept across loads survive";
  // The keeper's Tracer is alive as well, but the search has to return the one from the new scene.
  EXPECT_EQ(GameObject::FindObjectOfType<Tracer>()->label, "new");
  EXPECT_EQ(std::count(load.begin(), load.end(), "keeper.OnDestroy"), 0);
}

TEST_F(LifecycleTest, ALoadAskedWhileASceneWakesSkipsTheRestOfThatScene) {
  struct Redirect : Component {
    SP_COMPONENT(Redirect)
   public:
    void Awake() override { SceneManager::LoadSceneFromText("Elsewhere", R"({"objects":[]})"); }
  };
  ComponentRegistry::Register<Redirect>();
  ComponentRegistry::Register<Tracer>();
  // The order of the objects matters: stage comes first, so its Redirect asks for the other scene
  // before the Tracer on later has had its turn.
  LoadSceneText("Game", R"({"objects":[{"name":"stage","components":[{"type":"Redirect"}]},
                                     {"name":"later","components":[{"type":"Tracer","label":"later"}]}]})");
  EXPECT_TRUE(g_trace.empty()) << "objects after the redirect must not wake";
  Step();
  EXPECT_EQ(SceneManager::ActiveScene()->Name(), "Elsewhere");
}

}  // namespace

namespace {

TEST_F(LifecycleTest, DisablingAndEnablingTheLastUpdatingComponentKeepsItUpdating) {
  // Removing the last entry of a per-frame list must not leave a stale place behind.
  Tracer* a = MakeTracer("a");
  // Created after a, so b is the last entry, which is the case the switching off and on below is
  // about.
  Tracer* b = MakeTracer("b");
  Step();
  b->SetEnabled(false);
  b->SetEnabled(true);
  g_trace.clear();
  Step();
  EXPECT_NE(std::find(g_trace.begin(), g_trace.end(), "b.Update"), g_trace.end());
  Destroy(b->gameObject());
  Destroy(a->gameObject());
  Step();
  // Exactly one entry also rules out that b was torn down twice after being removed and added
  // again.
  EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "b.OnDestroy"), 1);
}

}  // namespace

namespace {

// Builds children from its OnEnable and more from its OnDisable, as screens that fill
// themselves when shown do.
class Builder : public Component {
  SP_COMPONENT(Builder)
 public:
  void OnEnable() override {
    // Runs inside SetActive, so children are added while the engine is still at work on their
    // parent. Two activations in the test make six tiles.
    for (int i = 0; i < 3; ++i) GameObject::Create("tile", transform())->AddComponent<Tracer>()->label = "tile";
  }
  void OnDisable() override { GameObject::Create("late", transform())->AddComponent<Tracer>()->label = "late"; }
};

TEST_F(LifecycleTest, ObjectsMadeByHandlersWhileATreeComesAndGoesLeaveNothingStale) {
  GameObject* root = GameObject::Create("root");
  root->SetActive(false);
  root->AddComponent<Builder>();
  root->SetActive(true);
  Step();
  // Off and on with no frame in between: OnDisable adds one late object and OnEnable three more
  // tiles before the engine steps again.
  root->SetActive(false);
  root->SetActive(true);
  Step(2);
  // Destruction brings another OnDisable, so Builder adds one more child to a tree that is already
  // on its way out.
  Destroy(root);
  Step();
  // A fresh object still updates: the per-frame lists hold nothing deleted.
  MakeTracer("after");
  g_trace.clear();
  Step(2);
  EXPECT_NE(std::find(g_trace.begin(), g_trace.end(), "after.Update"), g_trace.end());
}

}  // namespace
