/*
 * Sends each message to stderr, an optional file and an optional sink. One mutex guards the shared
 * state and is held for the whole of LogLine, so lines from different threads do not mix.
 */
#include "platform/base/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool quiet = false;
  LogSink sink;
};

LogState& State() {
  // Created on first use, so logging also works from the constructors of static objects.
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
  }
}

}  // namespace

void LogLine(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.quiet || level != LogLevel::Info) {
    fmt::print(stderr, "{}{}\n", Prefix(level), text);
  }
  if (s.file) {
    fmt::print(s.file, "{}{}\n", Prefix(level), text);
    // Flushed per line so that the last messages survive a crash.
    std::fflush(s.file);
  }
  // Runs with the mutex held, so a sink must not log or change the log settings itself.
  if (s.sink) s.sink(level, text);
}

bool SetLogFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is closed even if the new one then fails to open.
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void SetLogQuiet(bool quiet) {
  std::lock_guard lock(State().mutex);
  State().quiet = quiet;
}

void SetLogSink(LogSink sink) {
  std::lock_guard lock(State().mutex);
  State().sink = std::move(sink);
}

}  // namespace engine
