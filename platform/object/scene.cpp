/*
 * Owns the active, persistent and template scenes and reads the data files that fill them. Load
 * requests only record a pending load, and a newer one replaces the older; ProcessPendingLoads
 * carries it out later, when Activate clears the old scene before building and waking the new one.
 * Resources::Load builds a template once and then answers from a cache of handles. Scene and
 * template state sits in one SceneState, while layer names have their own table, completed from
 * project.json on first lookup.
 */
#include "platform/object/scene.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>

#include "platform/base/log.h"
#include "platform/engine.h"
#include "platform/object/lifecycle.h"
#include "platform/object/scene_loader.h"
#include "platform/tween/tween.h"

namespace engine {

// ---- Scene ---------------------------------------------------------------------------------

Scene::~Scene() { DestroyAllNow(); }

// Adding a root twice keeps a single entry, so teardown meets it once.
void Scene::AddRoot(GameObject* go) {
  if (std::find(roots_.begin(), roots_.end(), go) == roots_.end()) roots_.push_back(go);
}

void Scene::RemoveRoot(GameObject* go) { roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end()); }

// DestroyNow takes each root out of roots_, so the front entry changes every time. The guard ends
// the loop if handlers keep creating new roots.
void Scene::DestroyAllNow() {
  // Handlers may create or destroy objects while the scene goes; take the roots one by one.
  for (int guard = 0; !roots_.empty() && guard < 100000; ++guard) Lifecycle::DestroyNow(roots_.front());
}

// ---- Assets ------------------------------------------------------------------------------

namespace {
std::filesystem::path g_assetsRoot;
}

const std::filesystem::path& Assets::Root() {
  // An empty path means undecided; the first answer is kept, and SetRoot beforehand skips the
  // search.
  if (g_assetsRoot.empty()) {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("SP_ASSETS"); env && *env) {
      g_assetsRoot = env;
    } else {
      std::error_code ec;
      // The link names the running binary, so /usr/bin/game leads to /usr/assets whatever the
      // working directory. If it cannot be read, the next choice is tried.
      const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
      // Installed layout: <prefix>/bin/survival-party beside <prefix>/assets.
      if (!ec && std::filesystem::exists(exe.parent_path().parent_path() / "assets" / "scenes")) {
        g_assetsRoot = exe.parent_path().parent_path() / "assets";
#ifdef SP_DEFAULT_ASSETS
      } else if (std::filesystem::exists(std::filesystem::path(SP_DEFAULT_ASSETS) / "scenes")) {
        // A build tree's binary finds the sources' assets from any working directory.
        g_assetsRoot = SP_DEFAULT_ASSETS;
#endif
      } else {
        g_assetsRoot = "assets";
      }
    }
  }
  return g_assetsRoot;
}

void Assets::SetRoot(const std::filesystem::path& root) { g_assetsRoot = root; }

