// The committed sounds (made by tools/synth) as the game loads them: present, decodable, at a
// sane level, without DC, clicks at the edges or a seam where a music loop wraps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/object/scene.h"

using namespace engine;

namespace {

struct Expected {
  const char* name;
  bool loop;
};
const Expected kSounds[] = {
    {"jump", false},        {"land", false},        {"glass_break", false}, {"crack", false},
    {"shot", false},        {"hit", false},         {"pop", false},         {"coin", false},
    {"button_click", false}, {"tick", false},       {"whistle", false},     {"chant", false},
    {"win", false},         {"lose", false},        {"laughter", false},    {"confetti", false},
    {"cash_drop", false},   {"menu_loop", true},    {"game_loop_1", true},  {"game_loop_2", true},
    {"tension_loop", true},
};

TEST(GeneratedSounds, EveryClipDecodesAtAroundMinus3DbfsWithoutDcOrClicks) {
  const auto oldRoot = Assets::Root();
  Assets::SetRoot(std::filesystem::path(SP_SOURCE_DIR) / "assets");
  AudioClip::ClearCache();
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.name);
    auto clip = AudioClip::Load(e.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), 22050);
    if (e.loop) {
      EXPECT_GE(clip->Length(), 8.0f);
      EXPECT_LE(clip->Length(), 16.0f);
    } else {
      EXPECT_GT(clip->Length(), 0.02f);
      EXPECT_LE(clip->Length(), 4.0f);
    }
    const auto& s = clip->Samples();
    double peak = 0, sum = 0;
    for (int16_t v : s) {
      peak = std::max(peak, std::abs(v / 32768.0));
      sum += v / 32768.0;
    }
    EXPECT_LT(peak, 1.0);  // no sample at full scale: nothing clipped
    const double peakDb = 20 * std::log10(peak);
    EXPECT_NEAR(peakDb, -3.0, 1.0);
    EXPECT_NEAR(sum / static_cast<double>(s.size()), 0.0, 0.002);

    std::vector<double> jumps;
    for (size_t i = 1; i < s.size(); ++i) jumps.push_back(std::abs(s[i] - s[i - 1]) / 32768.0);
    std::sort(jumps.begin(), jumps.end());
    const double wrap = std::abs(s.front() - s.back()) / 32768.0;
    if (e.loop) {
      // Where the loop wraps, the wave moves like a typical sample step. Notes cut off at the
      // end instead of ringing into the start make this step several times the median.
      EXPECT_LE(wrap, 2 * jumps[jumps.size() / 2]);
    } else {
      // Effects start and end in silence, so starting or cutting one never clicks.
      EXPECT_LT(std::abs(s.front() / 32768.0), 0.01);
      EXPECT_LT(std::abs(s.back() / 32768.0), 0.01);
    }
  }
  AudioClip::ClearCache();
  Assets::SetRoot(oldRoot);
}

}  // namespace
