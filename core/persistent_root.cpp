/*
 * Keeps a single root object alive across scene loads and fills the object pools from a list at
 * creation.
 */
#include "core/persistent_root.h"

#include "platform/object/object_pool.h"

namespace core {

void DontDestroyController::Awake() {
  engine::DontDestroyOnLoad(gameObject());
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void DontDestroyController::OnDestroy() {
  // A rejected second root also ends up here, and must leave the registered one in place.
  if (instance_.Get() == this) instance_.Reset();
}

void ObjectPoolManager::Awake() {
  instance_ = this;
  for (const PoolAndInstantiate& entry : lstPool) {
    engine::ObjectPool::Prepare(entry.Template.Get(), entry.Size);
    for (int i = 0; i < entry.Size; ++i) engine::ObjectPool::Take(entry.Template.Get(), entry.Parent.Get());
  }
}

}  // namespace core
