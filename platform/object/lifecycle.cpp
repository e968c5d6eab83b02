/*
 * Takes components through waking, enabling, starting, per-frame calls and destruction. Activating
 * a tree runs Awake and OnEnable and queues ids for Start; RunPendingStarts then sets the flag
 * without which RunList passes a component over. Destruction has two steps: QueueDestroy marks and
 * records, and FlushDestroyQueue later runs the handlers and deletes. The per-frame lists hold raw
 * pointers, so a component must leave them before it is deleted, while the queues hold ids that
 * simply resolve to null.
 */
#include "platform/object/lifecycle.h"

#include "platform/base/log.h"
#include "platform/engine.h"
#include "platform/object/scene.h"
#include "platform/time/scheduler.h"

namespace engine {
namespace {

// A per-frame list. Removal during a pass leaves a hole, filled in after the pass, so that
// the pass neither skips nor repeats anyone.
struct BehaviourList {
  // A component stores its position here in listIndex_[l]; a negative index means it is not in the
  // list.
  std::vector<Component*> items;
  bool iterating = false;
  bool holes = false;
};

BehaviourList g_lists[3];
// Same order as the enum below: one index picks the handler bit, the list and the component's
// listIndex_ slot.
constexpr uint8_t kListBits[3] = {ComponentType::kFixedUpdate, ComponentType::kUpdate, ComponentType::kLateUpdate};
enum { kFixed = 0, kFrame = 1, kLate = 2 };

std::vector<ObjectId> g_pendingStart;
std::vector<ObjectId> g_destroyObjects;
std::vector<ObjectId> g_destroyComponents;

}  // namespace

bool Lifecycle::IsLive(const GameObject* go) {
  return go->GetScene() && go->GetScene()->IsLive() && !go->IsDestroying();
}

// Safe to repeat, since a component that already has an index is skipped. One added during a pass
// lands past the size RunList took at the start, so its first call comes in the next pass.
void Lifecycle::AddToLists(Component* c) {
  const uint8_t handlers = c->type_->handlers;
  for (int l = 0; l < 3; ++l) {
    if (!(handlers & kListBits[l]) || c->listIndex_[l] >= 0) continue;
    c->listIndex_[l] = static_cast<int>(g_lists[l].items.size());
    g_lists[l].items.push_back(c);
  }
}

// Outside a pass the last entry moves into the gap, which is quick but changes the order: removing
// A from [A, B, C] leaves [C, B], with C's index now 0.
void Lifecycle::RemoveFromLists(Component* c) {
  for (int l = 0; l < 3; ++l) {
    int i = c->listIndex_[l];
    if (i < 0) continue;
    BehaviourList& list = g_lists[l];
    c->listIndex_[l] = -1;
    if (list.iterating) {
      list.items[i] = nullptr;
      list.holes = true;
    } else {
      Component* last = list.items.back();
      list.items[i] = last;
      // When c is itself the last entry, its index must stay -1 and not be set back to i.
      if (last && last != c) last->listIndex_[l] = i;
      list.items.pop_back();
    }
  }
}

void Lifecycle::Forget(Component* c) {
  RemoveFromLists(c);
  c->running_ = false;
}

void Lifecycle::StopOwned(Component* c) {
  if (!Engine::Exists()) return;
  Engine::Get().Routines().StopAll(c->Id());
}

void Lifecycle::EnableComponent(Component* c) {
  if (c->running_ || c->destroyRequested_) return;
  // Set before OnEnable runs, so a handler that enables the component again returns at the check
  // above.
  c->running_ = true;
  AddToLists(c);
  // Switching off and on before Start can queue the same id twice; started_ makes RunPendingStarts
  // skip the second one.
  if (!c->started_) g_pendingStart.push_back(c->Id());
  c->OnEnable();
}

void Lifecycle::DisableComponent(Component* c) {
  if (!c->running_) return;
  // State and lists are settled before OnDisable, so a nested call from the handler does nothing.
  c->running_ = false;
  RemoveFromLists(c);
  c->OnDisable();
}

void Lifecycle::AwakeAndEnableTree(GameObject* go) {
  if (!IsLive(go) || !go->activeInHierarchy_) return;
  // Index loops: handlers may add components and children while we walk.
  for (size_t i = 1; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->destroyRequested_) continue;
    if (!c->awoken_) {
      // Set before the call so that Awake runs once, even if the handler switches the object off
      // and on; later activations go straight to enabling.
      c->awoken_ = true;
      c->Awake();
      // An object that destroyed itself while waking (a duplicate singleton) stops here.
      if (go->destroyRequested_ || !go->activeInHierarchy_) return;
    }
    if (c->enabled_) EnableComponent(c);
    if (go->destroyRequested_ || !go->activeInHierarchy_) return;
  }
  const auto& children = go->transform_->Children();
  for (size_t i = 0; i < children.size(); ++i) {
    GameObject* child = children[i]->gameObject();
    if (child->activeSelf_) AwakeAndEnableTree(child);
    if (go->destroyRequested_ || !go->activeInHierarchy_) return;
  }
}

