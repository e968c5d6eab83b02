// Objects and handles.
//
// Every scene object and component is an `Object` registered in one process-wide table. Game
// code keeps `Ref<T>` handles (slot index plus generation), never raw pointers, for anything a
// routine, tween, timed call or callback can outlive: once the object is destroyed at the end of
// the frame its slot's generation moves on and every handle to it reads as absent.
// Instance ids are unique per process and never reused.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ObjectId {
  uint32_t index = 0;  // 0 is the null handle
  uint32_t generation = 0;
  bool IsNull() const { return index == 0; }
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }
  // Unique, stable integer per object.
  int GetInstanceID() const { return instanceId_; }

 private:
  ObjectId id_;
  int instanceId_;
};

// The process-wide table behind handles. Main thread only.
class ObjectTable {
 public:
  static ObjectId Register(Object* object);
  static void Unregister(ObjectId id);
  static Object* Resolve(ObjectId id) {
    auto& slots = Slots();
    if (id.index == 0 || id.index >= slots.size()) return nullptr;
    const Slot& s = slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static std::vector<Slot>& Slots();
};

// A handle to an object of type T (a GameObject, a Transform or a component type). It reads as
// absent (nullptr, false) once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return static_cast<T*>(ObjectTable::Resolve(id_)); }
  T* operator->() const {
    T* p = Get();
    assert(p && "dereferencing an absent handle");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return Get() == p; }

  ObjectId Id() const { return id_; }
  ObjectId& IdRef() { return id_; }  // for the field visitors
  void Reset() { id_ = {}; }

 private:
  ObjectId id_;
};

}  // namespace engine
