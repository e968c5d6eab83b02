// Reading and writing field lists as JSON (nlohmann ordered_json: members in declared order).
//
// The reader maps members by name; a member that is absent leaves the field as it is, so a
// record zeroed first (ZeroFields) keeps its empty value for every absent member. A member of
// the wrong kind is reported through the context and leaves the field unchanged.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/object/fields.h"

namespace engine {

using Json = nlohmann::ordered_json;

// What the scene loader adds to a plain reader: handles and problem reports.
class JsonReadContext {
 public:
  virtual ~JsonReadContext() = default;
  // Resolves "#id" / "$path" texts for a handle field; false leaves the handle absent.
  virtual bool ResolveRef(const std::string& text, const RefType& type, ObjectId& out) = 0;
  virtual void Warn(const std::string& message) = 0;
};

class JsonFieldReader final : public FieldVisitor {
 public:
  // `node` must outlive the reader. `context` may be null (plain records).
  JsonFieldReader(const Json& node, JsonReadContext* context) : context_(context) { stack_.push_back(&node); }

  void Value(const char* name, bool& v) override;
  void Value(const char* name, int32_t& v) override;
  void Value(const char* name, float& v) override;
  void Value(const char* name, std::string& v) override;
  void Value(const char* name, Vector2& v) override;
  void Value(const char* name, Vector3& v) override;
  void Value(const char* name, Vector4& v) override;
  void Value(const char* name, Quaternion& v) override;
  void Reference(const char* name, ObjectId& id, const RefType& type) override;
  void Asset(const char* name, AssetSlot& slot) override;
  void Event(const char* name, PersistentEvent& e) override;
  void List(const char* name, ListAccess& list) override;
  bool BeginRecord(const char* name) override;
  void EndRecord() override;

  // Names of the members read at the top level (to report the ones nobody knows).
  const std::vector<std::string>& TopLevelNames() const { return topNames_; }

 private:
  const Json* Member(const char* name);
  void Mismatch(const char* name, const char* expected);
  template <int N>
  bool ReadFloats(const Json& j, float (&out)[N], int& count);

  std::vector<const Json*> stack_;
  std::vector<std::string> topNames_;
  JsonReadContext* context_;
};

class JsonFieldWriter final : public FieldVisitor {
 public:
  JsonFieldWriter() { stack_.push_back(&root_); root_ = Json::object(); }
  const Json& Result() const { return root_; }

  void Value(const char* name, bool& v) override { Put(name, v); }
  void Value(const char* name, int32_t& v) override { Put(name, v); }
  void Value(const char* name, float& v) override { Put(name, ShortFloat(v)); }
  void Value(const char* name, std::string& v) override { Put(name, v); }
  void Value(const char* name, Vector2& v) override { Put(name, Json::array({ShortFloat(v.x), ShortFloat(v.y)})); }
  void Value(const char* name, Vector3& v) override;
  void Value(const char* name, Vector4& v) override;
  void Value(const char* name, Quaternion& v) override;
  void Reference(const char* name, ObjectId& id, const RefType& type) override;
  void Asset(const char* name, AssetSlot& slot) override { Put(name, *slot.path); }
  void Event(const char* name, PersistentEvent& e) override;
  void List(const char* name, ListAccess& list) override;
  bool BeginRecord(const char* name) override;
  void EndRecord() override { stack_.pop_back(); }

  // The shortest decimal text that reads back as the same float (0.1f is written 0.1).
  static double ShortFloat(float f);

 private:
  void Put(const char* name, Json value);
  Json root_;
  std::vector<Json*> stack_;
};

}  // namespace engine
