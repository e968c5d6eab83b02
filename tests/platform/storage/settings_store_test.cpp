/*
 * Runs SettingsStore and the static Prefs front end against real SQLite files in a temporary
 * directory made for each test. A typical case writes through the store, closes it, and opens the
 * same path again, so that the values compared come from disk and not from memory. RawDb goes
 * round the store to build input files and to look at what was written. The fixture's log sink
 * gathers messages in logged_, so cases can check what was reported as well as what was stored.
 * Two parameterized suites run one body each over damaged files and over places that cannot be
 * written.
 */
#include "platform/storage/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, just like an empty file, so a caller that
// needs content has to check for it.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream closes on return, so the bytes are out before the
// caller opens the file by other means.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A plain connection of the test's own, to build files by hand and look inside them.
class RawDb {
 public:
  // sqlite3_open creates a missing file, and it normally hands back a handle even on failure,
  // which is why the message can be read from db_. ADD_FAILURE is used because the fatal ASSERT
  // macros return from the function and do not compile in a constructor.
  explicit RawDb(const fs::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
  }
  // Closing rolls back a transaction that is still open. It would be refused if a statement were
  // still unfinalized, so Rows finalizes its own before returning.
  ~RawDb() { sqlite3_close(db_); }
  // A copy would close the same connection a second time.
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void Exec(const char* sql) {
    char* error = nullptr;
    // sqlite3_exec runs several statements separated by semicolons and stops at the first that
    // fails, so one string can build a whole file.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) ADD_FAILURE() << sql << ": " << error;
    // SQLite allocates the message, so SQLite must free it. After a success the pointer is still
    // null, which sqlite3_free accepts.
    sqlite3_free(error);
  }
  // Every row, every column as text ("NULL" for null).
  std::vector<std::vector<std::string>> Rows(const char* sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    // Unlike Exec, this compiles just the first statement of the string. A failed prepare leaves
    // stmt null, so there is nothing to finalize on the early return.
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      auto& row = rows.emplace_back();
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        // The text belongs to the statement and goes stale at the next step, so it is copied into
        // the row at once. A SQL NULL comes back as a null pointer.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        row.emplace_back(text ? text : "NULL");
      }
    }
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the XXXXXX in place, so it needs a writable buffer, and
    // pattern holds the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "sp-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "prefs.sqlite3";
    // The sink captures this, so it has to be removed before the fixture is destroyed; TearDown
    // does that first.
    SetLogSink([this](LogLevel level, std::string_view text) { logged_.push_back({level, std::string(text)}); });
  }

  void TearDown() override {
    SetLogSink(nullptr);
    std::error_code ec;
    // Give write access back to whatever a case locked down, or removal fails.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    // The body runs before the iterator descends into the entry, so a locked subdirectory has its
    // bits back by the time it is walked. The error_code overloads keep a failed cleanup from
    // throwing.
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }

  int CountLogged(LogLevel level) const {
    int n = 0;
    for (const auto& [l, text] : logged_) n += l == level;
    return n;
  }
  // The first line of that level containing every needle, or "" when none does.
  std::string FindLogged(LogLevel level, std::initializer_list<std::string> needles) const {
    for (const auto& [l, text] : logged_) {
      if (l != level) continue;
      bool all = true;
      for (const auto& needle : needles) all = all && text.find(needle) != std::string::npos;
      if (all) return text;
    }
    return "";
  }
  // Lists databases that were set aside, counting each once: the -wal, -shm and -journal files
  // that travel with a database are left out.
  std::vector<fs::path> AsideFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with("prefs.sqlite3.corrupt-")) continue;
      if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
      found.push_back(entry.path());
    }
    return found;
  }
  static bool RunningAsRoot() { return geteuid() == 0; }

  fs::path dir_;
  fs::path file_;
  std::vector<std::pair<LogLevel, std::string>> logged_;
};

using Stored = std::variant<int, float, std::string>;

