// The splash scene: counts launches, loads the "Game" scene in the background, fills the
// loading bar over loadTime seconds and holds the switch to the game while an app-open ad may
// show (from the second launch on, when an app-open ad network exists).
#pragma once

#include <memory>
#include <string>

#include "core/stage_links.h"
#include "platform/object/scene.h"

namespace core {

class SplashController final : public engine::Component {
  SP_COMPONENT(SplashController)
 public:
  std::string sceneToLoad = "Game";
  engine::Ref<ProgressView> loadingBar;
  float loadTime = 6;  // [Units: s]
  std::shared_ptr<engine::AsyncOperation> loadSceneAsync;
  bool isDoneLoading = false;
  bool isAOAClosed = false;
  bool showAOA = false;
  int appOpen = 0;

  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnLoadingDone() { isDoneLoading = true; }
  void OnAOAClosed() { isAOAClosed = true; }
};

}  // namespace core
