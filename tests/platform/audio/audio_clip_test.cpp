/*
 * Checks that WAV and Ogg Vorbis bytes become 16-bit samples, and that unusable sound data is
 * refused with a reason. The helpers build WAV files in memory piece by piece, from numbers
 * through chunks to a whole RIFF file, so a test can bend a single part. The decode tests hand
 * such bytes straight to AudioClip::Decode. The load tests write them to a temporary assets folder
 * and go through the name lookup, the cache and the scene loader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/audio/audio.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// WAV numbers are little-endian. Writing the low byte first by hand gives the same file on any
// host: 0x1234 becomes 34 12.
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}
// The size field leaves out the pad byte that follows an odd body. "abc" gives a size of 3 but
// takes 12 bytes in all: 4 for the id, 4 for the size, 3 for the body and 1 for the pad.
std::string Chunk(const char* id, const std::string& body) {
  std::string s(id, 4);
  Put32(s, static_cast<uint32_t>(body.size()));
  s += body;
  if (body.size() & 1) s.push_back('\0');
  return s;
}
// In the extensible form the leading tag is 0xFFFE and the real encoding moves into the extension,
// so a decoder has to look there to tell PCM from float.
std::string FormatBody(uint16_t tag, int channels, int rate, int bits, bool extensible = false) {
  std::string f;
  Put16(f, extensible ? 0xFFFE : tag);
  Put16(f, static_cast<uint16_t>(channels));
  Put32(f, static_cast<uint32_t>(rate));
  Put32(f, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(f, static_cast<uint16_t>(channels * bits / 8));
  Put16(f, static_cast<uint16_t>(bits));
  if (extensible) {
    // Size of the extension that follows: 2 bytes of valid bits, 4 of channel mask and 16 of
    // sub-format.
    Put16(f, 22);
    Put16(f, static_cast<uint16_t>(bits));
    Put32(f, channels == 2 ? 3 : 4);
    Put16(f, tag);
    // Completes the 16-byte sub-format that begins with the tag. The length is given explicitly
    // because the literal contains zero bytes, which would otherwise end the string.
    f += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  return f;
}
std::string Pcm(const std::vector<int16_t>& samples) {
  std::string d;
  for (int16_t v : samples) Put16(d, static_cast<uint16_t>(v));
  return d;
}
// The RIFF size counts the "WAVE" mark and the chunks, but not the 8 bytes of the header itself.
std::string Riff(const std::string& chunks) {
  std::string s = "RIFF";
  Put32(s, static_cast<uint32_t>(4 + chunks.size()));
  return s + "WAVE" + chunks;
}
std::string Wav(int channels, int rate, const std::vector<int16_t>& samples) {
  return Riff(Chunk("fmt ", FormatBody(1, channels, rate, 16)) + Chunk("data", Pcm(samples)));
}

std::shared_ptr<AudioClip> DecodeText(const std::string& bytes, std::string* error = nullptr) {
  return AudioClip::Decode("test", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened yields an
// empty string, so a caller should check for that.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::filesystem::path kOggTone = std::filesystem::path(SP_SOURCE_DIR) / "tests/platform/audio/data/tone.ogg";

TEST(AudioClipDecode, ReadsPcmWavLayouts) {
  const std::vector<int16_t> mono = {0, 1000, -1000, 32767, -32768, 5};
  const std::vector<int16_t> stereo = {1, -1, 2, -2, 3, -3, 4, -4};
  struct Case {
    const char* name;
    std::string bytes;
    int channels;
    int rate;
    std::vector<int16_t> samples;
  };
  // The truncated row claims 64 bytes but holds five samples, 10 bytes. A stereo frame takes 4
  // bytes, so two whole frames remain and the fifth sample is dropped.
  const Case cases[] = {
      {"mono", Wav(1, 22050, mono), 1, 22050, mono},
      {"stereo", Wav(2, 44100, stereo), 2, 44100, stereo},
      // An odd-sized chunk before the data is padded to a word; a reader that ignores the pad
      // byte misses the data chunk.
      {"odd LIST chunk first",
       Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 16)) + Chunk("LIST", "abc") + Chunk("data", Pcm(mono))), 1,
       8000, mono},
      {"extensible PCM", Riff(Chunk("fmt ", FormatBody(1, 2, 48000, 16, true)) + Chunk("data", Pcm(stereo))), 2,
       48000, stereo},
      // A data chunk that claims more than the file holds keeps the whole frames present.
      {"truncated data",
       Riff(Chunk("fmt ", FormatBody(1, 2, 8000, 16)) + "data" + std::string("\x40\x00\x00\x00", 4) +
            Pcm({1, 2, 3, 4, 5})),
       2, 8000, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto clip = DecodeText(c.bytes, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), c.channels);
    EXPECT_EQ(clip->Frequency(), c.rate);
    EXPECT_EQ(clip->Samples(), c.samples);
    // A frame is one sample for each channel: the eight stereo samples make four frames, and the
    // length in seconds is counted in frames too.
    EXPECT_EQ(clip->SampleFrames(), static_cast<int64_t>(c.samples.size()) / c.channels);
    EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(c.samples.size() / c.channels) / c.rate);
  }
}

TEST(AudioClipDecode, RefusesWhatItCannotPlayWithAReason) {
  const std::string pcm = Pcm({1, 2, 3, 4});
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Each reason is a fragment that must appear in the error text. The extensible float row expects
  // encoding 3, the tag inside the extension, rather than the outer 0xFFFE.
  const Case cases[] = {
      {"empty", "", "empty"},
      {"text", "hello, this is not sound", "neither"},
      {"8-bit", Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 8)) + Chunk("data", pcm)), "8-bit"},
      {"float", Riff(Chunk("fmt ", FormatBody(3, 1, 8000, 32)) + Chunk("data", pcm)), "encoding 3"},
      {"extensible float", Riff(Chunk("fmt ", FormatBody(3, 1, 8000, 16, true)) + Chunk("data", pcm)), "encoding 3"},
      {"six channels", Riff(Chunk("fmt ", FormatBody(1, 6, 8000, 16)) + Chunk("data", pcm + pcm + pcm)), "channel"},
      {"no data", Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 16))), "no data"},
      {"data first", Riff(Chunk("data", pcm) + Chunk("fmt ", FormatBody(1, 1, 8000, 16))), "before the format"},
      {"empty data", Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 16)) + Chunk("data", "")), "no samples"},
      {"broken ogg", std::string("OggS") + std::string(60, '\x01'), "Ogg Vorbis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(DecodeText(c.bytes, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(AudioClipDecode, DecodesOggVorbisToTheExactSampleCount) {
  const std::string bytes = ReadBytes(kOggTone);
  // Separates a missing test file from a decoder failure.
  ASSERT_FALSE(bytes.empty()) << kOggTone;
  std::string error;
  auto clip = DecodeText(bytes, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_EQ(clip->Frequency(), 22050);
  EXPECT_EQ(clip->SampleFrames(), 11025);  // 0.5 s of a 440 Hz tone at half scale
  EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
  int peak = 0;
  for (int16_t s : clip->Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // Vorbis is lossy, so the peak is only expected near 16384, half of full scale, whereas the
  // sample count above must match exactly.
  EXPECT_NEAR(peak, 16384, 2000);
}

class AudioClipLoadTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterAudioComponents();
    // Clips are cached across tests, and failed loads are remembered as well, so each test starts
    // and ends with an empty cache.
    AudioClip::ClearCache();
    oldRoot_ = Assets::Root();
    Assets::SetRoot(dir_.Path());
    CaptureLog();
  }
  void TearDown() override {
    // The base teardown comes first, while the temporary root is still in place; the cache and the
    // root are put back afterwards.
    EngineTest::TearDown();
    AudioClip::ClearCache();
    Assets::SetRoot(oldRoot_);
  }
  TempDir dir_;
  std::filesystem::path oldRoot_;
};

TEST_F(AudioClipLoadTest, FindsWavThenOggByNameAndCachesThem) {
  dir_.Write("sounds/jump.wav", Wav(1, 8000, std::vector<int16_t>(4000, 7)));
  dir_.Write("sounds/tone.ogg", ReadBytes(kOggTone));
  auto jump = AudioClip::Load("jump");
  ASSERT_TRUE(jump);
  EXPECT_FLOAT_EQ(jump->Length(), 0.5f);
  auto tone = AudioClip::Load("tone");
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->Frequency(), 22050);
  // Compares pointers, not contents: the bare name and the path with folder and extension must
  // lead to the same cached clip.
  EXPECT_EQ(AudioClip::Load("sounds/jump.wav"), jump);
  EXPECT_EQ(AudioClip::Load("tone.ogg"), tone);
  // Finding "tone" involves a .wav that does not exist, and that miss must stay silent because the
  // .ogg is there.
  EXPECT_TRUE(logged_.empty());
}

TEST_F(AudioClipLoadTest, MissingOrBrokenFileIsLoggedOnceAndLoadsAsNone) {
  dir_.Write("sounds/broken.wav", "RIFF....WAVEjunk");
  // Six failed loads may leave just two lines, one for each file, so a failure has to be
  // remembered like a success.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(AudioClip::Load("nothing"));
    EXPECT_FALSE(AudioClip::Load("broken"));
  }
  ASSERT_EQ(logged_.size(), 2u);
  EXPECT_TRUE(Logged("nothing.wav"));
  EXPECT_TRUE(Logged("broken.wav"));
}

TEST_F(AudioClipLoadTest, SourceFieldsFromASceneLoadClipsReportMissingOnesOnceAndStayInLimits) {
  dir_.Write("sounds/coin.wav", Wav(1, 8000, std::vector<int16_t>(800, 3)));
  LoadSceneText("S", R"({ "objects": [
      { "name": "a", "components": [ { "type": "AudioSource", "clip": "coin", "volume": 0.5 } ] },
      { "name": "b", "components": [ { "type": "AudioSource", "clip": "gone" } ] },
      { "name": "c", "components": [ { "type": "AudioSource", "clip": "gone", "pitch": 9, "volume": -1 } ] } ] })");
  auto* a = GameObject::Find("a")->GetComponent<AudioSource>();
  ASSERT_TRUE(a->Clip());
  EXPECT_FLOAT_EQ(a->Clip()->Length(), 0.1f);
  EXPECT_FLOAT_EQ(a->Volume(), 0.5f);
  auto* b = GameObject::Find("b")->GetComponent<AudioSource>();
  EXPECT_FALSE(b->Clip());
  // Playing a source without a clip must do nothing, rather than fail or report itself as playing.
  b->Play();
  EXPECT_FALSE(b->IsPlaying());
  // The scene loader names the field of each object; the clip loader reports the file once.
  int reports = 0;
  // The comparison adds 1 for a matching line and 0 otherwise. Two objects name the missing clip,
  // but one report is expected.
  for (const auto& line : logged_) reports += line.find("audio clip 'gone'") != std::string::npos;
  EXPECT_EQ(reports, 1);
  // Out-of-range values from data are brought into their limits, and said so.
  auto* c = GameObject::Find("c")->GetComponent<AudioSource>();
  // The scene asks for pitch 9 and volume -1, which end up at the upper pitch limit and at 0.
  EXPECT_FLOAT_EQ(c->Pitch(), AudioSource::kMaxPitch);
  EXPECT_FLOAT_EQ(c->Volume(), 0.0f);
  EXPECT_TRUE(Logged("audio source on 'c'"));
}

}  // namespace
