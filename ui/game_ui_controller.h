// The screen manager of the "Game" scene: the home screen, the in-game overlay, the cover that
// hides every change of screen, the new-season banner, the exit confirmation (the phone's back
// button), the blood alert, the result screen and the coin counter. The stage flow drives it
// through core::StageScreens; it is recreated with every load of the scene.
//
// Interface groups are shown and hidden by fading their CanvasGroup's opacity and switching
// whether they take touches. Runs in Start (canvas matching, coin label) and in the tween phase.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "core/stage_links.h"
#include "platform/input/input.h"
#include "platform/render/effects.h"
#include "platform/ui/ui.h"
#include "scene/decoration.h"
#include "ui/dialogs.h"
#include "core/live_avatar.h"

namespace ui {

class GameUIController final : public core::Singleton<GameUIController>, public core::StageScreens {
  SP_COMPONENT(GameUIController)
 public:
  std::vector<engine::Ref<engine::CanvasScaler>> canvasScalers;
  engine::Ref<engine::Image> cover;
  engine::Ref<engine::CanvasGroup> dayN;
  engine::Ref<engine::Text> txtDayN;
  engine::Ref<engine::GameObject> bloodAlert;
  engine::Ref<engine::ParticleSystem> eBlood;
  engine::Ref<UIRateUs> rateUI;
  engine::Ref<engine::GameObject> tapToStart;
  engine::Ref<engine::GameObject> shopNoti;
  engine::Ref<engine::Text> txtSeason;
  std::vector<engine::Ref<engine::GameObject>> uiObjectsToToggle;
  engine::Ref<engine::CanvasGroup> startUI;
  engine::Ref<engine::GameObject> btnToggleUI;
  engine::Ref<engine::GameObject> baseGround;
  engine::Ref<core::CharacterLiveAssetController> avatarCharacter;
  engine::Ref<engine::Image> shopAvatar;
  engine::Ref<UIProgress> levelFillProgress;
  std::vector<engine::Ref<engine::Text>> txtProgress;
  engine::Ref<engine::Text> txtLevelCurrent, txtLevelNext;
  engine::Ref<engine::Text> txtCoin;
  engine::Ref<engine::CanvasGroup> inGameUI;
  engine::Ref<engine::CanvasGroup> canvasConfirmExit;
  engine::Ref<engine::Image> resultCover;
  engine::Ref<engine::GameObject> resultLabel;
  engine::Ref<engine::CanvasGroup> resultButtons;
  engine::Ref<engine::GameObject> btnNext, btnNextByAds, btnReplay;
  engine::Ref<engine::CanvasGroup> resultWin, resultFail;
  engine::Ref<engine::Text> txtLevelName;
  std::vector<engine::Ref<engine::GameObject>> raycastPreventors;  // listed in data, beside the collected ones
  engine::Ref<engine::ParticleSystem> eVictory;
  bool isActiveUI = true;
  // The home screen's level line ("Level 3") and the in-game level label.
  engine::Ref<engine::Text> txtHomeLevel;
  engine::Ref<engine::Text> txtInGameLevel;
  // The home screen's run of level dots: done, current and still to play within the cycle.
  std::vector<engine::Ref<engine::Image>> seasonDots;
  engine::Vector4 dotDone{0.30f, 0.85f, 0.39f, 1}, dotCurrent{1.0f, 0.78f, 0.24f, 1}, dotTodo{1, 1, 1, 0.55f};
  // The exit confirmation's question: quitting from home, leaving from a level.
  engine::Ref<engine::Text> txtConfirmExit;

  // True when the screen is narrower than the 9:16 stage resolution: canvases then match the
  // width so nothing is cut at the sides; wider screens match the height.
  static bool IsUIMatchWidth();
  static bool IsUIMatchWidth(const engine::Vector2& screen);

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<GameUIController>& m);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // core::StageScreens
  void SwitchStageUI(bool willFadeCover) override;
  void ShowLevelBreak(std::function<void()> callback, float duration, float delay) override;
  void ShowNewDay() override;
  void SetInGameUIActive(bool active) override;
  void SetEndResultLabelActive(bool win, bool active) override;
  void ShowGameEnd(bool win) override;
  void ClearResultScreen(std::function<void()> callback) override;
  void ShowRateUs(std::function<void()> onClose, std::function<void()> onRatePositive) override;
  void UpdateLevelProgress(float fraction) override;

  void ApplyCanvasMatching();
  void RefreshShopAvatar();
  bool IsBlockingRaycast() const;
  void SetBloodAlertActive(bool active) override;
  void ShowConfirmExit();
  void HideConfirmExit();
  // The confirmation's yes: from home the app quits, from a level the player goes home.
  void OnConfirmExit();
  void UpdateCoin(int previous, int value, float duration, std::function<void()> callback);
  void ToggleUI();
  void UpdateShopNoti() {}
  // The home screen's shop and level-selector buttons: the panels live in their own templates.
  void OpenShop();
  void OpenLevelSelector();
  // The in-game tap that starts the level.
  void OnTapToStart();
  // The level being played (or the one about to be built) has a display with its own start
  // prompt, so the shared "TAP TO START" overlay does not show for it.
  static bool LevelHasOwnStartPrompt();
  // The back button: closes the exit confirmation when it is open, else opens it.
  void OnBack();
  bool IsConfirmExitShown() const;
  // Colours the level dots for player level `level` in a cycle of `levelLimit` levels; with
  // more levels than dots, the dots show the stretch the level falls in.
  void ShowLevelDots(int level, int levelLimit);

 private:
  std::vector<engine::Ref<scene::RaycastPreventor>> collectedPreventors_;
  std::string LevelNameOfLive() const;
  engine::Application::ListenerId backListener_ = -1;
  engine::Ref<engine::GameObject> coinTweenOwner_;
};

}  // namespace ui
