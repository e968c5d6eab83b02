// Components: the behaviour attached to scene objects.
//
// Lifecycle, in the order a game developer expects:
//   Awake      once, inside the creating call (AddComponent, Instantiate, scene load) or the
//              first SetActive(true) of an object created inactive; also for disabled components.
//   OnEnable   inside the call that makes the component active and enabled (creation,
//              SetActive(true), SetEnabled(true)).
//   Start      once, before the component's first FixedUpdate/Update.
//   FixedUpdate / Update / LateUpdate   see platform/engine.h for the frame order.
//   OnDisable  inside the call that deactivates or disables it, and before OnDestroy.
//   OnDestroy  when the component or its object is destroyed (end of frame) or its scene unloads;
//              only for components that had their Awake.
// Objects of templates and of inactive trees get none of these. Only the most-derived override
// of a handler runs: a specialisation that declares Update replaces its base's Update (call the
// base explicitly when wanted). A component is only put on the per-frame lists for the handlers
// its type overrides.
//
// Every component type declares SP_COMPONENT(Type) and lists its fields in Fields().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/object/fields.h"
#include "platform/object/object.h"
#include "platform/time/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Component;

// The constant (or sent) argument of an operation called from data.
struct CallArg {
  PersistentCall::Arg kind = PersistentCall::Arg::None;
  int32_t i = 0;
  float f = 0;
  bool b = false;
  std::string s;
};

// Run-time description of a component type: name, which handlers it overrides, how to create
// one, and the operations that data files may bind events to.
struct ComponentType {
  enum Handler : uint8_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };
  using Method = std::function<void(Component&, const CallArg&)>;

  std::string name;
  uint8_t handlers = 0;
  Component* (*create)() = nullptr;
  std::unordered_map<std::string, Method> methods;

  const Method* FindMethod(const std::string& m) const {
    auto it = methods.find(m);
    return it == methods.end() ? nullptr : &it->second;
  }
  template <class T>
  static ComponentType& Of();
};

// Registered types by name, for data files.
class ComponentRegistry {
 public:
  template <class T>
  static void Register() {
    Add(ComponentType::Of<T>());
  }
  static void Add(ComponentType& type);
  static const ComponentType* Find(const std::string& name);
  static std::vector<std::string> Names();
};

// Operations a data file may call: `static void Methods(MethodTable<T>& m) { m.Add("Next", &T::Next); }`
template <class T>
class MethodTable {
 public:
  explicit MethodTable(ComponentType& type) : type_(type) {}
  void Add(const std::string& name, void (T::*fn)()) {
    type_.methods[name] = [fn](Component& c, const CallArg&) { (static_cast<T&>(c).*fn)(); };
  }
  void Add(const std::string& name, void (T::*fn)(int)) {
    type_.methods[name] = [fn](Component& c, const CallArg& a) {
      (static_cast<T&>(c).*fn)(a.kind == PersistentCall::Arg::Float ? static_cast<int>(a.f) : a.i);
    };
  }
  void Add(const std::string& name, void (T::*fn)(float)) {
    type_.methods[name] = [fn](Component& c, const CallArg& a) {
      (static_cast<T&>(c).*fn)(a.kind == PersistentCall::Arg::Int ? static_cast<float>(a.i) : a.f);
    };
  }
  void Add(const std::string& name, void (T::*fn)(bool)) {
    type_.methods[name] = [fn](Component& c, const CallArg& a) {
      (static_cast<T&>(c).*fn)(a.kind == PersistentCall::Arg::Int ? a.i != 0 : a.b);
    };
  }
  void Add(const std::string& name, void (T::*fn)(const std::string&)) {
    type_.methods[name] = [fn](Component& c, const CallArg& a) { (static_cast<T&>(c).*fn)(a.s); };
  }
  void Add(const std::string& name, void (T::*fn)(std::string)) {
    type_.methods[name] = [fn](Component& c, const CallArg& a) { (static_cast<T&>(c).*fn)(a.s); };
  }

 private:
  ComponentType& type_;
};

#define SP_COMPONENT(T)                                                              \
 public:                                                                             \
  static constexpr const char* TypeName() { return #T; }                                       \
  const ::engine::ComponentType& Type() const override {                             \
    return ::engine::ComponentType::Of<T>();                                         \
  }                                                                                  \
                                                                                     \
 private:

class Component : public Object {
 public:
  static constexpr const char* TypeName() { return "Component"; }
  virtual const ComponentType& Type() const = 0;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy of a running scene.
  bool IsActiveAndEnabled() const { return running_; }
  bool HasAwoken() const { return awoken_; }

  // ---- handlers (public so the engine can see which ones a type overrides) ----
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

  // Field list; derived types call their base's first.
  virtual void Fields(FieldVisitor& v) { v("enabled", enabled_); }

  // ---- routines and timed calls ----
  RoutineHandle StartCoroutine(Routine routine);
  RoutineHandle StartCoroutine(const std::string& name, Routine routine);
  void StopCoroutine(RoutineHandle& handle);
  void StopCoroutine(const std::string& name);
  void StopAllCoroutines();
  // Calls `fn` after `delay` seconds of game time; with repeat >= 0, again every `repeat` s.
  void Invoke(const std::string& name, float delay, std::function<void()> fn, float repeat = -1);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

  // ---- lookups on the owning object ----
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  bool CompareTag(const std::string& tag) const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Lifecycle;
  friend class Cloner;
  GameObject* gameObject_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool running_ = false;  // OnEnable ran and OnDisable did not yet
  bool started_ = false;
  bool destroyRequested_ = false;
  int listIndex_[3] = {-1, -1, -1};
};

namespace detail {
template <class T>
constexpr uint8_t HandlerMaskOf() {
  uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= ComponentType::kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= ComponentType::kFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= ComponentType::kLateUpdate;
  return m;
}
template <class T>
concept HasMethods = requires(MethodTable<T>& m) { T::Methods(m); };
template <class T>
concept DeclaresType = std::is_same_v<decltype(&T::Type), const ComponentType& (T::*)() const>;
}  // namespace detail

template <class T>
ComponentType& ComponentType::Of() {
  static_assert(std::is_base_of_v<Component, T>);
  static_assert(detail::DeclaresType<T>, "component type is missing SP_COMPONENT(Type)");
  static ComponentType type = [] {
    ComponentType t;
    t.name = T::TypeName();
    t.handlers = detail::HandlerMaskOf<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      t.create = []() -> Component* { return new T(); };
    }
    if constexpr (detail::HasMethods<T>) {
      MethodTable<T> table(t);
      T::Methods(table);
    }
    return t;
  }();
  return type;
}

template <class T>
const RefType& RefTypeOf() {
  static const RefType type{T::TypeName(), !std::is_same_v<T, GameObject>,
                            [](Object* o) -> Object* { return dynamic_cast<T*>(o); }};
  return type;
}

}  // namespace engine