// A variant holds one alternative at a time, so at most one of these setters runs.
void Put(SettingsStore& store, const std::string& key, const Stored& value) {
  if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
  if (const float* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
  if (const auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

// Reads the key back with the getter of its own type.
Stored Get(const SettingsStore& store, const std::string& key, const Stored& like) {
  // The fallbacks -99, -99.0f and "<missing>" do not occur among the RoundTrips values, so a lost
  // key cannot pass for a stored one.
  if (std::holds_alternative<int>(like)) return store.GetInt(key, -99);
  if (std::holds_alternative<float>(like)) return store.GetFloat(key, -99.0f);
  return store.GetString(key, "<missing>");
}

struct RoundTrip {
  std::string key;
  Stored value;
};

// Values and keys chosen at the edges: the int limits, the smallest denormal, infinity, an empty
// key and a key shaped like SQL. Strings with a NUL inside are built with an explicit length,
// since std::string("a\0b") would stop after "a" while the length 3 keeps all three bytes.
const std::vector<RoundTrip>& RoundTrips() {
  static const std::vector<RoundTrip> cases = {
      {"coins", 1250},
      {"int.min", INT_MIN},
      {"int.max", INT_MAX},
      {"zero", 0},
      {"volume", 0.35f},
      {"float.tiny", std::numeric_limits<float>::denorm_min()},
      {"float.big", -3.0e38f},
      {"float.inf", std::numeric_limits<float>::infinity()},
      {"name", std::string("Ana")},
      {"empty", std::string()},
      {"unicode", std::string("P\xC3\xA9rez \xE2\x9C\x93")},
      {"with.nul", std::string("a\0b", 3)},
      {"x'); DROP TABLE prefs; --", std::string("'\"; --")},
      {std::string("key\0nul", 7), 7},
      {"", std::string("empty key")},
  };
  return cases;
}

TEST_F(SettingsStoreTest, EveryTypeSurvivesCloseAndReopen) {
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(file_));
    EXPECT_TRUE(store.IsOpen());
    for (const auto& c : RoundTrips()) Put(store, c.key, c.value);
    store.SetInt("coins", 1);  // overwritten below: the last write wins
    store.SetInt("coins", 1250);
    store.Close();
    EXPECT_FALSE(store.IsOpen());
    // Close also drops the values held in memory, so what the second store returns below must have
    // been read from the file.
    EXPECT_FALSE(store.HasKey("coins")) << "a closed store starts empty";
  }
  SettingsStore store;
  ASSERT_TRUE(store.Open(file_));
  for (const auto& c : RoundTrips()) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(store.HasKey(c.key));
    EXPECT_EQ(Get(store, c.key, c.value), c.value);
  }
  EXPECT_EQ(CountLogged(LogLevel::Warning) + CountLogged(LogLevel::Error), 0);
}

TEST_F(SettingsStoreTest, ReadingWithAnotherTypeGivesTheDefault) {
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(file_));
    store.SetInt("i", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "7");
    // The second write replaces the type along with the value, so the old 3 must not be found
    // through GetInt afterwards.
    store.SetInt("retyped", 3);
    store.SetString("retyped", "now text");
  }
  SettingsStore store;
  ASSERT_TRUE(store.Open(file_));
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // -1, -1.0f and "def" are the defaults passed to the getters below, so those cells mean the
  // getter refused the stored type. There is no conversion: "7" stored as a string still gives -1
  // through GetInt, and the int 5 gives -1.0f through GetFloat.
  const Case cases[] = {
      {"i", 5, -1.0f, "def"},
      {"f", -1, 2.5f, "def"},
      {"s", -1, -1.0f, "7"},
      {"retyped", -1, -1.0f, "now text"},
      {"missing", -1, -1.0f, "def"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.asFloat);
    EXPECT_EQ(store.GetString(c.key, "def"), c.asString);
  }
}

