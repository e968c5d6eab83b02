/*
 * Runs the launch wait: Start counts the launch, begins the background load and starts the bar or
 * a plain timer. The two callbacks only set flags, and Update reads them each frame to release a
 * scene held back for an ad.
 */
#include "core/splash_controller.h"

#include "core/constants.h"
#include "core/global_controller.h"
#include "platform/storage/settings_store.h"

namespace core {

void SplashController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("sceneToLoad", sceneToLoad);
  v("loadingBar", loadingBar);
  v("loadTime", loadTime);
}

void SplashController::Start() {
  appOpen = engine::Prefs::GetInt(Constants::Key::AppOpenCount, 0) + 1;
  engine::Prefs::SetInt(Constants::Key::AppOpenCount, appOpen);
  loadSceneAsync = engine::SceneManager::LoadSceneAsync(sceneToLoad);
  showAOA = appOpen > 1 && AppOpenAds::Current() != nullptr;
  loadSceneAsync->allowSceneActivation = !showAOA;
  GlobalController::StartSceneName = "Splash";
  engine::Ref<SplashController> self(this);
  auto done = [self] {
    if (self) self->OnLoadingDone();
  };
  if (ProgressView* bar = loadingBar.Get()) {
    bar->SetProgress(1, loadTime, done, false);
  } else {
    // No bar on screen: the wait still lasts the bar's time.
    Invoke("OnLoadingDone", loadTime, done);
  }
}

void SplashController::Update() {
  AppOpenAds* ads = AppOpenAds::Current();
  if (loadSceneAsync && isDoneLoading) {
    // Once the wait is over, an ad that never became ready no longer holds the scene back.
    if (isAOAClosed || (ads && !ads->IsShowingAd())) {
      loadSceneAsync->allowSceneActivation = true;
      return;
    }
  }
  if (ads && showAOA) {
    engine::Ref<SplashController> self(this);
    // Retried each frame until an ad is shown, then cleared so it is not requested again.
    showAOA = !ads->ShowAOAAdIfAvailable([self] {
      if (self) self->OnAOAClosed();
    });
  }
}

}  // namespace core
