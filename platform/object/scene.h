// Scenes, templates and resources.
//
// A scene is a named set of root objects loaded from assets/scenes/<Name>.json. Loading a scene
// replaces the active one at the end of the frame: the old scene's objects run OnDisable and
// OnDestroy (and their routines, timed calls and tweens end) before the new scene's objects run
// Awake and OnEnable. Objects passed to DontDestroyOnLoad live in the persistent scene and
// survive. An asynchronous load reads and parses the file on a worker thread (on the
// deterministic clock: at the first end of frame, so headless runs repeat) and, when
// `allowSceneActivation` is false, holds at progress 0.9 until it is set.
//
// Templates are object trees loaded from assets/resources/<path>.json (for example
// "StageLevel/Level_7") into the template store: they are never changed by play and their
// components never run. Instantiate copies one into a running scene.
//
// Scene and template file format (JSON):
//   { "objects": [ <object>... ] }                    a scene
//   <object>                                          a template's root
//   <object> = { "name": "Door", "id": "door", "tag": "Goal", "layer": "Obstacle",
//                "active": true, "position": [x,y,z], "rotation": [x,y,z] (Euler degrees)
//                or [x,y,z,w], "scale": [x,y,z],
//                "components": [ { "type": "Rotator", "id": "rot", "speed": 90,
//                                  "target": "#door" }, ... ],
//                "children": [ <object>... ],
//                "template": "Characters/Player" }    a copy of another template, placed here
// A handle field holds "#id" (an object of this file with that id; for a component handle, the
// first component of the field's type on it) or "$path" (a template's root). Asset fields hold
// the asset path. Events: [ { "target": "#id", "component": "Type", "method": "Name",
// "int"|"float"|"string"|"bool": value } ]. Members a type does not know are logged.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/object/game_object.h"

namespace engine {

class Scene {
 public:
  Scene(std::string name, bool live) : name_(std::move(name)), live_(live) {}
  ~Scene();
  const std::string& Name() const { return name_; }
  // Objects of a live scene run; objects of the template store never do.
  bool IsLive() const { return live_; }
  const std::vector<GameObject*>& Roots() const { return roots_; }

  // Engine internals: the object model keeps the root list up to date.
  void AddRoot(GameObject* go);
  void RemoveRoot(GameObject* go);
  // Runs the destruction handlers of every object and deletes them now.
  void DestroyAllNow();

 private:

  std::string name_;
  bool live_;
  std::vector<GameObject*> roots_;
};

class AsyncOperation {
 public:
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  std::atomic<float> progress_{0};
  bool done_ = false;
};

class SceneManager {
 public:
  // Replaces the active scene at the end of this frame.
  static void LoadScene(const std::string& name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // Loads scene data given as text (tools and tests), at the end of the frame like LoadScene.
  static void LoadSceneFromText(const std::string& name, const std::string& json);
  static void ReloadActiveScene() { LoadScene(ActiveScene()->Name()); }
  static Scene* ActiveScene();
  static Scene* PersistentScene();
  static Scene* TemplateStore();
  // A load was asked for while the active scene was still creating its objects: the rest of
  // its objects are skipped (nothing of a scene that is about to go runs needlessly).
  static bool LoadPending();

  // Engine side.
  static void ProcessPendingLoads();  // end of frame, after the destroy queue
  static void Shutdown();
};

// Path of the assets folder (SP_ASSETS environment variable, else ./assets beside the binary).
class Assets {
 public:
  static const std::filesystem::path& Root();
  static void SetRoot(const std::filesystem::path& root);
  // Reads a text file under the assets root; false (and a logged error) when missing.
  static bool ReadText(const std::string& relativePath, std::string& out);
};

class Resources {
 public:
  // The template at assets/resources/<path>.json, loaded once and kept in the template store.
  // nullptr (logged once) when missing or malformed.
  static GameObject* Load(const std::string& path);
  // Number of templates stored directly under assets/resources/<folder>.
  static int Count(const std::string& folder);
  static void UnloadAll();
};

// Copies `original` (a template or a live object) with its children under `parent` (keeping
// the local pose) or at the scene root. Handles inside the copied tree are remapped to the
// copies; handles pointing outside stay. The copy is named original + "(Clone)", keeps the
// original's active flag, and runs Awake/OnEnable inside this call when it is active.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr) {
  if (!component) return nullptr;
  GameObject* copy = Instantiate(component->gameObject(), parent);
  return copy ? copy->template GetComponent<T>() : nullptr;
}

// Named layers and tags (assets/project.json). Layer 0 is "Default".
class Layers {
 public:
  static int NameToLayer(const std::string& name);  // -1 when unknown
  static std::string LayerToName(int layer);
  static uint32_t GetMask(std::initializer_list<const char*> names);
  static void Define(int layer, const std::string& name);
  static void LoadProject();  // reads assets/project.json once
};

// Writes an object tree as indented text: names, flags, components and their field values.
std::string DumpTree(const GameObject* root);

}  // namespace engine
