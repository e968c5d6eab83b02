// Raising an interface event: its data-bound calls (a registered operation of a component,
// by name, with a constant argument or the value the event sends) and then its code listeners.
#pragma once

#include "platform/object/component.h"

namespace engine {

// `sent` is the event's own value (a toggle's state, an input field's text); calls bound with
// a constant argument ignore it. A call whose target, component or operation is missing is
// logged (once per binding) and skipped; the others still run.
void InvokeEvent(const PersistentEvent& event, const CallArg* sent = nullptr);

}  // namespace engine
