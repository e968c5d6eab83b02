#include <algorithm>
#include <cmath>

#include "platform/audio/audio_internal.h"
#include "platform/base/log.h"
#include "platform/time/time.h"

namespace engine::audio_detail {
namespace {

uint32_t NextMixerSerial() {
  static uint32_t serial = 0;
  return ++serial;
}

// Each voice remembers where it was at one instant (anchor) and how fast it moves since.
// Every change of speed, loop or pause re-anchors, so the position is always exact.
class NullBackend final : public AudioBackend {
 public:
  explicit NullBackend(int voices) : voices_(voices) {}
  const char* Name() const override { return "null"; }
  int VoiceCount() const override { return static_cast<int>(voices_.size()); }

  bool Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
             float offset) override {
    // Read the clock first: a clock that restarted (a new engine) clears every voice, and
    // must not clear the one being started.
    const double now = Now();
    Voice& v = voices_[voice];
    v = Voice{};
    v.length = clip->Length();
    if (v.length <= 0) return false;
    v.active = true;
    v.params = params;
    v.anchorPos = std::clamp<double>(offset, 0, v.length);
    v.anchorClock = now;
    return true;
  }
  void Stop(int voice) override { voices_[voice].active = false; }
  void SetPaused(int voice, bool paused) override {
    Voice& v = voices_[voice];
    if (!Advance(v) || v.paused == paused) return;
    v.paused = paused;
  }
  void SetParams(int voice, const VoiceParams& params) override {
    Voice& v = voices_[voice];
    if (!Advance(v)) return;
    // Looping switched off mid-pass: the sound ends at the end of this pass, so the position
    // is already within [0, length) after Advance.
    v.params = params;
  }
  void Seek(int voice, float offset) override {
    Voice& v = voices_[voice];
    if (!Advance(v)) return;
    v.anchorPos = std::clamp<double>(offset, 0, v.length);
  }
  bool IsActive(int voice) override { return Advance(voices_[voice]); }
  float Offset(int voice) override {
    Voice& v = voices_[voice];
    return Advance(v) ? static_cast<float>(v.anchorPos) : 0.0f;
  }
  void SetMasterGain(float) override {}

 private:
  struct Voice {
    bool active = false;
    bool paused = false;
    VoiceParams params;
    double length = 0;
    double anchorPos = 0;    // [Units: s] in the clip
    double anchorClock = 0;  // [Units: s] real time of the anchor
  };

  double Now() {
    const double now = Time::UnscaledTime();
    // A new engine restarts the clock at zero: what played before is gone with its sources.
    if (now < lastNow_) {
      for (Voice& v : voices_) v.active = false;
    }
    lastNow_ = now;
    return now;
  }
  // Moves the anchor to now; false when the voice is not (or no longer) active.
  bool Advance(Voice& v) {
    const double now = Now();
    if (!v.active) return false;
    if (!v.paused) {
      double pos = v.anchorPos + (now - v.anchorClock) * v.params.pitch;
      if (v.params.loop) {
        pos = std::fmod(pos, v.length);
      } else if (pos >= v.length - 1e-9) {
        v.active = false;
        return false;
      }
      v.anchorPos = pos;
    }
    v.anchorClock = now;
    return true;
  }

  std::vector<Voice> voices_;
  double lastNow_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateNullBackend(int voices) { return std::make_unique<NullBackend>(voices); }

Mixer::Mixer(std::unique_ptr<AudioBackend> backend)
    : backend_(std::move(backend)), slots_(backend_->VoiceCount()), serial_(NextMixerSerial()) {}

Mixer::~Mixer() {
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].inUse) backend_->Stop(static_cast<int>(i));
}

Mixer::Slot* Mixer::Resolve(const VoiceHandle& voice) {
  if (voice.mixer != serial_ || voice.index >= slots_.size()) return nullptr;
  Slot& s = slots_[voice.index];
  return s.inUse && s.generation == voice.generation ? &s : nullptr;
}
const Mixer::Slot* Mixer::Resolve(const VoiceHandle& voice) const {
  return const_cast<Mixer*>(this)->Resolve(voice);
}

