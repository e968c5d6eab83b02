/*
 * Turns the text of an enumerator list into two parallel vectors, values and names, where equal
 * indexes belong together. The constructor parses and sorts once; Name and Parse then search
 * linearly, one by value and the other by exact, case-sensitive name.
 */
#include "platform/base/enum_info.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <numeric>

namespace engine {
namespace {
std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}
}  // namespace

EnumDescription::EnumDescription(const char* typeName, const char* list) : typeName_(typeName) {
  std::vector<std::pair<int, std::string>> entries;
  std::string_view rest(list);
  // Follows the counting rule of C++ enums: "A, B = 5, C" gives 0, 5 and 6.
  int next = 0;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string item = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // A trailing comma leaves an empty item, which must not use up a value.
    if (item.empty()) continue;
    int value = next;
    if (const size_t eq = item.find('='); eq != std::string::npos) {
      // Base 0 lets strtol read hexadecimal and octal literals too, so "0x10" gives 16.
      value = static_cast<int>(std::strtol(Trim(item.substr(eq + 1)).c_str(), nullptr, 0));
      item = Trim(item.substr(0, eq));
    }
    entries.emplace_back(value, item);
    next = value + 1;
  }
  // A stable sort keeps names that share a value in declared order, so Name returns the one
  // declared first.
  std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [v, n] : entries) {
    values_.push_back(v);
    names_.push_back(n);
  }
}

std::string EnumDescription::Name(int value) const {
  for (size_t i = 0; i < values_.size(); ++i)
    if (values_[i] == value) return names_[i];
  return std::to_string(value);
}

bool EnumDescription::Parse(std::string_view name, int& value) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) {
      value = values_[i];
      return true;
    }
  return false;
}

}  // namespace engine
