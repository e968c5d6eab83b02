/*
 * Keeps idle template copies under an inactive holder object and hands them out again. Prepare
 * fills a pool, Take reuses an idle copy or instantiates one, and Return uses the recorded origin
 * to find the pool a copy belongs to. Holder ties this state to the active scene and resets it
 * when the scene changes.
 */
#include "platform/object/object_pool.h"

#include <map>
#include <vector>

#include "platform/base/log.h"

namespace engine {
namespace {

struct Pool {
  std::vector<Ref<GameObject>> idle;
};

struct PoolState {
  Ref<GameObject> holder;
  // Only compared with the active scene, never dereferenced.
  Scene* scene = nullptr;
  std::map<int, Pool> pools;                 // by the template's instance id
  std::map<int, int> origin;                 // copy instance id -> template instance id
};

PoolState& S() {
  static PoolState s;
  return s;
}

// The holder lives in the active scene; a new scene starts with empty pools.
Transform* Holder() {
  PoolState& s = S();
  if (!s.holder || s.scene != SceneManager::ActiveScene()) {
    s.pools.clear();
    s.origin.clear();
    s.scene = SceneManager::ActiveScene();
    GameObject* h = GameObject::Create("[Pool]");
    h->SetActive(false);
    s.holder = h;
  }
  return s.holder->transform();
}

}  // namespace

void ObjectPool::Prepare(const GameObject* original, int count) {
  if (!original) {
    LogWarning("ObjectPool: cannot prepare a pool of an absent template");
    return;
  }
  // Holder may clear the pools, so it has to run before a reference into them is taken.
  Transform* holder = Holder();
  Pool& pool = S().pools[original->GetInstanceID()];
  // Tops up rather than adds: with 3 idle and a count of 5, two copies are made.
  while (static_cast<int>(pool.idle.size()) < count) {
    GameObject* copy = Instantiate(original, holder);  // under an inactive holder: asleep
    copy->SetName(original->Name() + "(Clone)");
    S().origin[copy->GetInstanceID()] = original->GetInstanceID();
    pool.idle.emplace_back(copy);
  }
}

GameObject* ObjectPool::Take(const GameObject* original, Transform* parent) {
  if (!original) return nullptr;
  Holder();
  Pool& pool = S().pools[original->GetInstanceID()];
  while (!pool.idle.empty()) {
    GameObject* copy = pool.idle.back().Get();
    pool.idle.pop_back();
    // An idle copy may have been destroyed while it waited; it is dropped and the next one tried.
    if (!copy || copy->IsDestroying()) continue;
    Transform* t = copy->transform();
    const Transform* src = original->transform();
    t->SetParent(parent, false);
    // The copy's last user may have moved it, so the template's local pose is restored.
    t->SetLocalPosition(src->LocalPosition());
    t->SetLocalRotation(src->LocalRotation());
    t->SetLocalScale(src->LocalScale());
    return copy;
  }
  GameObject* copy = Instantiate(original, parent);
  // The entry stays while the copy is in use, which lets Return recognise it.
  S().origin[copy->GetInstanceID()] = original->GetInstanceID();
  return copy;
}

void ObjectPool::Return(GameObject* copy) {
  if (!copy) return;
  auto it = S().origin.find(copy->GetInstanceID());
  // Copies pooled in an earlier scene are destroyed too, since their pools no longer apply.
  if (it == S().origin.end() || S().scene != SceneManager::ActiveScene()) {
    Destroy(copy);
    return;
  }
  copy->transform()->SetParent(Holder(), false);
  S().pools[it->second].idle.emplace_back(copy);
}

int ObjectPool::IdleCount(const GameObject* original) {
  if (!original) return 0;
  auto it = S().pools.find(original->GetInstanceID());
  return it == S().pools.end() ? 0 : static_cast<int>(it->second.idle.size());
}

}  // namespace engine
