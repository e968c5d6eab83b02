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

std::string Time::TodayIso() {
  if (!g_todayOverride.empty()) return g_todayOverride;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

void Time::SetTodayOverride(const std::string& isoDate) { g_todayOverride = isoDate; }

}  // namespace engine
