// Shared fixture for the physics tests: an engine with a physics world and small scene builders.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "tests/support/engine_fixture.h"

namespace physics_testing {

// Writes every physics event its object receives as "enter:Name", "exit:Name", "hit:Name".
class Recorder : public engine::Component {
  SP_COMPONENT(Recorder)
 public:
  std::vector<std::string> events;
  std::vector<engine::Collision> collisions;
  void OnTriggerEnter(engine::Collider* other) override { events.push_back("enter:" + other->name()); }
  void OnTriggerExit(engine::Collider* other) override { events.push_back("exit:" + other->name()); }
  void OnCollisionEnter(const engine::Collision& c) override {
    events.push_back("hit:" + c.collider->name());
    collisions.push_back(c);
  }
};

class PhysicsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RegisterPhysicsComponents();
    world_ = engine::CreatePhysicsWorld();
  }
  void TearDown() override {
    EngineTest::TearDown();
    world_.reset();
  }

  static engine::GameObject* Object(const std::string& name, const engine::Vector3& pos,
                                    engine::Transform* parent = nullptr) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->SetPosition(pos);
    return go;
  }
  static engine::BoxCollider* Box(const std::string& name, const engine::Vector3& pos, const engine::Vector3& size,
                                  bool trigger = false, engine::Transform* parent = nullptr) {
    auto* box = Object(name, pos, parent)->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return box;
  }
  // A 40 x 1 x 40 floor whose top is at y = 0.
  static engine::BoxCollider* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
  static engine::Rigidbody* DynamicBox(const std::string& name, const engine::Vector3& pos) {
    engine::BoxCollider* box = Box(name, pos, {1, 1, 1});
    return box->gameObject()->AddComponent<engine::Rigidbody>();
  }
  // A character standing with its feet at `feet` (capsule 2 m tall, radius 0.5, centre at 1 m).
  static engine::CharacterController* Character(const std::string& name, const engine::Vector3& feet) {
    auto* cc = Object(name, feet)->AddComponent<engine::CharacterController>();
    cc->SetCenter({0, 1, 0});
    return cc;
  }
  static Recorder* Record(engine::Component* c) { return c->gameObject()->AddComponent<Recorder>(); }

  std::unique_ptr<engine::PhysicsWorld> world_;
};

using Events = std::vector<std::string>;

}  // namespace physics_testing
