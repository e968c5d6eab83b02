/*
 * Moves events from the calling threads to SQLite through a bounded queue guarded by one mutex.
 * Record stamps and serializes a row, then queues it; WriterLoop takes the whole queue under the
 * lock and writes it with the lock released, so disk time never blocks Record. Open must come
 * first, since rows recorded while the log is closed are discarded, and Close drains the queue
 * before joining the writer. Flush compares two running row counts to learn when its rows are
 * done.
 */
#include "platform/services/event_log.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/base/log.h"

namespace engine {
namespace {

struct Row {
  double time;
  std::string sink;
  std::string name;
  std::string params;
};

// A batch this large is written without waiting for the interval.
constexpr size_t kEagerBatch = 256;

struct State {
  std::mutex mutex;
  std::condition_variable wake;     // the writer waits on it
  std::condition_variable written;  // Flush() waits on it
  std::deque<Row> queue;
  bool stop = false;
  bool flushRequested = false;
  bool running = false;
  uint64_t queued = 0;     // rows accepted since Open
  // Failed batches count here too, so that Flush returns even when the disk is broken; writtenRows
  // counts committed rows only.
  uint64_t processed = 0;  // rows written or dropped by the writer
  bool overflowLogged = false;
  std::thread worker;
  std::filesystem::path file;
  EventLogOptions options;
  std::atomic<bool> healthy{true};
  std::atomic<uint64_t> writtenRows{0};
};

State& S() {
  static State s;
  return s;
}

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

class Writer {
 public:
  explicit Writer(const std::filesystem::path& file) : file_(file) {
    if (sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      Fail("cannot open");
      return;
    }
    // Waits up to 200 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 200);
    const char* schema =
        "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, time REAL NOT NULL, sink TEXT NOT NULL, "
        "name TEXT NOT NULL, params TEXT NOT NULL)";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
      Fail("cannot create the events table");
      return;
    }
    if (sqlite3_prepare_v2(db_, "INSERT INTO events(time, sink, name, params) VALUES(?1, ?2, ?3, ?4)", -1,
                           &insert_, nullptr) != SQLITE_OK) {
      Fail("cannot prepare the insert");
    }
  }
  ~Writer() {
    // The statement has to go before the connection, which sqlite3_close will not close while a
    // statement is open. Both calls accept null, so a constructor that stopped early is handled as
    // well.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  void Write(const std::vector<Row>& rows) {
    if (rows.empty()) return;
    if (!insert_) {
      Fail("not open");  // logged once already; the rows are dropped
      return;
    }
    bool ok = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < rows.size(); ++i) {
      const Row& r = rows[i];
      // A statement that has been stepped must be reset before it takes new bindings.
      sqlite3_reset(insert_);
      sqlite3_bind_double(insert_, 1, r.time);
      // SQLITE_STATIC makes SQLite keep the pointer without copying, so the rows must stay
      // unchanged until the step is done; the bindings are cleared after the loop.
      sqlite3_bind_text(insert_, 2, r.sink.data(), static_cast<int>(r.sink.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert_, 3, r.name.data(), static_cast<int>(r.name.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert_, 4, r.params.data(), static_cast<int>(r.params.size()), SQLITE_STATIC);
      ok = sqlite3_step(insert_) == SQLITE_DONE;
    }
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
      // Fail reads the connection's error message, so it runs before ROLLBACK can replace it. One
      // bad row loses the whole batch.
      Fail("cannot write");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return;
    }
    S().writtenRows += rows.size();
  }

