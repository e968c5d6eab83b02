/*
 * Makes the game-core components known to the engine's ComponentRegistry in one call. Scene and
 * template files refer to these types, so the call belongs before the first of them is loaded.
 */
#include "core/register.h"

#include "core/asset_controller.h"
#include "core/camera_controller.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/live_avatar.h"
#include "core/persistent_root.h"
#include "core/sound_controller.h"
#include "core/splash_controller.h"
#include "core/stage_controller.h"
#include "core/touch_controller.h"

namespace core {

// A new component type used in such files needs its own line here, and its full class definition
// must be visible through the includes above. WeaponController and TransformFollow have no include
// named after them; their definitions arrive with the other headers.
void RegisterComponents() {
  engine::ComponentRegistry::Register<DontDestroyController>();
  engine::ComponentRegistry::Register<ObjectPoolManager>();
  engine::ComponentRegistry::Register<AssetController>();
  engine::ComponentRegistry::Register<DataController>();
  engine::ComponentRegistry::Register<WeaponController>();
  engine::ComponentRegistry::Register<SoundController>();
  engine::ComponentRegistry::Register<CameraController>();
  engine::ComponentRegistry::Register<TransformFollow>();
  engine::ComponentRegistry::Register<LevelController>();
  engine::ComponentRegistry::Register<GlobalController>();
  engine::ComponentRegistry::Register<StageController>();
  engine::ComponentRegistry::Register<SplashController>();
  engine::ComponentRegistry::Register<TouchController>();
  engine::ComponentRegistry::Register<CharacterLiveAssetController>();
}

}  // namespace core
