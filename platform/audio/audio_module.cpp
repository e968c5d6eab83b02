/*
 * Wraps the mixer in an engine module and tracks which module and which listener are in charge.
 * Two process-wide lists hold plain pointers to the live modules and the enabled listeners; the
 * last entry of each wins, and removing it hands the role back to the one before. EndFrame passes
 * the active listener's volume to the mixer, then has it free finished voices.
 */
#include <algorithm>

#include "platform/audio/audio_internal.h"
#include "platform/base/log.h"

namespace engine {
namespace {

std::vector<AudioModule*>& LiveModules() {
  static std::vector<AudioModule*> modules;
  return modules;
}

std::vector<AudioListener*>& EnabledListeners() {
  static std::vector<AudioListener*> listeners;
  return listeners;
}

// The pool size is forced into 1..256, so 0 gives one voice. Headless returns before a device is
// tried, hence without the warning.
std::unique_ptr<audio_detail::AudioBackend> MakeBackend(const AudioConfig& config) {
  const int voices = std::clamp(config.voices, 1, 256);
  if (config.headless) return audio_detail::CreateNullBackend(voices);
  std::string error;
  if (auto al = audio_detail::CreateOpenAlBackend(config.device, voices, &error)) return al;
  LogWarning("audio: {}; sound runs silent (null backend)", error);
  return audio_detail::CreateNullBackend(voices);
}

}  // namespace

AudioModule::AudioModule(const AudioConfig& config)
    : mixer_(std::make_unique<audio_detail::Mixer>(MakeBackend(config))) {
  LiveModules().push_back(this);
}

AudioModule::~AudioModule() {
  auto& live = LiveModules();
  // Erases by value because modules may die in any order. This runs before mixer_ is destroyed, so
  // Current() has stopped returning this module by then.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

AudioModule* AudioModule::Current() {
  auto& live = LiveModules();
  return live.empty() ? nullptr : live.back();
}

void AudioModule::EndFrame() {
  const AudioListener* listener = AudioListener::Active();
  mixer_->SetMasterGain(listener ? listener->Volume : 1.0f);
  mixer_->Update();
}

void AudioModule::SetPaused(bool paused) { mixer_->SetAppPaused(paused); }
bool AudioModule::IsPaused() const { return mixer_->AppPaused(); }
const char* AudioModule::BackendName() const { return mixer_->BackendName(); }
int AudioModule::VoiceCount() const { return mixer_->VoiceCount(); }
int AudioModule::VoicesInUse() const { return mixer_->VoicesInUse(); }

std::unique_ptr<AudioModule> CreateAudioModule(bool headless) {
  AudioConfig config;
  config.headless = headless;
  return std::make_unique<AudioModule>(config);
}

void AudioListener::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("volume", Volume);
}

void AudioListener::OnEnable() { EnabledListeners().push_back(this); }

// Keeps a dangling pointer out of the list when OnDisable was not called; after an earlier
// OnDisable the erase finds nothing.
AudioListener::~AudioListener() { OnDisable(); }

void AudioListener::OnDisable() {
  auto& l = EnabledListeners();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

AudioListener* AudioListener::Active() {
  auto& l = EnabledListeners();
  return l.empty() ? nullptr : l.back();
}

void RegisterAudioComponents() {
  ComponentRegistry::Register<AudioSource>();
  ComponentRegistry::Register<AudioListener>();
  AssetLoader<AudioClip>::load = [](const std::string& path) { return AudioClip::Load(path); };
}

}  // namespace engine