TEST_F(SettingsStoreTest, NanIsRefusedAndTheOldValueKept) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(file_));
  store.SetFloat("volume", 0.5f);
  store.SetFloat("volume", std::nanf(""));
  store.SetFloat("music", std::nanf(""));
  EXPECT_EQ(store.GetFloat("volume"), 0.5f);
  EXPECT_FALSE(store.HasKey("music"));
  // Two NaN writes were refused, yet one warning is expected.
  EXPECT_EQ(CountLogged(LogLevel::Warning), 1);
  // Reopening shows that the refused write left the stored 0.5 alone in the file too, not just in
  // memory.
  store.Close();
  ASSERT_TRUE(store.Open(file_));
  EXPECT_EQ(store.GetFloat("volume"), 0.5f);
}

TEST_F(SettingsStoreTest, DeletesReachTheFile) {
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(file_));
    store.SetInt("a", 1);
    store.SetFloat("b", 2.0f);
    store.SetString("c", "3");
    store.DeleteKey("b");
    // Deleting a key that was never set must be harmless.
    store.DeleteKey("never-set");
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetFloat("b", 9.0f), 9.0f);
  }
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(file_));
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_TRUE(store.HasKey("c"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    store.SetInt("after", 4);  // the store stays usable after DeleteAll
  }
  SettingsStore store;
  ASSERT_TRUE(store.Open(file_));
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_FALSE(store.HasKey("c"));
  EXPECT_EQ(store.GetInt("after"), 4);
  store.Close();
  // Reads the table directly, because a row that the store merely hid would go unnoticed through
  // HasKey. The temporary RawDb closes at the end of the statement.
  EXPECT_EQ(RawDb(file_).Rows("SELECT key FROM prefs"), (std::vector<std::vector<std::string>>{{"after"}}));
}

// Game code never calls Save before it may be killed: each Set must already be in the file.
TEST_F(SettingsStoreTest, WritesSurviveAKilledProcess) {
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(file_));
    store.SetInt("runs", 1);
    store.SetString("stale", "delete me");
  }
  // The first store has gone out of scope by now, which matters because an SQLite connection must
  // not be carried across fork. The child opens its own.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // From here on the sink would fill the child's own copy of logged_, which the parent never
    // sees.
    SetLogSink(nullptr);
    SettingsStore store;
    // _exit skips destructors and exit handlers, so the child does not run the parent's test
    // cleanup. Code 2 means that Open failed, and 3 further down that the kill did not take
    // effect.
    if (!store.Open(file_)) _exit(2);
    store.SetInt("runs", 2);
    store.SetInt("coins", 1250);
    store.SetFloat("volume", 0.25f);
    store.SetString("name", "Ana");
    store.DeleteKey("stale");
    // SIGKILL cannot be caught, so neither the store's destructor nor SQLite's close gets to run.
    raise(SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Without this check a child that left early through _exit would show up as puzzling value
  // mismatches further down.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
  // The child never closed: its writes sit in the WAL that a clean close would have removed.
  EXPECT_TRUE(fs::exists(file_.string() + "-wal"));

  SettingsStore store;
  // Opening has to recover the writes from the WAL the dead process left behind.
  ASSERT_TRUE(store.Open(file_));
  EXPECT_EQ(store.GetInt("runs"), 2);
  EXPECT_EQ(store.GetInt("coins"), 1250);
  EXPECT_EQ(store.GetFloat("volume"), 0.25f);
  EXPECT_EQ(store.GetString("name"), "Ana");
  EXPECT_FALSE(store.HasKey("stale"));
}

// What Save() syncs must be the database file itself, not only the WAL next to it.
TEST_F(SettingsStoreTest, SaveMovesEveryWriteIntoTheDatabaseFile) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(file_));
  store.SetInt("coins", 10);
  store.SetString("name", "Ana");
  // Copies the database file without its -wal, so the query sees just what has already reached the
  // main file. copy_file throws if the target exists, so each call needs a name of its own.
  const auto copyAlone = [&](const char* name) {
    const fs::path copy = dir_ / name;
    fs::copy_file(file_, copy);
    return RawDb(copy).Rows("SELECT key FROM prefs ORDER BY key");
  };
  // An empty result is not the same as a failed query: if the prefs table were missing from the
  // copy, Rows would report a failure. So the table itself must be in the main file before Save,
  // while the two rows are not.
  EXPECT_TRUE(copyAlone("before.sqlite3").empty()) << "writes are expected to wait in the WAL";
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(copyAlone("after.sqlite3"), (std::vector<std::vector<std::string>>{{"coins"}, {"name"}}));
}

