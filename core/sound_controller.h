// All sound of the game, through fixed channels: nine effect channels tried in turn, five
// exclusive channels for sounds that must not be doubled, and one music channel. Effects obey
// the sound setting, music the music setting. Application-wide: it survives scene loads.
#pragma once

#include <array>

#include "platform/audio/audio.h"
#include "platform/object/game_object.h"

namespace core {

class SoundController final : public engine::Component {
  SP_COMPONENT(SoundController)
 public:
  static SoundController* Instance() { return instance_.Get(); }

  engine::Ref<engine::AudioSource> efxSource1, efxSource2, efxSource3, efxSource4, efxSource5, efxSource6,
      efxSource7, efxSource8, efxSource9;
  engine::Ref<engine::AudioSource> ExclusiveSource, ExclusiveSource1, ExclusiveSource2, ExclusiveSource3,
      ExclusiveSource4;
  engine::Ref<engine::AudioSource> musicSource;
  float lowPitchRange = 0.95f;
  float highPitchRange = 1.05f;
  engine::AssetRef<engine::AudioClip> SfxButton;
  float soundDistanceBase = 1;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  using Clip = std::shared_ptr<engine::AudioClip>;
  // A distance-scaled effect on the first free effect channel (the ninth when all are busy).
  engine::AudioSource* PlaySingle(const Clip& clip, float pitch = 1, bool loop = false, float volume = 1,
                                  float distance = 1);
  float GetSoundVolumnOnDistance(float distance) const;
  // An effect on the first free exclusive channel; a looping clip already held is refused.
  engine::AudioSource* PlaySingleExclusive(const Clip& clip, float pitch = 1, bool loop = false, float volume = 1);
  void StopLoopSound(const Clip& clip);
  engine::AudioSource* PlayMusic(const Clip& clip, bool loop = true, float pitch = 1);
  void StopMusic();
  void ReplayMusic();
  void Mute();
  void Unmute();
  void FadeMusic(float to, float duration, bool revertOrigin = false, float from = -1);
  void StopAllSounds();
  void PauseSounds();
  void UnpauseSounds();
  const Clip& StoppedMusic() const { return stoppedMusic_; }

 private:
  std::array<engine::AudioSource*, 9> Effects() const;
  std::array<engine::AudioSource*, 5> Exclusives() const;
  static void Give(engine::AudioSource* channel, const Clip& clip, float volume, float pitch, bool loop);

  Clip stoppedMusic_;
  static inline engine::Ref<SoundController> instance_;
};

}  // namespace core
