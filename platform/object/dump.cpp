/*
 * Renders an object tree as indented text, depth first: each object's header and local transform,
 * then its components' fields as JSON, then its children one level deeper.
 */
#include <fmt/format.h>

#include "platform/object/json_fields.h"
#include "platform/object/scene.h"

namespace engine {
namespace {

void DumpObject(const GameObject* go, int depth, std::string& out) {
  // Two spaces per level, so depth 3 indents by 6.
  const std::string pad(depth * 2, ' ');
  out += fmt::format("{}{} [id {}] tag={} layer={}{}\n", pad, go->Name(), go->GetInstanceID(), go->Tag(),
                     go->Layer(), go->ActiveSelf() ? "" : " (inactive)");
  const Transform* t = go->transform();
  const Vector3 p = t->LocalPosition(), e = t->LocalEulerAngles(), s = t->LocalScale();
  out += fmt::format("{}  position ({}, {}, {}) rotation ({}, {}, {}) scale ({}, {}, {})\n", pad, p.x, p.y, p.z, e.x,
                     e.y, e.z, s.x, s.y, s.z);
  for (size_t i = 1; i < go->Components().size(); ++i) {
    Component* c = go->Components()[i].get();
    // A fresh writer for each component keeps its fields out of the next one's JSON.
    JsonFieldWriter w;
    c->Fields(w);
    out += fmt::format("{}  {} {}\n", pad, c->Type().name, w.Result().dump());
  }
  for (const Transform* child : t->Children()) DumpObject(child->gameObject(), depth + 1, out);
}

}  // namespace

std::string DumpTree(const GameObject* root) {
  std::string out;
  // A null root gives an empty string.
  if (root) DumpObject(root, 0, out);
  return out;
}

}  // namespace engine