 private:
  void Fail(const char* what) {
    // Only the change from healthy to failed logs. Later batches are still tried, but the flag
    // stays false until the next Open.
    if (S().healthy.exchange(false)) {
      LogError("Event log {}: {} ({}); analytics events are dropped", file_.string(), what,
               db_ ? sqlite3_errmsg(db_) : "no database");
    }
  }

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

void WriterLoop() {
  State& s = S();
  Writer writer(s.file);
  // Out-of-range options are clamped: 0 becomes 0.01 s, which avoids a busy loop, and 5 becomes 1
  // s.
  const auto interval = std::chrono::duration<float>(std::clamp(s.options.flushIntervalSeconds, 0.01f, 1.0f));
  std::vector<Row> batch;
  for (;;) {
    bool stopping = false;
    {
      std::unique_lock lock(s.mutex);
      s.wake.wait_for(lock, interval,
                      [&] { return s.stop || s.flushRequested || s.queue.size() >= kEagerBatch; });
      batch.assign(std::make_move_iterator(s.queue.begin()), std::make_move_iterator(s.queue.end()));
      s.queue.clear();
      s.flushRequested = false;
      stopping = s.stop;
    }
    writer.Write(batch);
    {
      std::lock_guard lock(s.mutex);
      s.processed += batch.size();
    }
    s.written.notify_all();
    batch.clear();
    if (stopping) {
      std::lock_guard lock(s.mutex);
      // Record refuses rows once stop is set, so the batch taken with stop seen was the last one.
      if (s.queue.empty()) break;
    }
  }
}

}  // namespace

void EventLog::Open(const std::filesystem::path& dataDir, const EventLogOptions& options) {
  Close();
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.file = FileIn(dataDir);
  s.options = options;
  s.stop = false;
  s.flushRequested = false;
  s.queued = s.processed = 0;
  s.overflowLogged = false;
  s.healthy = true;
  s.writtenRows = 0;
  s.running = true;
  // Started last, because the writer reads file and options without the lock.
  s.worker = std::thread(WriterLoop);
}

void EventLog::Close() {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    if (!s.running) return;
    s.stop = true;
  }
  s.wake.notify_one();
  // Joined without the mutex, which the writer still needs to finish its last batch.
  s.worker.join();
  std::lock_guard lock(s.mutex);
  s.running = false;
  s.written.notify_all();
}

bool EventLog::IsOpen() {
  std::lock_guard lock(S().mutex);
  return S().running;
}

void EventLog::Record(std::string_view sink, std::string_view name, const EventParams& params) {
  State& s = S();
  Row row{NowSeconds(), std::string(sink), std::string(name), ParamsJson(params)};
  bool overflow = false;
  bool wakeNow = false;
  {
    std::lock_guard lock(s.mutex);
    if (!s.running || s.stop) return;
    // Dropped rows are not added to queued, so Flush never waits for them.
    if (s.queue.size() >= s.options.maxQueued) {
      overflow = !s.overflowLogged;
      s.overflowLogged = true;
    } else {
      s.queue.push_back(std::move(row));
      ++s.queued;
      // Equality gives one wake-up as the queue reaches 256 rows, not one for each row after that.
      wakeNow = s.queue.size() == kEagerBatch;
    }
  }
  if (overflow)
    LogError("Event log {}: more than {} events wait for the disk; further events are dropped", s.file.string(),
             s.options.maxQueued);
  if (wakeNow) s.wake.notify_one();
}

void EventLog::Flush() {
  State& s = S();
  std::unique_lock lock(s.mutex);
  if (!s.running) return;
  // Rows recorded later do not prolong the wait: with queued at 12 and processed at 10, it ends
  // once processed reaches 12.
  const uint64_t target = s.queued;
  s.flushRequested = true;
  s.wake.notify_one();
  s.written.wait(lock, [&] { return s.processed >= target || !s.running; });
}

bool EventLog::Healthy() { return S().healthy; }

uint64_t EventLog::WrittenCount() { return S().writtenRows; }

std::string EventLog::ParamsJson(const EventParams& params) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const EventParam& p : params) {
    // A repeated name keeps its first position and takes the last value: a=1, b=2, a=3 gives
    // {"a":3,"b":2}.
    std::visit([&](const auto& v) { object[p.name] = v; }, p.value);
  }
  // The replace handler substitutes invalid UTF-8, where the default handler would throw into the
  // caller of Record.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {
class EventLogModule final : public EngineModule {
 public:
  explicit EventLogModule(const std::filesystem::path& dataDir) { EventLog::Open(dataDir); }
  ~EventLogModule() override { EventLog::Close(); }
};
}  // namespace

std::unique_ptr<EngineModule> CreateEventLogModule(const std::filesystem::path& dataDir) {
  return std::make_unique<EventLogModule>(dataDir);
}

}  // namespace engine
