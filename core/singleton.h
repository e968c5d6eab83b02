// Single-instance base of the scene and service controllers.
//
// The first instance created is recorded and wins; a later one destroys its own object at
// creation. The record clears when the recorded object is destroyed, so after a reload of the
// scene the new scene's controller registers. A specialisation that declares its own Awake
// calls Singleton<T>::Awake() first and stops when it returns with the object going:
//
//   void Awake() override { if (!Singleton::RegisterInstance()) return; ... }
#pragma once

#include "platform/object/game_object.h"

namespace core {

template <class T>
class Singleton : public engine::Component {
 public:
  // The recorded instance; when none is recorded, the first live object of type T in the loaded
  // scenes is looked up and recorded. Null when none exists (nothing is recorded then).
  static T* Instance() {
    if (!mInstance) {
      if (T* found = engine::GameObject::FindObjectOfType<T>()) mInstance = found;
    }
    return mInstance.Get();
  }
  static void SetInstance(T* instance) { mInstance = instance; }
  static bool HasInstance() { return static_cast<bool>(mInstance); }

  // Records this object, or destroys it when another instance is already recorded.
  // Returns false in that case.
  bool RegisterInstance() {
    if (mInstance && mInstance.Get() != static_cast<T*>(this)) {
      engine::Destroy(gameObject());
      return false;
    }
    mInstance = static_cast<T*>(this);
    return true;
  }

  // Clears the record if this object is the recorded instance.
  void Destroy() {
    if (mInstance.Get() == static_cast<T*>(this)) mInstance.Reset();
  }

  void Awake() override { RegisterInstance(); }
  void OnDestroy() override { Destroy(); }

 private:
  static inline engine::Ref<T> mInstance;
};

}  // namespace core
