/*
 * Runs the same busy world twice with one seed and compares a hash of the result, so any work done
 * in a different order shows up. Each run owns its engine, steps it 600 frames and then folds
 * every live object's position and child count into the hash.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/random.h"
#include "platform/engine.h"
#include "platform/object/scene.h"
#include "platform/time/routine.h"
#include "platform/tween/tween.h"

using namespace engine;

namespace {

// Wanders by random hops with tweens, spawns and destroys children on timed calls, and
// retargets from a routine: every engine mechanism that can reorder work takes part.
class Wanderer final : public Component {
  SP_COMPONENT(Wanderer)
 public:
  void Start() override {
    StartCoroutine("CoHop", CoHop());
    Invoke("Spawn", Random::Range(0.1f, 0.5f), [this] { Spawn(); }, 0.3f);
  }
  void Update() override { transform()->Rotate({0, 90 * Time::DeltaTime(), 0}); }
  Routine CoHop() {
    for (;;) {
      const Vector3 target(Random::Range(-5.0f, 5.0f), 0, Random::Range(-5.0f, 5.0f));
      Tweens::Move(transform(), target, Random::Range(0.2f, 0.6f)).SetEase(Ease::OutQuad);
      // The wait can be shorter than the tween it follows, so a new move sometimes starts while
      // the last is still running.
      co_await WaitForSeconds{Random::Range(0.3f, 0.8f)};
    }
  }
  void Spawn() {
    GameObject* child = GameObject::Create("spark", transform());
    child->transform()->SetLocalPosition({Random::Range(-1.0f, 1.0f), 1, 0});
    Destroy(child, Random::Range(0.2f, 1.0f));
  }
};

uint64_t HashRun(uint64_t seed) {
  Engine engine(EngineConfig{.seed = seed});
  for (int i = 0; i < 20; ++i) GameObject::Create("w")->AddComponent<Wanderer>();
  for (int f = 0; f < 600; ++f) engine.Step();
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Each byte is folded into the running value, so the order in which objects are visited
    // matters too.
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  ForEachLiveObject([&](GameObject* go) {
    const Vector3 p = go->transform()->Position();
    // Hashes the raw bytes of the floats, so positions must match to the last bit.
    mix(&p, sizeof p);
    const int children = go->transform()->ChildCount();
    mix(&children, sizeof children);
    return true;
  });
  return h;
}

TEST(Determinism, TheSameSeedGivesTheSameWorldAfterTenSeconds) {
  const uint64_t a = HashRun(1234);
  EXPECT_EQ(a, HashRun(1234));
  // Guards against a hash that ignores the world: another seed must give another value.
  EXPECT_NE(a, HashRun(1235));
}

}  // namespace
