#include "core/register.h"

#include "core/persistent_root.h"

namespace core {

void RegisterComponents() {
  engine::ComponentRegistry::Register<DontDestroyController>();
  engine::ComponentRegistry::Register<ObjectPoolManager>();
}

}  // namespace core
