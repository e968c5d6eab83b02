/*
 * Plays clips through a fixed set of OpenAL sources, one per voice index. CreateOpenAlBackend
 * opens the device, makes a context current, generates the sources and passes all of them to the
 * backend, whose destructor releases them. Start uploads a clip on first use and binds its buffer
 * to the voice's source, and later starts reuse that buffer through a cache keyed by clip address.
 * Update has to be called regularly, because it lets go of the clips of finished voices and
 * deletes buffers whose clip no longer exists.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <unordered_map>

#include "platform/audio/audio_internal.h"
#include "platform/base/log.h"

namespace engine::audio_detail {
namespace {

const char* AlErrorText(ALenum e) {
  switch (e) {
    case AL_INVALID_NAME: return "invalid name";
    case AL_INVALID_ENUM: return "invalid enum";
    case AL_INVALID_VALUE: return "invalid value";
    case AL_INVALID_OPERATION: return "invalid operation";
    case AL_OUT_OF_MEMORY: return "out of memory";
    default: return "unknown error";
  }
}

class OpenAlBackend final : public AudioBackend {
 public:
  OpenAlBackend(ALCdevice* device, ALCcontext* context, std::vector<ALuint> sources)
      : device_(device), context_(context), sources_(std::move(sources)), clips_(sources_.size()) {
    for (ALuint s : sources_) {
      // Plain 2D channels: the game computes its own distance volume.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0, 0, 0);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    }
  }
  // The order matters: a buffer cannot be deleted while a source still uses it, so sources are
  // stopped, detached and deleted first. The al calls need the context current, so it is released
  // and destroyed after them, and the device closes last.
  ~OpenAlBackend() override {
    for (ALuint s : sources_) {
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
    }
    alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  const char* Name() const override { return "OpenAL"; }
  int VoiceCount() const override { return static_cast<int>(sources_.size()); }

  // When the clip has no buffer, this returns false before touching the source, so whatever the
  // voice was playing goes on.
  bool Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
             float offset) override {
    const ALuint buffer = BufferFor(clip);
    if (!buffer) return false;
    const ALuint s = sources_[voice];
    // OpenAL refuses to change the buffer of a playing or paused source, so the stop has to come
    // first.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    Apply(s, params);
    // The offset refers to the bound buffer, so it is set after binding and before playback
    // begins.
    if (offset > 0) alSourcef(s, AL_SEC_OFFSET, offset);
    alSourcePlay(s);
    clips_[voice] = clip;
    return Check("starting a sound");
  }
  void Stop(int voice) override {
    alSourceStop(sources_[voice]);
    alSourcei(sources_[voice], AL_BUFFER, 0);
    clips_[voice].reset();
  }
  // The state is checked because alSourcePlay on a source that is already playing starts it again
  // from the beginning, and on a stopped one it would replay a finished sound.
  void SetPaused(int voice, bool paused) override {
    ALint state = 0;
    alGetSourcei(sources_[voice], AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(sources_[voice]);
    if (!paused && state == AL_PAUSED) alSourcePlay(sources_[voice]);
  }
  void SetParams(int voice, const VoiceParams& params) override { Apply(sources_[voice], params); }
  void Seek(int voice, float offset) override { alSourcef(sources_[voice], AL_SEC_OFFSET, offset); }
  // A paused voice counts as active; otherwise Update would stop it and drop its clip.
  bool IsActive(int voice) override {
    ALint state = 0;
    alGetSourcei(sources_[voice], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
  }
  float Offset(int voice) override {
    ALfloat seconds = 0;
    alGetSourcef(sources_[voice], AL_SEC_OFFSET, &seconds);
    return seconds;
  }
  // Listener gain scales the output of every source, so the per-voice gains set by Apply stay as
  // they are.
  void SetMasterGain(float gain) override { alListenerf(AL_GAIN, gain); }

  // Finished voices are cleared first. If a voice was the last holder of its clip, the clip
  // expires there and its buffer is deleted in the same call.
  void Update() override {
    for (size_t v = 0; v < clips_.size(); ++v)
      if (clips_[v] && !IsActive(static_cast<int>(v))) Stop(static_cast<int>(v));
    // A buffer goes with the last holder of its clip; no voice plays it by then (a playing
    // voice holds the clip).
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.buffer);
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  struct Entry {
    // Weak, so that the cache does not keep a clip alive; its expiry is the signal to delete the
    // buffer.
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };

  static void Apply(ALuint s, const VoiceParams& p) {
    alSourcef(s, AL_GAIN, p.gain);
    alSourcef(s, AL_PITCH, p.pitch);
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  }

  // alGetError also clears the recorded error, so each failure is reported once.
  bool Check(const char* what) {
    const ALenum e = alGetError();
    if (e == AL_NO_ERROR) return true;
    LogError("audio: OpenAL failed {}: {}", what, AlErrorText(e));
    return false;
  }

  // Returns the cached buffer of a clip or uploads its samples into a new one; 0 means the upload
  // failed. A cache hit needs both the same address and the same living clip, and a stale entry is
  // deleted before the new upload.
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    // The address of a clip that is gone may be reused by a new one.
    if (it != buffers_.end() && it->second.clip.lock() == clip) return it->second.buffer;
    if (it != buffers_.end()) {
      alDeleteBuffers(1, &it->second.buffer);
      buffers_.erase(it);
    }
    // Discards any earlier error, so the check below speaks only for this upload.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const auto& samples = clip->Samples();
    // The size is in bytes: 88200 samples of 16 bits make 176400. Any channel count other than 2
    // is passed as mono.
    alBufferData(buffer, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->Frequency());
    if (!Check("uploading a clip")) {
      // Nothing is cached on failure, so the next Start of this clip tries the upload again.
      alDeleteBuffers(1, &buffer);
      LogError("audio clip '{}': could not be uploaded; it plays as silence", clip->Name());
      return 0;
    }
    buffers_[clip.get()] = Entry{clip, buffer};
    return buffer;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  // Has to stay declared before clips_, which the constructor sizes from this vector after it has
  // been moved in.
  std::vector<ALuint> sources_;
  // One slot per source. Holding the clip here keeps its buffer out of Update's clean-up while the
  // voice uses it.
  std::vector<std::shared_ptr<const AudioClip>> clips_;
  std::unordered_map<const AudioClip*, Entry> buffers_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateOpenAlBackend(const std::string& deviceName, int voices, std::string* error) {
  ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!device) {
    *error = deviceName.empty() ? "no default output device" : "cannot open device '" + deviceName + "'";
    return nullptr;
  }
  // Ask for enough mono sources for the pool; a device may grant fewer.
  const ALCint attributes[] = {ALC_MONO_SOURCES, voices, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    *error = "cannot create an OpenAL context";
    return nullptr;
  }
  // Clears leftover errors, so the first check in the loop judges only its own alGenSources.
  alGetError();
  std::vector<ALuint> sources;
  // Sources are generated one by one because a failed batch call would give none. If 32 are asked
  // for and the 17th fails, the backend runs with 16.
  for (int i = 0; i < voices; ++i) {
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) break;
    sources.push_back(s);
  }
  if (sources.empty()) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    *error = "the device gives no sources";
    return nullptr;
  }
  if (static_cast<int>(sources.size()) < voices)
    LogWarning("audio: the device gives {} of the {} voices asked for", sources.size(), voices);
  return std::make_unique<OpenAlBackend>(device, context, std::move(sources));
}

}  // namespace engine::audio_detail
