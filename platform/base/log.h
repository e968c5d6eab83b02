// Logging: one line per message, to stderr and (once a data directory is set) to a log file.
//
// Three error channels run through the engine: asserts for programmer errors, these logged
// messages with a safe fallback for bad data and misuse, and returned status for I/O.
// Messages say what failed and what the game does instead ("level template
// StageLevel/Level_9: unknown component 'GlasPair', skipped").
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Writes one line. Safe to call from any thread.
void LogLine(LogLevel level, std::string_view text);

template <class... Args>
void Log(fmt::format_string<Args...> f, Args&&... args) {
  LogLine(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void LogWarning(fmt::format_string<Args...> f, Args&&... args) {
  LogLine(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void LogError(fmt::format_string<Args...> f, Args&&... args) {
  LogLine(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

// Also appends every line to this file (the data directory's "survival-party.log").
// An empty path closes the file. Returns false when the file cannot be opened.
bool SetLogFile(const std::string& path);

// Quiet mode drops Info lines from stderr (they still reach the file and the sink).
void SetLogQuiet(bool quiet);

// Tests install a sink to look at what was logged; nullptr removes it.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void SetLogSink(LogSink sink);

}  // namespace engine
