// The persistent root and the pool pre-filler.
#pragma once

#include <vector>

#include "platform/object/game_object.h"

namespace core {

// Marks its object to survive scene loads. A second root (the splash scene loaded again)
// destroys itself at creation, so the application-wide objects under it exist exactly once.
class DontDestroyController final : public engine::Component {
  SP_COMPONENT(DontDestroyController)
 public:
  static DontDestroyController* Instance() { return instance_.Get(); }
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<DontDestroyController> instance_;
};

// One entry of the pool list: Size copies of Template placed under Parent.
struct PoolAndInstantiate {
  int32_t Size = 0;
  engine::Ref<engine::GameObject> Template;
  engine::Ref<engine::Transform> Parent;
  void Fields(engine::FieldVisitor& v) {
    v("Size", Size);
    v("Template", Template);
    v("Parent", Parent);
  }
};

// At creation: prepares a pool of Size copies of each template and takes Size copies out of it
// under the entry's parent.
class ObjectPoolManager final : public engine::Component {
  SP_COMPONENT(ObjectPoolManager)
 public:
  static ObjectPoolManager* Instance() { return instance_.Get(); }
  std::vector<PoolAndInstantiate> lstPool;

  void Fields(engine::FieldVisitor& v) override {
    Component::Fields(v);
    v("lstPool", lstPool);
  }
  void Awake() override;

 private:
  static inline engine::Ref<ObjectPoolManager> instance_;
};

}  // namespace core
