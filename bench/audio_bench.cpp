// Audio costs the frame pays: decoding a clip when a level loads it, starting and stopping a
// sound on the voice pool, and the isPlaying polls the sound code makes every frame.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio_internal.h"

namespace {

using namespace engine;

std::vector<uint8_t> ReadBytes(const std::string& relative) {
  std::ifstream in(std::string(SP_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_DecodeWav(benchmark::State& state, const char* file) {
  const auto bytes = ReadBytes(file);
  if (bytes.empty()) return state.SkipWithError("sound file missing");
  for (auto _ : state) benchmark::DoNotOptimize(AudioClip::Decode("b", bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_DecodeWav, effect_jump, "assets/sounds/jump.wav");
BENCHMARK_CAPTURE(BM_DecodeWav, music_15s, "assets/sounds/game_loop_1.wav");

void BM_DecodeOgg(benchmark::State& state) {
  const auto bytes = ReadBytes("tests/platform/audio/data/tone.ogg");
  if (bytes.empty()) return state.SkipWithError("sound file missing");
  for (auto _ : state) benchmark::DoNotOptimize(AudioClip::Decode("b", bytes.data(), bytes.size()));
  state.counters["audio_s_per_s"] =
      benchmark::Counter(0.5 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOgg);

std::shared_ptr<const AudioClip> OneSecond() {
  return AudioClip::FromSamples("s", 1, 22050, std::vector<int16_t>(22050, 100));
}

// Play then Stop on a pool with `range(0)` voices already busy: the free-voice search walks
// the busy ones.
void BM_PlayStopOnNullPool(benchmark::State& state) {
  audio_detail::Mixer mixer(audio_detail::CreateNullBackend(32));
  const auto clip = OneSecond();
  std::vector<audio_detail::VoiceHandle> busy;
  for (int i = 0; i < state.range(0); ++i) busy.push_back(mixer.Play(clip, {.loop = true}));
  for (auto _ : state) {
    auto v = mixer.Play(clip, {});
    mixer.Stop(v);
  }
}
BENCHMARK(BM_PlayStopOnNullPool)->Arg(0)->Arg(16)->Arg(31);

// Fifteen channels polled for isPlaying, as the sound controller does when it picks one.
void BM_PollFifteenChannels(benchmark::State& state) {
  audio_detail::Mixer mixer(audio_detail::CreateNullBackend(32));
  const auto clip = OneSecond();
  std::vector<audio_detail::VoiceHandle> voices;
  for (int i = 0; i < 15; ++i) voices.push_back(mixer.Play(clip, {.loop = true}));
  for (auto _ : state) {
    int playing = 0;
    for (const auto& v : voices) playing += mixer.IsActive(v);
    benchmark::DoNotOptimize(playing);
  }
}
BENCHMARK(BM_PollFifteenChannels);

}  // namespace

BENCHMARK_MAIN();
