// Field descriptions.
//
// Each component type (and each plain record it holds) lists its fields once:
//
//   void Fields(FieldVisitor& v) override {
//     Base::Fields(v);
//     v("speed", speed);
//     v("target", target);        // Ref<T>: a handle to an object or component
//     v("waypoints", waypoints);  // std::vector of anything listed here
//   }
//
// That one list drives loading from data files, copying templates (Instantiate, with handles
// that point inside the copied tree remapped to the copy), zeroing records before a JSON read,
// and the debug dump. Supported field types: bool, int32, float, std::string, Vector2/3/4,
// Quaternion, enums (stored as their integer value), Ref<T>, AssetRef<T>, PersistentEvent,
// std::vector<...> of those, and records that have their own `Fields(FieldVisitor&)`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/math.h"
#include "platform/object/object.h"

namespace engine {

class GameObject;
class FieldVisitor;

// What a handle field may point at: `match` returns the object cast to the field's type, or
// nullptr when it is of another type. `component` is false for GameObject handles.
struct RefType {
  const char* name;
  bool component;
  Object* (*match)(Object*);
};
template <class T>
const RefType& RefTypeOf();

// A shared, read-only asset loaded by path (mesh, material, clip, template data...).
struct AssetSlot {
  std::string* path;
  // Loads `*path` into the field (or clears it for an empty path). Returns false when missing.
  std::function<bool()> load;
  // Copies the asset pointer from another field of the same type.
  std::function<void(const AssetSlot& from)> assign;
  const void* Pointer() const { return pointer(); }
  std::function<const void*()> pointer;
};

// Loader registry for AssetRef<T>: one function per asset type.
template <class T>
struct AssetLoader {
  static inline std::function<std::shared_ptr<T>(const std::string& path)> load;
};

template <class T>
struct AssetRef {
  std::string path;
  std::shared_ptr<T> asset;
  T* operator->() const { return asset.get(); }
  T* Get() const { return asset.get(); }
  explicit operator bool() const { return asset != nullptr; }
};

// An interface event bound in data to an operation of a component, by name, with a constant
// argument (none, int, float or string), as buttons, toggles and input fields use.
struct PersistentCall {
  enum class Arg { None, Int, Float, String, Dynamic };  // Dynamic: the value the event sends
  ObjectId target;          // the object holding the component
  std::string component;    // registered component type name
  std::string method;       // registered operation name
  Arg arg = Arg::None;
  int32_t intArg = 0;
  float floatArg = 0;
  std::string stringArg;
};
struct PersistentEvent {
  std::vector<PersistentCall> calls;
  // Listeners added by code at run time (not copied, not saved).
  std::vector<std::function<void()>> listeners;
};

// Type-erased access to a std::vector field.
class ListAccess {
 public:
  virtual ~ListAccess() = default;
  virtual size_t Size() const = 0;
  virtual void Resize(size_t n) = 0;
  virtual void VisitElement(FieldVisitor& v, size_t i) = 0;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Value(const char* name, bool& v) = 0;
  virtual void Value(const char* name, int32_t& v) = 0;
  virtual void Value(const char* name, float& v) = 0;
  virtual void Value(const char* name, std::string& v) = 0;
  virtual void Value(const char* name, Vector2& v) = 0;
  virtual void Value(const char* name, Vector3& v) = 0;
  virtual void Value(const char* name, Vector4& v) = 0;
  virtual void Value(const char* name, Quaternion& v) = 0;
  virtual void Reference(const char* name, ObjectId& id, const RefType& type) = 0;
  virtual void Asset(const char* name, AssetSlot& slot) = 0;
  virtual void Event(const char* name, PersistentEvent& e) = 0;
  virtual void List(const char* name, ListAccess& list) = 0;
  // Records: return false to skip the record's fields (EndRecord is then not called).
  virtual bool BeginRecord(const char* name) = 0;
  virtual void EndRecord() = 0;

