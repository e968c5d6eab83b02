/*
 * Tests the event log, which queues records from calling threads and has a writer thread store
 * them in an SQLite file. A typical test opens the log in a temporary directory, records events,
 * closes it to force the remaining rows out, then reads the file back through a separate
 * connection. Log state is global, so Close must run before another test opens its own. Errors
 * from the writer are gathered through a log sink guarded by a mutex. The final test follows ad
 * revenue reports into the same table.
 */
#include "platform/services/event_log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/base/log.h"
#include "platform/services/analytics.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::EventLog;
using engine::EventParams;

struct Row {
  int64_t id;
  double time;
  std::string sink, name, params;
};

// Reads the rows through a connection of its own, as any other reader of the file would.
std::vector<Row> ReadRows(const std::filesystem::path& file) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it still has to be closed.
    // Read-only mode never creates the file, so a log not yet written simply reads as no rows.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  // Preparing fails if the table does not exist yet; the result is then empty too, which lets a
  // caller poll. Finalizing the null statement afterwards is a harmless no-op.
  if (sqlite3_prepare_v2(db, "SELECT id, time, sink, name, params FROM events ORDER BY id", -1, &st, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Column text is valid only until the next step, so it is copied into strings here. Building
      // a string from null would be undefined, and the NOT NULL columns rule that out.
      rows.push_back({sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1),
                      reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                      reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                      reinterpret_cast<const char*>(sqlite3_column_text(st, 4))});
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// Wall-clock seconds since the epoch with a fraction, directly comparable to the time column.
double Now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

class EventLogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Close comes first: the sink captures this fixture, and the writer may log until the log is
    // closed.
    EventLog::Close();
    engine::SetLogSink(nullptr);
  }
  // The writer logs from its own thread.
  void CaptureErrors() {
    engine::SetLogSink([this](engine::LogLevel level, std::string_view text) {
      std::lock_guard lock(mutex_);
      // Other levels are left out, so tests can demand an exact number of errors.
      if (level == engine::LogLevel::Error) errors_.emplace_back(text);
    });
  }
  std::vector<std::string> Errors() {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so callers can inspect it while the writer goes on
    // logging.
    return errors_;
  }
  testing_support::TempDir dir_;
  std::mutex mutex_;
  std::vector<std::string> errors_;
};

TEST_F(EventLogTest, SchemaAndParamsKeepOrderAndTypes) {
  // The two clock readings bracket the recording, and the stored time must fall between them with
  // 0.01 s of slack.
  const double before = Now();
  EventLog::Open(dir_.Path());
  EventLog::Record("analytics", "level_complete",
                   EventParams{{"level", std::string("005")}, {"timeplayed", int64_t{42}}, {"ratio", 0.5},
                               {"a", int64_t{-3}}, {"whole", 2.0}});
  EventLog::Record("attribution", "no_params", {});
  EventLog::Close();
  const double after = Now();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(EventLog::FileIn(dir_.Path()).string().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA table_info(events)", -1, &st, nullptr), SQLITE_OK);
  std::vector<std::string> columns;
  while (sqlite3_step(st) == SQLITE_ROW) {
    // name, type, notnull, pk
    columns.push_back(fmt::format("{} {} {} {}", reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                  reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                  sqlite3_column_int(st, 3), sqlite3_column_int(st, 5)));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  // The third value is the not-null flag and the fourth the primary key position. The id shows 0
  // for not-null because it is declared only as the key.
  EXPECT_EQ(columns, (std::vector<std::string>{"id INTEGER 0 1", "time REAL 1 0", "sink TEXT 1 0", "name TEXT 1 0",
                                               "params TEXT 1 0"}));

  const auto rows = ReadRows(EventLog::FileIn(dir_.Path()));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].sink, "analytics");
  EXPECT_EQ(rows[0].name, "level_complete");
  // Parameters keep the order they were given rather than being sorted. Types survive as well:
  // "005" keeps its quotes and zeros, and the double 2.0 is not shortened to the integer 2.
  EXPECT_EQ(rows[0].params, R"({"level":"005","timeplayed":42,"ratio":0.5,"a":-3,"whole":2.0})");
  EXPECT_GE(rows[0].time, before - 0.01);
  EXPECT_LE(rows[0].time, after + 0.01);
  EXPECT_EQ(rows[1].sink, "attribution");
  EXPECT_EQ(rows[1].params, "{}");
}

TEST_F(EventLogTest, RowsReachTheFileWithoutCloseOrFlush) {
  EventLog::Open(dir_.Path(), {.flushIntervalSeconds = 0.2f});
  EventLog::Record("analytics", "one", {});
  EventLog::Record("analytics", "two", {});
  // The writer thread commits on its interval; the recording thread does nothing more.
  std::vector<Row> rows;
  // Polls for about 3 s at most, far beyond the 0.2 s interval, and stops as soon as both rows are
  // visible.
  for (int i = 0; i < 300 && rows.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rows = ReadRows(EventLog::FileIn(dir_.Path()));
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "one");
  EXPECT_EQ(rows[1].name, "two");
  EXPECT_TRUE(EventLog::IsOpen());
}