// When the file cannot be opened, `out` keeps its old content.
bool Assets::ReadText(const std::string& relativePath, std::string& out) {
  const auto path = Root() / relativePath;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

namespace {
// Parses a data file; a missing or malformed one is logged (naming the file) and yields null.
std::shared_ptr<Json> ReadJsonFile(const std::string& relativePath) {
  std::string text;
  if (!Assets::ReadText(relativePath, text)) {
    LogError("{}: file not found under {}", relativePath, Assets::Root().string());
    return nullptr;
  }
  // With exceptions off, a syntax error gives a discarded value instead of a throw.
  auto j = std::make_shared<Json>(Json::parse(text, nullptr, false));
  if (j->is_discarded()) {
    // Parse again with exceptions on to learn where it broke.
    std::string where = "malformed JSON";
    try {
      const Json strict = Json::parse(text);
      (void)strict;
    } catch (const Json::parse_error& e) {
      where = e.what();
    }
    LogError("{}: {}; nothing loaded", relativePath, where);
    return nullptr;
  }
  return j;
}
}  // namespace

// ---- SceneManager --------------------------------------------------------------------------

namespace {
// Holds one of three kinds of load: an async one has `op` and `parsed`, one from text arrives with
// `ready` filled, and a plain one has only a name until it is processed.
struct PendingLoad {
  std::string name;
  std::shared_ptr<AsyncOperation> op;  // null for a plain load
  // Destroying this future while its reader thread is running waits for that thread.
  std::future<std::shared_ptr<Json>> parsed;
  std::shared_ptr<Json> ready;
  // A future gives its result once only; this flag stops a second get() while activation is held
  // back.
  bool hasData = false;
  bool deterministic = false;
};

struct SceneState {
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> persistent;
  std::unique_ptr<Scene> templates;
  std::unique_ptr<PendingLoad> pending;
  bool loadRequestedDuringBuild = false;
  // Handles, not pointers: a template destroyed in the meantime reads as absent and is built
  // again.
  std::map<std::string, Ref<GameObject>> templateCache;
  // Paths now being built, which is how a template nested in itself is noticed.
  std::set<std::string> templatesLoading;
  // Failed paths, so that a missing template is read and logged once until UnloadAll.
  std::set<std::string> missingTemplates;
};

SceneState& S() {
  static SceneState s;
  return s;
}

// Creates just the scenes that are absent, so it can be called before each access.
void EnsureScenes() {
  SceneState& s = S();
  if (!s.active) s.active = std::make_unique<Scene>("", true);
  if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", true);
  if (!s.templates) s.templates = std::make_unique<Scene>("Templates", false);
}

void Activate(const std::string& name, const Json& data) {
  SceneState& s = S();
  EnsureScenes();
  // The old scene goes completely (destruction handlers, routines, tweens) before the new
  // scene's objects are created.
  if (Engine::Exists()) {
    // Modules and tweens are told while the old objects still exist.
    for (EngineModule* m : Engine::Get().Modules()) m->OnSceneUnloading(*s.active);
    Engine::Get().Tweens().OnSceneUnloading(*s.active);
  }
  // Runs while the old scene is still the active one, so destruction handlers asking for
  // ActiveScene get the scene they belong to.
  s.active->DestroyAllNow();
  s.active = std::make_unique<Scene>(name, true);
  const std::vector<GameObject*> roots = SceneLoader::BuildScene(data, s.active.get(), "scenes/" + name + ".json");
  // Cleared right before waking, so the loop stops only for a request made by a waking handler.
  s.loadRequestedDuringBuild = false;
  for (GameObject* root : roots) {
    Ref<GameObject> ref(root);
    if (ref && root->ActiveSelf()) Lifecycle::AwakeAndEnableTree(root);
    // A load asked for while this scene was waking: the rest of it is not worth waking.
    if (s.loadRequestedDuringBuild) break;
  }
}
}  // namespace

// Reads nothing yet; the file is opened when the pending load is processed, and the current scene
// runs on until then.
void SceneManager::LoadScene(const std::string& name) {
  SceneState& s = S();
  s.pending = std::make_unique<PendingLoad>();
  s.pending->name = name;
  s.loadRequestedDuringBuild = true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  SceneState& s = S();
  s.pending = std::make_unique<PendingLoad>();
  s.pending->name = name;
  s.pending->op = std::make_shared<AsyncOperation>();
  auto op = s.pending->op;
  const std::string path = "scenes/" + name + ".json";
  // On the deterministic clock the file is read at the first end of frame instead: a headless
  // run with one seed must switch scenes on the same frame every time.
  const bool deterministic = Engine::Exists() && Engine::Get().Config().deterministicClock;
  s.pending->deterministic = deterministic;
  // The task holds its own copies of the path and the operation, so it does not depend on the
  // pending record, which a later request may replace.
  s.pending->parsed = std::async(deterministic ? std::launch::deferred : std::launch::async, [path, op] {
    auto j = ReadJsonFile(path);
    // The remaining tenth stands for activation; ProcessPendingLoads sets 1 once that is over.
    op->progress_ = 0.9f;
    return j;
  });
  s.loadRequestedDuringBuild = true;
  return op;
}

void SceneManager::LoadSceneFromText(const std::string& name, const std::string& text) {
  SceneState& s = S();
  auto j = std::make_shared<Json>(Json::parse(text, nullptr, false));
  // Malformed text returns before the pending slot is touched, so an earlier request stays in
  // force.
  if (j->is_discarded()) {
    LogError("scene '{}': malformed JSON; nothing loaded", name);
    return;
  }
  s.pending = std::make_unique<PendingLoad>();
  s.pending->name = name;
  s.pending->ready = j;
  s.loadRequestedDuringBuild = true;
}

bool SceneManager::LoadPending() { return S().pending != nullptr; }

void SceneManager::ProcessPendingLoads() {
  SceneState& s = S();
  if (!s.pending) return;
  PendingLoad& p = *s.pending;
  if (p.op) {
    if (!p.hasData) {
      // A deferred task never reports ready, so polling it would wait forever; the deterministic
      // case goes straight on.
      if (!p.deterministic && p.parsed.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
      // For a deferred task this call reads and parses the file, on the calling thread.
      p.ready = p.parsed.get();
      p.hasData = true;
    }
    if (!p.ready) {  // missing or malformed: already logged; the current scene stays
      p.op->progress_ = 1;
      p.op->done_ = true;
      s.pending.reset();
      return;
    }
    // The parsed data stays in the record, and later calls check again until activation is
    // allowed.
    if (!p.op->allowSceneActivation) return;
  } else {
    if (!p.ready) p.ready = ReadJsonFile("scenes/" + p.name + ".json");
    if (!p.ready) {
      s.pending.reset();
      return;
    }
  }
  // Taken out of the shared state first: a handler run by Activate may request another load, which
  // then fills the empty slot and waits for the next call.
  auto pending = std::move(s.pending);
  Activate(pending->name, *pending->ready);
  // Reported only after Activate returns, so whoever waits on the operation finds the new scene in
  // place.
  if (pending->op) {
    pending->op->progress_ = 1;
    pending->op->done_ = true;
  }
}

Scene* SceneManager::ActiveScene() {
  // Makes the result non-null even before the first load.
  EnsureScenes();
  return S().active.get();
}
Scene* SceneManager::PersistentScene() {
  EnsureScenes();
  return S().persistent.get();
}
Scene* SceneManager::TemplateStore() {
  EnsureScenes();
  return S().templates.get();
}

void SceneManager::Shutdown() {
  SceneState& s = S();
  // The reader must finish before teardown goes on; a deferred task is run here by wait().
  if (s.pending && s.pending->parsed.valid()) s.pending->parsed.wait();
  s.pending.reset();
  // Objects go first, while the scenes themselves still exist, so destruction handlers can still
  // ask for them. Templates go after the objects of both other scenes.
  if (s.active) s.active->DestroyAllNow();
  if (s.persistent) s.persistent->DestroyAllNow();
  Resources::UnloadAll();
  s.active.reset();
  s.persistent.reset();
  s.templates.reset();
}

// ---- Resources -----------------------------------------------------------------------------

GameObject* Resources::Load(const std::string& path) {
  SceneState& s = S();
  EnsureScenes();
  if (auto it = s.templateCache.find(path); it != s.templateCache.end() && it->second) return it->second.Get();
  if (s.missingTemplates.count(path)) return nullptr;
  // If A contains B and B contains A, loading A loads B, which asks for A again and finds it here.
  // The inner request gets null without being marked missing, so the outer A can still succeed.
  if (s.templatesLoading.count(path)) {
    LogError("resources/{}.json: the template contains itself; the inner copy is left out", path);
    return nullptr;
  }
  s.templatesLoading.insert(path);
  const std::string file = "resources/" + path + ".json";
  std::string text;
  GameObject* root = nullptr;
  if (!Assets::ReadText(file, text)) {
    LogError("{}: template not found", file);
  } else {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
      LogError("{}: malformed JSON; the template loads as none", file);
    } else {
      root = SceneLoader::BuildTemplate(j, s.templates.get(), file);
    }
  }
  // Removed on failure as well, or a retry after UnloadAll would be taken for a template
  // containing itself.
  s.templatesLoading.erase(path);
  if (!root) {
    s.missingTemplates.insert(path);
    return nullptr;
  }
  s.templateCache[path] = root;
  return root;
}

int Resources::Count(const std::string& folder) {
  std::error_code ec;
  int count = 0;
  // With the error code a missing folder yields an empty range, so the count is 0. Subfolders are
  // not entered.
  for (const auto& e : std::filesystem::directory_iterator(Assets::Root() / "resources" / folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") ++count;
  return count;
}

void Resources::UnloadAll() {
  SceneState& s = S();
  // Null when Shutdown runs before any scene was needed.
  if (s.templates) s.templates->DestroyAllNow();
  s.templateCache.clear();
  // Lets paths that failed earlier be tried again.
  s.missingTemplates.clear();
}

// ---- Layers ------------------------------------------------------------------------------

namespace {
std::string g_layerNames[32] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
bool g_projectLoaded = false;
}  // namespace

// An empty name gives -1 and does not match the unnamed entries in the table.
int Layers::NameToLayer(const std::string& name) {
  LoadProject();
  for (int i = 0; i < 32; ++i)
    if (!name.empty() && g_layerNames[i] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  LoadProject();
  return layer >= 0 && layer < 32 ? g_layerNames[layer] : std::string();
}

// Unknown names add no bit. With the built-in table, "Default" and "UI" are layers 0 and 5, giving
// 1 + 32 = 33.
uint32_t Layers::GetMask(std::initializer_list<const char*> names) {
  uint32_t mask = 0;
  for (const char* n : names) {
    const int l = NameToLayer(n);
    if (l >= 0) mask |= 1u << l;
  }
  return mask;
}

void Layers::Define(int layer, const std::string& name) {
  if (layer >= 0 && layer < 32) g_layerNames[layer] = name;
}

void Layers::LoadProject() {
  if (g_projectLoaded) return;
  // Set before reading, so a missing or malformed file is not read again at each lookup.
  g_projectLoaded = true;
  std::string text;
  if (!Assets::ReadText("project.json", text)) return;
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogError("project.json: malformed JSON; only the built-in layers exist");
    return;
  }
  if (auto layers = j.find("layers"); layers != j.end() && layers->is_object()) {
    for (auto it = layers->begin(); it != layers->end(); ++it) {
      // A key that is not a number converts to 0, so the range check drops it along with layer 0;
      // "8" renames layer 8, and "32" is ignored.
      const int index = std::atoi(it.key().c_str());
      if (it->is_string() && index > 0 && index < 32) g_layerNames[index] = it->get<std::string>();
    }
  }
}

}  // namespace engine
