/*
 * Turns sound files into shared clips of interleaved 16-bit samples. Load maps a name to candidate
 * files under the sounds folder, reads the first one that opens and hands its bytes to Decode,
 * which picks a decoder by the leading four bytes. The decoders write straight into the new clip's
 * fields; when one returns false, Decode drops that half-filled clip and passes the reason on. One
 * cache behind a mutex, shared by Load and ClearCache, holds the loaded clips and the failures
 * already logged.
 */
#include <cassert>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/object/scene.h"

// The decoder itself is compiled once, in stb_vorbis_impl.cpp.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {
namespace {

// Builds the value byte by byte, lowest first, so neither the alignment of p nor the machine's
// byte order matters: 44 AC 00 00 (hex) gives 44100. The top byte is cast before its shift because
// as a plain int a value of 0x80 or more would run into the sign bit.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Returns false so that a decoder can set the reason and leave in one statement. A null `error`
// discards the message.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// RIFF/WAVE: walk the chunks for "fmt " and "data"; anything else (LIST, fact, cue) is skipped.
bool DecodeWav(const uint8_t* data, size_t size, int& channels, int& frequency, std::vector<int16_t>& out,
               std::string* error) {
  // The size test comes first so the comparisons cannot read past a short buffer. The RIFF length
  // in bytes 4 to 7 is not used; the buffer size bounds the walk instead.
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF/WAVE file");
  bool haveFormat = false;
  size_t pos = 12;
  // Requiring the full 8-byte chunk header here also keeps `size - body` below from wrapping
  // around.
  while (pos + 8 <= size) {
    const uint8_t* chunk = data + pos;
    const size_t chunkSize = ReadU32(chunk + 4);
    const size_t body = pos + 8;
    const size_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read next end at chunk + 23, which is 8 header bytes plus 16 of body. Both the
      // declared size and the bytes really present must cover them.
      if (chunkSize < 16 || available < 16) return Fail(error, "format chunk too short");
      uint16_t tag = ReadU16(chunk + 8);
      channels = ReadU16(chunk + 10);
      frequency = static_cast<int>(ReadU32(chunk + 12));
      const int bits = ReadU16(chunk + 22);
      // WAVE_FORMAT_EXTENSIBLE carries the real tag in the first two bytes of its sub-format.
      if (tag == 0xFFFE && chunkSize >= 40 && available >= 40) tag = ReadU16(chunk + 32);
      if (tag != 1) return Fail(error, fmt::format("unsupported WAV encoding {} (only PCM)", tag));
      if (bits != 16) return Fail(error, fmt::format("unsupported WAV sample size {}-bit (only 16-bit)", bits));
      if (channels < 1 || channels > 2)
        return Fail(error, fmt::format("unsupported WAV channel count {} (mono or stereo only)", channels));
      if (frequency < 1000 || frequency > 192000)
        return Fail(error, fmt::format("implausible WAV sample rate {} Hz", frequency));
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The channel count is needed to size a frame, so the format has to be known before the
      // samples.
      if (!haveFormat) return Fail(error, "data chunk before the format chunk");
      // A truncated file keeps the whole frames it has.
      const size_t bytes = std::min(chunkSize, available);
      // A frame is 2 bytes per channel. In stereo, 10 bytes make 2 frames and the last 2 bytes are
      // dropped.
      const size_t frames = bytes / (2 * static_cast<size_t>(channels));
      if (frames == 0) return Fail(error, "no samples");
      out.resize(frames * channels);
      const uint8_t* s = data + body;
      for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(ReadU16(s + 2 * i));
      return true;
    }
    // An odd-sized chunk is followed by one pad byte that its size does not count: a 5-byte body
    // moves pos on by 8 + 5 + 1 = 14.
    pos = body + chunkSize + (chunkSize & 1);  // chunks are word aligned
  }
  return Fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

bool DecodeOgg(const uint8_t* data, size_t size, int& channels, int& frequency, std::vector<int16_t>& out,
               std::string* error) {
  short* decoded = nullptr;
  const int frames =
      stb_vorbis_decode_memory(data, static_cast<int>(size), &channels, &frequency, &decoded);
  if (frames < 0 || !decoded) return Fail(error, "not a readable Ogg Vorbis stream");
  // stb_vorbis allocates the samples with malloc and leaves them to the caller; this owner frees
  // them on each return below.
  std::unique_ptr<short, void (*)(void*)> owned(decoded, std::free);
  if (frames == 0) return Fail(error, "no samples");
  if (channels < 1 || channels > 2)
    return Fail(error, fmt::format("unsupported Ogg Vorbis channel count {} (mono or stereo only)", channels));
  // `frames` counts samples per channel, so the interleaved total is frames × channels: 1000
  // stereo frames are 2000 values.
  out.assign(decoded, decoded + static_cast<size_t>(frames) * channels);
  return true;
}

// Clips are filed under the requested path and under the file that was found, while `reported`
// holds requested paths only. The cache shares ownership, so a loaded clip stays in memory at
// least until ClearCache.
struct ClipCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
  std::unordered_set<std::string> reported;
};
ClipCache& Cache() {
  static ClipCache cache;
  return cache;
}

