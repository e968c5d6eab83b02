// Audio internals: the voice pool (Mixer) and the backends it drives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace engine::audio_detail {

struct VoiceParams {
  float gain = 1;   // [Limit: 0..1]
  float pitch = 1;  // [Limit: AudioSource::kMinPitch..kMaxPitch]
  bool loop = false;
};

// One implementation per output: OpenAL, and the null twin that only keeps time. Voices are
// numbered 0..VoiceCount()-1; the mixer decides which are in use.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* Name() const = 0;
  virtual int VoiceCount() const = 0;
  // Starts `clip` on `voice` at `offset` seconds. False when the backend refuses it.
  virtual bool Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
                     float offset) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetPaused(int voice, bool paused) = 0;
  virtual void SetParams(int voice, const VoiceParams& params) = 0;
  virtual void Seek(int voice, float offset) = 0;
  // Started and not yet finished or stopped; a paused voice counts.
  virtual bool IsActive(int voice) = 0;
  // [Units: s] position in the clip, within the current pass of a loop.
  virtual float Offset(int voice) = 0;
  virtual void SetMasterGain(float gain) = 0;
  // End of frame housekeeping (dropping buffers of clips that are gone).
  virtual void Update() {}
};

// Keeps time on the frame-stepped real clock (Time::UnscaledTime), exactly as a device would
// play: position advances by pitch × real time, a non-looping sound ends at the clip's length.
std::unique_ptr<AudioBackend> CreateNullBackend(int voices);
// nullptr (with `error` set) when no device or context can be had.
std::unique_ptr<AudioBackend> CreateOpenAlBackend(const std::string& device, int voices, std::string* error);

class Mixer {
 public:
  explicit Mixer(std::unique_ptr<AudioBackend> backend);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // A free voice playing `clip`, or a null handle (warned) when the pool is full.
  VoiceHandle Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params, float offset = 0);
  void Stop(VoiceHandle& voice);
  void SetPaused(const VoiceHandle& voice, bool paused);
  void SetParams(const VoiceHandle& voice, const VoiceParams& params);
  void Seek(const VoiceHandle& voice, float offset);
  // Still sounding or paused; a finished voice is freed here and reads false from then on.
  bool IsActive(const VoiceHandle& voice);
  bool IsPaused(const VoiceHandle& voice) const;
  float Offset(const VoiceHandle& voice);

  void SetAppPaused(bool paused);
  bool AppPaused() const { return appPaused_; }
  void SetMasterGain(float gain);
  // Frees finished voices and lets the backend tidy up.
  void Update();

  const char* BackendName() const { return backend_->Name(); }
  int VoiceCount() const { return static_cast<int>(slots_.size()); }
  int VoicesInUse() const;

 private:
  struct Slot {
    uint32_t generation = 1;
    bool inUse = false;
    bool userPaused = false;
    bool appPaused = false;
    std::shared_ptr<const AudioClip> clip;  // kept alive while the voice plays it
  };
  Slot* Resolve(const VoiceHandle& voice);
  const Slot* Resolve(const VoiceHandle& voice) const;
  void Free(uint32_t index);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Slot> slots_;
  uint32_t serial_;
  bool appPaused_ = false;
  bool warnedFull_ = false;
};

// The mixer of AudioModule::Current(), else a silent null one kept for the process.
Mixer& ActiveMixer();

}  // namespace engine::audio_detail
