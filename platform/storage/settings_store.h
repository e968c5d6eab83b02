// Settings: a small typed key-value store (volume, language, tutorial flags, best scores)
// kept in one SQLite file, "prefs.sqlite3" in the data directory.
//
// Ownership: a SettingsStore owns its database connection and an in-memory copy of every
// value; gets read that copy and never touch the disk. Game code uses the Prefs facade,
// which owns the one store of the session. Neither is thread-safe: use them from the main
// thread.
//
// Durability: game code sets values from many places and rarely calls Save(), so every Set*
// and Delete* is written to the database at once, one autocommit statement each, in WAL
// journal mode with synchronous=NORMAL. A committed write is in the WAL file, so a crash or
// kill of the game loses nothing; only a power loss or OS crash can roll back the writes
// made since the last Save(). Save() (and Close()) make everything durable on the storage
// device. The file itself is never left corrupt by a crash.
//
// Failures never stop the game. A file that is not a database, fails its integrity check or
// has a foreign "prefs" table is renamed aside to "<file>.corrupt-<YYYYmmdd-HHMMSS>" (with
// its -wal/-shm files), a warning names both files, and a fresh database takes its place.
// A write that fails (disk full, read-only media) is logged once per kind of failure, the
// value stays in memory, and the next Save() tries to write it again.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
 public:
  // A store that is not open is in-memory only: everything works, nothing is kept.
  SettingsStore() = default;
  ~SettingsStore();
  SettingsStore(SettingsStore&&) noexcept = default;
  SettingsStore& operator=(SettingsStore&& other) noexcept;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Closes the current file, then opens (or creates) `file` and loads every value, creating
  // the parent directory if needed. Returns false, with an error logged, when the file cannot
  // be created or written; the store is then empty and in-memory only.
  bool Open(const std::filesystem::path& file);
  // Makes every write durable, closes the file and empties the store.
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  const std::filesystem::path& Path() const { return path_; }

  // A key missing or stored with another type gives `def`.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  bool HasKey(const std::string& key) const;

  // Each of these is written to the database before it returns (see Durability above).
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);  // NaN is refused with a warning
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes whatever earlier failures left only in memory, then syncs the database to the
  // storage device. Returns false when that did not fully succeed or the store is not open.
  bool Save();

 private:
  using Value = std::variant<int, float, std::string>;
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
  using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

  enum class OpenStatus { Ok, Damaged, Failed };
  OpenStatus Connect(std::string& reason);
  bool MoveAside(std::filesystem::path& movedTo);
  void LoadValues();
  void Set(const std::string& key, Value value);
  bool WriteValue(const std::string& key, const Value& value);
  bool WriteDelete(const std::string& key);
  bool WriteDeleteAll();
  bool WritePending();
  void ReportWriteFailure(int code, const std::string& what);
  void Disconnect();

  // Declared before the statements so they are finalized before the connection closes.
  DbPtr db_;
  StmtPtr upsert_;
  StmtPtr delete_;
  StmtPtr deleteAll_;
  std::filesystem::path path_;
  std::unordered_map<std::string, Value> values_;
  // Keys whose last write or delete did not reach the database; Save() retries them.
  std::unordered_set<std::string> unsynced_;
  bool deleteAllPending_ = false;
  // SQLite result codes already logged for this file, so a failing disk logs once.
  std::set<int> reportedFailures_;
};

// The game's settings: one store for the whole session, opened on the data directory.
// Used before Open (or after Close) it works on an in-memory store and logs one warning;
// values set then are not carried into the file that Open loads.
class Prefs {
 public:
  // Opens dataDir / "prefs.sqlite3". Returns false when it cannot, and the game goes on
  // with in-memory settings.
  static bool Open(const std::filesystem::path& dataDir);
  static void Close();
  // The current store, for code that needs more than the calls below (no warning here).
  static SettingsStore& Store();

  static int GetInt(const std::string& key, int def = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float def = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static bool Save();

 private:
  static SettingsStore& Use();
};

}  // namespace engine