void Lifecycle::DisableTree(GameObject* go) {
  for (size_t i = 1; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    // Routines stop even for a component that is not running, where DisableComponent would return
    // early.
    StopOwned(c);
    DisableComponent(c);
  }
  for (Transform* child : go->transform_->Children()) {
    // A child that is switched off itself was already inactive, so its subtree has nothing to
    // disable.
    if (child->gameObject()->activeSelf_) DisableTree(child->gameObject());
  }
}

void Lifecycle::AddedToRunningObject(Component* c) {
  GameObject* go = c->gameObject_;
  // Returning here leaves awoken_ false, so a later AwakeAndEnableTree still wakes the component.
  if (Suspended() || !IsLive(go) || !go->activeInHierarchy_) return;
  c->awoken_ = true;
  c->Awake();
  if (go->destroyRequested_ || c->destroyRequested_ || !go->activeInHierarchy_) return;
  if (c->enabled_) EnableComponent(c);
}

void Lifecycle::RunPendingStarts() {
  // The size is read again at each step, so components enabled by a Start handler are started in
  // this same call.
  for (size_t i = 0; i < g_pendingStart.size(); ++i) {
    auto* c = static_cast<Component*>(ObjectTable::Resolve(g_pendingStart[i]));
    // A component switched off before its turn drops out of the queue with started_ still false,
    // and enabling it again queues it anew.
    if (!c || !c->running_ || c->started_ || c->destroyRequested_) continue;
    c->started_ = true;
    c->Start();
  }
  g_pendingStart.clear();
}

void Lifecycle::RunList(int l) {
  BehaviourList& list = g_lists[l];
  list.iterating = true;
  const size_t n = list.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list.items[i];
    // A null is a hole left by a removal in this pass. A listed component whose Start has not run
    // yet is passed over.
    if (!c || !c->started_ || c->destroyRequested_) continue;
    switch (l) {
      case kFixed: c->FixedUpdate(); break;
      case kFrame: c->Update(); break;
      default: c->LateUpdate(); break;
    }
  }
  list.iterating = false;
  if (list.holes) {
    size_t w = 0;
    // Closes the holes in order and covers entries appended during the pass: [A, null, C] becomes
    // [A, C], with C's index going from 2 to 1.
    for (size_t r = 0; r < list.items.size(); ++r) {
      Component* c = list.items[r];
      if (!c) continue;
      c->listIndex_[l] = static_cast<int>(w);
      list.items[w++] = c;
    }
    list.items.resize(w);
    list.holes = false;
  }
}

void Lifecycle::RunFixedUpdate() { RunList(kFixed); }
void Lifecycle::RunUpdate() { RunList(kFrame); }
void Lifecycle::RunLateUpdate() { RunList(kLate); }