TEST_F(SettingsStoreTest, FileHoldsExactlyThePrefsTable) {
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(file_));
    store.SetInt("i", 42);
    store.SetFloat("f", 1.5f);
    store.SetString("s", "text");
  }
  RawDb db(file_);
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(db.Rows("SELECT name FROM sqlite_master WHERE type = 'table'"), (Rows{{"prefs"}}));
  // "notnull" is quoted because it is an SQL keyword. The key column shows 0 there because SQLite
  // allows NULL in a primary key that is not an INTEGER one, unless NOT NULL is spelled out.
  EXPECT_EQ(db.Rows("SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')"),
            (Rows{{"key", "TEXT", "0", "1"}, {"type", "TEXT", "1", "0"}, {"value", "", "0", "0"}}));
  // The value column has no declared type, so SQLite keeps each value in the storage class it was
  // given. That is how 1.5, 42 and "text" come back as real, integer and text from one column.
  EXPECT_EQ(db.Rows("SELECT key, type, typeof(value), value FROM prefs ORDER BY key"),
            (Rows{{"f", "float", "real", "1.5"}, {"i", "int", "integer", "42"}, {"s", "string", "text", "text"}}));
  // WAL mode is recorded in the file, so this separate connection sees the mode the store chose.
  EXPECT_EQ(db.Rows("PRAGMA journal_mode"), (Rows{{"wal"}}));
}

// Rows this build did not write are skipped, not a reason to throw the file away.
TEST_F(SettingsStoreTest, ForeignRowsAreSkippedAndTheFileKept) {
  {
    RawDb db(file_);
    // One row is good and four are not: an unknown type name, text labelled as int, 9000000000,
    // which exceeds INT_MAX (2147483647), and a NULL key. The UPDATE makes the NULL key, which the
    // schema permits.
    db.Exec(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
        "CREATE TABLE other(x);"
        "INSERT INTO prefs VALUES('good', 'int', 3), ('bool', 'bool', 1), ('lying', 'int', 'text'),"
        "  ('huge', 'int', 9000000000), ('nullkey', 'string', 'x');"
        "UPDATE prefs SET key = NULL WHERE key = 'nullkey';");
  }
  SettingsStore store;
  ASSERT_TRUE(store.Open(file_));
  EXPECT_EQ(store.GetInt("good"), 3);
  EXPECT_FALSE(store.HasKey("bool"));
  EXPECT_FALSE(store.HasKey("lying"));
  EXPECT_FALSE(store.HasKey("huge"));
  // One warning for each of the four skipped rows.
  EXPECT_EQ(CountLogged(LogLevel::Warning), 4);
  EXPECT_NE(FindLogged(LogLevel::Warning, {"'bool'", file_.string()}), "");
  EXPECT_TRUE(AsideFiles().empty());
  store.DeleteKey("bool");  // deleting reaches rows that were skipped
  store.Close();
  // The store never showed this row through HasKey, so the table itself has to be queried to see
  // that it is gone.
  EXPECT_TRUE(RawDb(file_).Rows("SELECT 1 FROM prefs WHERE key = 'bool'").empty());
}

struct Damage {
  const char* name;
  std::function<void(const fs::path& file)> make;
  bool withWal;  // leave a stale -wal beside it, which must move along
};

