/*
 * Builds, activates, finds and destroys scene objects. A parent deletes its children and an object
 * owns its components, so deleting a root frees the whole tree. The flag activeInHierarchy_ is a
 * cached result of activeSelf_ and the ancestors, recomputed from the top down before Lifecycle
 * acts on a change. Searches share one depth-first walk over the live scenes, and destroy requests
 * are queued in Lifecycle instead of deleting at once.
 */
#include "platform/object/game_object.h"

#include "platform/base/log.h"
#include "platform/engine.h"
#include "platform/object/lifecycle.h"
#include "platform/object/scene.h"
#include "platform/tween/tween.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {
  // The Transform is built by hand because AddComponent answers a request for one with transform_,
  // which must already be set.
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  t->type_ = &ComponentType::Of<Transform>();
  transform_ = t.get();
  components_.push_back(std::move(t));
  activeInHierarchy_ = true;
}

GameObject::~GameObject() {
  // Children belong to their parent: they go with it.
  std::vector<Transform*> children;
  // The links are cut in both directions before a child is deleted, so its teardown cannot reach
  // this half-destroyed parent through them.
  children.swap(transform_->children_);
  for (Transform* child : children) {
    child->parent_ = nullptr;
    delete child->gameObject();
  }
  // Components in reverse order of creation, Transform last.
  while (components_.size() > 1) {
    // Forget needs a component that still exists, so it comes before the pop.
    Lifecycle::Forget(components_.back().get());
    components_.pop_back();
  }
}

// Only the cached flags change here; no handlers run. A child with activeSelf_ true under an
// inactive parent gets false, but keeps its own flag and turns active again with the parent.
void GameObject::RefreshHierarchy(bool parentActive) {
  activeInHierarchy_ = activeSelf_ && parentActive;
  for (Transform* child : transform_->Children()) child->gameObject()->RefreshHierarchy(activeInHierarchy_);
}

void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (Transform* child : transform_->Children()) child->gameObject()->SetSceneRecursive(scene);
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
  Scene* scene = parent ? parent->gameObject()->GetScene() : SceneManager::ActiveScene();
  auto* go = new GameObject(name, scene);
  if (parent) {
    go->transform_->SetParent(parent, false);
  } else if (scene) {
    scene->AddRoot(go);
  }
  return go;
}

Component* GameObject::AddComponent(const ComponentType& type) {
  if (type.name == Transform::TypeName()) return transform_;
  if (!type.create) {
    LogError("AddComponent: component type '{}' cannot be created (abstract or not default-constructible)",
             type.name);
    return nullptr;
  }
  Component* c = type.create();
  // Owner, type and list entry are in place before Lifecycle hears of the component, so code it
  // runs can already use them.
  c->gameObject_ = this;
  c->type_ = &type;
  components_.emplace_back(c);
  Lifecycle::AddedToRunningObject(c);
  return c;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const Transform* parent = transform_->Parent();
  // Under an inactive parent the result stays false whatever activeSelf_ becomes, so the
  // comparison below ends the call without waking or disabling anything.
  const bool was = activeInHierarchy_;
  RefreshHierarchy(!parent || parent->gameObject()->activeInHierarchy_);
  if (was == activeInHierarchy_ || Lifecycle::Suspended() || !Lifecycle::IsLive(this)) return;
  if (activeInHierarchy_) {
    Lifecycle::AwakeAndEnableTree(this);
  } else {
    Lifecycle::DisableTree(this);
  }
}

void ForEachLiveObject(const std::function<bool(GameObject*)>& visit) {
  std::function<bool(GameObject*)> walk = [&](GameObject* go) {
    if (!visit(go)) return false;
    for (Transform* child : go->transform()->Children())
      if (!walk(child->gameObject())) return false;
    return true;
  };
  for (Scene* scene : {SceneManager::ActiveScene(), SceneManager::PersistentScene()}) {
    if (!scene) continue;
    // The root list is copied, so a visitor may add or move roots without upsetting this loop. A
    // visitor returning false ends the whole walk, not just its branch.
    const std::vector<GameObject*> roots = scene->Roots();
    for (GameObject* root : roots)
      if (!walk(root)) return;
  }
}

GameObject* GameObject::Find(const std::string& name) {
  GameObject* found = nullptr;
  ForEachLiveObject([&](GameObject* go) {
    if (go->activeInHierarchy_ && !go->destroyRequested_ && go->name_ == name) found = go;
    return found == nullptr;
  });
  return found;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
  GameObject* found = nullptr;
  ForEachLiveObject([&](GameObject* go) {
    if (go->activeInHierarchy_ && !go->destroyRequested_ && go->tag_ == tag) found = go;
    return found == nullptr;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  std::vector<GameObject*> out;
  ForEachLiveObject([&](GameObject* go) {
    if (go->activeInHierarchy_ && !go->destroyRequested_ && go->tag_ == tag) out.push_back(go);
    return true;
  });
  return out;
}

void Destroy(GameObject* object) { Lifecycle::QueueDestroy(object); }
void Destroy(Component* component) { Lifecycle::QueueDestroy(component); }

void Destroy(GameObject* object, float delay) {
  if (!object) return;
  if (delay <= 0) return Destroy(object);
  // A delayed call owned by the object: it freezes with game time and goes with the object.
  Ref<GameObject> ref(object);
  // The call keeps a handle, not a pointer, and resolves it only when the delay has passed.
  Tweens::DelayedCall(object, delay, [ref] { Destroy(ref.Get()); });
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->transform()->Parent()) {
    LogWarning("DontDestroyOnLoad: '{}' is not a root object; its root is kept instead", object->Name());
    object = object->transform()->Root()->gameObject();
  }
  Scene* persistent = SceneManager::PersistentScene();
  if (!persistent || object->GetScene() == persistent) return;
  // The object leaves its old root list before joining the new one, and the descendants' scene
  // pointers must follow, since Create takes a child's scene from its parent.
  if (object->GetScene()) object->GetScene()->RemoveRoot(object);
  persistent->AddRoot(object);
  object->SetSceneRecursive(persistent);
}

}  // namespace engine