void Mixer::Free(uint32_t index) {
  Slot& s = slots_[index];
  s.inUse = false;
  s.userPaused = s.appPaused = false;
  s.clip.reset();
  ++s.generation;
  warnedFull_ = false;
}

VoiceHandle Mixer::Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params, float offset) {
  if (!clip) return {};
  int freeIndex = -1;
  for (uint32_t i = 0; i < slots_.size() && freeIndex < 0; ++i) {
    if (slots_[i].inUse && !backend_->IsActive(static_cast<int>(i))) Free(i);
    if (!slots_[i].inUse) freeIndex = static_cast<int>(i);
  }
  if (freeIndex < 0) {
    // Warn once per spell of a full pool, not once per refused sound.
    if (!warnedFull_) {
      warnedFull_ = true;
      LogWarning("audio: all {} voices are busy; '{}' and further sounds are dropped until one ends",
                 slots_.size(), clip->Name());
    }
    return {};
  }
  VoiceParams p = params;
  p.pitch = std::clamp(p.pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch);
  p.gain = std::clamp(p.gain, 0.0f, 1.0f);
  if (!backend_->Start(freeIndex, clip, p, offset)) return {};
  Slot& s = slots_[freeIndex];
  s.inUse = true;
  s.clip = clip;
  if (appPaused_) {
    backend_->SetPaused(freeIndex, true);
    s.appPaused = true;
  }
  return VoiceHandle{serial_, static_cast<uint32_t>(freeIndex), s.generation};
}

void Mixer::Stop(VoiceHandle& voice) {
  if (Resolve(voice)) {
    backend_->Stop(static_cast<int>(voice.index));
    Free(voice.index);
  }
  voice = {};
}

void Mixer::SetPaused(const VoiceHandle& voice, bool paused) {
  Slot* s = Resolve(voice);
  if (!s) return;
  s->userPaused = paused;
  // While the application holds everything, the voice stays held whatever the game asks.
  backend_->SetPaused(static_cast<int>(voice.index), paused || s->appPaused);
}

void Mixer::SetParams(const VoiceHandle& voice, const VoiceParams& params) {
  if (!Resolve(voice)) return;
  VoiceParams p = params;
  p.pitch = std::clamp(p.pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch);
  p.gain = std::clamp(p.gain, 0.0f, 1.0f);
  backend_->SetParams(static_cast<int>(voice.index), p);
}

void Mixer::Seek(const VoiceHandle& voice, float offset) {
  if (Resolve(voice)) backend_->Seek(static_cast<int>(voice.index), offset);
}

bool Mixer::IsActive(const VoiceHandle& voice) {
  if (!Resolve(voice)) return false;
  if (backend_->IsActive(static_cast<int>(voice.index))) return true;
  Free(voice.index);
  return false;
}

bool Mixer::IsPaused(const VoiceHandle& voice) const {
  const Slot* s = Resolve(voice);
  return s && s->userPaused;
}

float Mixer::Offset(const VoiceHandle& voice) {
  return IsActive(voice) ? backend_->Offset(static_cast<int>(voice.index)) : 0.0f;
}

void Mixer::SetAppPaused(bool paused) {
  if (paused == appPaused_) return;
  appPaused_ = paused;
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.inUse) continue;
    if (paused && !s.userPaused) {
      s.appPaused = true;
      backend_->SetPaused(static_cast<int>(i), true);
    } else if (!paused && s.appPaused) {
      s.appPaused = false;
      if (!s.userPaused) backend_->SetPaused(static_cast<int>(i), false);
    }
  }
}

void Mixer::SetMasterGain(float gain) { backend_->SetMasterGain(std::clamp(gain, 0.0f, 1.0f)); }

void Mixer::Update() {
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].inUse && !backend_->IsActive(static_cast<int>(i))) Free(i);
  backend_->Update();
}

int Mixer::VoicesInUse() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.inUse; }));
}

Mixer& ActiveMixer() {
  if (AudioModule* m = AudioModule::Current()) return m->GetMixer();
  static Mixer fallback(CreateNullBackend(32));
  return fallback;
}

}  // namespace engine::audio_detail
