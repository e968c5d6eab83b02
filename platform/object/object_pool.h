// Object pools: copies of a template made ahead of time and handed out on demand, so a burst
// of bullets or banknotes does not build objects mid-play. Pooled copies wait inactive under
// a hidden holder in the active scene and go with it.
#pragma once

#include "platform/object/scene.h"

namespace engine {

class ObjectPool {
 public:
  // Makes sure `count` idle copies of `original` wait in its pool.
  static void Prepare(const GameObject* original, int count);
  // A copy placed under `parent` (keeping the template's local pose and active flag):
  // an idle one from the pool, or a new one when the pool is empty.
  static GameObject* Take(const GameObject* original, Transform* parent = nullptr);
  // Puts a copy back (deactivated) for reuse; objects that did not come from a pool are destroyed.
  static void Return(GameObject* copy);
  static int IdleCount(const GameObject* original);
};

}  // namespace engine
