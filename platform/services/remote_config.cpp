/*
 * Serves numeric settings that are read from a JSON file on a worker thread. Values move through
 * stages: a successful fetch fills `fetched`, a separate activation merges that into `active`, and
 * lookups read `active` first and then `defaults`. So a finished fetch changes no lookup until
 * activation runs. All of it lives in one shared state behind a mutex, and at most one fetch is
 * tracked, since starting another first waits for the one before.
 */
#include "platform/services/remote_config.h"

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "platform/base/log.h"

namespace engine {
namespace {

// `mutex` guards all the other fields; it is not recursive, so no method may call another locking
// one while holding it.
struct ConfigState {
  std::mutex mutex;
  std::thread fetch;
  std::filesystem::path dataDir;
  std::map<std::string, double> fetched;
  std::map<std::string, double> active;
  std::map<std::string, double> defaults;
  RemoteConfigInfo info;
  // Empty until a fetch succeeds, so before that a cache age never prevents reading the file.
  std::optional<double> lastFetchTime;
};

ConfigState& C() {
  static ConfigState s;
  return s;
}

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct FetchOutcome {
  FetchTask task;
  RemoteConfigInfo info;
  std::map<std::string, double> values;
};

FetchOutcome Faulted(FetchFailureReason reason) {
  FetchOutcome o;
  o.task.faulted = true;
  o.info.lastFetchStatus = LastFetchStatus::Failure;
  o.info.lastFailureReason = reason;
  return o;
}

FetchOutcome ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    LogWarning("Remote config {}: cannot be read; the built-in values stay", file.string());
    return Faulted(FetchFailureReason::Error);
  }
  // The `false` turns parse exceptions off: malformed text gives a discarded value, tested below.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    LogWarning("Remote config {}: not a JSON object; the built-in values stay", file.string());
    return Faulted(FetchFailureReason::Error);
  }
  FetchOutcome o;
  const std::string mode = doc.value("fetch", std::string("success"));
  if (mode == "success" || mode == "pending") {
    o.task.completed = true;
    o.info.lastFetchStatus = mode == "success" ? LastFetchStatus::Success : LastFetchStatus::Pending;
  } else if (mode == "throttled") {
    o = Faulted(FetchFailureReason::Throttled);
    const auto until = doc.find("throttledUntil");
    // Without a numeric "throttledUntil", throttling ends 3600 seconds from now.
    o.info.throttledEndTime = until != doc.end() && until->is_number() ? until->get<double>() : NowSeconds() + 3600;
  } else if (mode == "error") {
    o = Faulted(FetchFailureReason::Error);
  } else if (mode == "unknown") {
    o = Faulted(FetchFailureReason::Unknown);
  } else if (mode == "cancelled") {
    // Neither `faulted` nor `completed` is set here, so a callback must test `cancelled` itself.
    o.task.cancelled = true;
    o.info.lastFetchStatus = LastFetchStatus::Failure;
  } else {
    LogWarning("Remote config {}: unknown \"fetch\" value \"{}\"; read as an error", file.string(), mode);
    return Faulted(FetchFailureReason::Error);
  }
  // "pending" also stops here, so its "values" are not read.
  if (o.info.lastFetchStatus != LastFetchStatus::Success) return o;
  const auto values = doc.find("values");
  if (values != doc.end() && values->is_object()) {
    for (const auto& [key, value] : values->items()) {
      if (value.is_number())
        o.values[key] = value.get<double>();
      else
        LogWarning("Remote config {}: value \"{}\" is not a number; ignored", file.string(), key);
    }
  } else if (values != doc.end()) {
    LogWarning("Remote config {}: \"values\" is not an object; ignored", file.string());
  }
  return o;
}

}  // namespace

void RemoteConfig::SetDataDirectory(const std::filesystem::path& dataDir) {
  std::lock_guard lock(C().mutex);
  C().dataDir = dataDir;
}

void RemoteConfig::FetchAsync(double maxCacheAgeSeconds, FetchCallback onDone) {
  // Must come before the lock, because the worker needs the mutex to finish, and before `s.fetch`
  // is assigned, because assigning over a joinable std::thread terminates the process.
  WaitIdle();
  ConfigState& s = C();
  std::lock_guard lock(s.mutex);
  s.info.lastFetchStatus = LastFetchStatus::Pending;
  // With a maximum age of 60, a success 45 seconds ago is reused, while one exactly 60 seconds old
  // is read again.
  const bool reuse = maxCacheAgeSeconds > 0 && s.lastFetchTime && NowSeconds() - *s.lastFetchTime < maxCacheAgeSeconds;
  const std::filesystem::path file = FileIn(s.dataDir);
  s.fetch = std::thread([reuse, file, cb = std::move(onDone)] {
    ConfigState& st = C();
    FetchTask task;
    if (reuse) {
      std::lock_guard l(st.mutex);
      st.info.lastFetchStatus = LastFetchStatus::Success;
      task.completed = true;
    } else {
      FetchOutcome o = ReadFile(file);
      std::lock_guard l(st.mutex);
      // Replaces the whole status, so a success also clears an earlier failure reason and throttle
      // time. A failure leaves `fetched` and `lastFetchTime` alone.
      st.info = o.info;
      if (o.info.lastFetchStatus == LastFetchStatus::Success) {
        st.fetched = std::move(o.values);
        st.lastFetchTime = NowSeconds();
      }
      task = o.task;
    }
    // Runs after the lock is released, so the callback may call back into RemoteConfig.
    if (cb) cb(task);
  });
}

void RemoteConfig::FetchAndActivateAsync(std::function<void()> onDone) {
  {
    std::lock_guard lock(C().mutex);
    // Merges rather than replaces: active {a:1, b:2} with fetched {b:3} becomes {a:1, b:3}. No
    // fetch is started here.
    for (const auto& [k, v] : C().fetched) C().active[k] = v;
  }
  if (onDone) onDone();
}

void RemoteConfig::SetDefaults(const std::string& key, double value) {
  std::lock_guard lock(C().mutex);
  C().defaults[key] = value;
}

int64_t RemoteConfig::GetLong(const std::string& key) {
  ConfigState& s = C();
  std::lock_guard lock(s.mutex);
  if (auto it = s.active.find(key); it != s.active.end()) return static_cast<int64_t>(it->second);
  if (auto it = s.defaults.find(key); it != s.defaults.end()) return static_cast<int64_t>(it->second);
  return 0;
}

RemoteConfigInfo RemoteConfig::Info() {
  std::lock_guard lock(C().mutex);
  return C().info;
}

void RemoteConfig::WaitIdle() {
  std::thread t;
  {
    std::lock_guard lock(C().mutex);
    // Taken out under the lock but joined outside it, since the worker locks the mutex to publish
    // its result.
    t = std::move(C().fetch);
  }
  // The fetch under way may itself be the caller (a completion starting the next fetch).
  if (t.joinable()) {
    // A thread that joins itself gets a std::system_error, so it is detached instead.
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }
}

void RemoteConfig::Reset() {
  // Waiting first keeps a late worker from writing its result into the cleared state.
  WaitIdle();
  ConfigState& s = C();
  std::lock_guard lock(s.mutex);
  s.dataDir.clear();
  s.fetched.clear();
  s.active.clear();
  s.defaults.clear();
  s.info = {};
  s.lastFetchTime.reset();
}

}  // namespace engine
