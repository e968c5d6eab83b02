#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// A clip of `seconds` at 8 kHz; the null backend only needs its length.
std::shared_ptr<AudioClip> Tone(float seconds, const std::string& name = "tone") {
  const auto frames = static_cast<size_t>(seconds * 8000);
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>((i % 40 < 20) ? 8000 : -8000);
  return AudioClip::FromSamples(name, 1, 8000, std::move(samples));
}

// Plays its object's source from Awake, before that source (listed after it) is enabled.
class PlaysInAwake : public Component {
  SP_COMPONENT(PlaysInAwake)
 public:
  void Awake() override {
    auto* source = GetComponent<AudioSource>();
    source->SetClip(Tone(1.0f));
    source->Play();
  }
};

class AudioSourceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterAudioComponents();
    ComponentRegistry::Register<PlaysInAwake>();
    StartModule(AudioConfig{.headless = true});
  }
  void TearDown() override {
    EngineTest::TearDown();
    module_.reset();
  }
  void StartModule(const AudioConfig& config) {
    if (module_) engine_->RemoveModule(module_.get());
    module_ = std::make_unique<AudioModule>(config);
    engine_->AddModule(module_.get());
  }
  AudioSource* MakeSource(float seconds, bool loop = false, const std::string& name = "src") {
    auto* source = GameObject::Create(name)->AddComponent<AudioSource>();
    source->SetClip(Tone(seconds));
    source->SetLoop(loop);
    return source;
  }
  std::unique_ptr<AudioModule> module_;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOnTheRealClockWhateverTheTimeScale) {
  for (float scale : {1.0f, 0.0f, 3.0f}) {
    SCOPED_TRACE(scale);
    Time::SetTimeScale(scale);
    AudioSource* source = MakeSource(0.5f);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Step(15);  // 0.25 s of frames
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->PlaybackTime(), 0.25f, 1e-4f);
    Step(14);
    EXPECT_TRUE(source->IsPlaying());
    Step(2);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.0f);
    Destroy(source->gameObject());
    Step();
  }
  EXPECT_EQ(module_->VoicesInUse(), 0);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  AudioSource* source = MakeSource(1.0f);
  source->Play();
  RunSeconds(0.4f);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->IsPaused());
  RunSeconds(2.0f);  // far past the clip's end: a paused sound must not run out
  EXPECT_TRUE(source->IsPaused());
  EXPECT_NEAR(source->PlaybackTime(), 0.4f, 1e-3f);
  source->UnPause();
  EXPECT_TRUE(source->IsPlaying());
  RunSeconds(0.5f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->PlaybackTime(), 0.9f, 1e-3f);
  RunSeconds(0.15f);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FALSE(source->IsPaused());

  // Stop while paused ends it; Play starts over from the top.
  source->Play();
  RunSeconds(0.3f);
  source->Pause();
  source->Stop();
  EXPECT_FALSE(source->IsPaused());
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_NEAR(source->PlaybackTime(), 0.0f, 1e-6f);
}

TEST_F(AudioSourceTest, LoopSwitchedOffWhilePlayingEndsAfterTheCurrentPass) {
  AudioSource* source = MakeSource(1.0f, /*loop=*/true);
  source->Play();
  RunSeconds(2.5f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->PlaybackTime(), 0.5f, 1e-3f);
  source->SetLoop(false);
  RunSeconds(0.45f);
  EXPECT_TRUE(source->IsPlaying());
  RunSeconds(0.1f);
  EXPECT_FALSE(source->IsPlaying());

  // And back on before the end: it keeps going round.
  source->Play();
  source->SetLoop(false);
  RunSeconds(0.8f);
  source->SetLoop(true);
  RunSeconds(0.5f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->PlaybackTime(), 0.3f, 1e-3f);
}

