// Enumerations that know their names and values, for logs ("MoveMode is set to Agent"),
// data files and the engine's enum helpers (count, random pick).
//
//   SP_ENUM(StageScreen, None = 0, Home = 1, InGame = 2, Complete = 3)
//
// declares `enum class StageScreen : int` and a description found by argument-dependent lookup.
// Values may be plain (counting on from the previous one) or set to an integer literal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class EnumDescription {
 public:
  EnumDescription(const char* typeName, const char* list);
  const std::string& TypeName() const { return typeName_; }
  // Declared values in ascending numeric order, with their names alongside.
  const std::vector<int>& Values() const { return values_; }
  const std::vector<std::string>& Names() const { return names_; }
  int Count() const { return static_cast<int>(values_.size()); }
  // The declared name, or the number as text when the value is not declared.
  std::string Name(int value) const;
  // Parses a declared name; false when unknown.
  bool Parse(std::string_view name, int& value) const;

 private:
  std::string typeName_;
  std::vector<int> values_;
  std::vector<std::string> names_;
};

#define SP_ENUM(Name, ...)                                          \
  enum class Name : int { __VA_ARGS__ };                            \
  inline const ::engine::EnumDescription& DescribeEnum(Name) {      \
    static const ::engine::EnumDescription d(#Name, #__VA_ARGS__);  \
    return d;                                                       \
  }

template <class E>
const EnumDescription& EnumOf() {
  return DescribeEnum(E{});
}
template <class E>
std::string EnumName(E value) {
  return EnumOf<E>().Name(static_cast<int>(value));
}
template <class E>
int EnumCount() {
  return EnumOf<E>().Count();
}

}  // namespace engine
