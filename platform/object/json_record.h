// Plain records (save data, settings) as compact JSON, members in declared order.
//
//   struct Progress { int Coin = 0; std::vector<int> Skins{0};
//                     void Fields(engine::FieldVisitor& v) { v("Coin", Coin); v("Skins", Skins); } };
//   std::string text = engine::ToJson(progress);      // {"Coin":0,"Skins":[0]}
//   Progress p; bool ok = engine::FromJson(text, p);   // absent members read as 0 / []
//
// Reading maps members by name, ignores unknown ones, and leaves every absent member at its
// empty value (0, false, "", []), not at the record's defaults. Text that is not a JSON object
// returns false and leaves the record untouched.
#pragma once

#include <string>

#include "platform/object/json_fields.h"

namespace engine {

template <class T>
std::string ToJson(T& record) {
  JsonFieldWriter writer;
  record.Fields(writer);
  return writer.Result().dump();
}

template <class T>
bool FromJson(const std::string& text, T& record) {
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  ZeroFields(record);
  JsonFieldReader reader(j, nullptr);
  record.Fields(reader);
  return true;
}

}  // namespace engine
