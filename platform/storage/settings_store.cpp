#include "platform/storage/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/base/log.h"
#include "platform/time/time.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Only one process ever opens the file; a lock held longer than this is a stuck process,
// and the game must not freeze waiting for it.
constexpr int kBusyTimeoutMs = 200;

// Not an SQLite code: the kind used to log a refused NaN once.
constexpr int kNanRefused = -1;

// Indexed by the Value alternative: int, float, string.
constexpr const char* kTypeNames[] = {"int", "float", "string"};

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

struct Finalize {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

int Prepare(sqlite3* db, const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  out.reset(raw);
  return rc;
}

// Runs a fixed statement (no outside input) to the end. Returns SQLITE_OK or the error.
int Exec(sqlite3* db, const char* sql) {
  Statement stmt;
  int rc = Prepare(db, sql, stmt);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (!text) return {};
  return {text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))};
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

// Damage that renaming the file aside cures. Busy, I/O and permission errors are not damage:
// the file may be fine, so it is left where it is.
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

const char* StorageName(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "integer";
    case SQLITE_FLOAT: return "real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "blob";
    default: return "null";
  }
}

std::string Timestamp() { return Time::FormatLocalNow("%Y%m%d-%H%M%S"); }

// A file that was just created is only durable once its directory entry is.
void SyncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some filesystems refuse this; nothing better can be done then
  ::close(fd);
}

}  // namespace

void SettingsStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SettingsStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

SettingsStore::~SettingsStore() { Close(); }

SettingsStore& SettingsStore::operator=(SettingsStore&& other) noexcept {
  if (this != &other) {
    Close();
    db_ = std::move(other.db_);
    upsert_ = std::move(other.upsert_);
    delete_ = std::move(other.delete_);
    deleteAll_ = std::move(other.deleteAll_);
    path_ = std::move(other.path_);
    values_ = std::move(other.values_);
    unsynced_ = std::move(other.unsynced_);
    deleteAllPending_ = std::exchange(other.deleteAllPending_, false);
    reportedFailures_ = std::move(other.reportedFailures_);
  }
  return *this;
}

bool SettingsStore::Open(const fs::path& file) {
  Close();
  reportedFailures_.clear();
  path_ = file;
  const auto fail = [this] {
    Disconnect();
    values_.clear();
    path_.clear();
    return false;
  };

  std::error_code ec;
  const fs::path dir = file.parent_path();
  if (!dir.empty() && !fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
      LogError("settings: cannot create the directory {} for {} ({}); settings stay in memory "
               "only this session",
               dir.string(), file.filename().string(), ec ? ec.message() : "not a directory");
      return fail();
    }
  }

  bool fresh = !fs::exists(file, ec);
  std::string reason;
  OpenStatus status = Connect(reason);
  if (status == OpenStatus::Damaged) {
    // Closing must not checkpoint a WAL into the damaged file: it is set aside as it is.
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Disconnect();
    values_.clear();
    fs::path movedTo;
    if (!MoveAside(movedTo)) return fail();
    LogWarning("settings file {} is damaged ({}): moved it to {} and starting with fresh settings",
               file.string(), reason, movedTo.string());
    fresh = true;
    status = Connect(reason);
  }
  if (status != OpenStatus::Ok) {
    LogError("settings: cannot open {} for writing ({}); settings stay in memory only this session",
             file.string(), reason);
    return fail();
  }
  if (fresh) {
    Save();
    SyncDirectory(dir);
  }
  return true;
}

