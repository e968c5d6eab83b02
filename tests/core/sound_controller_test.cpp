/*
 * Checks how sounds are shared out over a fixed set of audio channels and how the sound and music
 * settings affect them. The fixture builds a scene with nine effect channels, five exclusive ones
 * and one for music, and links each to the controller by name. Play calls return the channel they
 * chose, or null when refused, so tests can look at its clip, volume and playing state. Fades and
 * clip endings need time to be run.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/global_controller.h"
#include "core/register.h"
#include "core/sound_controller.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using core::GlobalController;
using core::SoundController;
using testing_support::EngineTest;

namespace {

class SoundControllerTest : public EngineTest {
 protected:
  SoundController* sound = nullptr;
  std::shared_ptr<AudioClip> beep, hum;

  // Audio components are registered as well as the core ones, since the scene text contains both
  // kinds. The two settings are static, so they are switched on here and again in TearDown.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterAudioComponents();
    core::RegisterComponents();
    GlobalController::IsSoundOn = true;
    GlobalController::IsBgmOn = true;
    // Channels as the persistent root's data gives them: one child object per channel.
    std::string objects = R"({"objects": [{"name": "Sound", "children": [)";
    std::string refs;
    // Adds one channel twice over: as a child object with an audio source, and as a reference from
    // the controller's field of the same name. Both strings end in a comma after every call, which
    // is why one character is removed from each before they are joined.
    auto add = [&](const std::string& name) {
      objects += R"({"name": ")" + name + R"(", "id": ")" + name + R"(", "components": [{"type": "AudioSource"}]},)";
      refs += R"(")" + name + R"(": "#)" + name + R"(",)";
    };
    for (int i = 1; i <= 9; ++i) add("efxSource" + std::to_string(i));
    add("ExclusiveSource");
    for (int i = 1; i <= 4; ++i) add("ExclusiveSource" + std::to_string(i));
    add("musicSource");
    objects.pop_back();
    refs.pop_back();
    objects += R"(], "components": [{"type": "SoundController", )" + refs + "}]}]}";
    LoadSceneText("Splash", objects);
    sound = SoundController::Instance();
    ASSERT_NE(sound, nullptr);
    // With 22050 samples at a rate of 22050 each clip lasts one second, which the timings in the
    // tests below rely on.
    beep = AudioClip::FromSamples("beep", 1, 22050, std::vector<int16_t>(22050, 1000));
    hum = AudioClip::FromSamples("hum", 1, 22050, std::vector<int16_t>(22050, 500));
  }
  void TearDown() override {
    GlobalController::IsSoundOn = GlobalController::IsBgmOn = true;
    EngineTest::TearDown();
  }
};

TEST_F(SoundControllerTest, SoundOffRefusesEffectsButNotMusic) {
  GlobalController::IsSoundOn = false;
  EXPECT_EQ(sound->PlaySingle(beep), nullptr);
  EXPECT_EQ(sound->PlaySingleExclusive(beep), nullptr);
  // Music is not bound to the sound setting; it has a switch of its own.
  ASSERT_NE(sound->PlayMusic(hum), nullptr);
  EXPECT_TRUE(sound->musicSource->IsPlaying());
}

TEST_F(SoundControllerTest, TheTenthOverlappingEffectReplacesTheNinthChannel) {
  std::vector<AudioSource*> used;
  for (int i = 0; i < 9; ++i) used.push_back(sound->PlaySingle(beep));
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(used[i]->IsPlaying());
  // A set drops repeats, so a size of 9 proves that each call got a different channel while the
  // earlier ones were still playing.
  EXPECT_EQ(std::set<AudioSource*>(used.begin(), used.end()).size(), 9u);
  AudioSource* tenth = sound->PlaySingle(hum);
  // With no channel free the last one is taken over: its beep is cut off and hum plays there
  // instead.
  EXPECT_EQ(tenth, sound->efxSource9.Get());
  EXPECT_EQ(tenth->Clip().asset, hum);
}

TEST_F(SoundControllerTest, VolumeFallsWithDistanceWithinItsLimits) {
  // Volume is 1 / distance kept between 0.1 and 1: distance 4 gives 0.25, 0.5 would give 2 and is
  // held at 1, and 50 would give 0.02 and is raised to 0.1.
  EXPECT_FLOAT_EQ(sound->PlaySingle(beep, 1, false, 1, 4)->Volume(), 0.25f);
  EXPECT_FLOAT_EQ(sound->PlaySingle(beep, 1, false, 1, 0.5f)->Volume(), 1.0f);
  EXPECT_FLOAT_EQ(sound->GetSoundVolumnOnDistance(50), 0.1f);
}

TEST_F(SoundControllerTest, ALoopingClipAlreadyHeldByAnExclusiveChannelIsRefused) {
  AudioSource* first = sound->PlaySingleExclusive(hum, 1, true);
  EXPECT_EQ(first, sound->ExclusiveSource.Get());
  // Refused although four exclusive channels are free, because a loop of the same clip is already
  // held by one. A different clip simply takes the next channel.
  EXPECT_EQ(sound->PlaySingleExclusive(hum, 1, true), nullptr);
  EXPECT_EQ(sound->PlaySingleExclusive(beep, 1, false), sound->ExclusiveSource1.Get()) << "the next free channel";
}

TEST_F(SoundControllerTest, MusicOffPlaysSilentlyUntilUnmuted) {
  GlobalController::IsBgmOn = false;
  AudioSource* m = sound->PlayMusic(hum, true);
  // Switched-off music runs at volume 0 instead of not starting, so unmuting only has to raise the
  // volume of a tune already under way.
  EXPECT_TRUE(m->IsPlaying());
  EXPECT_FLOAT_EQ(m->Volume(), 0);
  sound->Unmute();
  EXPECT_FLOAT_EQ(m->Volume(), 1);
}

TEST_F(SoundControllerTest, StopAndReplayMusicAndFadeToSilenceStops) {
  sound->PlayMusic(hum, true);
  sound->StopMusic();
  EXPECT_FALSE(sound->musicSource->IsPlaying());
  // Stopping remembers the clip, and that is how ReplayMusic can start it again without being
  // given one.
  EXPECT_EQ(sound->StoppedMusic(), hum);
  sound->ReplayMusic();
  EXPECT_TRUE(sound->musicSource->IsPlaying());
  sound->FadeMusic(0, 0.5f, /*revertOrigin=*/true);
  RunSeconds(0.6f);
  // At the end of a fade to 0 the music is stopped and only then is the volume expected back at 1;
  // without that the next tune would start silent.
  EXPECT_FALSE(sound->musicSource->IsPlaying());
  EXPECT_FLOAT_EQ(sound->musicSource->Volume(), 1) << "the volume goes back for the next tune";
}

TEST_F(SoundControllerTest, EffectsIgnoreTheTimeScaleAndLoopsEndWhenStopped) {
  Time::SetTimeScale(0);
  AudioSource* c = sound->PlaySingle(beep, 1, true);
  RunSeconds(0.5f);
  EXPECT_TRUE(c->IsPlaying()) << "after 0.5 s";
  // Two seconds have now passed, twice the clip's length, so only a loop can still be playing. The
  // time scale is 0 throughout, so scaled time would not have moved at all.
  RunSeconds(1.5f);
  EXPECT_TRUE(c->IsPlaying()) << "a loop keeps going";
  sound->StopLoopSound(beep);
  // Stopping a loop lets the current pass finish, which takes at most the clip's one second; 1.1 s
  // covers that.
  RunSeconds(1.1f);
  EXPECT_FALSE(c->IsPlaying()) << "the pass ends the sound";
  Time::SetTimeScale(1);
}

}  // namespace
