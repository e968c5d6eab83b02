/*
 * Keeps the by-name table of component types and implements the non-template part of the component
 * base. Object queries go to the owning game object, while coroutines and timed calls go to the
 * running engine's scheduler, tied to this component so they can be stopped for it alone. Enabling
 * stores a flag here and leaves the handler calls to Lifecycle.
 */
#include "platform/object/component.h"

#include <algorithm>
#include <map>

#include "platform/engine.h"
#include "platform/object/game_object.h"
#include "platform/object/lifecycle.h"
#include "platform/time/scheduler.h"

namespace engine {

namespace {
// A function-local static is built on first use, so types can register during static
// initialisation in any order.
std::map<std::string, ComponentType*>& Registry() {
  static std::map<std::string, ComponentType*> registry;
  return registry;
}
}  // namespace

// The table keeps a pointer, so the type must outlive it; a later type with the same name replaces
// the earlier one.
void ComponentRegistry::Add(ComponentType& type) { Registry()[type.name] = &type; }

const ComponentType* ComponentRegistry::Find(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> names;
  for (auto& [name, type] : Registry()) names.push_back(name);
  return names;
}

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->Name(); }
bool Component::CompareTag(const std::string& tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  GameObject* go = gameObject_;
  // The flag is already stored by now, so before Awake or on an inactive object the call only
  // records the new value and runs no handler.
  if (!go || Lifecycle::Suspended() || !Lifecycle::IsLive(go) || !go->ActiveInHierarchy() || !awoken_) return;
  if (enabled) {
    Lifecycle::EnableComponent(this);
  } else {
    Lifecycle::DisableComponent(this);
  }
}

RoutineHandle Component::StartCoroutine(Routine routine) { return StartCoroutine(std::string(), std::move(routine)); }

RoutineHandle Component::StartCoroutine(const std::string& name, Routine routine) {
  return Engine::Get().Routines().Start(this, name, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle& handle) {
  Engine::Get().Routines().Stop(handle);
  handle = {};
}

void Component::StopCoroutine(const std::string& name) { Engine::Get().Routines().Stop(this, name); }
void Component::StopAllCoroutines() { Engine::Get().Routines().StopAll(Id()); }

void Component::Invoke(const std::string& name, float delay, std::function<void()> fn, float repeat) {
  Engine::Get().Routines().Invoke(this, name, delay, std::move(fn), repeat);
}
void Component::CancelInvoke(const std::string& name) { Engine::Get().Routines().CancelInvoke(Id(), name); }
void Component::CancelInvoke() { Engine::Get().Routines().CancelInvoke(Id(), ""); }
bool Component::IsInvoking(const std::string& name) const { return Engine::Get().Routines().IsInvoking(Id(), name); }

}  // namespace engine
