// The local record of everything the analytics and attribution SDKs are asked to send: one
// SQLite file, events.sqlite3 in the data directory, table
//   events(id INTEGER PRIMARY KEY, time REAL NOT NULL, sink TEXT NOT NULL, name TEXT NOT NULL,
//          params TEXT NOT NULL)
// where time is seconds since the Unix epoch, sink is "analytics", "attribution" or "adrevenue"
// and params is a JSON object holding the parameters in the order they were sent, with their
// types kept (integers stay JSON integers).
//
// Recording happens on the main loop and must never wait on the disk: Record() only queues the
// row. A worker thread writes the queue in one transaction per batch, at least every
// `flushIntervalSeconds` and when it is closed. A log that cannot be opened or written, or a
// queue that overflows, is logged once and the rows are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine.h"

namespace engine {

struct EventParam {
  std::string name;
  std::variant<std::string, int64_t, double> value;
};
using EventParams = std::vector<EventParam>;

struct EventLogOptions {
  float flushIntervalSeconds = 0.5f;  // (0, 1]: the longest a recorded row waits for the disk
  size_t maxQueued = 20000;           // rows waiting beyond this are dropped (logged once)
};

class EventLog {
 public:
  // Starts the writer for dataDir / "events.sqlite3". The file is opened on the writer thread,
  // so a slow or broken disk never holds the caller; a failure is logged (once) from the next
  // Record() or from Close(). Reopening closes the previous log first.
  static void Open(const std::filesystem::path& dataDir, const EventLogOptions& options = {});
  // Writes everything queued, then stops the writer. Safe to call when not open.
  static void Close();
  static bool IsOpen();
  // Queues one row; callable from any thread. Does nothing when the log is not open.
  static void Record(std::string_view sink, std::string_view name, const EventParams& params);
  // Blocks until every row queued before the call is written (or dropped). For quit and tests.
  static void Flush();
  // False once opening or a write has failed.
  static bool Healthy();
  // Rows written to the file since Open.
  static uint64_t WrittenCount();
  // The params column text for a parameter list.
  static std::string ParamsJson(const EventParams& params);
  static std::filesystem::path FileIn(const std::filesystem::path& dataDir) { return dataDir / "events.sqlite3"; }
};

// Opens the event log for the run and closes (flushes) it when destroyed: the app keeps it
// for as long as the engine runs.
std::unique_ptr<EngineModule> CreateEventLogModule(const std::filesystem::path& dataDir);

}  // namespace engine
