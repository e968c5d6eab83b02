// Internal: the engine's bookkeeping of component lifecycles, per-frame lists and the destroy
// queue. Game code never calls this; GameObject, Component, the scene loader and Engine do.
#pragma once

#include <vector>

#include "platform/object/game_object.h"

namespace engine {

class Lifecycle {
 public:
  // While suspended (scene and template loading), new objects do not wake until Activate.
  struct Suspend {
    Suspend() { ++suspended_; }
    ~Suspend() { --suspended_; }
  };
  static bool Suspended() { return suspended_ > 0; }

  // Awake and OnEnable for an object that became active in the hierarchy, and its children.
  static void AwakeAndEnableTree(GameObject* go);
  static void DisableTree(GameObject* go);
  static void EnableComponent(Component* c);
  static void DisableComponent(Component* c);
  // Wakes a component added to a running object.
  static void AddedToRunningObject(Component* c);

  static void RunPendingStarts();
  static void RunFixedUpdate();
  static void RunUpdate();
  static void RunLateUpdate();

  static void QueueDestroy(GameObject* go);
  static void QueueDestroy(Component* c);
  static void FlushDestroyQueue();
  // Runs the destruction handlers of a whole tree and deletes it now (scene unload).
  static void DestroyNow(GameObject* go);

  static bool IsLive(const GameObject* go);
  // A component about to be deleted leaves every per-frame list (it may have been switched on
  // by a handler that ran while its tree was being destroyed).
  static void Forget(Component* c);
  static void Reset();

 private:
  static void RunList(int list);
  static void AddToLists(Component* c);
  static void RemoveFromLists(Component* c);
  static void StopOwned(Component* c);
  static void DestroyComponentNow(Component* c);
  static void MarkDestroyRequested(GameObject* go);
  static inline int suspended_ = 0;
};

}  // namespace engine
