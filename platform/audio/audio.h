// Audio: sound clips, sources that play them, a listener that sets the master volume, and the
// module that owns the output device.
//
// Clips are shared, read-only assets decoded in full on load (16-bit PCM WAV or Ogg Vorbis)
// from assets/sounds/<name>.wav|.ogg; a data file's "clip" field names them ("jump" or
// "jump.ogg"). A file that is missing or cannot be decoded is logged once and loads as none.
//
// Sources are plain 2D channels: no spatialisation and no distance model (the game scales
// volumes by distance itself). They play on the real clock, so the time scale never slows,
// pauses or mutes them. Each playing sound (a source's clip, each of its one-shots) takes one
// voice of a fixed pool (AudioConfig::voices, 32 by default); when all are busy the new sound
// is refused with a warning, and nothing else changes. A source keeps its voice only while it
// plays or is paused, so idle sources cost nothing.
//
// The module owns the OpenAL device and context, one AL source per voice and one AL buffer per
// clip in use. Headless, or when no device opens, the same code runs on a null backend that
// only keeps time: isPlaying, time and the end of a non-looping clip follow the (frame-stepped)
// real clock exactly, so game logic and tests behave as with a device. Without any module,
// sources fall back to a silent null backend of their own.
//
// Frame: sources act inside the calls that change them (Play, Stop, SetLoop...). The module's
// EndFrame frees the voices of finished sounds, drops AL buffers of clips nobody holds and
// applies the listener's volume.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/object/component.h"
#include "platform/object/fields.h"

namespace engine {

class AudioClip {
 public:
  // Decodes a whole WAV (PCM 16-bit, mono or stereo) or Ogg Vorbis file held in memory; the
  // kind is told by its first bytes. nullptr, with the reason in `error`, when it cannot.
  static std::shared_ptr<AudioClip> Decode(const std::string& name, const uint8_t* data, size_t size,
                                           std::string* error = nullptr);
  // A clip from interleaved samples (procedural sounds, tests). Asserts on a bad layout.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int frequency,
                                                std::vector<int16_t> samples);
  // The clip at assets/sounds/<path>; without an extension ".wav" is tried, then ".ogg".
  // Loaded once and cached by path. nullptr when missing or undecodable, logged once per path.
  static std::shared_ptr<AudioClip> Load(const std::string& path);
  // Forgets the cached clips and the paths already reported (tests, asset reloads).
  static void ClearCache();

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }  // [Units: Hz]
  int64_t SampleFrames() const { return channels_ ? static_cast<int64_t>(samples_.size()) / channels_ : 0; }
  float Length() const { return frequency_ ? static_cast<float>(SampleFrames()) / frequency_ : 0.0f; }  // [Units: s]
  const std::vector<int16_t>& Samples() const { return samples_; }  // interleaved

 private:
  std::string name_;
  int channels_ = 0;
  int frequency_ = 0;
  std::vector<int16_t> samples_;
};

namespace audio_detail {
// A voice of the active mixer: slot index plus generation, and the mixer it came from, so a
// handle kept across a module's restart reads as stopped.
struct VoiceHandle {
  uint32_t mixer = 0;  // 0: none
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsNull() const { return mixer == 0; }
};
}  // namespace audio_detail

// A sound channel on an object. Volume, pitch, loop and mute apply at once to what is playing.
class AudioSource final : public Component {
  SP_COMPONENT(AudioSource)
 public:
  static constexpr float kMinPitch = 0.1f;
  static constexpr float kMaxPitch = 4.0f;

  ~AudioSource() override;
  void Fields(FieldVisitor& v) override;
  static void Methods(MethodTable<AudioSource>& m);
  // Brings volume and pitch read from data into their limits (warned).
  void Awake() override;
  // playOnAwake sources start when they become active and enabled (creation included);
  // disabling a source stops it.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  const AssetRef<AudioClip>& Clip() const { return clip_; }
  // A different clip stops what the source plays.
  void SetClip(const AssetRef<AudioClip>& clip);
  void SetClip(std::shared_ptr<AudioClip> clip);
  float Volume() const { return volume_; }  // [Limit: 0..1]
  void SetVolume(float volume);
  float Pitch() const { return pitch_; }  // [Limit: kMinPitch..kMaxPitch] playback speed
  void SetPitch(float pitch);
  bool Loop() const { return loop_; }
  // Switching looping off while playing lets the current pass end the sound.
  void SetLoop(bool loop);
  bool Mute() const { return mute_; }
  void SetMute(bool mute);
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

  // Plays the clip from its start (restarting it when it already plays).
  void Play();
  // Plays `clip` once beside whatever the source plays, at Volume() × volumeScale, with the
  // source's pitch. Stop, Pause and UnPause act on one-shots too.
  void PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale = 1.0f);
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  void Stop();
  void Pause();
  void UnPause();
  // The clip or a one-shot is sounding (not paused, not finished).
  bool IsPlaying() const;
  bool IsPaused() const;
  // Position in the clip, within the current pass of a loop; 0 when stopped. [Units: s]
  float PlaybackTime() const;
  void SetPlaybackTime(float seconds);

 private:
  struct OneShot {
    audio_detail::VoiceHandle voice;
    float volumeScale = 1;
  };
  float Gain(float scale = 1.0f) const;
  void ApplyParams();
  void PruneOneShots() const;
  bool Playable(const char* operation);

  AssetRef<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnAwake_ = false;
  bool mute_ = false;
  bool paused_ = false;
  bool warnedNoClip_ = false;
  bool warnedInactive_ = false;
  audio_detail::VoiceHandle voice_;
  mutable std::vector<OneShot> oneShots_;
};

// The ears of the scene, usually on the game camera. Volume is the master volume of all
// sound; with no enabled listener the master volume is 1.
class AudioListener final : public Component {
  SP_COMPONENT(AudioListener)
 public:
  float Volume = 1;  // [Limit: 0..1]
  ~AudioListener() override;
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  // The most recently enabled listener, or nullptr.
  static AudioListener* Active();
};

struct AudioConfig {
  bool headless = false;  // true: the null backend, no device is opened
  int voices = 32;        // [Limit: 1..256] the voice pool
  std::string device;     // empty: the default output device
};

namespace audio_detail {
class Mixer;
}

class AudioModule final : public EngineModule {
 public:
  explicit AudioModule(const AudioConfig& config = {});
  ~AudioModule() override;
  AudioModule(const AudioModule&) = delete;
  AudioModule& operator=(const AudioModule&) = delete;

  void EndFrame() override;
  // Holds every sound (the application lost focus or went to the background) and resumes
  // them where they were. Sounds started while held start held.
  void SetPaused(bool paused);
  bool IsPaused() const;
  // "OpenAL" or "null".
  const char* BackendName() const;
  int VoiceCount() const;
  int VoicesInUse() const;

  // The module sources play through: the most recently created one still alive.
  static AudioModule* Current();
  audio_detail::Mixer& GetMixer() { return *mixer_; }

 private:
  std::unique_ptr<audio_detail::Mixer> mixer_;
};

// The app's module: OpenAL on the default device, or the null backend when headless or when
// no device opens (logged once).
std::unique_ptr<AudioModule> CreateAudioModule(bool headless);

// Registers AudioSource and AudioListener for data files and the AudioClip asset loader.
void RegisterAudioComponents();

}  // namespace engine
