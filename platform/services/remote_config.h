// Remote configuration. A desktop build has no configuration service, so a fetch reads
// remote_config.json in the data directory instead, on a worker thread, as a phone's fetch
// completes off the main loop. The file:
//   { "values": { "inter_ads_interval": 45 },
//     "fetch": "success",            // optional: how the fetch ends, see below
//     "throttledUntil": 1767000000 } // optional: seconds since the Unix epoch, for "throttled"
// "fetch" is one of
//   "success"   task completed, last fetch status Success (the default)
//   "pending"   task completed, last fetch status Pending
//   "throttled" task faulted, status Failure, reason Throttled (until "throttledUntil")
//   "error"     task faulted, status Failure, reason Error
//   "unknown"   task faulted, status Failure, reason Unknown
//   "cancelled" task cancelled, status Failure, reason Unknown
// A missing or malformed file is a faulted fetch with reason Error, logged with the file's name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/enum_info.h"

namespace engine {

SP_ENUM(LastFetchStatus, Success = 0, Failure = 1, Pending = 2)
SP_ENUM(FetchFailureReason, Unknown = 0, Throttled = 1, Error = 2)

struct FetchTask {
  bool cancelled = false;
  bool faulted = false;
  bool completed = false;
};

struct RemoteConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason lastFailureReason = FetchFailureReason::Unknown;
  double throttledEndTime = 0;  // seconds since the Unix epoch
};

class RemoteConfig {
 public:
  static std::filesystem::path FileIn(const std::filesystem::path& dataDir) { return dataDir / "remote_config.json"; }
  // Where fetches read from (the app passes its data directory).
  static void SetDataDirectory(const std::filesystem::path& dataDir);

  using FetchCallback = std::function<void(const FetchTask&)>;
  // Reads the file on a worker thread; `onDone` runs there. `maxCacheAgeSeconds` 0 always
  // fetches; otherwise a fetch younger than that is reused without reading.
  static void FetchAsync(double maxCacheAgeSeconds, FetchCallback onDone);
  // Activates the last fetched values (at once: they are already in memory), then `onDone`.
  static void FetchAndActivateAsync(std::function<void()> onDone = {});
  // Defaults for keys the active values lack; whole numbers and floating-point numbers.
  static void SetDefaults(const std::string& key, double value);
  // The active value, else the default, else 0; a floating-point value is truncated.
  static int64_t GetLong(const std::string& key);
  static RemoteConfigInfo Info();
  // Waits for the fetch under way (shutdown, tests).
  static void WaitIdle();
  // Forgets values, defaults, status and directory (tests).
  static void Reset();
};

}  // namespace engine
