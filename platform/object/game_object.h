// GameObject: a named scene object with a tag, a layer, an active flag, a Transform and
// components. Objects live in a scene (the active one, the persistent one, or the inert
// template store); destroying one is deferred to the end of the frame and takes its children
// along. See component.h for the lifecycle and platform/engine.h for the frame order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  static constexpr const char* TypeName() { return "GameObject"; }

  // A new empty object under `parent` (local pose at zero), or at the root of the active scene.
  static GameObject* Create(const std::string& name, Transform* parent = nullptr);
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform* transform() const { return transform_; }
  Scene* GetScene() const { return scene_; }
  // Destroy was called on it or an ancestor; it goes at the end of the frame.
  bool IsDestroying() const { return destroyRequested_; }

  // ---- components ----
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(ComponentType::Of<T>()));
  }
  Component* AddComponent(const ComponentType& type);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  // This object first, then the children depth first. Inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  // This object, then up through the parents: the component that owns a child collider.
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // ---- finding ----
  static GameObject* Find(const std::string& name);  // active objects of the live scenes
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

 private:
  friend class Lifecycle;
  friend class SceneManager;
  friend class Scene;
  friend class Transform;
  friend class Cloner;
  friend void DontDestroyOnLoad(GameObject*);
  friend class SceneLoader;
  friend GameObject* CloneTree(const GameObject*, Scene*, Transform*);
  GameObject(std::string name, Scene* scene);
  // Recomputes activeInHierarchy for this tree under a parent that is (or is not) active.
  void RefreshHierarchy(bool parentActive);
  void SetSceneRecursive(Scene* scene);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyRequested_ = false;
  Scene* scene_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
};

// Queues the object (and its children) or the component for destruction at the end of the
// frame. From then on it gets no handler calls but OnDisable and OnDestroy. Null is ignored.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Destroys after `delay` seconds of game time.
void Destroy(GameObject* object, float delay);

// Keeps a root object (and its tree) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

// ---- template implementations ----
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  // An inactive object has no active descendants.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->Children()) {
    if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents(out);
  for (Transform* child : transform_->Children())
    child->gameObject()->GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->Parent())
    if (auto* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

// Visits every object of the live scenes (active scene, then the persistent one), depth first.
void ForEachLiveObject(const std::function<bool(GameObject*)>& visit);

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  ForEachLiveObject([&](GameObject* go) {
    if (go->destroyRequested_ || (!includeInactive && !go->activeInHierarchy_)) return true;
    found = go->GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  ForEachLiveObject([&](GameObject* go) {
    if (go->destroyRequested_ || (!includeInactive && !go->activeInHierarchy_)) return true;
    go->GetComponents(out);
    return true;
  });
  return out;
}

}  // namespace engine