// Builds a valid prefs table with the keys key1 to key300, each holding 500 characters. That is
// about 150000 bytes of values, enough to spread over many pages, so the cases below can damage
// the middle or cut off the end and leave the start readable.
void MakeBigPrefsFile(const fs::path& file) {
  RawDb db(file);
  db.Exec(
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
      "  INSERT INTO prefs SELECT 'key' || i, 'string', printf('%.500c', 'x') FROM n;");
}

// GoogleTest finds this overload by argument lookup and uses it to print the parameter by name;
// otherwise it would fall back to dumping the raw bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

class DamagedFileTest : public SettingsStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileTest, IsMovedAsideIntactAndReplacedByAFreshFile) {
  GetParam().make(file_);
  // Taken before Open touches the file, to show later that the file set aside is the same byte for
  // byte.
  const std::string original = ReadBytes(file_);
  ASSERT_FALSE(original.empty());
  const std::string staleWal = "stale wal bytes";
  if (GetParam().withWal) WriteBytes(file_.string() + "-wal", staleWal);

  SettingsStore store;
  ASSERT_TRUE(store.Open(file_));
  EXPECT_TRUE(store.IsOpen());
  // Four of the five damaged files contain a key1, so finding it here would mean that rows from
  // the damaged file had been kept.
  EXPECT_FALSE(store.HasKey("key1"));

  const auto aside = AsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), original);
  if (GetParam().withWal) {
    EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), staleWal);
  }
  EXPECT_NE(FindLogged(LogLevel::Warning, {file_.string(), aside[0].string()}), "")
      << "the warning names the damaged file and where it went";

  store.SetInt("coins", 5);
  store.Close();
  // The replacement must be a sound database itself: opening it again keeps the new value and sets
  // no second file aside.
  ASSERT_TRUE(store.Open(file_));
  EXPECT_EQ(store.GetInt("coins"), 5);
  EXPECT_EQ(AsideFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsStore, DamagedFileTest,
    ::testing::Values(
        Damage{"Garbage", [](const fs::path& f) { WriteBytes(f, std::string(5000, '\x5a') + "not sqlite"); }, true},
        Damage{"BrokenPage",
               [](const fs::path& f) {
                 MakeBigPrefsFile(f);
                 // Opening with in and out together keeps the existing content; out alone would
                 // truncate the file.
                 std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
                 // With 4096-byte pages, offset 12288 is the start of the fourth page. The header
                 // on the first page stays intact, so the file still looks like SQLite and the
                 // damage lies deeper in.
                 io.seekp(4096 * 3);
                 io << std::string(4096, '\xff');
               },
               false},
        Damage{"Truncated",
               [](const fs::path& f) {
                 MakeBigPrefsFile(f);
                 // 40000 is not a multiple of 4096: nine pages end at 36864 and ten at 40960, so
                 // the cut falls inside the tenth page.
                 fs::resize_file(f, 40000);
               },
               false},
        Damage{"ForeignPrefsTable",
               [](const fs::path& f) {
                 // A healthy SQLite file counts as damaged too if prefs has the wrong shape. This
                 // table lacks the type and value columns; the next case has the right columns,
                 // but in a view, which cannot be inserted into.
                 RawDb(f).Exec("CREATE TABLE prefs(key TEXT, score INTEGER); INSERT INTO prefs VALUES('key1', 1);");
               },
               false},
        Damage{"PrefsIsAView",
               [](const fs::path& f) { RawDb(f).Exec("CREATE VIEW prefs AS SELECT 'key1' AS key, 'int' AS type, 1 AS value;"); },
               false}),
    [](const auto& info) { return std::string(info.param.name); });