SettingsStore::OpenStatus SettingsStore::Connect(std::string& reason) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);  // a failed open still hands back a handle to close
  if (rc != SQLITE_OK) {
    reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return OpenStatus::Failed;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // SQLite quietly opens a write-protected file read-only; every later write would fail.
  if (sqlite3_db_readonly(raw, "main") == 1) {
    reason = "the file is read-only";
    return OpenStatus::Failed;
  }
  const auto failure = [&](int code) {
    reason = sqlite3_errmsg(raw);
    return IsDamage(code) ? OpenStatus::Damaged : OpenStatus::Failed;
  };

  // Garbage is reported as NOTADB here; a broken b-tree as CORRUPT or as a line that is not "ok".
  {
    Statement check;
    if ((rc = Prepare(raw, "PRAGMA quick_check", check)) != SQLITE_OK) return failure(rc);
    rc = sqlite3_step(check.get());
    if (rc == SQLITE_ROW) {
      const std::string_view result = ColumnText(check.get(), 0);
      if (result != "ok") {
        reason = "integrity check: " + std::string(result);
        std::replace(reason.begin(), reason.end(), '\n', ' ');  // the log takes one line
        return OpenStatus::Damaged;
      }
    } else if (rc != SQLITE_DONE) {
      return failure(rc);
    }
  }

  // A "prefs" that is not exactly our table belongs to something else: set it aside whole.
  {
    Statement kind;
    if ((rc = Prepare(raw, "SELECT type FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE",
                      kind)) != SQLITE_OK) {
      return failure(rc);
    }
    rc = sqlite3_step(kind.get());
    if (rc == SQLITE_ROW && ColumnText(kind.get(), 0) != "table") {
      reason = "'prefs' is a " + std::string(ColumnText(kind.get(), 0)) + ", not a table";
      return OpenStatus::Damaged;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure(rc);

    struct Column {
      std::string_view name, type;
      bool notNull;
      int pk;
    };
    static constexpr Column kExpected[] = {
        {"key", "TEXT", false, 1}, {"type", "TEXT", true, 0}, {"value", "", false, 0}};
    Statement info;
    if ((rc = Prepare(raw, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')",
                      info)) != SQLITE_OK) {
      return failure(rc);
    }
    size_t columns = 0;
    bool matches = true;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
      if (columns < std::size(kExpected)) {
        const Column& want = kExpected[columns];
        matches = matches && EqualsNoCase(ColumnText(info.get(), 0), want.name) &&
                  EqualsNoCase(ColumnText(info.get(), 1), want.type) &&
                  (!want.notNull || sqlite3_column_int(info.get(), 2) != 0) &&
                  sqlite3_column_int(info.get(), 3) == want.pk;
      }
      ++columns;
    }
    if (rc != SQLITE_DONE) return failure(rc);
    if (columns != 0 && (!matches || columns != std::size(kExpected))) {
      reason = "its 'prefs' table has different columns";
      return OpenStatus::Damaged;
    }
  }

  {
    Statement mode;
    if ((rc = Prepare(raw, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return failure(rc);
    rc = sqlite3_step(mode.get());
    if (rc != SQLITE_ROW) return failure(rc);
    if (!EqualsNoCase(ColumnText(mode.get(), 0), "wal")) {
      reason = "cannot switch to WAL journal mode";
      return OpenStatus::Failed;
    }
  }
  // NORMAL: no fsync per write, only at checkpoints. checkpoint_fullfsync makes those use
  // F_FULLFSYNC where it exists (Apple), since a plain fsync there stops at the drive's cache.
  if ((rc = Exec(raw, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return failure(rc);
  if ((rc = Exec(raw, "PRAGMA checkpoint_fullfsync=ON")) != SQLITE_OK) return failure(rc);
  if ((rc = Exec(raw, kCreateTable)) != SQLITE_OK) return failure(rc);

  const auto prepare = [&](const char* sql, StmtPtr& out) {
    sqlite3_stmt* stmt = nullptr;
    const int code = sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    out.reset(stmt);
    return code;
  };
  if ((rc = prepare(kUpsert, upsert_)) != SQLITE_OK) return failure(rc);
  if ((rc = prepare(kDelete, delete_)) != SQLITE_OK) return failure(rc);
  if ((rc = prepare(kDeleteAll, deleteAll_)) != SQLITE_OK) return failure(rc);

  // Load everything. Rows this code did not write (a hand edit, a later version) are skipped
  // and left in the file.
  Statement rows;
  if ((rc = Prepare(raw, "SELECT key, type, value FROM prefs", rows)) != SQLITE_OK) {
    return failure(rc);
  }
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = rows.get();
    const std::string_view type = ColumnText(row, 1);
    const int storage = sqlite3_column_type(row, 2);
    const bool hasKey = sqlite3_column_type(row, 0) == SQLITE_TEXT;
    const char* why = hasKey ? "value does not match the type" : "the key is not text";
    if (hasKey) {
      std::string key(ColumnText(row, 0));
      if (type == "int" && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(row, 2);
        if (v >= INT_MIN && v <= INT_MAX) {
          values_[std::move(key)] = static_cast<int>(v);
          continue;
        }
        why = "value out of range";
      } else if (type == "float" && storage == SQLITE_FLOAT) {
        values_[std::move(key)] = static_cast<float>(sqlite3_column_double(row, 2));
        continue;
      } else if (type == "string" && storage == SQLITE_TEXT) {
        values_[std::move(key)] = std::string(ColumnText(row, 2));
        continue;
      }
    }
    LogWarning("settings file {}: ignoring row '{}' (type '{}', {} value): {}", path_.string(),
               ColumnText(row, 0), type, StorageName(storage), why);
  }
  if (rc != SQLITE_DONE) {
    values_.clear();
    return failure(rc);
  }
  return OpenStatus::Ok;
}

bool SettingsStore::MoveAside(fs::path& movedTo) {
  std::error_code ec;
  const std::string stamp = path_.string() + ".corrupt-" + Timestamp();
  movedTo = stamp;
  for (int n = 2; fs::exists(movedTo, ec) && n < 100; ++n) movedTo = stamp + "-" + std::to_string(n);

  fs::rename(path_, movedTo, ec);
  if (ec) {
    LogError("settings file {} is damaged but cannot be moved aside ({}); it is left untouched "
             "and settings stay in memory only this session",
             path_.string(), ec.message());
    return false;
  }
  // A stale WAL or journal left beside the fresh file would be replayed into it.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const fs::path from = path_.string() + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, movedTo.string() + suffix, ec);
    if (ec) {
      LogError("settings: moved the damaged {} to {} but cannot move {} ({}); settings stay in "
               "memory only this session",
               path_.string(), movedTo.string(), from.string(), ec.message());
      return false;
    }
  }
  return true;
}

void SettingsStore::Disconnect() {
  upsert_.reset();
  delete_.reset();
  deleteAll_.reset();
  if (db_) {
    const int rc = sqlite3_close_v2(db_.release());
    if (rc != SQLITE_OK) LogError("settings: closing {} failed ({})", path_.string(), sqlite3_errstr(rc));
  }
}

void SettingsStore::Close() {
  if (db_) {
    if (!Save() && (deleteAllPending_ || !unsynced_.empty())) {
      LogError("settings: some changes could not be written to {} and are lost", path_.string());
    }
    Disconnect();
  }
  values_.clear();
  unsynced_.clear();
  deleteAllPending_ = false;
  path_.clear();
}

int SettingsStore::GetInt(const std::string& key, int def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float SettingsStore::GetFloat(const std::string& key, float def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

bool SettingsStore::HasKey(const std::string& key) const { return values_.contains(key); }

void SettingsStore::SetInt(const std::string& key, int value) { Set(key, value); }

void SettingsStore::SetFloat(const std::string& key, float value) {
  if (std::isnan(value)) {
    // SQLite would store NaN as NULL, and the key would read back as missing.
    if (reportedFailures_.insert(kNanRefused).second) {
      LogWarning("settings: refusing NaN for '{}', the key keeps its value (later NaNs are "
                 "refused without a message)",
                 key);
    }
    return;
  }
  Set(key, value);
}

void SettingsStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void SettingsStore::Set(const std::string& key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Game code often sets the same value every frame: that needs no write.
    if (it->second == value && !deleteAllPending_ && !unsynced_.contains(key)) return;
    it->second = std::move(value);
  } else {
    it = values_.emplace(key, std::move(value)).first;
  }
  if (!db_) return;
  if (WriteValue(key, it->second)) {
    unsynced_.erase(key);
  } else {
    unsynced_.insert(key);
  }
}

void SettingsStore::DeleteKey(const std::string& key) {
  values_.erase(key);
  if (!db_) return;
  // Written even for a key not in memory: the file may hold a row that loading skipped.
  if (WriteDelete(key)) {
    unsynced_.erase(key);
  } else {
    unsynced_.insert(key);
  }
}

void SettingsStore::DeleteAll() {
  values_.clear();
  unsynced_.clear();
  if (!db_) return;
  deleteAllPending_ = !WriteDeleteAll();
}

bool SettingsStore::WriteValue(const std::string& key, const Value& value) {
  sqlite3_stmt* stmt = upsert_.get();
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(stmt, 2, kTypeNames[value.index()], -1, SQLITE_STATIC);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(stmt, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_double(stmt, 3, *f);
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) ReportWriteFailure(rc, "write '" + key + "'");
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE;
}

bool SettingsStore::WriteDelete(const std::string& key) {
  sqlite3_stmt* stmt = delete_.get();
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) ReportWriteFailure(rc, "delete '" + key + "'");
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE;
}

bool SettingsStore::WriteDeleteAll() {
  const int rc = sqlite3_step(deleteAll_.get());
  if (rc != SQLITE_DONE) ReportWriteFailure(rc, "delete all settings");
  sqlite3_reset(deleteAll_.get());
  return rc == SQLITE_DONE;
}

// Replays, in one transaction, what earlier failed writes left only in memory.
bool SettingsStore::WritePending() {
  if (!deleteAllPending_ && unsynced_.empty()) return true;
  int rc = Exec(db_.get(), "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) {
    ReportWriteFailure(rc, "write the unsaved settings");
    return false;
  }
  bool ok = true;
  if (deleteAllPending_) {
    ok = WriteDeleteAll();
    for (auto it = values_.begin(); ok && it != values_.end(); ++it) ok = WriteValue(it->first, it->second);
  } else {
    for (auto it = unsynced_.begin(); ok && it != unsynced_.end(); ++it) {
      const auto value = values_.find(*it);
      ok = value != values_.end() ? WriteValue(*it, value->second) : WriteDelete(*it);
    }
  }
  if (ok && (rc = Exec(db_.get(), "COMMIT")) != SQLITE_OK) {
    ReportWriteFailure(rc, "write the unsaved settings");
    ok = false;
  }
  if (!ok) {
    Exec(db_.get(), "ROLLBACK");
    return false;
  }
  unsynced_.clear();
  deleteAllPending_ = false;
  return true;
}

bool SettingsStore::Save() {
  if (!db_) return false;
  const bool written = WritePending();
  // Every write is already committed to the WAL; what is left is getting it onto the device.
  // With synchronous=NORMAL, SQLite fsyncs the WAL before a checkpoint copies it into the
  // database and fsyncs the database once the checkpoint completes, so a checkpoint that
  // runs to the end of the WAL leaves every committed write durable. FULL (not PASSIVE) waits
  // out a busy lock instead of stopping part way; the frame counts confirm it reached the end.
  int walFrames = 0;
  int copiedFrames = 0;
  const int rc =
      sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_FULL, &walFrames, &copiedFrames);
  if (rc != SQLITE_OK) {
    ReportWriteFailure(rc, "sync the settings to disk");
    return false;
  }
  if (walFrames != copiedFrames) {
    ReportWriteFailure(SQLITE_BUSY, "sync all the settings to disk");
    return false;
  }
  return written;
}

void SettingsStore::ReportWriteFailure(int code, const std::string& what) {
  if (!reportedFailures_.insert(code).second) return;
  sqlite3* db = db_.get();
  const char* detail = sqlite3_extended_errcode(db) == code ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  LogError("settings: cannot {} in {}: {}; values stay in memory and are retried on the next "
           "save (further '{}' failures are not logged)",
           what, path_.string(), detail, sqlite3_errstr(code));
}

// ---- Prefs ----

namespace {

struct PrefsState {
  SettingsStore store;
  bool warned = false;
};

// Never destroyed: at exit the log it might write to may already be gone, and every write is
// already in the database, so skipping the final Close loses nothing.
PrefsState& Global() {
  static PrefsState* state = new PrefsState;
  return *state;
}

}  // namespace

bool Prefs::Open(const fs::path& dataDir) {
  PrefsState& s = Global();
  const bool ok = s.store.Open(dataDir / "prefs.sqlite3");
  s.warned = !ok;  // a failed Open has already said that settings are in memory only
  if (ok) Log("settings: {}", s.store.Path().string());
  return ok;
}

void Prefs::Close() {
  Global().store.Close();
  Global().warned = false;
}

SettingsStore& Prefs::Store() { return Global().store; }

SettingsStore& Prefs::Use() {
  PrefsState& s = Global();
  if (!s.store.IsOpen() && !s.warned) {
    s.warned = true;
    LogWarning("settings used before Prefs::Open (or after Prefs::Close): they are kept in memory "
               "only and lost at exit");
  }
  return s.store;
}

int Prefs::GetInt(const std::string& key, int def) { return Use().GetInt(key, def); }
void Prefs::SetInt(const std::string& key, int value) { Use().SetInt(key, value); }
float Prefs::GetFloat(const std::string& key, float def) { return Use().GetFloat(key, def); }
void Prefs::SetFloat(const std::string& key, float value) { Use().SetFloat(key, value); }
std::string Prefs::GetString(const std::string& key, const std::string& def) {
  return Use().GetString(key, def);
}
void Prefs::SetString(const std::string& key, const std::string& value) { Use().SetString(key, value); }
bool Prefs::HasKey(const std::string& key) { return Use().HasKey(key); }
void Prefs::DeleteKey(const std::string& key) { Use().DeleteKey(key); }
void Prefs::DeleteAll() { Use().DeleteAll(); }
bool Prefs::Save() { return Use().Save(); }

}  // namespace engine
