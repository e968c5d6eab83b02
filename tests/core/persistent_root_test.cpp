/*
 * Checks the rule of one live instance per singleton type, across duplicates, inactive objects and
 * scene loads. A small component with an id stands in for real controllers, so a test can tell
 * which object was kept. The persistent root and the object pool manager are then tested in scenes
 * of their own. Most results are read directly after a load, without stepping a frame.
 */
#include <gtest/gtest.h>

#include "core/persistent_root.h"
#include "core/register.h"
#include "core/singleton.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class Director final : public core::Singleton<Director> {
  SP_COMPONENT(Director)
 public:
  int id = 0;
  // Makes the id readable from scene text. The base fields are visited first so that the component
  // keeps whatever its base loads.
  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("id", id);
  }
};

class SingleInstanceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    core::RegisterComponents();
    ComponentRegistry::Register<Director>();
  }
};

TEST_F(SingleInstanceTest, TheFirstCreatedWinsTheSecondDestroysItself) {
  LoadSceneText("Game", R"({"objects": [
      {"name": "first", "components": [{"type": "Director", "id": 1}]},
      {"name": "second", "components": [{"type": "Director", "id": 2}],
       "children": [{"name": "underSecond"}]}]})");
  // Objects are created in the order they are listed, so id 1 is recorded first. The second finds
  // the record taken and removes its whole object, not just the component.
  ASSERT_TRUE(Director::HasInstance());
  EXPECT_EQ(Director::Instance()->id, 1);
  EXPECT_EQ(GameObject::Find("second"), nullptr);
  EXPECT_EQ(GameObject::Find("underSecond"), nullptr) << "the duplicate goes with its children";
}

TEST_F(SingleInstanceTest, AskingWithNoLiveObjectReturnsNoneAndRecordsNothing) {
  EXPECT_EQ(Director::Instance(), nullptr);
  EXPECT_FALSE(Director::HasInstance());
  // Created inactive: not recorded at creation, found by the lookup once active.
  GameObject* go = GameObject::Create("late");
  go->SetActive(false);
  go->AddComponent<Director>()->id = 5;
  // The lookup passes over inactive objects, so it finds none although the component exists.
  // Activating the object is enough for the next request to find it.
  EXPECT_EQ(Director::Instance(), nullptr);
  go->SetActive(true);
  EXPECT_EQ(Director::Instance()->id, 5);
}

TEST_F(SingleInstanceTest, AReloadClearsTheRecordSoTheNewSceneRegisters) {
  const char* scene = R"({"objects": [{"name": "d", "components": [{"type": "Director", "id": 3}]}]})";
  LoadSceneText("Game", scene);
  Director* before = Director::Instance();
  LoadSceneText("Game", scene);
  ASSERT_NE(Director::Instance(), nullptr);
  // The old pointer is only compared, not followed, because its object went away with the first
  // scene. Had the record survived the reload, the new object would have counted as a duplicate
  // and removed itself.
  EXPECT_NE(Director::Instance(), before);
  EXPECT_EQ(Director::Instance()->id, 3);
}

TEST_F(SingleInstanceTest, ASecondPersistentRootDestroysItselfAndTheFirstSurvivesLoads) {
  const char* splash = R"({"objects": [{"name": "Root", "components": [{"type": "DontDestroyController"}],
                                       "children": [{"name": "Services"}]}]})";
  LoadSceneText("Splash", splash);
  // A tracked reference is used instead of a plain pointer, because it turns false when the object
  // is destroyed and so can prove that the root is still alive.
  Ref<GameObject> root(GameObject::Find("Root"));
  ASSERT_TRUE(root);
  // An empty scene in between shows that the root outlives a load that does not contain it. The
  // second splash load then brings in a rival root, which must remove itself and its child.
  LoadSceneText("Game", R"({"objects": []})");
  LoadSceneText("Splash", splash);
  EXPECT_TRUE(root) << "the first root survived both loads";
  // Two splash loads created four objects in all; the second pair has to be gone, which leaves
  // Root and Services.
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Untagged").size(), 2u) << "one root, one child";
  EXPECT_EQ(core::DontDestroyController::Instance()->gameObject(), root.Get());
}

TEST_F(SingleInstanceTest, PoolManagerPrefillsItsParents) {
  LoadSceneText("Game", R"({"objects": [
      {"name": "Coin", "id": "coin", "active": false},
      {"name": "Shelf", "id": "shelf"},
      {"name": "Pools", "components": [{"type": "ObjectPoolManager",
          "lstPool": [{"Size": 3, "Template": "#coin", "Parent": "#shelf"}]}]}]})");
  EXPECT_NE(core::ObjectPoolManager::Instance(), nullptr);
  // Size 3 gives three copies under the shelf straight from the load. The inactive Coin is only
  // the template and stays where it was, so it is not counted.
  EXPECT_EQ(GameObject::Find("Shelf")->transform()->ChildCount(), 3);
}

}  // namespace