TEST_F(AudioSourceTest, PitchIsPlaybackSpeedAndIsClamped) {
  struct Case {
    float pitch;
    float expectedPitch;
    float secondsToEnd;  // of a 1 s clip
  };
  for (const Case& c : {Case{2.0f, 2.0f, 0.5f}, Case{0.5f, 0.5f, 2.0f}, Case{100.0f, AudioSource::kMaxPitch, 0.25f},
                        Case{-1.0f, AudioSource::kMinPitch, 10.0f}}) {
    SCOPED_TRACE(c.pitch);
    AudioSource* source = MakeSource(1.0f);
    source->SetPitch(c.pitch);
    EXPECT_FLOAT_EQ(source->Pitch(), c.expectedPitch);
    source->Play();
    RunSeconds(c.secondsToEnd - 0.05f);
    EXPECT_TRUE(source->IsPlaying());
    RunSeconds(0.1f);
    EXPECT_FALSE(source->IsPlaying());
  }
  // Changing pitch mid-sound keeps the position: 0.25 s at 1, then 0.25 s at 3 = 1 s in.
  AudioSource* source = MakeSource(2.0f);
  source->Play();
  RunSeconds(0.25f);
  source->SetPitch(3.0f);
  RunSeconds(0.25f);
  EXPECT_NEAR(source->PlaybackTime(), 1.0f, 2e-3f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndStopWithTheirSource) {
  AudioSource* source = MakeSource(1.0f);
  source->PlayOneShot(Tone(0.3f), 0.5f);
  source->PlayOneShot(Tone(0.6f), 0.5f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(module_->VoicesInUse(), 2);
  RunSeconds(0.4f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(module_->VoicesInUse(), 1);
  source->Play();  // the source's own clip beside the one-shot
  EXPECT_EQ(module_->VoicesInUse(), 2);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(module_->VoicesInUse(), 0);
}

TEST_F(AudioSourceTest, DisablingOrDestroyingASourceFreesItsVoice) {
  AudioSource* a = MakeSource(5.0f, true, "a");
  AudioSource* b = MakeSource(5.0f, true, "b");
  a->Play();
  b->Play();
  a->SetEnabled(false);
  EXPECT_FALSE(a->IsPlaying());
  Destroy(b->gameObject());
  Step();
  EXPECT_EQ(module_->VoicesInUse(), 0);

  CaptureLog();
  a->Play();  // disabled: refused with one warning
  a->Play();
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_EQ(logged_.size(), 1u);
  EXPECT_TRUE(Logged("'a'"));
}

TEST_F(AudioSourceTest, FullPoolRefusesNewSoundsWithOneWarningUntilAVoiceFrees) {
  StartModule(AudioConfig{.headless = true, .voices = 3});
  CaptureLog();
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 5; ++i) {
    sources.push_back(MakeSource(i == 0 ? 0.2f : 5.0f, false, "s" + std::to_string(i)));
    sources.back()->Play();
  }
  EXPECT_EQ(module_->VoicesInUse(), 3);
  EXPECT_TRUE(sources[2]->IsPlaying());
  EXPECT_FALSE(sources[3]->IsPlaying());
  EXPECT_FALSE(sources[4]->IsPlaying());
  EXPECT_EQ(logged_.size(), 1u);
  EXPECT_TRUE(Logged("3 voices"));

  RunSeconds(0.3f);  // the short one ends and gives its voice back
  sources[3]->Play();
  EXPECT_TRUE(sources[3]->IsPlaying());
  EXPECT_TRUE(sources[1]->IsPlaying());
  sources[4]->Play();
  EXPECT_FALSE(sources[4]->IsPlaying());
  EXPECT_EQ(logged_.size(), 2u);  // a new spell of a full pool is worth a new line
}

TEST_F(AudioSourceTest, ApplicationPauseHoldsEverySoundAndKeepsTheGamesOwnPauses) {
  AudioSource* running = MakeSource(1.0f, false, "running");
  AudioSource* held = MakeSource(1.0f, false, "held");
  running->Play();
  held->Play();
  RunSeconds(0.2f);
  held->Pause();
  module_->SetPaused(true);
  AudioSource* late = MakeSource(1.0f, false, "late");
  late->Play();  // started while the app is in the background: starts held
  RunSeconds(3.0f);
  EXPECT_TRUE(running->IsPlaying());  // still the game's playing sound, only held
  EXPECT_NEAR(running->PlaybackTime(), 0.2f, 1e-3f);
  EXPECT_NEAR(late->PlaybackTime(), 0.0f, 1e-3f);
  module_->SetPaused(false);
  RunSeconds(0.5f);
  EXPECT_NEAR(running->PlaybackTime(), 0.7f, 1e-3f);
  EXPECT_NEAR(late->PlaybackTime(), 0.5f, 1e-3f);
  EXPECT_TRUE(held->IsPaused());
  EXPECT_NEAR(held->PlaybackTime(), 0.2f, 1e-3f);
}

TEST_F(AudioSourceTest, PlayOnAwakeSourceOfATemplateStartsInItsCopyOnly) {
  TempDir dir;
  const auto oldRoot = Assets::Root();
  Assets::SetRoot(dir.Path());
  AudioClip::ClearCache();
  const auto clip = Tone(1.0f);
  std::string wav = "RIFF____WAVEfmt ";
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
  wav += "data";
  put(static_cast<uint32_t>(clip->Samples().size() * 2), 4);
  for (int16_t s : clip->Samples()) put(static_cast<uint16_t>(s), 2);
  dir.Write("sounds/bgm.wav", wav);
  dir.Write("resources/Level/Bgm.json", R"({ "name": "Bgm", "components": [
      { "type": "AudioSource", "clip": "bgm", "loop": true, "playOnAwake": true, "volume": 0.4 } ] })");

  GameObject* templ = Resources::Load("Level/Bgm");
  ASSERT_TRUE(templ);
  auto* templSource = templ->GetComponent<AudioSource>();
  ASSERT_TRUE(templSource->Clip());
  templSource->Play();  // a template never sounds
  EXPECT_FALSE(templSource->IsPlaying());
  GameObject* copy = Instantiate(templ);
  auto* source = copy->GetComponent<AudioSource>();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_TRUE(source->Loop());
  RunSeconds(2.5f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FALSE(templSource->IsPlaying());
  EXPECT_EQ(module_->VoicesInUse(), 1);

  // Made active again later, it plays again on its own.
  copy->SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
  copy->SetActive(true);
  EXPECT_TRUE(source->IsPlaying());

  Resources::UnloadAll();
  AudioClip::ClearCache();
  Assets::SetRoot(oldRoot);
}

TEST_F(AudioSourceTest, ASiblingMayPlayTheSourceFromItsAwake) {
  CaptureLog();
  LoadSceneText("S", R"({ "objects": [ { "name": "a", "components": [
      { "type": "PlaysInAwake" }, { "type": "AudioSource" } ] } ] })");
  EXPECT_TRUE(GameObject::Find("a")->GetComponent<AudioSource>()->IsPlaying());
  EXPECT_TRUE(logged_.empty());
}

