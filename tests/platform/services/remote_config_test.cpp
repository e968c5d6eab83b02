/*
 * Verifies that remote config values are read from a JSON file in the data directory, held back
 * until activation, and replaced by defaults when the file gives nothing usable. Each test writes
 * the file, fetches on a background thread, waits for it to go idle, then activates and reads
 * values with GetLong. RemoteConfig is static, so the fixture resets it around each test and
 * points it to a temporary directory. Warnings may come from another thread and are therefore
 * collected under a mutex.
 */
#include "platform/services/remote_config.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/base/log.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::FetchFailureReason;
using engine::LastFetchStatus;
using engine::RemoteConfig;

class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset goes before SetDataDirectory, here and in the loop below, so the new directory is set
    // on a clean state.
    RemoteConfig::Reset();
    RemoteConfig::SetDataDirectory(dir_.Path());
    engine::SetLogSink([this](engine::LogLevel level, std::string_view text) {
      // Anything above or below Info is kept, so Warned sees errors as well as warnings.
      std::lock_guard lock(mutex_);
      if (level != engine::LogLevel::Info) warnings_.emplace_back(text);
    });
  }
  void TearDown() override {
    RemoteConfig::Reset();
    engine::SetLogSink(nullptr);
  }
  // Fetches and waits; returns the task the completion saw and the thread it ran on.
  engine::FetchTask Fetch(std::thread::id* ranOn = nullptr) {
    engine::FetchTask seen;
    std::thread::id id;
    // The completion writes to locals by reference from another thread, so WaitIdle must return
    // before they are read or go out of scope. An age of 0 forces the file to be read.
    RemoteConfig::FetchAsync(0, [&](const engine::FetchTask& t) {
      seen = t;
      id = std::this_thread::get_id();
    });
    RemoteConfig::WaitIdle();
    if (ranOn) *ranOn = id;
    return seen;
  }
  bool Warned(const std::string& needle) {
    std::lock_guard lock(mutex_);
    for (const auto& w : warnings_)
      if (w.find(needle) != std::string::npos) return true;
    return false;
  }
  testing_support::TempDir dir_;
  std::mutex mutex_;
  std::vector<std::string> warnings_;
};

// The "fetch" field of the file picks the simulated outcome. Only "success" brings in 45; the
// other modes leave the default of 20, even "pending", whose task counts as completed. A cancelled
// task is not faulted, yet the status still records a failure.
TEST_F(RemoteConfigTest, FetchOutcomesComeFromTheFile) {
  struct Case {
    const char* fetch;
    bool completed, faulted, cancelled;
    LastFetchStatus status;
    FetchFailureReason reason;
    int64_t interval;  // after activation, with a default of 20
  };
  const Case cases[] = {
      {"success", true, false, false, LastFetchStatus::Success, FetchFailureReason::Unknown, 45},
      {"pending", true, false, false, LastFetchStatus::Pending, FetchFailureReason::Unknown, 20},
      {"throttled", false, true, false, LastFetchStatus::Failure, FetchFailureReason::Throttled, 20},
      {"error", false, true, false, LastFetchStatus::Failure, FetchFailureReason::Error, 20},
      {"unknown", false, true, false, LastFetchStatus::Failure, FetchFailureReason::Unknown, 20},
      {"cancelled", false, false, true, LastFetchStatus::Failure, FetchFailureReason::Unknown, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fetch);
    // Without a reset, the 45 activated by the first case would still be there in the later ones.
    RemoteConfig::Reset();
    RemoteConfig::SetDataDirectory(dir_.Path());
    RemoteConfig::SetDefaults("inter_ads_interval", 20);
    dir_.Write("remote_config.json",
               fmt::format(R"({{"fetch":"{}","throttledUntil":1767000000,"values":{{"inter_ads_interval":45}}}})",
                           c.fetch));
    std::thread::id ranOn;
    const engine::FetchTask task = Fetch(&ranOn);
    // Completions run off the calling thread, so a callback touching shared data needs its own
    // locking.
    EXPECT_TRUE(ranOn != std::this_thread::get_id());
    EXPECT_EQ(task.completed, c.completed);
    EXPECT_EQ(task.faulted, c.faulted);
    EXPECT_EQ(task.cancelled, c.cancelled);
    const auto info = RemoteConfig::Info();
    EXPECT_EQ(info.lastFetchStatus, c.status);
    EXPECT_EQ(info.lastFailureReason, c.reason);
    if (c.reason == FetchFailureReason::Throttled) {
      EXPECT_DOUBLE_EQ(info.throttledEndTime, 1767000000.0);
    }
    // Fetched values stay inactive until activation.
    EXPECT_EQ(RemoteConfig::GetLong("inter_ads_interval"), 20);
    RemoteConfig::FetchAndActivateAsync();
    // Read with no wait in between: the values must already be active when FetchAndActivateAsync
    // returns.
    EXPECT_EQ(RemoteConfig::GetLong("inter_ads_interval"), c.interval);
  }
}

