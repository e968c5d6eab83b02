// Settings store costs on a real file: what a single Set costs on the frame that calls it,
// and what a settings screen pays for writing a batch then Save().
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/settings_store.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "sp-bench-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool OpenStore(benchmark::State& state, const TempDir& dir, engine::SettingsStore& store) {
  if (dir.path().empty() || !store.Open(dir.path() / "prefs.sqlite3")) {
    state.SkipWithError("cannot open a settings file in the temp directory");
    return false;
  }
  return true;
}

void BM_Set20KeysThenSave(benchmark::State& state) {
  TempDir dir;
  engine::SettingsStore store;
  if (!OpenStore(state, dir, store)) return;
  std::vector<std::string> keys;
  for (int i = 0; i < 20; ++i) keys.push_back("settings.option" + std::to_string(i));
  int round = 0;
  for (auto _ : state) {
    ++round;  // new values each round, so every Set really writes
    for (int i = 0; i < 20; ++i) {
      if (i % 3 == 0) {
        store.SetInt(keys[i], round + i);
      } else if (i % 3 == 1) {
        store.SetFloat(keys[i], static_cast<float>(round) * 0.5f + static_cast<float>(i));
      } else {
        store.SetString(keys[i], "value " + std::to_string(round + i));
      }
    }
    if (!store.Save()) state.SkipWithError("Save failed");
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_Set20KeysThenSave)->Unit(benchmark::kMicrosecond);

// One changed value: an autocommit write into the WAL, no fsync.
void BM_SetInt(benchmark::State& state) {
  TempDir dir;
  engine::SettingsStore store;
  if (!OpenStore(state, dir, store)) return;
  int value = 0;
  for (auto _ : state) store.SetInt("coins", ++value);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond);

// The same value again, as game code that sets a setting every frame does.
void BM_SetIntUnchanged(benchmark::State& state) {
  TempDir dir;
  engine::SettingsStore store;
  if (!OpenStore(state, dir, store)) return;
  store.SetInt("coins", 7);
  for (auto _ : state) store.SetInt("coins", 7);
}
BENCHMARK(BM_SetIntUnchanged);

void BM_GetInt(benchmark::State& state) {
  TempDir dir;
  engine::SettingsStore store;
  if (!OpenStore(state, dir, store)) return;
  store.SetInt("coins", 7);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("coins"));
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();