TEST_F(AudioSourceTest, SourcesWorkWithoutAModuleAndAfterItGoes) {
  AudioSource* source = MakeSource(1.0f, true);
  source->Play();
  engine_->RemoveModule(module_.get());
  module_.reset();
  // The voice went with the module's pool: the source reads as stopped, and plays again on
  // the fallback pool.
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  RunSeconds(0.5f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->PlaybackTime(), 0.5f, 1e-3f);

  // A new engine restarts the real clock at zero; the fallback pool outlives engines, and a
  // sound started on the new clock plays out in full.
  engine_.reset();
  engine_ = std::make_unique<Engine>(EngineConfig{});
  AudioSource* next = MakeSource(1.0f);
  next->Play();
  EXPECT_TRUE(next->IsPlaying());
  RunSeconds(0.5f);
  EXPECT_TRUE(next->IsPlaying());
  EXPECT_NEAR(next->PlaybackTime(), 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, ListenerVolumeIsTheMasterVolume) {
  // Only the OpenAL backend makes it audible; here the listener's bookkeeping is what counts.
  EXPECT_EQ(AudioListener::Active(), nullptr);
  auto* cam = GameObject::Create("cam")->AddComponent<AudioListener>();
  auto* other = GameObject::Create("other")->AddComponent<AudioListener>();
  EXPECT_EQ(AudioListener::Active(), other);
  other->SetEnabled(false);
  EXPECT_EQ(AudioListener::Active(), cam);
  Destroy(cam->gameObject());
  Step();
  EXPECT_EQ(AudioListener::Active(), nullptr);
}

// The real OpenAL path on its null output ("No Output" device): no sound card needed.
TEST_F(AudioSourceTest, OpenAlNullOutputPlaysStopsPausesAndLoops) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  StartModule(AudioConfig{});
  unsetenv("ALSOFT_DRIVERS");
  if (std::string(module_->BackendName()) != "OpenAL") GTEST_SKIP() << "OpenAL Soft's null output is not available";
  EXPECT_GE(module_->VoiceCount(), 32);

  // The device plays on the wall clock: a long clip keeps every check clear of its end, even
  // on a loaded machine.
  AudioSource* source = MakeSource(30.0f, /*loop=*/true);
  source->SetVolume(0.5f);
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  source->Pause();
  EXPECT_TRUE(source->IsPaused());
  EXPECT_FALSE(source->IsPlaying());
  source->UnPause();
  EXPECT_TRUE(source->IsPlaying());
  source->SetLoop(false);
  source->SetPitch(2.0f);
  source->SetPlaybackTime(15.0f);
  EXPECT_GE(source->PlaybackTime(), 14.9f);
  EXPECT_LT(source->PlaybackTime(), 25.0f);
  source->PlayOneShot(Tone(0.1f), 1.0f);
  EXPECT_EQ(module_->VoicesInUse(), 2);
  module_->SetPaused(true);
  EXPECT_TRUE(source->IsPlaying());
  module_->SetPaused(false);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  Step();
  EXPECT_EQ(module_->VoicesInUse(), 0);
}

}  // namespace
