/*
 * Turns a source's settings into voices of the active mixer. The source keeps one handle for its
 * clip and a list of handles for its one-shots. The mixer is looked up again in each call, and it
 * ignores a handle that belongs to another mixer or to a sound that has ended. Setters store their
 * value and push it through ApplyParams to whatever is sounding, while a single paused_ flag
 * stands for the clip and the one-shots together.
 */
#include <algorithm>

#include "platform/audio/audio_internal.h"
#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/scene.h"

namespace engine {

using audio_detail::ActiveMixer;
using audio_detail::VoiceParams;

AudioSource::~AudioSource() {
  // Components of templates never get OnDestroy; their voices (none) and live ones alike go here.
  Stop();
}

void AudioSource::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("clip", clip_);
  v("volume", volume_);
  v("pitch", pitch_);
  v("loop", loop_);
  v("playOnAwake", playOnAwake_);
  v("mute", mute_);
}

void AudioSource::Methods(MethodTable<AudioSource>& m) {
  m.Add("Play", &AudioSource::Play);
  m.Add("Stop", &AudioSource::Stop);
  m.Add("Pause", &AudioSource::Pause);
  m.Add("UnPause", &AudioSource::UnPause);
  m.Add("SetVolume", &AudioSource::SetVolume);
  m.Add("SetPitch", &AudioSource::SetPitch);
  m.Add("SetLoop", &AudioSource::SetLoop);
  m.Add("SetMute", &AudioSource::SetMute);
}

void AudioSource::Awake() {
  // Values read through Fields go straight into the members, past the clamping in SetVolume and
  // SetPitch.
  const float volume = std::clamp(volume_, 0.0f, 1.0f), pitch = std::clamp(pitch_, kMinPitch, kMaxPitch);
  if (volume != volume_ || pitch != pitch_) {
    LogWarning("audio source on '{}': volume {} / pitch {} out of range (0..1 / {}..{}); using {} / {}", name(),
               volume_, pitch_, kMinPitch, kMaxPitch, volume, pitch);
    volume_ = volume;
    pitch_ = pitch;
  }
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::SetClip(const AssetRef<AudioClip>& clip) {
  // Compares the loaded assets, not the paths, so the same clip under another path plays on. Only
  // the clip's own voice is stopped, not the one-shots.
  if (clip.asset != clip_.asset) {
    auto& mixer = ActiveMixer();
    mixer.Stop(voice_);
    paused_ = false;
  }
  clip_ = clip;
}

// A null clip makes an empty reference, which clears the source's clip.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  AssetRef<AudioClip> ref;
  if (clip) ref.path = clip->Name();
  ref.asset = std::move(clip);
  SetClip(ref);
}

// The product is clamped, not its factors: volume 0.5 at scale 3 gives 1.5, played as 1. Muting
// only sets the gain to 0; the voice runs on, so unmuting is heard at the position reached by
// then.
float AudioSource::Gain(float scale) const { return mute_ ? 0.0f : std::clamp(volume_ * scale, 0.0f, 1.0f); }

void AudioSource::ApplyParams() {
  auto& mixer = ActiveMixer();
  mixer.SetParams(voice_, VoiceParams{Gain(), pitch_, loop_});
  PruneOneShots();
  // Each one-shot keeps its own scale and does not loop, whatever loop_ says.
  for (const OneShot& s : oneShots_) mixer.SetParams(s.voice, VoiceParams{Gain(s.volumeScale), pitch_, false});
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  ApplyParams();
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = std::clamp(pitch, kMinPitch, kMaxPitch);
  ApplyParams();
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  ApplyParams();
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  ApplyParams();
}

bool AudioSource::Playable(const char* operation) {
  // Not IsActiveAndEnabled(): a sibling's Awake may play this source before its own OnEnable
  // has run, and that is fine. Templates never sound.
  const GameObject* go = gameObject();
  const Scene* scene = go ? go->GetScene() : nullptr;
  if (Enabled() && go && go->ActiveInHierarchy() && scene && scene->IsLive()) return true;
  // One warning per source, naming the operation refused first; later refusals are silent.
  if (!warnedInactive_) {
    warnedInactive_ = true;
    LogWarning("audio source on '{}': {} on a disabled or inactive source is ignored", name(), operation);
  }
  return false;
}

void AudioSource::Play() {
  if (!Playable("Play")) return;
  auto& mixer = ActiveMixer();
  // Stopping first gives the old voice back, so a restart can find a free one even when the pool
  // was full. One-shots keep sounding.
  mixer.Stop(voice_);
  paused_ = false;
  if (!clip_) {
    // A clip that failed to load was reported by the loader; only an unset one is news here.
    if (!warnedNoClip_ && clip_.path.empty()) {
      warnedNoClip_ = true;
      LogWarning("audio source on '{}': Play without a clip", name());
    }
    return;
  }
  // When the mixer refuses the sound, voice_ becomes a null handle and the clip reads as stopped.
  voice_ = mixer.Play(clip_.asset, VoiceParams{Gain(), pitch_, loop_});
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale) {
  PlayOneShot(clip.asset, volumeScale);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!Playable("PlayOneShot") || !clip) return;
  PruneOneShots();
  OneShot shot;
  // Only negative scales are changed here. A scale of 2 is kept as it is, so at volume 0.4 the
  // gain is 0.8, and later volume changes still use the full factor.
  shot.volumeScale = std::max(0.0f, volumeScale);
  shot.voice = ActiveMixer().Play(clip, VoiceParams{Gain(shot.volumeScale), pitch_, false});
  if (!shot.voice.IsNull()) oneShots_.push_back(shot);
}

// Also runs on disable, on destroy and from the destructor. Repeating it does nothing, since the
// mixer nulls each handle it stops and the list is emptied.
void AudioSource::Stop() {
  auto& mixer = ActiveMixer();
  mixer.Stop(voice_);
  for (OneShot& s : oneShots_) mixer.Stop(s.voice);
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  auto& mixer = ActiveMixer();
  paused_ = true;
  mixer.SetPaused(voice_, true);
  for (const OneShot& s : oneShots_) mixer.SetPaused(s.voice, true);
}

void AudioSource::UnPause() {
  auto& mixer = ActiveMixer();
  paused_ = false;
  mixer.SetPaused(voice_, false);
  for (const OneShot& s : oneShots_) mixer.SetPaused(s.voice, false);
}

// Const because the queries below call it, which is why oneShots_ is mutable. Asking the mixer
// also frees the voice of a finished sound; a paused one still counts as active and stays.
void AudioSource::PruneOneShots() const {
  auto& mixer = ActiveMixer();
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [&](const OneShot& s) { return !mixer.IsActive(s.voice); }),
                  oneShots_.end());
}

bool AudioSource::IsPlaying() const {
  if (paused_) return false;
  auto& mixer = ActiveMixer();
  if (mixer.IsActive(voice_)) return true;
  PruneOneShots();
  return !oneShots_.empty();
}

bool AudioSource::IsPaused() const {
  // The flag alone is not enough: Pause sets it on an idle source too, so a voice must still be
  // held.
  if (!paused_) return false;
  auto& mixer = ActiveMixer();
  if (mixer.IsActive(voice_)) return true;
  PruneOneShots();
  return !oneShots_.empty();
}

float AudioSource::PlaybackTime() const { return ActiveMixer().Offset(voice_); }

// Without a live voice the seek is dropped, not kept for the next Play, which starts at 0.
void AudioSource::SetPlaybackTime(float seconds) { ActiveMixer().Seek(voice_, std::max(0.0f, seconds)); }

}  // namespace engine
