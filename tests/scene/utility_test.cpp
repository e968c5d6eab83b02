/*
 * Checks the random, range, shuffle and layer helpers. Tests that draw random numbers seed the
 * engine's shared generator first, so that each run repeats the same sequence. Coverage is shown
 * by collecting many draws in a set and comparing it with the exact set expected. Only the layer
 * test needs the engine fixture, because it builds game objects.
 */
#include <gtest/gtest.h>

#include <set>

#include "scene/ranged.h"
#include "scene/utility.h"
#include "tests/support/engine_fixture.h"

using namespace scene;
using testing_support::EngineTest;

namespace {

// The values are deliberately not 0, 1, 2 and so on. A picker that returned an index instead of
// the declared value would give 0 for Single, and 3 or 4 for Kind where 7 and 8 are expected.
SP_ENUM(Single, Only = 4)
SP_ENUM(Kind, CameraMan, CameraMan1, CameraMan2, KrovelHead1 = 7, KrovelSpider1)

TEST(Ranged, RintPicksEveryValueOfItsRangeAndNeverBeyond) {
  engine::Random::InitState(3);
  Ranged::rint r(3, 5);
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) seen.insert(r.RandomValue());
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
  EXPECT_EQ(Ranged::rfloat(2, 2).RandomValue(), 2.0f);
}

TEST(Ranged, ValueIsClampedOnReadAndOnWrite) {
  Ranged::rint r(0, 5);
  r.value = 9;
  EXPECT_EQ(r.Value(), 5);
  EXPECT_TRUE(r.IsMax());
  EXPECT_FLOAT_EQ(r.Percent(), 1.0f);
  r.SetValue(-3);
  EXPECT_EQ(r.value, 0) << "a write stores the clamped value";
  EXPECT_TRUE(r.IsMin());
  Ranged::rint wide(2, 8);
  // Percent divides by Max: 4 / 8 = 0.5. Measured over the width it would be (4 - 2) / (8 - 2),
  // about 0.33.
  wide.SetValue(4);
  EXPECT_FLOAT_EQ(wide.Percent(), 0.5f) << "over Max, not over the width";
  Ranged::rfloat f(1, 2);
  f.value = 7;
  EXPECT_FLOAT_EQ(f.Value(), 2);
}

TEST(Utility, RandomEnumCoversEveryDeclaredValueAndHonoursExclusions) {
  engine::Random::InitState(11);
  EXPECT_EQ(Utility::GetRandomEnum<Single>(), Single::Only);
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) seen.insert(static_cast<int>(Utility::GetRandomEnum<Kind>()));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 7, 8}));
  const std::vector<Kind> except{Kind::CameraMan, Kind::KrovelHead1};
  for (int i = 0; i < 200; ++i) {
    const Kind k = Utility::GetRandomEnum<Kind>(0, -1, &except);
    ASSERT_NE(k, Kind::CameraMan);
    ASSERT_NE(k, Kind::KrovelHead1);
  }
  EXPECT_EQ(Utility::GetEnumLength<Kind>(), 5);
}

TEST(Extensions, ShuffleIsFisherYatesFromTheFront) {
  // Replays the documented draws with the same seed and compares.
  std::vector<int> list{1, 2, 3, 4, 5, 6};
  engine::Random::InitState(5);
  Extensions::Shuffle(list);
  std::vector<int> expect{1, 2, 3, 4, 5, 6};
  engine::Random::InitState(5);
  // Each position i from 0 to 4 swaps with a draw from i up to 5, the upper bound 6 being
  // exclusive. The last position has nothing left to swap with, so six items take five draws.
  for (int i = 0; i + 1 < 6; ++i) std::swap(expect[i], expect[engine::Random::Range(i, 6)]);
  EXPECT_EQ(list, expect);

  // Lists of 0 or 1 item draw nothing.
  engine::Random::InitState(9);
  std::vector<int> one{42}, none;
  Extensions::Shuffle(one);
  Extensions::Shuffle(none);
  // This draw equals the first one after reseeding only if the two shuffles above left the
  // generator untouched.
  const int next = engine::Random::Range(0, 1000000);
  engine::Random::InitState(9);
  EXPECT_EQ(next, engine::Random::Range(0, 1000000));
  EXPECT_EQ(one, std::vector<int>{42});
}

class SetLayerTest : public EngineTest {};

TEST_F(SetLayerTest, ReachesInactiveDescendantsOnlyWhenAsked) {
  auto* root = engine::GameObject::Create("root");
  auto* child = engine::GameObject::Create("child", root->transform());
  auto* grandchild = engine::GameObject::Create("grandchild", child->transform());
  child->SetActive(false);
  SceneObjectExtensions::SetLayer(root, 12, false);
  EXPECT_EQ(root->Layer(), 12);
  EXPECT_EQ(child->Layer(), 0);
  // The grandchild is reached through its inactive parent, so the walk must not stop at an
  // inactive object.
  SceneObjectExtensions::SetLayer(root, 9, true);
  EXPECT_EQ(grandchild->Layer(), 9);
  SceneObjectExtensions::SetLayer(nullptr, 3, true);  // absent object: nothing happens
}

}  // namespace
