// A level of NavMeshBox pieces under one NavMeshSurface, on the engine fixture with the
// navigation module added.
#pragma once

#include <memory>
#include <vector>

#include "platform/navigation/navigation.h"
#include "platform/object/game_object.h"
#include "tests/support/engine_fixture.h"

namespace nav_test {

struct Box {
  engine::Vector3 center;
  engine::Vector3 size;
  bool walkable = true;
};

// A 20 x 20 m floor with its top at y = 0.
inline Box Floor(float side = 20) { return {{0, -0.1f, 0}, {side, 0.2f, side}, true}; }
// Not walkable, so its top does not become a second floor.
inline Box Wall(engine::Vector3 center, engine::Vector3 size) { return {center, size, false}; }

class NavTest : public testing_support::EngineTest {
 protected:
  // The base class has to create engine_ before the module can be added to it.
  void SetUp() override {
    EngineTest::SetUp();
    engine::RegisterNavigationComponents();
    nav_ = engine::CreateNavigationModule();
    engine_->AddModule(nav_.get());
  }
  // The engine was given only a raw pointer to the module, so it is torn down first and the module
  // is freed afterwards.
  void TearDown() override {
    EngineTest::TearDown();
    nav_.reset();
  }

  // Returns the root object; destroying it takes the surface and its boxes, which are its
  // children.
  engine::GameObject* BuildLevel(const std::vector<Box>& boxes,
                                 engine::NavMeshSurface::BakeMode mode = engine::NavMeshSurface::BakeMode::MainThread) {
    auto* level = engine::GameObject::Create("Level");
    auto* surface = level->AddComponent<engine::NavMeshSurface>();
    surface->Mode = mode;
    int i = 0;
    for (const Box& b : boxes) {
      auto* go = engine::GameObject::Create("Box" + std::to_string(i++), level->transform());
      auto* box = go->AddComponent<engine::NavMeshBox>();
      box->Center = b.center;
      box->Size = b.size;
      box->Walkable = b.walkable;
    }
    // Finishes the bake before returning, so agents made next find a mesh. Worker mode skips this,
    // and the test must finish the bake itself.
    if (mode != engine::NavMeshSurface::BakeMode::Worker) nav_->FinishPendingBakes();
    return level;
  }

  // The position is set before the component is added, so the agent starts from the right place.
  engine::NavMeshAgent* MakeAgent(const engine::Vector3& at, float stoppingDistance = 0) {
    auto* go = engine::GameObject::Create("Agent");
    go->transform()->SetPosition(at);
    auto* agent = go->AddComponent<engine::NavMeshAgent>();
    agent->StoppingDistance = stoppingDistance;
    return agent;
  }

  // Steps until the agent reports arrival (the game's test) or `seconds` pass.
  bool WalkUntilArrived(engine::NavMeshAgent* agent, float seconds) {
    // Counts frames at 60 a second, and steps before testing, so even an agent that has already
    // arrived runs one frame.
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
      Step();
      if (!agent->PathPending() && agent->RemainingDistance() <= agent->StoppingDistance) return true;
    }
    return false;
  }

  // Leaves out y, so small height differences between mesh and floor do not count.
  static float FlatDistance(const engine::Vector3& a, const engine::Vector3& b) {
    return glm::length(engine::Vector2(a.x - b.x, a.z - b.z));
  }

  std::unique_ptr<engine::NavigationModule> nav_;
};

}  // namespace nav_test