// A file another process holds locked may be perfectly fine: it must not be set aside.
TEST_F(SettingsStoreTest, LockedFileIsLeftAlone) {
  RawDb holder(file_);
  // This file uses the default rollback journal, where an exclusive transaction shuts out readers
  // as well as writers, so the store cannot even look at the table.
  holder.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
              "INSERT INTO prefs VALUES('coins', 'int', 7);"
              "BEGIN EXCLUSIVE; INSERT INTO prefs VALUES('pending', 'int', 1);");
  SettingsStore store;
  EXPECT_FALSE(store.Open(file_));
  EXPECT_FALSE(store.IsOpen());
  EXPECT_TRUE(AsideFiles().empty());
  EXPECT_NE(FindLogged(LogLevel::Error, {file_.string()}), "");

  // Ends the lock and drops the pending row. The same store object must be able to open after its
  // failed attempt, and the 7 shows that the original file is still in place.
  holder.Exec("ROLLBACK");
  ASSERT_TRUE(store.Open(file_));
  EXPECT_EQ(store.GetInt("coins"), 7);
}

TEST_F(SettingsStoreTest, FailedWritesStayInMemoryAndSaveRetriesThem) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(file_));
  store.SetInt("old", 1);

  {
    RawDb writer(file_);
    // In WAL mode this blocks other writers but not readers, so the store stays open and just its
    // writes fail.
    writer.Exec("BEGIN IMMEDIATE");  // holds the only write lock, as a stuck process would
    store.SetInt("coins", 10);
    store.SetString("name", "Ana");
    store.DeleteKey("old");
    // The memory copy takes the new values although none of the three changes above could be
    // written.
    EXPECT_EQ(store.GetInt("coins"), 10);
    EXPECT_EQ(store.GetString("name"), "Ana");
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(CountLogged(LogLevel::Error), 1) << "one kind of failure, logged once";
    writer.Exec("ROLLBACK");
  }
  // The game sets the same value again, as it does every frame: now it must reach the file.
  store.SetInt("coins", 10);
  EXPECT_EQ(RawDb(file_).Rows("SELECT value FROM prefs WHERE key = 'coins'"),
            (std::vector<std::vector<std::string>>{{"10"}}));
  // The name and the deletion of "old" are still owed to the file at this point. Save has to carry
  // out both, as the reopened store shows below.
  EXPECT_TRUE(store.Save());
  store.Close();

  ASSERT_TRUE(store.Open(file_));
  EXPECT_EQ(store.GetInt("coins"), 10);
  EXPECT_EQ(store.GetString("name"), "Ana");
  EXPECT_FALSE(store.HasKey("old"));
}

struct Unwritable {
  const char* name;
  bool rootCanWrite;  // permission bits do not stop root
  // Prepares the directory and returns the settings file to open.
  std::function<fs::path(const fs::path& dir)> make;
};

void PrintTo(const Unwritable& unwritable, std::ostream* os) { *os << unwritable.name; }

class UnwritableTest : public SettingsStoreTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableTest, OpenFailsLoudlyAndTheStoreWorksInMemory) {
  // ParentIsAFile still runs as root, since a regular file in the middle of a path stops root too.
  if (GetParam().rootCanWrite && RunningAsRoot()) {
    GTEST_SKIP() << "running as root, which writes through permission bits";
  }
  const fs::path file = GetParam().make(dir_);
  // fs::exists answers false, without throwing, for a path that runs through a regular file, so
  // the ParentIsAFile case also gets an empty string here.
  const std::string before = fs::exists(file) ? ReadBytes(file) : "";

