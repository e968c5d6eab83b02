// Clip and controller files: parsing, sampling and the shared asset cache.
#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/object/scene.h"

namespace engine {

using Json = nlohmann::json;

namespace {

Vector4 Hermite(const Vector4& p0, const Vector4& m0, const Vector4& p1, const Vector4& m1, float u) {
  const float u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1;
}

// Values are kept as x, y, z, w, but the constructor takes w first.
Quaternion AsQuat(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }

// Catmull-Rom tangent at key i, in value per second.
Vector4 Tangent(const std::vector<AnimationKey>& k, size_t i) {
  const size_t n = k.size();
  // At either end the missing neighbour is replaced by the key itself, which makes the slope
  // one-sided. For keys at 0, 1 and 3 s with values 0, 2 and 3, the middle tangent is (3 - 0) / (3
  // - 0) = 1 and the first is 2. Neighbours at the same time give zero instead of a division by
  // zero.
  const size_t a = i == 0 ? 0 : i - 1;
  const size_t b = i + 1 >= n ? n - 1 : i + 1;
  const float dt = k[b].time - k[a].time;
  return dt > 0 ? (k[b].value - k[a].value) / dt : Vector4(0);
}

// Rotations count three numbers here because the file gives them as Euler angles;
// AnimationClip::Parse raises localRotation to four once its keys are quaternions. An unknown name
// leaves both outputs untouched.
bool ParseProperty(const std::string& s, TrackProperty& out, int& components) {
  static const std::map<std::string, std::pair<TrackProperty, int>> names = {
      {"localPosition", {TrackProperty::LocalPosition, 3}},
      {"localRotation", {TrackProperty::LocalRotation, 3}},
      {"localEulerAngles", {TrackProperty::LocalEulerAngles, 3}},
      {"localScale", {TrackProperty::LocalScale, 3}},
      {"active", {TrackProperty::Active, 1}},
  };
  auto it = names.find(s);
  if (it == names.end()) return false;
  out = it->second.first;
  components = it->second.second;
  return true;
}

// Writes out only on success, so callers preset it with the value to fall back on.
bool ParseInterpolation(const Json& j, Interpolation& out) {
  if (!j.is_string()) return false;
  const std::string s = j.get<std::string>();
  if (s == "linear") out = Interpolation::Linear;
  else if (s == "hermite") out = Interpolation::Hermite;
  else if (s == "step") out = Interpolation::Step;
  else return false;
  return true;
}

}  // namespace

// Needs keys sorted by time, which Parse ensures. Times outside the keys give the first or last
// value; nothing is extrapolated.
Vector4 AnimationTrack::Sample(float time) const {
  if (keys.empty()) return Vector4(0);
  if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key strictly later than time. The returns above leave time strictly between the first
  // and last key, so both i0 and i1 are valid indices. Where two keys share a time, the later one
  // becomes the start: with keys at 0, 1, 1 and 2 s, time 1 gives i1 = 3 and i0 = 2, which makes a
  // sudden jump.
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](float t, const AnimationKey& k) { return t < k.time; });
  const size_t i1 = static_cast<size_t>(it - keys.begin());
  const size_t i0 = i1 - 1;
  const AnimationKey& a = keys[i0];
  const AnimationKey& b = keys[i1];
  const float span = b.time - a.time;
  const float u = span > 0 ? (time - a.time) / span : 1.0f;
  // Tested before the rotation case so that stepped rotations hold their key instead of turning.
  if (interpolation == Interpolation::Step) return a.value;
  // Hermite rotation tracks come this way too and are slerped, since blending the four numbers
  // separately would not keep a unit quaternion.
  if (property == TrackProperty::LocalRotation) {
    const Quaternion q = glm::slerp(AsQuat(a.value), AsQuat(b.value), u);
    return Vector4(q.x, q.y, q.z, q.w);
  }
  if (interpolation == Interpolation::Hermite)
    return Hermite(a.value, Tangent(keys, i0) * span, b.value, Tangent(keys, i1) * span, u);
  return a.value + (b.value - a.value) * u;
}

