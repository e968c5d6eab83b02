// Finding one number field of a component by its data-file name, through the component's own
// field list, so clips can animate any component without knowing its C++ type.
#include <cmath>

#include "platform/animation/animation.h"

namespace engine {

namespace {

// Walks a component's fields and matches the first whose dotted path equals the target. When
// writing, value and count are inputs; when reading, they receive the result. The finder holds
// references to target, value and count, so these must outlive it.
class FieldFinder final : public FieldVisitor {
 public:
  FieldFinder(const std::string& target, bool write, Vector4& value, int& count)
      : target_(target), write_(write), value_(value), count_(count) {}
  bool found = false;
  bool enabledField = false;

  void Value(const char* name, bool& v) override {
    if (!Match(name)) return;
    if (Path() == "enabled") {
      enabledField = true;  // goes through SetEnabled, outside the visit
      if (!write_) Read(v ? 1.0f : 0.0f);
      return;
    }
    // A number from 0.5 up counts as true, so a curve blended from 0 to 1 flips halfway.
    if (write_) v = value_.x >= 0.5f;
    else Read(v ? 1.0f : 0.0f);
  }
  void Value(const char* name, int32_t& v) override {
    if (!Match(name)) return;
    // Rounds to nearest, so a blended 1.99 gives 2 and not 1.
    if (write_) v = static_cast<int32_t>(std::lround(value_.x));
    else Read(static_cast<float>(v));
  }
  void Value(const char* name, float& v) override {
    if (!Match(name)) return;
    if (write_) v = value_.x;
    else Read(v);
  }
  void Value(const char*, std::string&) override {}
  void Value(const char* name, Vector2& v) override { Vec(name, &v.x, 2); }
  void Value(const char* name, Vector3& v) override { Vec(name, &v.x, 3); }
  void Value(const char* name, Vector4& v) override { Vec(name, &v.x, 4); }
  void Value(const char* name, Quaternion& v) override {
    if (!Match(name)) return;
    if (write_) {
      // Three numbers are Euler degrees, four a quaternion (x, y, z, w).
      v = count_ == 3 ? EulerToQuat(Vector3(value_)) : glm::normalize(Quaternion(value_.w, value_.x, value_.y, value_.z));
    } else {
      // Same order and count as a four-number write expects, so a value read here can be written
      // back.
      value_ = Vector4(v.x, v.y, v.z, v.w);
      count_ = 4;
    }
  }
  // Field kinds with an empty body here cannot be animated: found stays false for them.
  void Reference(const char*, ObjectId&, const RefType&) override {}
  void Asset(const char*, AssetSlot&) override {}
  void Event(const char*, PersistentEvent&) override {}
  void List(const char*, ListAccess&) override {}
  bool BeginRecord(const char* name) override {
    if (found) return false;
    // For target "a.b" the record "a" is entered because a dot follows the match; a record "ab" is
    // not, and for target "ab.c" neither is "a".
    const std::string p = Prefix() + name;
    // Only enter records on the way to the target.
    if (target_.compare(0, p.size(), p) != 0 || target_.size() <= p.size() || target_[p.size()] != '.') return false;
    stack_.push_back(name);
    return true;
  }
  void EndRecord() override { stack_.pop_back(); }

 private:
  std::string Prefix() const {
    std::string p;
    for (const auto& s : stack_) p += s + '.';
    return p;
  }
  std::string Path() const { return Prefix() + last_; }
  bool Match(const char* name) {
    if (found || !name) return false;
    last_ = name;
    if (Path() != target_) return false;
    found = true;
    return true;
  }
  void Read(float f) {
    value_ = Vector4(f, 0, 0, 0);
    count_ = 1;
  }
  void Vec(const char* name, float* v, int n) {
    if (!Match(name)) return;
    if (write_) {
      // Copies the smaller of the two counts: two numbers written to a Vector3 leave z as it was.
      for (int i = 0; i < n && i < count_; ++i) v[i] = value_[i];
    } else {
      value_ = Vector4(0);
      for (int i = 0; i < n; ++i) value_[i] = v[i];
      count_ = n;
    }
  }

  const std::string& target_;
  bool write_;
  Vector4& value_;
  int& count_;
  std::vector<std::string> stack_;
  std::string last_;
};

}  // namespace

bool SetComponentField(Component& component, const std::string& field, const Vector4& value, int count) {
  Vector4 v = value;
  int n = count;
  FieldFinder finder(field, true, v, n);
  component.Fields(finder);
  // Applied after the visit, by the same 0.5 rule as other bools; the finder only marks the field.
  if (finder.enabledField) component.SetEnabled(value.x >= 0.5f);
  return finder.found;
}

// value and count stay untouched when the field is not found.
bool GetComponentField(Component& component, const std::string& field, Vector4& value, int& count) {
  FieldFinder finder(field, false, value, count);
  component.Fields(finder);
  return finder.found;
}

}  // namespace engine
