/*
 * Copies an object tree in two passes. The first builds the new objects with default-constructed
 * components and maps each source id to its counterpart. The second walks the fields of each
 * source component, noting their addresses, then walks the copy in the same order and assigns from
 * those addresses, redirecting handles through the map. Instantiate then renames the root and,
 * unless Lifecycle is suspended, wakes the finished tree.
 */
#include <unordered_map>

#include "platform/base/log.h"
#include "platform/object/lifecycle.h"
#include "platform/object/scene_loader.h"

namespace engine {
namespace {

// Index 3 with generation 2 gives 0x300000002. As the generation is part of the key, an outdated
// handle does not match a newer object that reuses its index.
uint64_t Key(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

// Records where each field of a source component lives, in visiting order.
class FieldCollector final : public FieldVisitor {
 public:
  // Untyped addresses into the source, so the source must not change until the assigner is done.
  // What each one points at is known only from its position.
  std::vector<const void*> slots;
  void Value(const char*, bool& v) override { slots.push_back(&v); }
  void Value(const char*, int32_t& v) override { slots.push_back(&v); }
  void Value(const char*, float& v) override { slots.push_back(&v); }
  void Value(const char*, std::string& v) override { slots.push_back(&v); }
  void Value(const char*, Vector2& v) override { slots.push_back(&v); }
  void Value(const char*, Vector3& v) override { slots.push_back(&v); }
  void Value(const char*, Vector4& v) override { slots.push_back(&v); }
  void Value(const char*, Quaternion& v) override { slots.push_back(&v); }
  void Reference(const char*, ObjectId& id, const RefType&) override { slots.push_back(&id); }
  // The slot is a temporary of VisitField, so the address of the AssetRef behind it is kept
  // instead.
  void Asset(const char*, AssetSlot& slot) override { slots.push_back(slot.pointer()); }
  void Event(const char*, PersistentEvent& e) override { slots.push_back(&e); }
  // Only the length and the elements are recorded. A list of two records with three plain fields
  // each adds one size and six slots.
  void List(const char*, ListAccess& list) override {
    sizes.push_back(list.Size());
    for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(*this, i);
  }
  bool BeginRecord(const char*) override { return true; }
  void EndRecord() override {}
  std::vector<size_t> sizes;
};

// Writes the collected values into the copy, remapping handles that point inside the tree.
class FieldAssigner final : public FieldVisitor {
 public:
  FieldAssigner(const FieldCollector& from, const std::unordered_map<uint64_t, Object*>& remap)
      : from_(from), remap_(remap) {}
  template <class T>
  const T& Next() {
    // The cast is unchecked: source and copy must visit the same field types in the same order, or
    // every later read is shifted.
    return *static_cast<const T*>(from_.slots[slot_++]);
  }
  void Value(const char*, bool& v) override { v = Next<bool>(); }
  void Value(const char*, int32_t& v) override { v = Next<int32_t>(); }
  void Value(const char*, float& v) override { v = Next<float>(); }
  void Value(const char*, std::string& v) override { v = Next<std::string>(); }
  void Value(const char*, Vector2& v) override { v = Next<Vector2>(); }
  void Value(const char*, Vector3& v) override { v = Next<Vector3>(); }
  void Value(const char*, Vector4& v) override { v = Next<Vector4>(); }
  void Value(const char*, Quaternion& v) override { v = Next<Quaternion>(); }
  void Reference(const char*, ObjectId& id, const RefType&) override { id = Remap(Next<ObjectId>()); }
  void Asset(const char*, AssetSlot& slot) override {
    const void* src = from_.slots[slot_++];
    // Only `pointer` is filled in because `assign` reads nothing else. The copy shares the loaded
    // asset, with no second load.
    AssetSlot from;
    from.pointer = [src] { return src; };
    slot.assign(from);
  }
  void Event(const char*, PersistentEvent& e) override {
    const auto& src = Next<PersistentEvent>();
    // Listeners added at run time stay behind. Call targets inside the tree are redirected, so a
    // copied button acts on its own copy.
    e.calls = src.calls;
    for (PersistentCall& c : e.calls) c.target = Remap(c.target);
  }
  void List(const char*, ListAccess& list) override {
    // Resizing comes first so that the elements exist to be assigned. Outer lists take their size
    // before inner ones, as in the collector.
    list.Resize(from_.sizes[size_++]);
    for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(*this, i);
  }
  bool BeginRecord(const char*) override { return true; }
  void EndRecord() override {}

 private:
  // A handle to something outside the tree is returned unchanged, so original and copy share that
  // target. The same holds for a component that CloneObject skipped, as it has no map entry.
  ObjectId Remap(ObjectId id) const {
    auto it = remap_.find(Key(id));
    return it == remap_.end() ? id : it->second->Id();
  }
  const FieldCollector& from_;
  const std::unordered_map<uint64_t, Object*>& remap_;
  size_t slot_ = 0;
  size_t size_ = 0;
};

struct CloneState {
  std::unordered_map<uint64_t, Object*> remap;
  // Source and copy of each component whose fields are still to be assigned. Transforms are absent
  // because CloneObject copies their pose directly.
  std::vector<std::pair<Component*, Component*>> pairs;
};

}  // namespace

class Cloner {
 public:
  static GameObject* CloneObject(const GameObject* src, Scene* scene, Transform* parent, CloneState& st) {
    auto* go = new GameObject(src->name_, scene);
    go->tag_ = src->tag_;
    go->layer_ = src->layer_;
    go->activeSelf_ = src->activeSelf_;
    Transform* t = go->transform_;
    t->localPosition_ = src->transform_->localPosition_;
    t->localRotation_ = src->transform_->localRotation_;
    t->localScale_ = src->transform_->localScale_;
    // Only the top object can become a scene root; the recursion passes the new Transform as
    // parent for the rest.
    if (parent) {
      t->parent_ = parent;
      parent->children_.push_back(t);
      Transform::BumpHierarchyRevision();
    } else if (scene) {
      scene->AddRoot(go);
    }
    st.remap[Key(src->Id())] = go;
    st.remap[Key(src->transform_->Id())] = t;
    // Index 0 is the Transform, which the constructor has already made.
    for (size_t i = 1; i < src->components_.size(); ++i) {
      const Component* sc = src->components_[i].get();
      if (sc->destroyRequested_) continue;
      const ComponentType& type = *sc->type_;
      if (!type.create) {
        LogError("Instantiate: component '{}' on '{}' cannot be copied", type.name, src->name_);
        continue;
      }
      // Unlike AddComponent, this does not notify Lifecycle, because the fields are still at their
      // defaults.
      Component* dc = type.create();
      dc->gameObject_ = go;
      dc->type_ = &type;
      go->components_.emplace_back(dc);
      st.remap[Key(sc->Id())] = dc;
      // The const is dropped only because Fields takes a mutable object; the collector just reads
      // addresses.
      st.pairs.emplace_back(const_cast<Component*>(sc), dc);
    }
    for (Transform* child : src->transform_->children_) CloneObject(child->gameObject(), scene, t, st);
    return go;
  }
};

GameObject* CloneTree(const GameObject* original, Scene* scene, Transform* parent) {
  if (!original) return nullptr;
  Lifecycle::Suspend suspend;
  CloneState st;
  GameObject* root = Cloner::CloneObject(original, scene, parent, st);
  // This waits until the whole tree exists. A handle from the root to a child would otherwise find
  // no map entry and keep pointing at the original.
  for (auto& [src, dst] : st.pairs) {
    FieldCollector collector;
    src->Fields(collector);
    FieldAssigner assigner(collector, st.remap);
    dst->Fields(assigner);
  }
  // The constructor marked each object active, so the real flags are worked out here from the
  // copied activeSelf_ values and the parent.
  root->RefreshHierarchy(!parent || parent->gameObject()->ActiveInHierarchy());
  root->transform()->MarkDirty();
  return root;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
  if (!original) {
    LogWarning("Instantiate: the template is absent; nothing is created");
    return nullptr;
  }
  Scene* scene = parent ? parent->gameObject()->GetScene() : SceneManager::ActiveScene();
  GameObject* root = CloneTree(original, scene, parent);
  root->SetName(original->Name() + "(Clone)");
  // Waking comes last, so handlers see the copied fields and the final name, such as "Coin(Clone)"
  // for "Coin".
  if (!Lifecycle::Suspended()) Lifecycle::AwakeAndEnableTree(root);
  return root;
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  // Forwarded only for the warning and the null result.
  if (!original) return Instantiate(original, parent);
  Scene* scene = parent ? parent->gameObject()->GetScene() : SceneManager::ActiveScene();
  GameObject* root = CloneTree(original, scene, parent);
  root->SetName(original->Name() + "(Clone)");
  // The pose is set before waking, so the first handlers already see it.
  root->transform()->SetPositionAndRotation(position, rotation);
  if (!Lifecycle::Suspended()) Lifecycle::AwakeAndEnableTree(root);
  return root;
}

}  // namespace engine
