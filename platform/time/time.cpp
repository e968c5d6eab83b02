/*
 * Holds the one clock state shared by all callers and formats the local date and time.
 */
#include "platform/time/time.h"

#include <ctime>

namespace engine {
namespace {
std::string g_todayOverride;
}

TimeState& Time::State() {
  static TimeState state;
  return state;
}

std::string Time::FormatLocalNow(const char* strftimeFormat) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  // strftime returns 0 when the text and its terminator need more than 64 bytes; the result is
  // then empty.
  return std::strftime(buf, sizeof buf, strftimeFormat, &local) ? buf : "";
}

std::string Time::TodayIso() {
  if (!g_todayOverride.empty()) return g_todayOverride;
  return FormatLocalNow("%Y-%m-%d");
}

void Time::SetTodayOverride(const std::string& isoDate) { g_todayOverride = isoDate; }

}  // namespace engine
