/*
 * Enters the interface layer's component types in the engine's registry, then hands over to the
 * shop's own registration function for the rest.
 */
#include "ui/register.h"

#include "platform/object/component.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/game_ui_controller.h"
#include "ui/level_huds.h"
#include "ui/shop_register.h"

namespace ui {

void RegisterComponents() {
  engine::ComponentRegistry::Register<UIButton>();
  engine::ComponentRegistry::Register<UIToggleSpriteSwap>();
  engine::ComponentRegistry::Register<UIProgress>();
  engine::ComponentRegistry::Register<PopUp>();
  engine::ComponentRegistry::Register<UIRateUs>();
  engine::ComponentRegistry::Register<UISettings>();
  // The shop finds this type by its registered name to call its methods; with the name not
  // registered, those calls quietly do nothing.
  engine::ComponentRegistry::Register<GameUIController>();
  engine::ComponentRegistry::Register<UISingleLevel>();
  engine::ComponentRegistry::Register<UIRedLight>();
  engine::ComponentRegistry::Register<UIGlassBridge>();
  engine::ComponentRegistry::Register<UICarveCandy>();
  engine::ComponentRegistry::Register<UIBloodyFactory>();
  // The shop, level selector and live avatar live in this layer too.
  RegisterShopComponents();
}

}  // namespace ui
