/*
 * Checks how object trees are copied, loaded from JSON, pooled, wired to events and dumped as
 * text. Most tests build or load a tree, run one engine operation on it, then look at the handles,
 * fields and awake counter of the Linker components that result. The fixture points Assets at a
 * temporary directory, so templates are written there as files and loaded by path, while
 * LoadSceneText takes its JSON directly. Receiver and Sender form a second pair of components,
 * which carries an event from a binding in data to a method call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/object/object_pool.h"
#include "platform/object/persistent_event.h"
#include "platform/object/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// Calm is what a fresh Linker holds, so a copy that reads Cross can only have got it from its
// source.
enum class Mood { Calm = 0, Cross = 7 };

// Mixes the kinds of field a copy has to treat differently: handles to an object, to a component
// and to a list of transforms, next to a plain float and an enum. Its Awake only counts, so a test
// can tell whether and how often an instance was woken.
class Linker : public Component {
  SP_COMPONENT(Linker)
 public:
  Mood mood = Mood::Calm;
  Ref<GameObject> inside;        // points into the same tree
  Ref<Linker> peer;              // a component handle
  Ref<GameObject> outside;       // points elsewhere (a scene object or a template)
  std::vector<Ref<Transform>> list;
  // Not passed to the visitor in Fields, so it takes no part in loading or copying by field.
  int awakes = 0;
  float speed = 1;
  // The strings given here are the keys that the JSON in these tests uses, such as speed and
  // inside; a key that matches none is logged as an unknown field.
  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("inside", inside);
    v("peer", peer);
    v("outside", outside);
    v("list", list);
    v("speed", speed);
    v("mood", mood);
  }
  void Awake() override { ++awakes; }
};

class InstantiateTest : public EngineTest {
 protected:
  TempDir assets;
  // The asset root and the Linker registration must be in place before a test loads anything,
  // because the JSON names the component type by string.
  void SetUp() override {
    EngineTest::SetUp();
    Assets::SetRoot(assets.Path());
    ComponentRegistry::Register<Linker>();
  }
  // The engine goes down while the asset root is still set. The directory itself outlasts both
  // steps, since members are destroyed after TearDown has returned.
  void TearDown() override {
    EngineTest::TearDown();
    Assets::SetRoot("");
  }
};

TEST_F(InstantiateTest, HandlesInsideTheCopyPointAtTheCopyOthersStay) {
  GameObject* elsewhere = GameObject::Create("elsewhere");
  GameObject* root = GameObject::Create("Root");
  GameObject* child = GameObject::Create("Child", root->transform());
  auto* a = root->AddComponent<Linker>();
  auto* b = child->AddComponent<Linker>();
  a->inside = child;
  a->peer = b;
  a->outside = elsewhere;
  // One entry lies inside the copied tree and one outside it, so remapping has to be decided for
  // each element and not for the list as a whole.
  a->list = {child->transform(), elsewhere->transform()};
  a->speed = 7;
  a->mood = Mood::Cross;

  GameObject* copy = Instantiate(root);
  auto* ca = copy->GetComponent<Linker>();
  // The child is found under its plain name: the "(Clone)" suffix goes to the root of the copy
  // alone.
  GameObject* cchild = copy->transform()->Find("Child")->gameObject();
  EXPECT_EQ(copy->Name(), "Root(Clone)");
  EXPECT_EQ(ca->inside.Get(), cchild);
  EXPECT_EQ(ca->peer.Get(), cchild->GetComponent<Linker>());
  EXPECT_EQ(ca->outside.Get(), elsewhere);
  ASSERT_EQ(ca->list.size(), 2u);
  EXPECT_EQ(ca->list[0].Get(), cchild->transform());
  EXPECT_EQ(ca->list[1].Get(), elsewhere->transform());
  EXPECT_EQ(ca->speed, 7);
  EXPECT_EQ(ca->mood, Mood::Cross) << "enum fields copy too";
  // The source already counts 1 from its own AddComponent, so a counter taken over from it would
  // read 2 after the copy wakes.
  EXPECT_EQ(ca->awakes, 1) << "the copy wakes inside Instantiate";
}

TEST_F(InstantiateTest, TemplatesStayInertAndKeepTheirLocalPoseUnderTheParent) {
  // "#lid" refers to an id within the same file, whereas "$Things/Other" names another template by
  // its resource path.
  assets.Write("resources/Things/Crate.json", R"({
    "name": "Crate", "position": [1, 2, 3], "rotation": [0, 90, 0],
    "components": [{"type": "Linker", "speed": 4, "inside": "#lid"}],
    "children": [{"name": "Lid", "id": "lid", "active": false,
                  "components": [{"type": "Linker", "outside": "$Things/Other"}]}]
  })");
  assets.Write("resources/Things/Other.json", R"({"name": "Other"})");
  GameObject* tpl = Resources::Load("Things/Crate");
  ASSERT_NE(tpl, nullptr);
  EXPECT_EQ(tpl->GetComponent<Linker>()->awakes, 0) << "templates never run";
  // Crate.json and Other.json make two; the Lid child belongs to Crate and is not counted.
  EXPECT_EQ(Resources::Count("Things"), 2);

  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->SetPosition({10, 0, 0});
  GameObject* copy = Instantiate(tpl, parent->transform());
  EXPECT_EQ(copy->transform()->LocalPosition(), Vector3(1, 2, 3));
  // The template's position becomes the local one, so the parent's x of 10 plus the local 1 gives
  // 11 in the world.
  EXPECT_NEAR(copy->transform()->Position().x, 11, 1e-5);
  EXPECT_NEAR(copy->transform()->LocalEulerAngles().y, 90, 1e-3);
  auto* lid = copy->transform()->Find("Lid")->gameObject();
  EXPECT_FALSE(lid->ActiveSelf());
  EXPECT_EQ(lid->GetComponent<Linker>()->awakes, 0) << "an inactive child stays asleep";
  EXPECT_EQ(copy->GetComponent<Linker>()->inside.Get(), lid);
  // Comparing pointers works because loading the same path again returns the same template object.
  EXPECT_EQ(lid->GetComponent<Linker>()->outside.Get(), Resources::Load("Things/Other"))
      << "a template referenced from inside a template stays the template";
  EXPECT_EQ(Resources::Load("Things/Other")->GetComponent<Linker>(), nullptr);

  // The template itself was not changed by the copy or by play.
  copy->GetComponent<Linker>()->speed = 99;
  EXPECT_EQ(tpl->GetComponent<Linker>()->speed, 4);
}

TEST_F(InstantiateTest, MissingAndMalformedDataIsLoggedAndYieldsNothing) {
  // Capturing has to begin before the loads, since the Logged checks look for messages written
  // while they run.
  CaptureLog();
  // This text breaks off in the middle of a value, so nothing can be built from it. Odd.json below
  // does parse and merely holds entries that cannot be used, which is why it still yields an
  // object.
  assets.Write("resources/Broken.json", "{ \"name\": ");
  assets.Write("resources/Odd.json", R"({"name": "Odd", "layer": "NoSuchLayer",
      "components": [{"type": "GlasPair"}, {"type": "Linker", "sped": 3, "speed": "fast"}]})");
  EXPECT_EQ(Resources::Load("Missing/Level_9"), nullptr);
  EXPECT_TRUE(Logged("resources/Missing/Level_9.json"));
  EXPECT_EQ(Resources::Load("Broken"), nullptr);
  EXPECT_TRUE(Logged("resources/Broken.json: malformed JSON"));
  GameObject* odd = Resources::Load("Odd");
  ASSERT_NE(odd, nullptr) << "what can be read is kept";
  EXPECT_TRUE(Logged("unknown component 'GlasPair'"));
  EXPECT_TRUE(Logged("unknown field 'sped'"));
  EXPECT_TRUE(Logged("field 'speed': expected a number"));
  EXPECT_TRUE(Logged("unknown layer 'NoSuchLayer'"));
  EXPECT_EQ(odd->GetComponent<Linker>()->speed, 1) << "a bad value keeps the default";
  // The cast gives the null argument the GameObject pointer type that a bare nullptr lacks.
  EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
}

TEST_F(InstantiateTest, ASceneFileMayPlaceTemplatesAndOverrideTheirFields) {
  assets.Write("resources/Props/Lamp.json", R"({"name": "Lamp", "components": [{"type": "Linker", "speed": 2}]})");
  // The Linker entry here is matched with the one the template already has: its speed of 5
  // replaces 2, and its outside handle is resolved against an id of the scene, not of the
  // template.
  LoadSceneText("Room", R"({"objects": [
      {"name": "Target", "id": "target"},
      {"template": "Props/Lamp", "name": "Lamp A", "position": [0, 3, 0],
       "components": [{"type": "Linker", "speed": 5, "outside": "#target"}]}]})");
  GameObject* lamp = GameObject::Find("Lamp A");
  ASSERT_NE(lamp, nullptr);
  auto linkers = lamp->GetComponentsInChildren<Linker>();
  ASSERT_EQ(linkers.size(), 1u) << "the override changes the template's component, it adds none";
  EXPECT_EQ(linkers[0]->speed, 5);
  EXPECT_EQ(linkers[0]->outside.Get(), GameObject::Find("Target"));
  EXPECT_EQ(linkers[0]->awakes, 1);
  EXPECT_FLOAT_EQ(lamp->transform()->Position().y, 3);
}

TEST_F(InstantiateTest, PoolsHandOutPreparedCopiesUnderTheParent) {
  GameObject* tpl = GameObject::Create("Bill");
  tpl->AddComponent<Linker>();
  // Turning the template off and on leaves it active with its Linker already awake, yet the count
  // of a pooled copy must still begin at zero.
  tpl->SetActive(false);
  tpl->SetActive(true);
  GameObject* parent = GameObject::Create("Stack");
  // Three copies lie idle at first; Take lowers the count to 2 and Return brings it back to 3.
  ObjectPool::Prepare(tpl, 3);
  EXPECT_EQ(ObjectPool::IdleCount(tpl), 3);
  GameObject* a = ObjectPool::Take(tpl, parent->transform());
  EXPECT_EQ(a->transform()->Parent(), parent->transform());
  EXPECT_TRUE(a->ActiveInHierarchy());
  EXPECT_EQ(a->GetComponent<Linker>()->awakes, 1) << "wakes once when it leaves the pool";
  EXPECT_EQ(ObjectPool::IdleCount(tpl), 2);
  ObjectPool::Return(a);
  EXPECT_EQ(ObjectPool::IdleCount(tpl), 3);
  EXPECT_FALSE(a->ActiveInHierarchy());
}

}  // namespace

namespace {

// Records calls as text with their argument, so a single comparison of the list checks which
// methods ran, in what order and with which values.
class Receiver : public Component {
  SP_COMPONENT(Receiver)
 public:
  std::vector<std::string> got;
  void Next() { got.push_back("Next"); }
  void Choose(int i) { got.push_back("Choose " + std::to_string(i)); }
  // Keeps tenths as a whole number, so 1.5 is recorded as "Speed 15" and float formatting plays no
  // part in the comparison.
  void Speed(float f) { got.push_back("Speed " + std::to_string(static_cast<int>(f * 10))); }
  void Input(const std::string& s) { got.push_back("Input " + s); }
  void Toggle(bool b) { got.push_back(b ? "Toggle on" : "Toggle off"); }
  // Links the method names used in event data to member functions. A name that is not in this
  // table is logged as a missing operation when the event is invoked.
  static void Methods(MethodTable<Receiver>& m) {
    m.Add("Next", &Receiver::Next);
    m.Add("Choose", &Receiver::Choose);
    m.Add("Speed", &Receiver::Speed);
    m.Add("Input", &Receiver::Input);
    m.Add("Toggle", &Receiver::Toggle);
  }
};

class Sender : public Component {
  SP_COMPONENT(Sender)
 public:
  PersistentEvent onClick;
  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("onClick", onClick);
  }
};

TEST_F(InstantiateTest, EventsBoundInDataCallOperationsByNameWithTheirArgument) {
  ComponentRegistry::Register<Receiver>();
  ComponentRegistry::Register<Sender>();
  CaptureLog();
  // Choose, Speed and Input take a fixed argument from the data, Next takes none, and the entry
  // marked dynamic takes its value from whoever invokes the event.
  LoadSceneText("Ui", R"({"objects": [
      {"name": "Panel", "id": "panel", "components": [{"type": "Receiver"}]},
      {"name": "Button", "components": [{"type": "Sender", "onClick": [
          {"target": "#panel", "component": "Receiver", "method": "Next"},
          {"target": "#panel", "component": "Receiver", "method": "Choose", "int": 2},
          {"target": "#panel", "component": "Receiver", "method": "Speed", "float": 1.5},
          {"target": "#panel", "component": "Receiver", "method": "Input", "string": "12"},
          {"target": "#panel", "component": "Receiver", "method": "Toggle", "dynamic": true},
          {"target": "#panel", "component": "Receiver", "method": "Missing"}]}]}]})");
  auto* sender = GameObject::Find("Button")->GetComponent<Sender>();
  int listened = 0;
  sender->onClick.listeners.push_back([&] { ++listened; });
  CallArg on;
  // The argument is marked as an int but also carries a true bool; the dynamic Toggle call, which
  // takes a bool, must receive it as true.
  on.kind = PersistentCall::Arg::Int;
  on.b = true;
  on.i = 1;
  InvokeEvent(sender->onClick, &on);
  EXPECT_EQ(GameObject::Find("Panel")->GetComponent<Receiver>()->got,
            (std::vector<std::string>{"Next", "Choose 2", "Speed 15", "Input 12", "Toggle on"}));
  EXPECT_EQ(listened, 1);
  EXPECT_TRUE(Logged("no operation 'Missing' on Receiver"));

  // A copy of the button calls the original panel (it lies outside the copied tree).
  GameObject* copy = Instantiate(GameObject::Find("Button"));
  InvokeEvent(copy->GetComponent<Sender>()->onClick, &on);
  // Five calls from the first invocation and five from the copy make 10; the entry for "Missing"
  // records nothing in either round.
  EXPECT_EQ(GameObject::Find("Panel")->GetComponent<Receiver>()->got.size(), 10u);
}

TEST_F(InstantiateTest, AsyncLoadHoldsActivationUntilAllowed) {
  assets.Write("scenes/Next.json", R"({"objects": [{"name": "Arrived"}]})");
  auto op = SceneManager::LoadSceneAsync("Next");
  op->allowSceneActivation = false;
  // The file is read on a worker thread: give it real time.
  for (int i = 0; i < 400 && op->Progress() < 0.9f; ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  // Further frames show that time alone does not finish a held load: it stays at 0.9 and none of
  // the new scene's objects exist yet.
  Step(5);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(GameObject::Find("Arrived"), nullptr);
  op->allowSceneActivation = true;
  Step();
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(SceneManager::ActiveScene()->Name(), "Next");
  EXPECT_NE(GameObject::Find("Arrived"), nullptr);
}

TEST_F(InstantiateTest, DumpShowsNamesFlagsAndFieldValues) {
  GameObject* root = GameObject::Create("Root");
  GameObject* child = GameObject::Create("Child", root->transform());
  child->SetActive(false);
  // 3.5 is exact in binary floating point, so its printed form carries no rounding digits.
  child->AddComponent<Linker>()->speed = 3.5f;
  const std::string dump = DumpTree(root);
  EXPECT_NE(dump.find("Root [id"), std::string::npos);
  // The two leading spaces are the indentation of one level below the root. The match stops before
  // the id's number, which the test does not fix.
  EXPECT_NE(dump.find("  Child [id"), std::string::npos);
  EXPECT_NE(dump.find("(inactive)"), std::string::npos);
  EXPECT_NE(dump.find("\"speed\":3.5"), std::string::npos);
}

}  // namespace