  template <class T>
  void operator()(const char* name, T& value);
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {
  using Target = T;
};
template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) { t.Fields(v); };

template <class Vec>
class VectorAccess final : public ListAccess {
 public:
  explicit VectorAccess(Vec& v) : v_(v) {}
  size_t Size() const override { return v_.size(); }
  void Resize(size_t n) override { v_.resize(n); }
  void VisitElement(FieldVisitor& v, size_t i) override;

 private:
  Vec& v_;
};
}  // namespace detail

template <class T>
void VisitField(FieldVisitor& v, const char* name, T& value) {
  if constexpr (detail::IsRef<T>::value) {
    v.Reference(name, value.IdRef(), RefTypeOf<typename detail::IsRef<T>::Target>());
  } else if constexpr (detail::IsAssetRef<T>::value) {
    using A = typename detail::IsAssetRef<T>::Target;
    AssetSlot slot;
    slot.path = &value.path;
    slot.load = [&value]() {
      value.asset.reset();
      if (value.path.empty()) return true;
      if (!AssetLoader<A>::load) return false;
      value.asset = AssetLoader<A>::load(value.path);
      return value.asset != nullptr;
    };
    slot.pointer = [&value]() -> const void* { return &value; };
    slot.assign = [&value](const AssetSlot& from) {
      const auto* src = static_cast<const AssetRef<A>*>(from.pointer());
      value = *src;
    };
    v.Asset(name, slot);
  } else if constexpr (std::is_same_v<T, PersistentEvent>) {
    v.Event(name, value);
  } else if constexpr (std::is_enum_v<T>) {
    // Visited in place (not through a temporary): copying a template records field addresses.
    static_assert(sizeof(T) == sizeof(int32_t), "enums in data files are 32-bit (the default)");
    v.Value(name, reinterpret_cast<int32_t&>(value));
  } else if constexpr (detail::IsVector<T>::value) {
    detail::VectorAccess<T> access(value);
    v.List(name, access);
  } else if constexpr (detail::HasFields<T>) {
    if (v.BeginRecord(name)) {
      value.Fields(v);
      v.EndRecord();
    }
  } else {
    v.Value(name, value);
  }
}

template <class T>
void FieldVisitor::operator()(const char* name, T& value) {
  VisitField(*this, name, value);
}

template <class Vec>
void detail::VectorAccess<Vec>::VisitElement(FieldVisitor& v, size_t i) {
  // std::vector<bool> has no addressable elements, which copying needs.
  static_assert(!std::is_same_v<typename Vec::value_type, bool>, "use std::vector<int32_t> for a list of flags");
  VisitField(v, "", v_[i]);
}

// Sets every field to its empty value (0, false, "", empty list, absent handle), recursively.
// Plain records read from JSON start from this, so an absent member keeps the empty value.
class ZeroFieldsVisitor final : public FieldVisitor {
 public:
  void Value(const char*, bool& v) override { v = false; }
  void Value(const char*, int32_t& v) override { v = 0; }
  void Value(const char*, float& v) override { v = 0; }
  void Value(const char*, std::string& v) override { v.clear(); }
  void Value(const char*, Vector2& v) override { v = {}; }
  void Value(const char*, Vector3& v) override { v = {}; }
  void Value(const char*, Vector4& v) override { v = {}; }
  void Value(const char*, Quaternion& v) override { v = QuatIdentity(); }
  void Reference(const char*, ObjectId& id, const RefType&) override { id = {}; }
  void Asset(const char*, AssetSlot& slot) override {
    slot.path->clear();
    slot.load();
  }
  void Event(const char*, PersistentEvent& e) override { e = {}; }
  void List(const char*, ListAccess& list) override { list.Resize(0); }
  bool BeginRecord(const char*) override { return true; }
  void EndRecord() override {}
};

template <class T>
void ZeroFields(T& record) {
  ZeroFieldsVisitor z;
  record.Fields(z);
}

}  // namespace engine