TEST_F(EventLogTest, CloseWritesEveryQueuedEventInOrderFromManyThreads) {
  EventLog::Open(dir_.Path(), {.flushIntervalSeconds = 1.0f});
  constexpr int kPerThread = 3000;
  auto producer = [](const std::string& sink) {
    for (int i = 0; i < kPerThread; ++i) EventLog::Record(sink, std::to_string(i), {{"i", int64_t{i}}});
  };
  // The same producer runs on this thread and on another, each with its own sink name, so their
  // records interleave freely.
  std::thread other(producer, "attribution");
  producer("analytics");
  other.join();
  EventLog::Close();
  EXPECT_FALSE(EventLog::IsOpen());
  EXPECT_EQ(EventLog::WrittenCount(), 2u * kPerThread);

  const auto rows = ReadRows(EventLog::FileIn(dir_.Path()));
  ASSERT_EQ(rows.size(), 2u * kPerThread);
  std::map<std::string, int> next;
  for (const Row& r : rows) {
    // Order is promised per sink, not across sinks. A new map entry starts at 0, so each sink must
    // count 0, 1, 2 and so on without a gap or repeat.
    const int expected = next[r.sink]++;
    ASSERT_EQ(r.name, std::to_string(expected)) << r.sink;
    // Doubled braces are fmt's escape for literal ones; the first row reads {"i":0}.
    ASSERT_EQ(r.params, fmt::format(R"({{"i":{}}})", expected));
  }
  // Recording after close is ignored rather than queued for nobody.
  EventLog::Record("analytics", "late", {});
  EXPECT_EQ(ReadRows(EventLog::FileIn(dir_.Path())).size(), 2u * kPerThread);
}

TEST_F(EventLogTest, UnwritableLogIsLoggedOnceAndRecordingGoesOn) {
  CaptureErrors();
  // A plain file takes the place of the data directory, so the database cannot be created beneath
  // it.
  dir_.Write("not_a_dir", "a file where the data directory should be");
  const auto bad = dir_.Path() / "not_a_dir";
  EventLog::Open(bad);
  for (int i = 0; i < 2000; ++i) EventLog::Record("analytics", "e", {{"i", int64_t{i}}});
  // Flush has to return even though nothing can be stored, or the test would hang here.
  EventLog::Flush();
  for (int i = 0; i < 10; ++i) EventLog::Record("analytics", "more", {});
  EventLog::Close();
  EXPECT_FALSE(EventLog::Healthy());
  EXPECT_EQ(EventLog::WrittenCount(), 0u);
  const auto errors = Errors();
  // Over two thousand failed events produce a single error line, and it names the database path.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(EventLog::FileIn(bad).string()), std::string::npos) << errors[0];
}

TEST_F(EventLogTest, OverflowDropsAndLogsOnce) {
  CaptureErrors();
  // The writer waits a whole second before its first batch, far longer than these records take.
  EventLog::Open(dir_.Path(), {.flushIntervalSeconds = 1.0f, .maxQueued = 10});
  for (int i = 0; i < 25; ++i) EventLog::Record("analytics", std::to_string(i), {});
  EventLog::Close();
  // Of 25 records, the first 10 fill the queue and the later 15 are dropped, so the last stored
  // name is "9". Events already queued are not pushed out by newer ones.
  EXPECT_EQ(EventLog::WrittenCount(), 10u);
  const auto rows = ReadRows(EventLog::FileIn(dir_.Path()));
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.back().name, "9");
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("dropped"), std::string::npos);
}

TEST(AttributionSdkTest, AdRevenueIsRecordedOnlyOnceTheModuleStarted) {
  testing_support::TempDir dir;
  // The started flag is static; it is reset here and again at the end so the order of tests does
  // not matter.
  engine::AttributionSdk::ResetForTesting();
  EventLog::Open(dir.Path());
  const engine::AdRevenueReport report{"network_a", "mediation_b", "USD", 0.0125, {{"placement", "inter"}}};
  // A report made before the start returns false and leaves no row, which is why only one is found
  // below.
  EXPECT_FALSE(engine::AttributionSdk::ReportAdRevenue(report));
  engine::AttributionSdk::StartAdRevenue();
  EXPECT_TRUE(engine::AttributionSdk::ReportAdRevenue(report));
  EventLog::Close();
  engine::AttributionSdk::ResetForTesting();
  const auto rows = ReadRows(EventLog::FileIn(dir.Path()));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].sink, "adrevenue");
  EXPECT_EQ(rows[0].name, "network_a");
  // The network becomes the event name, and the report's extra parameters follow the fixed fields.
  EXPECT_EQ(rows[0].params,
            R"({"mediationNetwork":"mediation_b","currency":"USD","revenue":0.0125,"placement":"inter"})");
}

}  // namespace
