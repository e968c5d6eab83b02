/*
 * Hands clips to a fixed set of audio sources bound through Fields and creates none of its own, so
 * a sound may have to displace another. Both effect paths walk their channels in order and end in
 * Give, which overwrites the channel's settings and plays it. No channel's clip is cleared after
 * use, and later calls find a sound by the clip its channel holds. Music has its own source, where
 * StopMusic records the clip that ReplayMusic puts back.
 */
#include "core/sound_controller.h"

#include <algorithm>

#include "core/global_controller.h"
#include "platform/tween/tween.h"

namespace core {

using engine::AudioSource;

void SoundController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("efxSource1", efxSource1);
  v("efxSource2", efxSource2);
  v("efxSource3", efxSource3);
  v("efxSource4", efxSource4);
  v("efxSource5", efxSource5);
  v("efxSource6", efxSource6);
  v("efxSource7", efxSource7);
  v("efxSource8", efxSource8);
  v("efxSource9", efxSource9);
  v("ExclusiveSource", ExclusiveSource);
  v("ExclusiveSource1", ExclusiveSource1);
  v("ExclusiveSource2", ExclusiveSource2);
  v("ExclusiveSource3", ExclusiveSource3);
  v("ExclusiveSource4", ExclusiveSource4);
  v("musicSource", musicSource);
  v("lowPitchRange", lowPitchRange);
  v("highPitchRange", highPitchRange);
  v("SfxButton", SfxButton);
  v("soundDistanceBase", soundDistanceBase);
}

void SoundController::Awake() {
  // The first instance wins and a newcomer destroys its whole object, so sounds already playing
  // survive a scene that brings its own copy.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  if (!gameObject()->transform()->Parent()) engine::DontDestroyOnLoad(gameObject());
}

void SoundController::OnDestroy() {
  // A duplicate being destroyed must leave the surviving instance's record alone.
  if (instance_.Get() == this) instance_.Reset();
}

std::array<AudioSource*, 9> SoundController::Effects() const {
  return {efxSource1.Get(), efxSource2.Get(), efxSource3.Get(), efxSource4.Get(), efxSource5.Get(),
          efxSource6.Get(), efxSource7.Get(), efxSource8.Get(), efxSource9.Get()};
}

std::array<AudioSource*, 5> SoundController::Exclusives() const {
  return {ExclusiveSource.Get(), ExclusiveSource1.Get(), ExclusiveSource2.Get(), ExclusiveSource3.Get(),
          ExclusiveSource4.Get()};
}

// Sets every property each time, because the channel still carries the pitch and loop flag of its
// previous sound.
void SoundController::Give(AudioSource* channel, const Clip& clip, float volume, float pitch, bool loop) {
  channel->SetClip(clip);
  channel->SetVolume(volume);
  channel->SetPitch(pitch);
  channel->SetLoop(loop);
  channel->Play();
}

float SoundController::GetSoundVolumnOnDistance(float distance) const {
  // Guards the division below and gives full volume at the source. With a base of 1, distance 4
  // gives 0.25, distance 20 is raised from 0.05 to 0.1, and distance 0.5 is cut from 2 to 1.
  if (distance <= 0) return 1;
  return std::clamp(soundDistanceBase / distance, 0.1f, 1.0f);
}

AudioSource* SoundController::PlaySingle(const Clip& clip, float pitch, bool loop, float /*volume*/, float distance) {
  if (!GlobalController::IsSoundOn || !clip) return nullptr;
  const float v = GetSoundVolumnOnDistance(distance);
  const auto channels = Effects();
  // The first free channel in order; the last one takes the sound when all are busy.
  for (size_t i = 0; i < channels.size(); ++i) {
    AudioSource* c = channels[i];
    if (!c) continue;
    if (i + 1 == channels.size() || !c->IsPlaying()) {
      Give(c, clip, v, pitch, loop);
      return c;
    }
  }
  // Reached only when the ninth channel is unset and each assigned channel before it is busy.
  return nullptr;
}

AudioSource* SoundController::PlaySingleExclusive(const Clip& clip, float pitch, bool loop, float volume) {
  const auto channels = Exclusives();
  for (size_t i = 0; i < channels.size(); ++i) {
    AudioSource* c = channels[i];
    if (!GlobalController::IsSoundOn || !clip) return nullptr;
    if (!c) continue;
    // Tested before the busy check, so a busy channel already holding the loop ends the search
    // instead of being passed over for a second copy.
    if (loop && c->Clip().asset == clip) return nullptr;
    if (i + 1 < channels.size() && c->IsPlaying()) continue;
    Give(c, clip, volume, pitch, loop);
    return c;
  }
  return nullptr;
}

void SoundController::StopLoopSound(const Clip& clip) {
  if (!efxSource1) return;
  for (AudioSource* c : Effects())
    if (c && c->Clip().asset == clip) {
      // Clearing the flag rather than stopping lets the current pass play to its end.
      c->SetLoop(false);
      return;
    }
}

AudioSource* SoundController::PlayMusic(const Clip& clip, bool loop, float pitch) {
  AudioSource* m = musicSource.Get();
  if (!m) return nullptr;
  // Music starts even when switched off, only silently, so a later Unmute makes it audible without
  // starting it again.
  if (!GlobalController::IsBgmOn) m->SetVolume(0);
  m->SetClip(clip);
  m->SetLoop(loop);
  m->SetPitch(pitch);
  m->Play();
  return m;
}

void SoundController::StopMusic() {
  AudioSource* m = musicSource.Get();
  if (!m) return;
  stoppedMusic_ = m->Clip().asset;
  m->Stop();
}

void SoundController::ReplayMusic() {
  AudioSource* m = musicSource.Get();
  if (!m || !stoppedMusic_) return;
  m->SetClip(stoppedMusic_);
  m->Play();
}

void SoundController::Mute() {
  if (AudioSource* m = musicSource.Get()) m->SetVolume(0);
}

void SoundController::Unmute() {
  if (AudioSource* m = musicSource.Get()) m->SetVolume(1);
}

void SoundController::FadeMusic(float to, float duration, bool revertOrigin, float from) {
  AudioSource* m = musicSource.Get();
  if (!m) return;
  // A negative `from`, the default, starts the fade at the current volume.
  if (from >= 0) m->SetVolume(from);
  const float start = m->Volume();
  engine::Ref<AudioSource> music(m);
  engine::Ref<SoundController> self(this);
  engine::Tweens::Value(m->gameObject(), start, to, duration, [music](float v) {
    if (music) music->SetVolume(v);
  }).SetOnComplete([self, music, to, revertOrigin, start] {
    if (!self || !music) return;
    // Stopping comes before the volume is restored, so the restored level is not heard. A fade
    // from 1 to 0 with revertOrigin ends stopped at volume 1, ready for ReplayMusic.
    if (to == 0) self->StopMusic();
    if (revertOrigin) music->SetVolume(start);
  });
}

// This and the two methods below touch effect channels only; exclusive sounds and music carry on.
void SoundController::StopAllSounds() {
  for (AudioSource* c : Effects())
    if (c) c->Stop();
}

void SoundController::PauseSounds() {
  for (AudioSource* c : Effects())
    if (c) c->Pause();
}

void SoundController::UnpauseSounds() {
  for (AudioSource* c : Effects())
    if (c) c->UnPause();
}

}  // namespace core
