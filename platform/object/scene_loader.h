// Internal: building object trees from scene and template data, and copying trees.
#pragma once

#include <string>
#include <vector>

#include "platform/object/json_fields.h"
#include "platform/object/scene.h"

namespace engine {

class SceneLoader {
 public:
  // Builds the objects of a scene file into `scene` without waking them. `file` names the
  // source in messages. Returns the new roots.
  static std::vector<GameObject*> BuildScene(const Json& data, Scene* scene, const std::string& file);
  // Builds one template (its root object) into the template store.
  static GameObject* BuildTemplate(const Json& data, Scene* store, const std::string& file);
  // A bare object in `scene`, not yet attached anywhere.
  static GameObject* NewObject(const std::string& name, Scene* scene) { return new GameObject(name, scene); }
};

// Copies a tree without waking it: objects, components and fields, handles inside remapped.
GameObject* CloneTree(const GameObject* original, Scene* scene, Transform* parent);

}  // namespace engine
