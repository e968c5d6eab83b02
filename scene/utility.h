// Small shared helpers: random picks from enumerations, an in-place shuffle, and a layer
// setter for whole object trees.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/enum_info.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/object/game_object.h"

namespace scene {

struct Utility {
  // The value at a uniform random position in [from, to) of T's declared values in ascending
  // order (to = -1: the number of values). With `exceptValues`, draws again until the value is
  // not listed.
  template <class T>
  static T GetRandomEnum(int from = 0, int to = -1, const std::vector<T>* exceptValues = nullptr) {
    const auto& values = engine::EnumOf<T>().Values();
    const int end = to < 0 ? static_cast<int>(values.size()) : std::min(to, static_cast<int>(values.size()));
    if (end <= from) return static_cast<T>(values.empty() ? 0 : values[std::clamp(from, 0, int(values.size()) - 1)]);
    T pick = static_cast<T>(values[engine::Random::Range(from, end)]);
    if (!exceptValues) return pick;
    // A list that excludes every value in range would loop for ever: give up after many draws.
    for (int guard = 0; guard < 10000; ++guard) {
      if (std::find(exceptValues->begin(), exceptValues->end(), pick) == exceptValues->end()) return pick;
      pick = static_cast<T>(values[engine::Random::Range(from, end)]);
    }
    engine::LogError("GetRandomEnum<{}>: every value in [{}, {}) is excluded; returning {}",
                     engine::EnumOf<T>().TypeName(), from, end, engine::EnumName(pick));
    return pick;
  }

  template <class T>
  static int GetEnumLength() {
    return engine::EnumCount<T>();
  }
};

struct Extensions {
  // Fisher-Yates from the front: for each i from 0 to count - 2, swap i with a uniform j in [i, count).
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    const int n = static_cast<int>(list.size());
    for (int i = 0; i + 1 < n; ++i) {
      const int j = engine::Random::Range(i, n);
      using std::swap;
      swap(list[i], list[j]);
    }
  }
};

struct SceneObjectExtensions {
  // Puts the object (and with includeChildren every descendant, inactive ones too) on `layer`.
  static void SetLayer(engine::GameObject* object, int layer, bool includeChildren = true) {
    if (!object) return;
    object->SetLayer(layer);
    if (!includeChildren) return;
    for (engine::Transform* child : object->transform()->Children()) SetLayer(child->gameObject(), layer, true);
  }
};

}  // namespace scene
