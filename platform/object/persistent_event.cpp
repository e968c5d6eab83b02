/*
 * Raises an event by looking up each stored call afresh, from target id to component name to
 * method name, and running what it finds. Code listeners follow once the stored calls are done.
 * Both lists are copied first, so changes made by handlers take effect at the next raise.
 */
#include "platform/object/persistent_event.h"

#include <set>

#include "platform/base/log.h"
#include "platform/object/game_object.h"

namespace engine {
namespace {
// Remembers full message texts for the life of the process, so a broken binding raised every frame
// logs a single line.
void WarnOnce(const std::string& message) {
  static std::set<std::string> seen;
  if (seen.insert(message).second) LogWarning("{}", message);
}
}  // namespace

void InvokeEvent(const PersistentEvent& event, const CallArg* sent) {
  // Copy: a handler may change the event it was raised from.
  const std::vector<PersistentCall> calls = event.calls;
  const auto listeners = event.listeners;
  for (const PersistentCall& call : calls) {
    auto* target = dynamic_cast<GameObject*>(ObjectTable::Resolve(call.target));
    if (!target) {
      WarnOnce("event call " + call.component + "." + call.method + ": the target object is absent; skipped");
      continue;
    }
    Component* component = nullptr;
    const ComponentType::Method* method = nullptr;
    for (auto& c : target->Components()) {
      // The first component with a matching type name decides; if it lacks the method, later ones
      // of that name are not tried.
      if (c->Type().name != call.component) continue;
      component = c.get();
      method = c->Type().FindMethod(call.method);
      break;
    }
    if (!component || !method) {
      WarnOnce("event call on '" + target->Name() + "': " +
               (component ? "no operation '" + call.method + "' on " + call.component
                          : "no component '" + call.component + "'") +
               "; skipped");
      continue;
    }
    CallArg arg;
    arg.kind = call.arg;
    switch (call.arg) {
      case PersistentCall::Arg::Int: arg.i = call.intArg; break;
      case PersistentCall::Arg::Float: arg.f = call.floatArg; break;
      case PersistentCall::Arg::String: arg.s = call.stringArg; break;
      case PersistentCall::Arg::Dynamic:
        // Replaces the whole argument, kind included. With nothing sent, the method receives kind
        // Dynamic and the default values.
        if (sent) arg = *sent;
        break;
      default: break;
    }
    (*method)(*component, arg);
  }
  for (const auto& listener : listeners)
    if (listener) listener();
}

}  // namespace engine
