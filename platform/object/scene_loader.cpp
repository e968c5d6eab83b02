/*
 * Turns parsed scene or template data into object trees in two passes. The first walks the data
 * depth first, creates or clones each object, records its id and queues its components. The second
 * reads the queued components' fields, once the objects of the file exist, so a handle can point
 * forward as well as back. Both entry points keep lifecycle handling suspended across the two
 * passes and use one context per file, so ids reach across the roots of a file but not into other
 * files.
 */
#include "platform/object/scene_loader.h"

#include <fmt/format.h>

#include <unordered_map>
#include <unordered_set>

#include "platform/base/log.h"
#include "platform/object/lifecycle.h"

namespace engine {
namespace {

class LoadContext final : public JsonReadContext {
 public:
  explicit LoadContext(std::string file) : file_(std::move(file)) {}

  // An empty string matches neither prefix, because text[0] is then the terminating null, and it
  // gives false just like an unknown id.
  bool ResolveRef(const std::string& text, const RefType& type, ObjectId& out) override {
    GameObject* go = nullptr;
    if (text[0] == '#') {
      auto it = ids_.find(text.substr(1));
      if (it != ids_.end()) go = it->second;
    } else if (text[0] == '$') {
      go = Resources::Load(text.substr(1));
    }
    if (!go) return false;
    if (!type.component) {
      out = go->Id();
      return true;
    }
    for (auto& c : go->Components())
      if (type.match(c.get())) {
        out = c->Id();
        return true;
      }
    return false;
  }

  void Warn(const std::string& message) override {
    LogWarning("{}: object '{}'{}: {}", file_, objectName_, component_.empty() ? "" : ", component '" + component_ + "'",
               message);
  }

  void Build(const Json& j, Scene* scene, Transform* parent, std::vector<GameObject*>* roots);
  void ApplyFields();

