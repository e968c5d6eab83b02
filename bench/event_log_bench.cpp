// What recording an analytics event costs the frame: Record() only formats the params and
// queues the row; the writer thread does the disk work meanwhile.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/base/log.h"
#include "platform/services/event_log.h"

namespace {

std::filesystem::path BenchDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

const engine::EventParams kParams{{"level", std::string("005")}, {"timeplayed", int64_t{37}}};

void BM_RecordWithWriter(benchmark::State& state) {
  const auto dir = BenchDir("sp_event_log_bench");
  engine::EventLog::Open(dir, {.flushIntervalSeconds = 0.5f, .maxQueued = 1u << 22});
  for (auto _ : state) engine::EventLog::Record("analytics", "level_complete", kParams);
  engine::EventLog::Close();  // the flush of the backlog is not part of the frame cost
  state.counters["written"] = static_cast<double>(engine::EventLog::WrittenCount());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecordWithWriter);

void BM_RecordUnwritable(benchmark::State& state) {
  engine::SetLogQuiet(true);
  const auto dir = BenchDir("sp_event_log_bench_bad");
  std::ofstream(dir / "file") << "x";
  engine::EventLog::Open(dir / "file");
  for (auto _ : state) engine::EventLog::Record("analytics", "level_complete", kParams);
  engine::EventLog::Close();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecordUnwritable);

// One batch of 1000 rows through to the file, as a quit does.
void BM_FlushThousand(benchmark::State& state) {
  const auto dir = BenchDir("sp_event_log_bench_flush");
  engine::EventLog::Open(dir);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) engine::EventLog::Record("analytics", "e", kParams);
    engine::EventLog::Flush();
  }
  engine::EventLog::Close();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FlushThousand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