// False means the file could not be opened. An empty file returns true with no bytes, and Decode
// then gives the reason.
bool ReadFile(const std::filesystem::path& file, std::vector<uint8_t>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& name, const uint8_t* data, size_t size,
                                             std::string* error) {
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = name;
  bool ok;
  if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) {
    ok = DecodeWav(data, size, clip->channels_, clip->frequency_, clip->samples_, error);
  } else if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
    ok = DecodeOgg(data, size, clip->channels_, clip->frequency_, clip->samples_, error);
  } else {
    ok = Fail(error, size == 0 ? "empty file" : "neither a WAV nor an Ogg Vorbis file");
  }
  return ok ? clip : nullptr;
}

// The caller must pass whole frames, so stereo needs an even number of samples. These are asserts
// and vanish in builds with NDEBUG.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<int16_t> samples) {
  assert(channels >= 1 && channels <= 2 && frequency > 0 && samples.size() % channels == 0);
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->samples_ = std::move(samples);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  if (path.empty()) return nullptr;
  const std::filesystem::path soundsDir = Assets::Root() / "sounds";
  std::string relative = path;
  // "sounds/jump.ogg" and "jump.ogg" thus end up with the same key.
  if (relative.rfind("sounds/", 0) == 0) relative.erase(0, 7);
  const std::string key = (soundsDir / relative).string();

  ClipCache& cache = Cache();
  // Held through reading and decoding too, so two threads asking for one clip decode it once;
  // other loads wait meanwhile.
  std::lock_guard lock(cache.mutex);
  if (auto it = cache.clips.find(key); it != cache.clips.end()) return it->second;

  std::vector<std::filesystem::path> candidates;
  // Whatever follows a dot in the file name counts as an extension: "jump" tries two files,
  // "jump.v2" only itself.
  if (std::filesystem::path(relative).has_extension()) {
    candidates.push_back(soundsDir / relative);
  } else {
    candidates.push_back(soundsDir / (relative + ".wav"));
    candidates.push_back(soundsDir / (relative + ".ogg"));
  }
  std::vector<uint8_t> bytes;
  const std::filesystem::path* found = nullptr;
  for (const auto& c : candidates) {
    // "jump" and "jump.wav" name one file: one clip in memory.
    if (auto it = cache.clips.find(c.string()); it != cache.clips.end()) {
      // Files the clip under the short name as well, so the next request is answered by the first
      // lookup.
      cache.clips.emplace(key, it->second);
      return it->second;
    }
    // The first file that opens settles the choice. If jump.wav opens but cannot be decoded,
    // jump.ogg is not tried.
    if (ReadFile(c, bytes)) {
      found = &c;
      break;
    }
  }
  // Only the log entry is remembered, not the failure itself: a later Load looks at the disk again
  // and picks up a file added since.
  const bool firstFailure = !cache.reported.count(key);
  if (!found) {
    if (firstFailure) {
      cache.reported.insert(key);
      LogError("audio clip '{}': no file {}{}; it plays as silence", path, candidates.front().string(),
               candidates.size() > 1 ? " (nor .ogg)" : "");
    }
    return nullptr;
  }
  std::string error;
  auto clip = Decode(relative, bytes.data(), bytes.size(), &error);
  if (!clip) {
    if (firstFailure) {
      cache.reported.insert(key);
      LogError("audio clip '{}': cannot decode {}: {}; it plays as silence", path, found->string(), error);
    }
    return nullptr;
  }
  // With an extension in the request both keys are equal, and the second emplace does nothing.
  cache.clips.emplace(key, clip);
  cache.clips.emplace(found->string(), clip);
  return clip;
}

// Clips still held elsewhere live on; a later Load of the same path decodes a separate object.
void AudioClip::ClearCache() {
  ClipCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.clips.clear();
  cache.reported.clear();
}

}  // namespace engine