 private:
  // Points into the caller's JSON, so that data must stay alive and unchanged until ApplyFields
  // has run.
  struct Pending {
    Component* component;
    const Json* data;
  };
  std::string file_;
  std::string objectName_;
  std::string component_;
  // Component ids are stored here too, mapped to the owning object: with "rot" on a component of
  // "door", "#rot" and "#door" find the same object. A repeated id keeps the last one recorded.
  std::unordered_map<std::string, GameObject*> ids_;
  std::vector<Pending> pending_;
};

void LoadContext::Build(const Json& j, Scene* scene, Transform* parent, std::vector<GameObject*>* roots) {
  if (!j.is_object()) {
    objectName_ = "?";
    component_.clear();
    Warn("an object must be a JSON object; skipped");
    return;
  }
  objectName_ = j.value("name", std::string("GameObject"));
  component_.clear();
  GameObject* go = nullptr;
  const bool fromTemplate = j.contains("template");
  if (fromTemplate) {
    const std::string path = j["template"].is_string() ? j["template"].get<std::string>() : std::string();
    if (GameObject* tpl = Resources::Load(path)) {
      go = CloneTree(tpl, scene, parent);
      if (j.contains("name")) go->SetName(objectName_);
    } else {
      Warn(fmt::format("template '{}' not found; an empty object stands in its place", path));
    }
  }
  if (!go) {
    go = SceneLoader::NewObject(objectName_, scene);
    if (parent) {
      go->transform()->SetParent(parent, false);
    } else if (scene) {
      // NewObject leaves the object unattached, and SetParent returns early when both old and new
      // parent are null, so a root has to be listed here.
      scene->AddRoot(go);
    }
  }
  if (roots) roots->push_back(go);
  if (auto id = j.find("id"); id != j.end() && id->is_string()) ids_[id->get<std::string>()] = go;
  if (auto tag = j.find("tag"); tag != j.end() && tag->is_string()) go->SetTag(tag->get<std::string>());
  if (auto layer = j.find("layer"); layer != j.end()) {
    if (layer->is_number_integer()) {
      go->SetLayer(layer->get<int>());
    } else if (layer->is_string()) {
      const int l = Layers::NameToLayer(layer->get<std::string>());
      if (l < 0) Warn(fmt::format("unknown layer '{}'; Default used", layer->get<std::string>()));
      go->SetLayer(l < 0 ? 0 : l);
    }
  }
  if (auto active = j.find("active"); active != j.end() && active->is_boolean()) go->SetActive(active->get<bool>());
  {
    JsonFieldReader reader(j, this);
    go->transform()->Fields(reader);
  }
  if (auto comps = j.find("components"); comps != j.end()) {
    if (!comps->is_array()) {
      Warn("'components' must be a list");
    } else {
      for (const Json& c : *comps) {
        const std::string type = c.is_object() ? c.value("type", std::string()) : std::string();
        const ComponentType* t = ComponentRegistry::Find(type);
        if (!t) {
          component_.clear();
          Warn(fmt::format("unknown component '{}', skipped", type));
          continue;
        }
        Component* comp = nullptr;
        // With several components of one type the last match wins, and two entries of one type
        // both write to that same component, in file order. Without a template each entry asks for
        // a component of its own.
        if (fromTemplate) {
          // On a template's copy, an entry of a type the copy already has overrides its fields.
          for (auto& existing : go->Components())
            if (&existing->Type() == t) comp = existing.get();
        }
        if (!comp) comp = go->AddComponent(*t);
        if (!comp) continue;
        if (auto id = c.find("id"); id != c.end() && id->is_string()) ids_[id->get<std::string>()] = go;
        pending_.push_back({comp, &c});
      }
    }
  }
  if (auto children = j.find("children"); children != j.end()) {
    if (!children->is_array()) {
      Warn("'children' must be a list");
    } else {
      for (const Json& child : *children) Build(child, scene, go->transform(), nullptr);
    }
  }
}

void LoadContext::ApplyFields() {
  static const std::unordered_set<std::string> reserved = {"type", "id"};
  for (const Pending& p : pending_) {
    objectName_ = p.component->gameObject()->Name();
    component_ = p.component->Type().name;
    JsonFieldReader reader(*p.data, this);
    p.component->Fields(reader);
    const auto& known = reader.TopLevelNames();
    // Build has already used the reserved keys. Another key that Fields did not ask for only gets
    // a warning: a misspelt "sped" is reported and the rest of the entry still applies.
    for (auto it = p.data->begin(); it != p.data->end(); ++it) {
      if (reserved.count(it.key())) continue;
      if (std::find(known.begin(), known.end(), it.key()) == known.end())
        Warn(fmt::format("unknown field '{}', ignored", it.key()));
    }
  }
}

}  // namespace

std::vector<GameObject*> SceneLoader::BuildScene(const Json& data, Scene* scene, const std::string& file) {
  std::vector<GameObject*> roots;
  const Json* objects = nullptr;
  if (data.is_object()) {
    auto it = data.find("objects");
    if (it != data.end() && it->is_array()) objects = &*it;
  }
  if (!objects) {
    LogError("{}: a scene file needs an \"objects\" list; nothing loaded", file);
    return roots;
  }
  Lifecycle::Suspend suspend;
  LoadContext ctx(file);
  for (const Json& o : *objects) ctx.Build(o, scene, nullptr, &roots);
  ctx.ApplyFields();
  return roots;
}

GameObject* SceneLoader::BuildTemplate(const Json& data, Scene* store, const std::string& file) {
  Lifecycle::Suspend suspend;
  LoadContext ctx(file);
  std::vector<GameObject*> roots;
  ctx.Build(data, store, nullptr, &roots);
  ctx.ApplyFields();
  // Empty only when the data is not a JSON object, since Build otherwise adds the root it made.
  return roots.empty() ? nullptr : roots.front();
}

}  // namespace engine
