/*
 * Unit tests for utilities that run without an engine: seeded random draws, enum reflection, Euler
 * and quaternion conversion, and JSON records. The random generator is shared state, so both tests
 * that draw from it seed it first and don't depend on test order. The Progress record names its
 * fields once, in Fields, and serves as the subject for both writing and reading.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/base/enum_info.h"
#include "platform/base/math.h"
#include "platform/base/random.h"
#include "platform/object/json_record.h"

using namespace engine;

namespace {

SP_ENUM(Screen, None = 0, Home = 1, InGame = 2, Complete = 3)
SP_ENUM(Sparse, B = 5, A = 2, C)

TEST(Random, IntegerDrawsExcludeTheUpperEndFloatDrawsIncludeBoth) {
  Random::InitState(42);
  // With 2000 draws over three values, missing one is practically impossible, so comparing the
  // whole set catches a lost value as well as a stray 6.
  std::set<int> ints;
  for (int i = 0; i < 2000; ++i) ints.insert(Random::Range(3, 6));
  EXPECT_EQ(ints, (std::set<int>{3, 4, 5}));
  EXPECT_EQ(Random::Range(7, 7), 7) << "an empty range gives its start";
  for (int i = 0; i < 2000; ++i) {
    const float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, TheSameSeedRepeatsTheSameStream) {
  Random::InitState(7);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random::Range(0, 1000));
  Random::InitState(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 1000), first[i]);
  Random::InitState(8);
  int same = 0;
  // Unrelated streams agree on about 50/1000 = 0.05 draws, so the limit of 5 tolerates chance but
  // fails if both seeds gave the same stream, which would score 50.
  for (int i = 0; i < 50; ++i) same += Random::Range(0, 1000) == first[i];
  EXPECT_LT(same, 5);
}

TEST(EnumInfo, NamesAndValuesInAscendingOrder) {
  EXPECT_EQ(EnumCount<Screen>(), 4);
  EXPECT_EQ(EnumName(Screen::InGame), "InGame");
  // C counts on from the value before it, as in C++: A = 2, so C = 3.
  EXPECT_EQ(EnumOf<Sparse>().Values(), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(EnumOf<Sparse>().Names(), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(EnumName(static_cast<Sparse>(9)), "9");
}

TEST(EulerAngles, RoundTripAndReadBackInZeroTo360) {
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {-45, 200, 0}, {80, 359, 10}, {0, 90, 0}};
  for (const Vector3& e : cases) {
    const Quaternion q = EulerToQuat(e);
    const Vector3 back = QuatToEuler(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Several angle triples name one rotation (-45 and 315 degrees, say), so rotations are
    // compared, not angles. q and -q also turn alike, hence the absolute dot product.
    const Quaternion q2 = EulerToQuat(back);
    EXPECT_NEAR(std::fabs(glm::dot(q, q2)), 1.0f, 1e-4) << e.x << "," << e.y << "," << e.z;
  }
  // Yaw 90 turns forward (+Z) to the right (+X).
  const Vector3 f = EulerToQuat({0, 90, 0}) * vec3::forward;
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
}

struct Progress {
  int32_t Coin = 0;
  int32_t LastUnlock = -1;
  std::vector<int32_t> Skins{0};
  std::string Name = "fresh";
  float Volume = 0.1f;
  void Fields(FieldVisitor& v) {
    v("Coin", Coin);
    v("LastUnlock", LastUnlock);
    v("Skins", Skins);
    v("Name", Name);
    v("Volume", Volume);
  }
};

TEST(JsonRecord, CompactInDeclaredOrder) {
  Progress p;
  EXPECT_EQ(ToJson(p), R"({"Coin":0,"LastUnlock":-1,"Skins":[0],"Name":"fresh","Volume":0.1})");
}

TEST(JsonRecord, AbsentMembersReadAsTheEmptyValueNotTheFreshOne) {
  Progress p;
  // A missing key still overwrites its field: LastUnlock goes from -1 to 0 and Skins from {0} to
  // an empty list. The unknown key is ignored.
  ASSERT_TRUE(FromJson(R"({"Coin":12,"Unknown":true})", p));
  EXPECT_EQ(p.Coin, 12);
  EXPECT_EQ(p.LastUnlock, 0);
  EXPECT_TRUE(p.Skins.empty());
  EXPECT_EQ(p.Name, "");
}

TEST(JsonRecord, TextThatIsNotAnObjectIsRefusedAndLeavesTheRecord) {
  for (const char* bad : {"", "{", "[1,2]", "12", "{\"Coin\":"}) {
    Progress p;
    // 5 differs from both the default and the empty value, which are 0, so a partial read would
    // show.
    p.Coin = 5;
    EXPECT_FALSE(FromJson(bad, p)) << bad;
    EXPECT_EQ(p.Coin, 5);
  }
}

}  // namespace
