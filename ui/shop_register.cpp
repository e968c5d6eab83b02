/*
 * Adds seven component types to the engine's registry, one template call per type. It creates no
 * objects, and a further type needs its own call.
 */
#include "ui/shop_register.h"

#include "ui/level_selector.h"
#include "ui/shop.h"

namespace ui {

void RegisterShopComponents() {
  engine::ComponentRegistry::Register<ShopItem>();
  engine::ComponentRegistry::Register<Shop>();
  engine::ComponentRegistry::Register<SkinOptions>();
  engine::ComponentRegistry::Register<LevelSelectorWidget>();
  engine::ComponentRegistry::Register<LevelSelectorUI>();
  engine::ComponentRegistry::Register<LevelItem>();
  engine::ComponentRegistry::Register<LevelSelector>();
}

}  // namespace ui