// Returns null only when the text as a whole is not a JSON object. Tracks, keys and events that
// fail the checks below are dropped with a warning and the rest is kept.
std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& text, const std::string& source) {
  Json j = Json::parse(text, nullptr, false);
  if (!j.is_object()) {
    LogError("animation clip {}: not a JSON object, clip not loaded", source);
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->name = source;
  clip->loop = j.value("loop", false);
  Interpolation clipInterp = Interpolation::Linear;
  if (j.contains("interpolation") && !ParseInterpolation(j["interpolation"], clipInterp))
    LogWarning("animation clip {}: unknown interpolation, using linear", source);

  float lastTime = 0;
  if (auto t = j.find("tracks"); t != j.end() && t->is_array()) {
    int index = 0;
    for (const Json& tj : *t) {
      const int ti = index++;
      if (!tj.is_object()) {
        LogWarning("animation clip {}: track {} is not an object, skipped", source, ti);
        continue;
      }
      AnimationTrack track;
      track.path = tj.value("path", std::string());
      track.interpolation = clipInterp;
      if (tj.contains("interpolation") && !ParseInterpolation(tj["interpolation"], track.interpolation))
        LogWarning("animation clip {}: track {}: unknown interpolation, using the clip's", source, ti);
      if (tj.contains("component")) {
        track.property = TrackProperty::Field;
        track.component = tj.value("component", std::string());
        track.field = tj.value("field", std::string());
        track.components = 0;  // from the first key
        if (track.component.empty() || track.field.empty()) {
          LogWarning("animation clip {}: track {} needs both 'component' and 'field', skipped", source, ti);
          continue;
        }
      } else if (!ParseProperty(tj.value("property", std::string()), track.property, track.components)) {
        LogWarning("animation clip {}: track {}: unknown property '{}', skipped", source, ti,
                   tj.value("property", std::string()));
        continue;
      }
      auto keys = tj.find("keys");
      if (keys == tj.end() || !keys->is_array()) {
        LogWarning("animation clip {}: track {} has no 'keys' list, skipped", source, ti);
        continue;
      }
      for (const Json& kj : *keys) {
        // A key is its time followed by one to four numbers: [0.5, 1, 2, 3] has size 4, so n = 3.
        const bool numeric = kj.is_array() && kj.size() >= 2 && kj.size() <= 5 &&
                             std::all_of(kj.begin(), kj.end(), [](const Json& e) { return e.is_number(); });
        const int n = numeric ? static_cast<int>(kj.size()) - 1 : -1;
        if (numeric && track.components == 0) track.components = n;
        if (!numeric || n != track.components) {
          LogWarning("animation clip {}: track {}: key {} is not [time, {} numbers], skipped", source, ti,
                     kj.dump(), track.components);
          continue;
        }
        AnimationKey key;
        key.time = kj[0].get<float>();
        for (int c = 0; c < n; ++c) key.value[c] = kj[c + 1].get<float>();
        if (track.property == TrackProperty::LocalRotation) {
          const Quaternion q = EulerToQuat(Vector3(key.value));
          key.value = Vector4(q.x, q.y, q.z, q.w);
        }
        track.keys.push_back(key);
      }
      if (track.keys.empty()) {
        LogWarning("animation clip {}: track {} has no usable keys, skipped", source, ti);
        continue;
      }
      // Stable, so keys sharing a time stay in file order, which decides the side of a jump each
      // belongs to. The hemisphere pass below compares neighbours and needs this order too.
      std::stable_sort(track.keys.begin(), track.keys.end(),
                       [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
      if (track.property == TrackProperty::LocalRotation) {
        // Only now, because the key loop compares the file's keys with three numbers.
        track.components = 4;
        // Keep neighbouring quaternions in one hemisphere so slerp takes the short way.
        for (size_t k = 1; k < track.keys.size(); ++k)
          if (glm::dot(track.keys[k].value, track.keys[k - 1].value) < 0) track.keys[k].value = -track.keys[k].value;
      }
      lastTime = std::max(lastTime, track.keys.back().time);
      clip->tracks.push_back(std::move(track));
    }
  }

  if (auto e = j.find("events"); e != j.end() && e->is_array()) {
    for (const Json& ej : *e) {
      if (!ej.is_object() || !ej.contains("time") || !ej["time"].is_number() || !ej.contains("code") ||
          !ej["code"].is_number_integer()) {
        LogWarning("animation clip {}: event {} needs a number 'time' and an integer 'code', skipped", source,
                   ej.dump());
        continue;
      }
      clip->events.push_back({ej["time"].get<float>(), ej["code"].get<int>()});
      lastTime = std::max(lastTime, clip->events.back().time);
    }
  }

  // A missing length reads as null and is derived silently from the last key or event; a clip
  // whose only key sits at 0 gets 1 s, so the length is always above zero. A given length may be
  // shorter than the last key.
  const Json len = j.value("length", Json());
  if (len.is_number() && len.get<float>() > 0) {
    clip->length = len.get<float>();
  } else {
    clip->length = lastTime > 0 ? lastTime : 1.0f;
    if (!len.is_null())
      LogWarning("animation clip {}: 'length' must be a positive number, using {} s", source, clip->length);
  }
  // Waits for the final length, since a given one can be shorter than an event's time: with length
  // 1, an event at 1.4 s moves to 1.0.
  for (AnimationEvent& ev : clip->events) {
    if (ev.time < 0 || ev.time > clip->length) {
      LogWarning("animation clip {}: event {} at {} s lies outside the clip, moved to its edge", source, ev.code,
                 ev.time);
      ev.time = std::clamp(ev.time, 0.0f, clip->length);
    }
  }
  // Sorted after clamping; events at one time, including those moved to the same edge, keep their
  // file order.
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  return clip;
}

// ---------------------------------------------------------------------------------------------

int AnimatorLayer::FindState(const std::string& n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

void AnimatorController::WarnOnce(const std::string& key, const std::string& message) const {
  // insert reports whether the key is new. Keying apart from the message silences repeats even
  // when the text varies, and passing the message as an argument keeps braces in it from being
  // read as placeholders.
  if (warned_.insert(key).second) LogWarning("{}", message);
}

// Order matters within a layer: states are read first, because the default state and the
// transitions are turned from names into indices in that list. Returns null only for text that is
// not a JSON object; without layers the controller comes back with its triggers alone.
std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text, const std::string& source) {
  Json j = Json::parse(text, nullptr, false);
  if (!j.is_object()) {
    LogError("animator controller {}: not a JSON object, controller not loaded", source);
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->name = source;
  if (auto t = j.find("triggers"); t != j.end() && t->is_array())
    for (const Json& tj : *t)
      if (tj.is_string()) c->triggers.insert(tj.get<std::string>());

  auto layers = j.find("layers");
  if (layers == j.end() || !layers->is_array() || layers->empty()) {
    LogError("animator controller {}: no 'layers' list, the animator will play nothing", source);
    return c;
  }
  for (const Json& lj : *layers) {
    if (!lj.is_object()) continue;
    AnimatorLayer layer;
    layer.name = lj.value("name", std::string("Layer") + std::to_string(c->layers.size()));
    if (auto s = lj.find("states"); s != lj.end() && s->is_array()) {
      for (const Json& sj : *s) {
        if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
          LogWarning("animator controller {}: layer '{}': a state without a name, skipped", source, layer.name);
          continue;
        }
        AnimatorState st;
        st.name = sj["name"].get<std::string>();
        if (layer.FindState(st.name) >= 0) {
          LogWarning("animator controller {}: layer '{}': state '{}' listed twice, the first is kept", source,
                     layer.name, st.name);
          continue;
        }
        const std::string clipPath = sj.value("clip", std::string());
        if (!clipPath.empty()) {
          st.clip = LoadAnimationClip(clipPath);
          if (!st.clip)
            LogWarning("animator controller {}: state '{}': clip '{}' missing, the state holds the pose", source,
                       st.name, clipPath);
        }
        st.speed = std::max(0.0f, sj.value("speed", 1.0f));
        // The state's own setting wins, then the clip's; with neither, the state does not loop.
        st.loop = sj.contains("loop") ? sj.value("loop", false) : (st.clip && st.clip->loop);
        layer.states.push_back(std::move(st));
      }
    }
    const std::string def = lj.value("defaultState", std::string());
    if (!def.empty()) {
      layer.defaultState = layer.FindState(def);
      if (layer.defaultState < 0) {
        LogWarning("animator controller {}: layer '{}': default state '{}' not found, using the first", source,
                   layer.name, def);
        layer.defaultState = 0;
      }
    }
    if (auto tr = lj.find("transitions"); tr != lj.end() && tr->is_array()) {
      for (const Json& tj : *tr) {
        if (!tj.is_object()) continue;
        AnimatorTransition t;
        const std::string from = tj.value("from", std::string("any"));
        const std::string to = tj.value("to", std::string());
        // -1 stands for any state, but FindState also returns -1 for an unknown name, so the check
        // below looks at the name again to tell the two apart.
        t.from = (from == "any" || from.empty()) ? -1 : layer.FindState(from);
        t.to = layer.FindState(to);
        if ((from != "any" && !from.empty() && t.from < 0) || t.to < 0) {
          LogWarning("animator controller {}: layer '{}': transition '{}' -> '{}' names an unknown state, skipped",
                     source, layer.name, from, to);
          continue;
        }
        t.trigger = tj.value("trigger", std::string());
        t.exitTime = tj.value("exitTime", -1.0f);
        t.duration = std::max(0.0f, tj.value("duration", 0.0f));
        t.canTransitionToSelf = tj.value("canTransitionToSelf", false);
        // A negative exit time means none is set. With no trigger either, nothing could start the
        // transition.
        if (t.trigger.empty() && t.exitTime < 0) {
          LogWarning("animator controller {}: layer '{}': transition '{}' -> '{}' has neither a trigger nor an exit "
                     "time, skipped",
                     source, layer.name, from, to);
          continue;
        }
        // A trigger used by a transition is a trigger of the controller.
        if (!t.trigger.empty()) c->triggers.insert(t.trigger);
        layer.transitions.push_back(std::move(t));
      }
    }
    c->layers.push_back(std::move(layer));
  }
  return c;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Gives one cache key per file: "/Clips/walk" and "Clips/walk.json" both become "Clips/walk.json".
// The size test keeps size() - 5 from wrapping round on short paths.
std::string AssetFile(const std::string& path) {
  std::string p = path;
  while (!p.empty() && p.front() == '/') p.erase(p.begin());
  if (p.size() < 5 || p.compare(p.size() - 5, 5, ".json") != 0) p += ".json";
  return p;
}

template <class T>
std::map<std::string, std::shared_ptr<T>>& Cache() {
  static std::map<std::string, std::shared_ptr<T>> cache;
  return cache;
}

template <class T>
std::shared_ptr<T> LoadCached(const std::string& path) {
  const std::string file = AssetFile(path);
  auto& cache = Cache<T>();
  // The entry may be null: a file that failed to parse is remembered just like a missing one.
  if (auto it = cache.find(file); it != cache.end()) return it->second;
  std::string text;
  std::shared_ptr<T> result;
  // A missing file is logged once and stays missing (cached), so it is not retried every play.
  if (Assets::ReadText(file, text)) result = T::Parse(text, file);
  else LogError("{}: file not found under {}, nothing of it will play", file, Assets::Root().string());
  cache[file] = result;
  return result;
}

}  // namespace

std::shared_ptr<AnimationClip> LoadAnimationClip(const std::string& path) { return LoadCached<AnimationClip>(path); }
std::shared_ptr<AnimatorController> LoadAnimatorController(const std::string& path) {
  return LoadCached<AnimatorController>(path);
}
// Only the cache's references go. Assets still held elsewhere live on, and a loaded controller
// keeps its old clips; later loads read the files again, including those that had been missing.
void ClearAnimationAssetCache() {
  Cache<AnimationClip>().clear();
  Cache<AnimatorController>().clear();
}

}  // namespace engine
