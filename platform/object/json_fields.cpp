/*
 * Moves component fields between memory and JSON through the FieldVisitor interface. The reader
 * and the writer each keep a stack whose top is the JSON node of the current record or list,
 * pushed on entry and popped on exit. When reading, an absent member leaves the field as it was,
 * so defaults survive, while a value of the wrong kind is reported through the context if there is
 * one. List elements are visited with an empty name, which stands for the current node when
 * reading and for an append when writing.
 */
#include "platform/object/json_fields.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>

#include "platform/object/game_object.h"

namespace engine {

// ---- reader ------------------------------------------------------------------------------

const Json* JsonFieldReader::Member(const char* name) {
  const Json* cur = stack_.back();
  if (!name || !*name) return cur;  // a list element: the node itself
  // Outermost names are noted as they are asked for, even when the JSON lacks them.
  if (stack_.size() == 1) topNames_.emplace_back(name);
  if (!cur->is_object()) return nullptr;
  auto it = cur->find(name);
  // The result points into the JSON document, which must stay alive and unchanged while it is
  // read.
  return it == cur->end() ? nullptr : &*it;
}

void JsonFieldReader::Mismatch(const char* name, const char* expected) {
  if (context_) context_->Warn(fmt::format("field '{}': expected {}", name && *name ? name : "[element]", expected));
}

void JsonFieldReader::Value(const char* name, bool& v) {
  const Json* j = Member(name);
  if (!j) return;
  if (j->is_boolean()) v = j->get<bool>();
  else if (j->is_number_integer()) v = j->get<int64_t>() != 0;
  else Mismatch(name, "true or false");
}

void JsonFieldReader::Value(const char* name, int32_t& v) {
  const Json* j = Member(name);
  if (!j) return;
  // Enum fields arrive here too, as VisitField passes them as int32. Fractions are cut toward
  // zero: 2.9 gives 2 and -2.9 gives -2.
  if (j->is_number_integer()) v = static_cast<int32_t>(j->get<int64_t>());
  else if (j->is_number_float()) v = static_cast<int32_t>(j->get<double>());
  else if (j->is_boolean()) v = j->get<bool>() ? 1 : 0;
  else Mismatch(name, "an integer");
}

void JsonFieldReader::Value(const char* name, float& v) {
  const Json* j = Member(name);
  if (!j) return;
  if (j->is_number()) v = j->get<float>();
  else Mismatch(name, "a number");
}

void JsonFieldReader::Value(const char* name, std::string& v) {
  const Json* j = Member(name);
  if (!j) return;
  // A null empties the text, whereas an absent member keeps it.
  if (j->is_string()) v = j->get<std::string>();
  else if (j->is_null()) v.clear();
  else Mismatch(name, "a text");
}

template <int N>
bool JsonFieldReader::ReadFloats(const Json& j, float (&out)[N], int& count) {
  // The count is part of the answer: a short or empty array still returns true, so callers must
  // check it before using `out`, which is filled only up to there.
  count = 0;
  if (j.is_array()) {
    for (const Json& e : j) {
      // An array with more than N entries is refused on reaching the extra one.
      if (!e.is_number() || count == N) return false;
      out[count++] = e.get<float>();
    }
    return true;
  }
  if (j.is_object()) {
    static const char* keys[] = {"x", "y", "z", "w"};
    for (int i = 0; i < N; ++i) {
      auto it = j.find(keys[i]);
      // Keys are taken in order up to the first gap, so {"x": 1, "z": 3} yields a count of 1 and z
      // is not read.
      if (it == j.end()) break;
      if (!it->is_number()) return false;
      out[count++] = it->get<float>();
    }
    return count > 0;
  }
  return false;
}

void JsonFieldReader::Value(const char* name, Vector2& v) {
  const Json* j = Member(name);
  if (!j) return;
  float f[2];
  int n;
  if (ReadFloats(*j, f, n) && n == 2) v = {f[0], f[1]};
  else Mismatch(name, "[x, y]");
}

void JsonFieldReader::Value(const char* name, Vector3& v) {
  const Json* j = Member(name);
  if (!j) return;
  float f[3];
  int n;
  // A single number fills all three components: 2 becomes (2, 2, 2).
  if (j->is_number()) v = Vector3(j->get<float>());
  else if (ReadFloats(*j, f, n) && n == 3) v = {f[0], f[1], f[2]};
  else Mismatch(name, "[x, y, z]");
}

namespace {
bool ParseHexColor(const std::string& s, Vector4& out) {
  // The lengths include the '#'. On failure `out` is untouched, so the field keeps its value.
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  unsigned value = 0;
  auto res = std::from_chars(s.data() + 1, s.data() + s.size(), value, 16);
  // Parsing stops quietly at the first character that is not a hex digit, so the end position is
  // checked too; this refuses "#12345G".
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  // Six digits get an opaque alpha byte: "#FF8000" becomes 0xFF8000FF, which is red 1, green
  // 128/255, blue 0 and alpha 1.
  if (s.size() == 7) value = (value << 8) | 0xFF;
  out = Vector4(((value >> 24) & 0xFF) / 255.0f, ((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
                (value & 0xFF) / 255.0f);
  return true;
}
}  // namespace

void JsonFieldReader::Value(const char* name, Vector4& v) {
  const Json* j = Member(name);
  if (!j) return;
  float f[4];
  int n;
  if (j->is_string()) {
    if (!ParseHexColor(j->get<std::string>(), v)) Mismatch(name, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  } else if (ReadFloats(*j, f, n) && (n == 3 || n == 4)) {
    // With three numbers the fourth component becomes 1.
    v = {f[0], f[1], f[2], n == 4 ? f[3] : 1.0f};
  } else {
    Mismatch(name, "[r, g, b(, a)] or [x, y, z, w]");
  }
}

void JsonFieldReader::Value(const char* name, Quaternion& v) {
  const Json* j = Member(name);
  if (!j) return;
  float f[4];
  int n;
  // Three numbers are angles. Four come in the order x, y, z, w, while the constructor takes w
  // first; [0, 0, 0, 2] is normalized to the identity.
  if (ReadFloats(*j, f, n) && n == 3) v = EulerToQuat({f[0], f[1], f[2]});
  else if (n == 4) v = glm::normalize(Quaternion(f[3], f[0], f[1], f[2]));
  else Mismatch(name, "Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]");
}

void JsonFieldReader::Reference(const char* name, ObjectId& id, const RefType& type) {
  const Json* j = Member(name);
  if (!j) return;
  if (j->is_null()) {
    id = {};
    return;
  }
  if (!j->is_string()) return Mismatch(name, "\"#id\" or \"$template/path\"");
  // The old target is dropped before the lookup, so an empty text, or a reader without a context,
  // leaves an absent handle instead of the default one. A value that is neither text nor null was
  // turned away above and keeps the old handle.
  id = {};
  if (!context_) return;
  const std::string text = j->get<std::string>();
  if (text.empty()) return;
  if (!context_->ResolveRef(text, type, id))
    context_->Warn(fmt::format("field '{}': '{}' does not name a {} of this file or a template", name ? name : "",
                               text, type.name));
}

void JsonFieldReader::Asset(const char* name, AssetSlot& slot) {
  const Json* j = Member(name);
  if (!j) return;
  if (!j->is_string() && !j->is_null()) return Mismatch(name, "an asset path");
  *slot.path = j->is_string() ? j->get<std::string>() : std::string();
  // An empty path counts as a successful load with no asset. After a failed load the field keeps
  // the new path but holds no asset.
  if (!slot.load() && context_)
    context_->Warn(fmt::format("field '{}': asset '{}' could not be loaded", name, *slot.path));
}

void JsonFieldReader::Event(const char* name, PersistentEvent& e) {
  const Json* j = Member(name);
  if (!j) return;
  if (!j->is_array()) return Mismatch(name, "a list of calls");
  // The calls in the data replace the existing ones; run-time listeners stay.
  e.calls.clear();
  for (const Json& c : *j) {
    if (!c.is_object()) continue;
    PersistentCall call;
    if (auto t = c.find("target"); t != c.end() && t->is_string() && context_) {
      // Only a GameObject is accepted as target. The component and the operation are kept as names
      // and are not looked up here.
      static const RefType anyObject{"GameObject", false, [](Object* o) -> Object* { return dynamic_cast<GameObject*>(o); }};
      if (!context_->ResolveRef(t->get<std::string>(), anyObject, call.target))
        context_->Warn(fmt::format("event '{}': target '{}' not found", name, t->get<std::string>()));
    }
    call.component = c.value("component", std::string());
    call.method = c.value("method", std::string());
    // The first key with a value of the right kind wins, in the order int, float, string, bool,
    // dynamic, so {"int": 1, "float": 2} gives the integer 1. A bool is stored as the integer 1 or
    // 0, and with no match the call has no argument.
    if (auto a = c.find("int"); a != c.end() && a->is_number()) {
      call.arg = PersistentCall::Arg::Int;
      call.intArg = a->get<int32_t>();
    } else if (auto f = c.find("float"); f != c.end() && f->is_number()) {
      call.arg = PersistentCall::Arg::Float;
      call.floatArg = f->get<float>();
    } else if (auto s = c.find("string"); s != c.end() && s->is_string()) {
      call.arg = PersistentCall::Arg::String;
      call.stringArg = s->get<std::string>();
    } else if (auto b = c.find("bool"); b != c.end() && b->is_boolean()) {
      call.arg = PersistentCall::Arg::Int;
      call.intArg = b->get<bool>() ? 1 : 0;
    } else if (c.value("dynamic", false)) {
      call.arg = PersistentCall::Arg::Dynamic;
    }
    e.calls.push_back(std::move(call));
  }
}

void JsonFieldReader::List(const char* name, ListAccess& list) {
  const Json* j = Member(name);
  if (!j) return;
  if (!j->is_array()) return Mismatch(name, "a list");
  // Resizing keeps elements already there, and a mismatched entry leaves its element alone: a
  // default list of 5, 6 read from ["a", 7] ends as 5, 7.
  list.Resize(j->size());
  for (size_t i = 0; i < j->size(); ++i) {
    // The element becomes the current node, which Member returns for the empty name.
    stack_.push_back(&(*j)[i]);
    list.VisitElement(*this, i);
    stack_.pop_back();
  }
}

bool JsonFieldReader::BeginRecord(const char* name) {
  const Json* j = Member(name);
  if (!j) return false;
  if (!j->is_object()) {
    Mismatch(name, "an object");
    return false;
  }
  // Pushed only when returning true, because VisitField calls EndRecord only then.
  stack_.push_back(j);
  return true;
}

void JsonFieldReader::EndRecord() { stack_.pop_back(); }

// ---- writer ------------------------------------------------------------------------------

double JsonFieldWriter::ShortFloat(float f) {
  char buf[32];
  // This gives the shortest text that reads back as the same float, and parsing it as a double
  // keeps the output short: 0.1f is written as 0.1, not 0.10000000149011612. The text has no
  // terminating zero, hence the string copy before strtod.
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
}

void JsonFieldWriter::Put(const char* name, Json value) {
  Json& cur = *stack_.back();
  // Inside a list the name is ignored and the value is appended.
  if (cur.is_array()) cur.push_back(std::move(value));
  else cur[name] = std::move(value);
}

void JsonFieldWriter::Value(const char* name, Vector3& v) {
  Put(name, Json::array({ShortFloat(v.x), ShortFloat(v.y), ShortFloat(v.z)}));
}
void JsonFieldWriter::Value(const char* name, Vector4& v) {
  Put(name, Json::array({ShortFloat(v.x), ShortFloat(v.y), ShortFloat(v.z), ShortFloat(v.w)}));
}
void JsonFieldWriter::Value(const char* name, Quaternion& v) {
  // Written as three angles, the form the reader takes for a three-number rotation.
  const Vector3 e = QuatToEuler(v);
  Put(name, Json::array({ShortFloat(e.x), ShortFloat(e.y), ShortFloat(e.z)}));
}

void JsonFieldWriter::Reference(const char* name, ObjectId& id, const RefType&) {
  Object* o = ObjectTable::Resolve(id);
  // A handle that no longer resolves becomes null, which reads back as absent.
  if (!o) return Put(name, nullptr);
  Put(name, fmt::format("#{}", o->GetInstanceID()));
}

void JsonFieldWriter::Event(const char* name, PersistentEvent& e) {
  Json calls = Json::array();
  for (const PersistentCall& c : e.calls) {
    Json call = Json::object();
    // A target that is gone is simply left out; the call itself is still written.
    if (Object* o = ObjectTable::Resolve(c.target)) call["target"] = fmt::format("#{}", o->GetInstanceID());
    call["component"] = c.component;
    call["method"] = c.method;
    switch (c.arg) {
      case PersistentCall::Arg::Int: call["int"] = c.intArg; break;
      case PersistentCall::Arg::Float: call["float"] = ShortFloat(c.floatArg); break;
      case PersistentCall::Arg::String: call["string"] = c.stringArg; break;
      case PersistentCall::Arg::Dynamic: call["dynamic"] = true; break;
      // A call without an argument gets no extra key, which the reader takes as None.
      default: break;
    }
    calls.push_back(std::move(call));
  }
  Put(name, std::move(calls));
}

void JsonFieldWriter::List(const char* name, ListAccess& list) {
  Put(name, Json::array());
  Json& cur = *stack_.back();
  // The pointer is taken after Put, since the array has been moved into its parent. It stays valid
  // while the elements are written, because the parent gains no entries until the pop.
  Json* arr = cur.is_array() ? &cur.back() : &cur[name];
  stack_.push_back(arr);
  for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(*this, i);
  stack_.pop_back();
}

bool JsonFieldWriter::BeginRecord(const char* name) {
  Put(name, Json::object());
  Json& cur = *stack_.back();
  // As in List, the stored object is pushed, not the temporary. Returning true in every case makes
  // VisitField follow with EndRecord.
  stack_.push_back(cur.is_array() ? &cur.back() : &cur[name]);
  return true;
}

}  // namespace engine