// Flags the whole subtree at once, so a later request to destroy a descendant is ignored and
// EnableComponent refuses its components.
void Lifecycle::MarkDestroyRequested(GameObject* go) {
  go->destroyRequested_ = true;
  for (auto& c : go->components_) c->destroyRequested_ = true;
  for (Transform* child : go->transform_->Children()) MarkDestroyRequested(child->gameObject());
}

namespace {
void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* child : go->transform()->Children()) CollectTree(child->gameObject(), out);
}
}  // namespace

void Lifecycle::QueueDestroy(GameObject* go) {
  if (!go || go->destroyRequested_) return;
  MarkDestroyRequested(go);
  // Only the root's id is queued; DestroyNow gathers the descendants itself.
  g_destroyObjects.push_back(go->Id());
}

void Lifecycle::QueueDestroy(Component* c) {
  if (!c || c->destroyRequested_) return;
  if (dynamic_cast<Transform*>(c)) {
    LogError("Destroy: a Transform cannot be destroyed on its own; destroy its object '{}' instead",
             c->gameObject()->Name());
    return;
  }
  c->destroyRequested_ = true;
  g_destroyComponents.push_back(c->Id());
}

// Runs the handlers but does not delete; FlushDestroyQueue erases the component afterwards.
void Lifecycle::DestroyComponentNow(Component* c) {
  StopOwned(c);
  if (Engine::Exists()) Engine::Get().Routines().CancelInvoke(c->Id(), "");
  const bool wasRunning = c->running_;
  DisableComponent(c);
  (void)wasRunning;
  // OnDestroy pairs with Awake: a component that never woke gets neither.
  if (c->awoken_) c->OnDestroy();
}

void Lifecycle::DestroyNow(GameObject* root) {
  std::vector<GameObject*> tree;
  CollectTree(root, tree);
  // Repeats the marking because a scene unload comes here without going through QueueDestroy.
  MarkDestroyRequested(root);
  // Everything is disabled first, then destroyed, so OnDestroy may still look at siblings.
  for (GameObject* go : tree)
    for (size_t i = 1; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      StopOwned(c);
      if (Engine::Exists()) Engine::Get().Routines().CancelInvoke(c->Id(), "");
      DisableComponent(c);
    }
  for (GameObject* go : tree)
    for (size_t i = 1; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->awoken_) c->OnDestroy();
    }
  // The parent or the scene must let go of the root before it is deleted, or it would keep a
  // dangling pointer.
  if (Transform* parent = root->transform_->Parent()) {
    root->transform_->DetachFromParent();
    (void)parent;
  } else if (root->scene_) {
    root->scene_->RemoveRoot(root);
  }
  delete root;
}

void Lifecycle::FlushDestroyQueue() {
  // Handlers may queue more; the loops take those in the same flush.
  for (size_t pass = 0; pass < 8 && (!g_destroyComponents.empty() || !g_destroyObjects.empty()); ++pass) {
    for (size_t i = 0; i < g_destroyComponents.size(); ++i) {
      // The component may have been deleted with its object since it was queued; its id then
      // resolves to null.
      auto* c = static_cast<Component*>(ObjectTable::Resolve(g_destroyComponents[i]));
      if (!c) continue;
      DestroyComponentNow(c);
      auto& list = c->gameObject_->components_;
      for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
          // The per-frame lists must not point at the component once the erase drops it.
          Forget(c);
          list.erase(it);
          break;
        }
    }
    g_destroyComponents.clear();
    for (size_t i = 0; i < g_destroyObjects.size(); ++i) {
      auto* go = static_cast<GameObject*>(ObjectTable::Resolve(g_destroyObjects[i]));
      if (go) DestroyNow(go);
    }
    g_destroyObjects.clear();
  }
}

// Drops the bookkeeping without running handlers or deleting objects.
void Lifecycle::Reset() {
  for (auto& l : g_lists) l = {};
  g_pendingStart.clear();
  g_destroyObjects.clear();
  g_destroyComponents.clear();
}

}  // namespace engine