  SettingsStore store;
  EXPECT_FALSE(store.Open(file));
  EXPECT_FALSE(store.IsOpen());
  EXPECT_NE(FindLogged(LogLevel::Error, {file.filename().string()}), "") << "the error names the file";
  store.SetInt("coins", 3);
  EXPECT_EQ(store.GetInt("coins"), 3);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(fs::exists(file) ? ReadBytes(file) : "", before) << "an existing file is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    SettingsStore, UnwritableTest,
    ::testing::Values(
        Unwritable{"ParentIsAFile", false,
                   [](const fs::path& dir) {
                     WriteBytes(dir / "blocker", "x");
                     return dir / "blocker" / "data" / "prefs.sqlite3";
                   }},
        Unwritable{"ReadOnlyDirectory", true,
                   [](const fs::path& dir) {
                     fs::create_directory(dir / "ro");
                     // Replaces the permission bits, which drops write access. Execute stays
                     // because looking up names inside a directory needs it.
                     fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
                     return dir / "ro" / "prefs.sqlite3";
                   }},
        Unwritable{"MissingDirectoryUnderReadOnly", true,
                   [](const fs::path& dir) {
                     fs::create_directory(dir / "ro");
                     fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
                     return dir / "ro" / "data" / "prefs.sqlite3";
                   }},
        Unwritable{"ReadOnlyFile", true,
                   [](const fs::path& dir) {
                     const fs::path file = dir / "prefs.sqlite3";
                     {
                       // The inner scope closes the store before the permissions change, so the
                       // setup write is not hindered by them.
                       SettingsStore store;
                       store.Open(file);
                       store.SetInt("coins", 1);
                     }
                     // The directory itself stays writable, so the file could still be renamed.
                     // Open must nevertheless fail and leave it in place instead of treating it as
                     // damaged.
                     fs::permissions(file, fs::perms::owner_read);
                     return file;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, MovingAStoreMovesItsFile) {
  SettingsStore first;
  ASSERT_TRUE(first.Open(file_));
  first.SetInt("coins", 1);

  SettingsStore moved(std::move(first));
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_EQ(moved.GetInt("coins"), 1);

  const fs::path other = dir_ / "other.sqlite3";
  SettingsStore target;
  ASSERT_TRUE(target.Open(other));
  target.SetInt("kept", 2);
  target = std::move(moved);  // closes "other" first
  target.SetInt("coins", 3);
  EXPECT_EQ(target.Path(), file_);

  target.Close();
  ASSERT_TRUE(target.Open(other));
  EXPECT_EQ(target.GetInt("kept"), 2);
  // The store is still open on the other file here, so Open has to switch files without a Close
  // from the caller.
  ASSERT_TRUE(target.Open(file_));
  EXPECT_EQ(target.GetInt("coins"), 3);
}

// Prefs keeps static state that outlives the fixture. It is closed before the base TearDown, while
// its directory and the log sink still exist.
class PrefsSettingsTest : public SettingsStoreTest {
 protected:
  void TearDown() override {
    Prefs::Close();
    SettingsStoreTest::TearDown();
  }
};

TEST_F(PrefsSettingsTest, WorksInMemoryBeforeOpenThenUsesTheDataDirectory) {
  Prefs::Close();  // whatever an earlier test left
  // Closing a store left open earlier may log something, which would upset the warning count
  // below.
  logged_.clear();
  Prefs::SetInt("early", 5);
  Prefs::SetString("early.name", "x");
  EXPECT_EQ(Prefs::GetInt("early"), 5);
  // Two writes came before Open, but one warning is expected; the count is still 1 at the end of
  // the test.
  EXPECT_EQ(CountLogged(LogLevel::Warning), 1);
  EXPECT_FALSE(Prefs::Save());

  const fs::path dataDir = dir_ / "data";
  // The data directory does not exist yet, so Open has to create it.
  ASSERT_TRUE(Prefs::Open(dataDir));
  EXPECT_EQ(Prefs::Store().Path(), dataDir / "prefs.sqlite3");
  EXPECT_TRUE(fs::exists(dataDir / "prefs.sqlite3"));
  EXPECT_FALSE(Prefs::HasKey("early")) << "values set before Open are not carried into the file";
  Prefs::SetInt("volume", 7);
  Prefs::SetFloat("sensitivity", 1.25f);
  Prefs::SetString("name", "Ana");
  Prefs::DeleteKey("name");
  EXPECT_TRUE(Prefs::Save());
  Prefs::Close();

  ASSERT_TRUE(Prefs::Open(dataDir));
  EXPECT_EQ(Prefs::GetInt("volume"), 7);
  EXPECT_EQ(Prefs::GetFloat("sensitivity"), 1.25f);
  EXPECT_FALSE(Prefs::HasKey("name"));
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("volume"));
  EXPECT_EQ(CountLogged(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace engine