TEST_F(RemoteConfigTest, BadFilesAreFaultedFetchesNamingTheFile) {
  const struct {
    const char* name;
    const char* content;  // nullptr: no file
    const char* problem;
  } cases[] = {
      {"missing", nullptr, "cannot be read"},
      {"malformed", "{\"values\": {", "not a JSON object"},
      {"unknown mode", R"({"fetch":"sometimes"})", "unknown \"fetch\" value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the file of the preceding case; otherwise a case with null content would not really
    // be missing its file.
    std::filesystem::remove(RemoteConfig::FileIn(dir_.Path()));
    if (c.content) dir_.Write("remote_config.json", c.content);
    RemoteConfig::SetDefaults("inter_ads_interval", 20);
    const engine::FetchTask task = Fetch();
    EXPECT_TRUE(task.faulted);
    EXPECT_EQ(RemoteConfig::Info().lastFailureReason, FetchFailureReason::Error);
    EXPECT_TRUE(Warned(RemoteConfig::FileIn(dir_.Path()).string()));
    EXPECT_TRUE(Warned(c.problem));
    RemoteConfig::FetchAndActivateAsync();
    // A faulted fetch leaves nothing to activate, so the default survives.
    EXPECT_EQ(RemoteConfig::GetLong("inter_ads_interval"), 20);
  }
}

TEST_F(RemoteConfigTest, NonNumericValuesAreIgnoredAndFractionsTruncate) {
  dir_.Write("remote_config.json", R"({"values":{"inter_ads_interval":"soon","other":12.9}})");
  RemoteConfig::SetDefaults("inter_ads_interval", 30);
  // The file has no "fetch" field, and the fetch still completes: success is the assumed mode.
  EXPECT_TRUE(Fetch().completed);
  RemoteConfig::FetchAndActivateAsync();
  // One bad value does not spoil the fetch. "soon" is skipped in favour of the default 30, 12.9 is
  // cut to 12 instead of rounded to 13, and a key with neither value nor default gives 0.
  EXPECT_EQ(RemoteConfig::GetLong("inter_ads_interval"), 30);
  EXPECT_EQ(RemoteConfig::GetLong("other"), 12);
  EXPECT_EQ(RemoteConfig::GetLong("absent"), 0);
  EXPECT_TRUE(Warned("\"inter_ads_interval\" is not a number"));
}

TEST_F(RemoteConfigTest, CacheAgeReusesAYoungFetch) {
  dir_.Write("remote_config.json", R"({"values":{"k":1}})");
  EXPECT_TRUE(Fetch().completed);
  dir_.Write("remote_config.json", R"({"values":{"k":2}})");
  // The earlier fetch is far younger than 3600 s, so the changed file is not read and k stays 1. A
  // null completion is accepted.
  RemoteConfig::FetchAsync(3600, nullptr);
  RemoteConfig::WaitIdle();
  RemoteConfig::FetchAndActivateAsync();
  EXPECT_EQ(RemoteConfig::GetLong("k"), 1);
  EXPECT_TRUE(Fetch().completed);  // a zero age always reads
  RemoteConfig::FetchAndActivateAsync();
  EXPECT_EQ(RemoteConfig::GetLong("k"), 2);
}

}  // namespace
