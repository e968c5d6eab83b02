/*
 * Switches the scene between its home and in-game screens and runs the overlays on top: the exit
 * question, the result screen, the coin counter and the curtain between levels. SwitchStageUI
 * reads GlobalController::CurrentStage, so the stage has to be set before it is called. The cover
 * image links the steps: ClearResultScreen closes it and leaves it closed, SwitchStageUI can open
 * it again, and ShowLevelBreak does both around a callback. While the cover is a raycast target it
 * holds back touches. Callbacks still run when the element they wait for is absent, so a scene
 * with fewer elements does not stall the flow.
 */
#include "ui/game_ui_controller.h"

#include "scene/decoration.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/asset_controller.h"
#include "core/camera_controller.h"
#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "platform/base/log.h"
#include "platform/render/components.h"
#include "ui/level_selector.h"
#include "ui/shop.h"
#include "ui/single_level_ui.h"

namespace ui {

using core::GlobalController;
using engine::Tweens;

namespace {

// Fades an image's opacity from where it is to `to`.
engine::TweenHandle FadeImage(engine::Image* img, float to, float duration, std::function<void()> then = {}) {
  // No image means no fade to wait for, so the end step runs now and the sequence goes on.
  if (!img) {
    if (then) then();
    return {};
  }
  engine::Ref<engine::Image> image(img);
  auto h = Tweens::ValueFrom(
      img->gameObject(), [image] { return image ? image->Color.w : 0.0f; }, to, duration,
      [image](float a) {
        if (image) image->Color.w = a;
      });
  h.SetEase(engine::Ease::Linear);
  if (then) h.SetOnComplete(std::move(then));
  return h;
}

void SetActive(engine::GameObject* go, bool active) {
  if (go) go->SetActive(active);
}

// Points into the data controller, or is null when there is none; callers test it and fall back to
// id 0 for the skin and headset.
core::GameData* Data() {
  core::DataController* d = core::DataController::Instance();
  return d ? &d->Data : nullptr;
}

}  // namespace

// True when the screen is narrower in proportion than the design resolution. With a 9 by 16
// design, a 9 by 20 screen gives 0.45 against 0.5625, so true; a 3 by 4 screen gives 0.75, so
// false. Heights of zero or less return false before the division.
bool GameUIController::IsUIMatchWidth(const engine::Vector2& screen) {
  const engine::Vector2 fixed = GlobalController::FixedStageResolution;
  if (screen.y <= 0 || fixed.y <= 0) return false;
  return screen.x / screen.y < fixed.x / fixed.y;
}

bool GameUIController::IsUIMatchWidth() {
  return IsUIMatchWidth({static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())});
}

// The quoted names are the keys under which scene data reaches these members, so renaming one
// means changing the data too.
void GameUIController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("canvasScalers", canvasScalers);
  v("cover", cover);
  v("dayN", dayN);
  v("txtDayN", txtDayN);
  v("bloodAlert", bloodAlert);
  v("eBlood", eBlood);
  v("rateUI", rateUI);
  v("tapToStart", tapToStart);
  v("shopNoti", shopNoti);
  v("txtSeason", txtSeason);
  v("uiObjectsToToggle", uiObjectsToToggle);
  v("startUI", startUI);
  v("btnToggleUI", btnToggleUI);
  v("baseGround", baseGround);
  v("avatarCharacter", avatarCharacter);
  v("shopAvatar", shopAvatar);
  v("levelFillProgress", levelFillProgress);
  v("txtProgress", txtProgress);
  v("txtLevelCurrent", txtLevelCurrent);
  v("txtLevelNext", txtLevelNext);
  v("txtCoin", txtCoin);
  v("inGameUI", inGameUI);
  v("canvasConfirmExit", canvasConfirmExit);
  v("resultCover", resultCover);
  v("resultLabel", resultLabel);
  v("resultButtons", resultButtons);
  v("btnNext", btnNext);
  v("btnNextByAds", btnNextByAds);
  v("btnReplay", btnReplay);
  v("resultWin", resultWin);
  v("resultFail", resultFail);
  v("txtLevelName", txtLevelName);
  v("raycastPreventors", raycastPreventors);
  v("eVictory", eVictory);
  v("isActiveUI", isActiveUI);
  v("txtHomeLevel", txtHomeLevel);
  v("txtInGameLevel", txtInGameLevel);
  v("txtConfirmExit", txtConfirmExit);
  v("seasonDots", seasonDots);
  v("dotDone", dotDone);
  v("dotCurrent", dotCurrent);
  v("dotTodo", dotTodo);
}

void GameUIController::Methods(engine::MethodTable<GameUIController>& m) {
  m.Add("ShowConfirmExit", &GameUIController::ShowConfirmExit);
  m.Add("HideConfirmExit", &GameUIController::HideConfirmExit);
  m.Add("OnConfirmExit", &GameUIController::OnConfirmExit);
  m.Add("ToggleUI", &GameUIController::ToggleUI);
  m.Add("OnTapToStart", &GameUIController::OnTapToStart);
  m.Add("OpenShop", &GameUIController::OpenShop);
  m.Add("OpenLevelSelector", &GameUIController::OpenLevelSelector);
  m.Add("ShowNewDay", &GameUIController::ShowNewDay);
  m.Add("UpdateShopNoti", &GameUIController::UpdateShopNoti);
  m.Add("RefreshShopAvatar", &GameUIController::RefreshShopAvatar);
}

void GameUIController::Awake() {
  // A duplicate stops here, before it replaces the current screens or adds a second back listener.
  if (!RegisterInstance()) return;
  core::StageScreens::SetCurrent(this);
  engine::Ref<GameUIController> self(this);
  backListener_ = engine::Application::OnBack([self] {
    if (self) self->OnBack();
  });
}

void GameUIController::OnDestroy() {
  if (backListener_ >= 0) engine::Application::RemoveListener(backListener_);
  backListener_ = -1;
  // Cleared only if still ours, so destroying this object does not unregister another one that has
  // taken its place.
  if (core::StageScreens::Current() == this) core::StageScreens::SetCurrent(nullptr);
  Singleton::OnDestroy();
}

void GameUIController::ApplyCanvasMatching() {
  // 0 makes the scalers follow the width and 1 the height, so the side in shorter supply decides
  // the scale.
  const float match = IsUIMatchWidth() ? 0.0f : 1.0f;
  for (auto& s : canvasScalers)
    if (engine::CanvasScaler* scaler = s.Get()) scaler->MatchWidthOrHeight = match;
}

void GameUIController::Start() {
  // An instance that lost the registration in Awake must not touch the scalers or collect
  // blockers.
  if (Instance() != this) return;
  ApplyCanvasMatching();
  if (engine::Text* t = txtCoin.Get())
    if (core::GameData* d = Data()) t->SetText(std::to_string(d->Coin));
  SetActive(btnToggleUI.Get(), GlobalController::ForTesting);
  // The touch blockers under the screen manager, inactive ones included (they block when shown).
  for (scene::RaycastPreventor* p : gameObject()->GetComponentsInChildren<scene::RaycastPreventor>(true))
    collectedPreventors_.emplace_back(p);
}

// ---- screens ----

void GameUIController::SwitchStageUI(bool willFadeCover) {
  if (core::CameraController* cam = core::CameraController::Instance()) cam->ResetTransform();
  if (GlobalController::CurrentStage == core::StageScreen::InGame) {
    SetGroup(inGameUI.Get(), 1, true);
    SetGroup(startUI.Get(), 0, false);
    SetActive(baseGround.Get(), false);
    if (avatarCharacter) avatarCharacter->gameObject()->SetActive(false);
    // The general prompt is held back when the level brings its own, so the player does not see
    // two.
    SetActive(tapToStart.Get(), !LevelHasOwnStartPrompt());
    if (engine::Text* t = txtInGameLevel.Get())
      t->SetText(fmt::format("Level {}", GlobalController::CurrentLevelIndex));
    // A duration of 0 empties the bar at once and cancels a fill still running from the previous
    // level.
    if (UIProgress* p = levelFillProgress.Get()) p->SetProgress(0, 0, 0, nullptr);
  } else if (GlobalController::CurrentStage == core::StageScreen::Home) {
    SetGroup(inGameUI.Get(), 0, false);
    SetGroup(startUI.Get(), 1, true);
    SetActive(baseGround.Get(), true);
    if (core::CharacterLiveAssetController* a = avatarCharacter.Get()) {
      a->gameObject()->SetActive(true);
      a->ApplySkin(Data() ? Data()->SkinID : 0);
      a->ApplyHeadset(Data() ? Data()->HeadsetID : 0);
    }
    auto& light = engine::RenderSettings::Current();
    light.ambientSky = {0, 0, 0, 1};
    light.ambientEquator = engine::Color(0.2352941f);
    light.ambientGround = {1, 1, 1, 1};
    if (engine::Text* t = txtSeason.Get()) t->SetText(fmt::format("Season {}", GlobalController::SeasonIndex));
    if (engine::Text* t = txtHomeLevel.Get())
      t->SetText(fmt::format("Level {}", GlobalController::CurrentLevelIndex));
    core::StageController* stage = core::StageController::Instance();
    ShowLevelDots(GlobalController::CurrentLevelIndex, stage ? stage->levelLimit : 0);
    RefreshShopAvatar();
  }
  if (willFadeCover) {
    engine::Ref<engine::Image> c(cover.Get());
    // The cover goes on catching touches during the 0.4 s fade and lets them through only when it
    // is fully clear.
    FadeImage(cover.Get(), 0, 0.4f, [c] {
      if (c) c->SetRaycastTarget(false);
    });
  }
  SetActive(resultLabel.Get(), false);
  if (engine::ParticleSystem* p = eVictory.Get()) p->Stop();
  SetGroup(resultButtons.Get(), 0, false);
}

// Shows the cycle one page at a time. With 5 dots, a limit of 12 and pos 7, start is 5, so the
// dots stand for indexes 5 to 9 and the third is current. At pos 11 start is 10, and only the
// first two dots stay visible because 12 is past the end.
void GameUIController::ShowLevelDots(int level, int levelLimit) {
  const int n = static_cast<int>(seasonDots.size());
  if (n == 0) return;
  // Without a valid limit or level there is no position to show; this also keeps shown above zero
  // for the division below.
  if (levelLimit <= 0 || level <= 0) {
    for (auto& d : seasonDots) SetActive(d ? d->gameObject() : nullptr, false);
    return;
  }
  const int pos = core::LevelController::TemplateNumber(level, levelLimit) - 1;  // 0-based in the cycle
  const int shown = std::min(n, levelLimit);
  const int start = (pos / shown) * shown;
  for (int k = 0; k < n; ++k) {
    engine::Image* dot = seasonDots[k].Get();
    if (!dot) continue;
    const int index = start + k;
    const bool visible = k < shown && index < levelLimit;
    dot->gameObject()->SetActive(visible);
    if (!visible) continue;
    dot->Color = index < pos ? dotDone : index == pos ? dotCurrent : dotTodo;
  }
}

void GameUIController::RefreshShopAvatar() {
  const int skin = Data() ? Data()->SkinID : 0;
  if (engine::Image* img = shopAvatar.Get())
    if (core::AssetController* assets = core::AssetController::Instance())
      if (core::ShopItemData* item = assets->FindSkin(skin); item && !item->AvatarSprite.path.empty())
        img->SetSprite(item->AvatarSprite.path);
  if (core::CharacterLiveAssetController* a = avatarCharacter.Get()) {
    a->ApplySkin(skin);
    a->ApplyHeadset(Data() ? Data()->HeadsetID : 0);
  }
}

// Asks two sources: the blockers collected in Start, which judge for themselves, and the objects
// listed in the data, which count only while active with a group state that both blocks and has
// some opacity. A fully transparent group is therefore ignored.
bool GameUIController::IsBlockingRaycast() const {
  for (const auto& p : collectedPreventors_)
    if (p && p->gameObject()->ActiveInHierarchy() && p->IsBlocking()) return true;
  for (const auto& r : raycastPreventors) {
    const engine::GameObject* go = r.Get();
    if (!go || !go->ActiveInHierarchy()) continue;
    const engine::GroupState state = engine::ComputeGroupState(go);
    if (state.blocksRaycasts && state.alpha > 0) return true;
  }
  return false;
}

void GameUIController::ShowNewDay() {
  engine::CanvasGroup* g = dayN.Get();
  if (!g) return;
  g->gameObject()->SetActive(true);
  SetGroup(g, 1, true);
  if (engine::Text* t = txtDayN.Get()) t->SetText(fmt::format("Season {}", GlobalController::SeasonIndex));
  engine::Ref<engine::CanvasGroup> group(g);
  // The label stays at full opacity for 2 s and fades over 1 s, so it blocks touches for 3 s in
  // all. The fade runs on game time, since realTime is left at its default.
  FadeGroup(g, 0, 1.0f, [group] {
    if (group) group->SetBlocksRaycasts(false);
  }).SetDelay(2.0f);
}

void GameUIController::SetBloodAlertActive(bool active) {
  SetActive(bloodAlert.Get(), active);
  if (engine::ParticleSystem* p = eBlood.Get()) {
    if (active)
      p->Play();
    else
      p->Stop();
  }
}

// Reads the touch flag rather than the opacity: ShowConfirmExit sets it before the fade, so a
// second Back press within those 0.2 s already closes the question.
bool GameUIController::IsConfirmExitShown() const {
  const engine::CanvasGroup* g = canvasConfirmExit.Get();
  return g && g->BlocksRaycasts;
}

void GameUIController::OnBack() {
  if (IsConfirmExitShown())
    HideConfirmExit();
  else
    ShowConfirmExit();
}

void GameUIController::ShowConfirmExit() {
  core::StageController* stage = core::StageController::Instance();
  // Once the level is over the result screen has the say, so the question is not opened over it.
  if (stage && stage->IsOver) return;
  if (GlobalController* g = GlobalController::Instance()) {
    g->ShowInterstitial();
    g->ShowMREC();
  }
  if (engine::Text* t = txtConfirmExit.Get())
    t->SetText(GlobalController::CurrentStage == core::StageScreen::Home ? "Quit the game?" : "Leave this level?");
  engine::CanvasGroup* c = canvasConfirmExit.Get();
  if (!c) return;
  c->SetBlocksRaycasts(true);
  c->SetInteractable(true);
  FadeGroup(c, 1, 0.2f, {}, true);
}

void GameUIController::HideConfirmExit() {
  if (GlobalController* g = GlobalController::Instance()) g->ShowBanner();
  if (engine::CanvasGroup* c = canvasConfirmExit.Get()) {
    // A fade-in still running would raise the opacity again after SetGroup, so it is cancelled
    // first.
    Tweens::Cancel(c->gameObject());
    SetGroup(c, 0, false);
  }
}

// The same button answers both questions: at home it quits the game, elsewhere it leaves the level
// through the stage controller.
void GameUIController::OnConfirmExit() {
  HideConfirmExit();
  if (GlobalController::CurrentStage == core::StageScreen::Home) {
    engine::Engine::Get().RequestQuit();
    return;
  }
  if (core::StageController* stage = core::StageController::Instance()) stage->GetBackHome();
}

void GameUIController::ShowRateUs(std::function<void()> onClose, std::function<void()> onRatePositive) {
  UIRateUs* r = rateUI.Get();
  if (!r) {
    // No dialog in this scene: carry on as if it was closed.
    if (onClose) onClose();
    return;
  }
  // Both callbacks are replaced together before the dialog opens, so neither is left over from an
  // earlier call.
  r->OnClose = std::move(onClose);
  r->OnRatePositive = std::move(onRatePositive);
  r->Show();
}

void GameUIController::UpdateCoin(int previous, int value, float duration, std::function<void()> callback) {
  engine::Text* label = txtCoin.Get();
  if (!label) {
    if (callback) callback();
    return;
  }
  // The count is tied to the object and the pop to its transform, so both are cancelled. The scale
  // then returns to 1, since an interrupted pop could have left it anywhere up to 1.5.
  Tweens::Cancel(label->gameObject());
  Tweens::Cancel(label->transform());
  engine::Ref<engine::Text> t(label);
  label->transform()->SetLocalScale(engine::Vector3(1));
  Tweens::Scale(label->transform(), 1.5f, 0.05f).SetOnComplete([t] {
    if (t) Tweens::Scale(t->transform(), 1.0f, 0.25f);
  });
  label->SetText(std::to_string(previous));
  // Counts in floats and rounds to whole coins: from 10 to 20, the label reads 15 at half time.
  auto h = Tweens::Value(label->gameObject(), static_cast<float>(previous), static_cast<float>(value), duration,
                         [t](float v) {
                           if (t) t->SetText(std::to_string(static_cast<int>(std::lround(v))));
                         });
  h.SetEase(engine::Ease::Linear);
  h.SetOnComplete([t, value, callback] {
    // Writes the integer itself at the end, because a float cannot hold every whole number above
    // 16,777,216.
    if (t) t->SetText(std::to_string(value));
    if (callback) callback();
  });
}

void GameUIController::ToggleUI() {
  isActiveUI = !isActiveUI;
  for (auto& o : uiObjectsToToggle) SetActive(o.Get(), isActiveUI);
  // A live level has interface objects of its own, so it is given the same state.
  if (core::LevelController* levels = core::LevelController::Instance())
    if (levels->Level) levels->Level->ToggleUI(isActiveUI);
}

// Moves the bar to the fraction in 0.2 s; a new call replaces the running move and starts from
// where the fill stands.
void GameUIController::UpdateLevelProgress(float fraction) {
  if (UIProgress* p = levelFillProgress.Get()) p->SetProgress(fraction, 0, 0.2f, nullptr);
}

void GameUIController::OpenShop() {
  if (Shop* shop = engine::GameObject::FindObjectOfType<Shop>(true))
    shop->Show();
  else
    engine::LogWarning("GameUIController: no shop in this scene; the shop button does nothing");
}

void GameUIController::OpenLevelSelector() {
  if (LevelSelectorUI* selector = engine::GameObject::FindObjectOfType<LevelSelectorUI>(true))
    selector->Open();
  else
    engine::LogWarning("GameUIController: no level selector in this scene; the levels button does nothing");
}

bool GameUIController::LevelHasOwnStartPrompt() {
  core::LevelController* levels = core::LevelController::Instance();
  if (!levels) return false;
  // The template of the level being played or about to be built (the screens switch before the
  // live copy exists).
  core::SingleLevelController* level = levels->LoadedLevel ? levels->LoadedLevel.Get() : levels->Level.Get();
  if (!level) return false;
  // Tries the level's linked display first and searches its children only if that is missing or of
  // another type. With no display found the answer is false, and the general prompt is used.
  auto* display = dynamic_cast<UISingleLevel*>(level->ui.Get());
  if (!display) display = level->gameObject()->GetComponentInChildren<UISingleLevel>(true);
  return display && display->HasOwnStartPrompt();
}

void GameUIController::OnTapToStart() {
  // The prompt goes away before the level starts, so it cannot be tapped a second time.
  SetActive(tapToStart.Get(), false);
  if (core::StageController* stage = core::StageController::Instance()) stage->StartLevel();
}

// ---- transitions ----

void GameUIController::ShowLevelBreak(std::function<void()> callback, float duration, float delay) {
  engine::Image* c = cover.Get();
  if (!c) {
    engine::LogWarning("GameUIController has no cover; the level break runs without a curtain");
    if (callback) callback();
    return;
  }
  c->SetRaycastTarget(true);
  engine::Ref<engine::Image> image(c);
  FadeImage(c, 1, duration, [image, callback, duration, delay] {
    if (callback) callback();
    // Tested after the callback, which may have removed the cover along with the old screen.
    if (!image) return;
    FadeImage(image.Get(), 0, duration, [image] {
      if (image) image->SetRaycastTarget(false);
    }).SetDelay(delay);
  });
}

void GameUIController::SetInGameUIActive(bool active) { SetGroup(inGameUI.Get(), active ? 1.0f : 0.0f, active); }

// Prefers the live copy and falls back to the loaded template; with neither, the name is empty.
std::string GameUIController::LevelNameOfLive() const {
  core::LevelController* levels = core::LevelController::Instance();
  if (levels && levels->Level) return levels->Level->LevelName;
  if (levels && levels->LoadedLevel) return levels->LoadedLevel->LevelName;
  return {};
}

void GameUIController::SetEndResultLabelActive(bool win, bool active) {
  SetActive(resultLabel.Get(), active);
  // Only the group of the given outcome is changed, so the caller passes the same win value to
  // hide it as it did to show it.
  engine::CanvasGroup* g = win ? resultWin.Get() : resultFail.Get();
  if (g) {
    if (active)
      FadeGroup(g, 1, 0.2f);
    else
      g->SetAlpha(0);
  }
  if (engine::Text* t = txtLevelName.Get()) t->SetText(LevelNameOfLive());
}

void GameUIController::ShowGameEnd(bool win) {
  // The level may be gone by the time the fades end: take its name now.
  const std::string name = LevelNameOfLive();
  SetActive(resultLabel.Get(), true);
  if (resultCover) {
    // Touches are caught from the first moment, while the shade needs 0.2 s to reach half opacity.
    resultCover->SetRaycastTarget(true);
    FadeImage(resultCover.Get(), 0.5f, 0.2f);
  }
  if (win) {
    if (engine::ParticleSystem* p = eVictory.Get()) p->Play();
    FadeGroup(resultWin.Get(), 1, 0.2f);
  } else {
    FadeGroup(resultFail.Get(), 1, 0.2f);
  }
  if (engine::Text* t = txtLevelName.Get()) t->SetText(name);
  // A win offers the next level; a loss offers a replay or the next level by way of an ad.
  SetActive(btnNext.Get(), win);
  SetActive(btnReplay.Get(), !win);
  SetActive(btnNextByAds.Get(), !win);
  if (engine::CanvasGroup* b = resultButtons.Get()) {
    // ClearResultScreen shrinks the buttons to nothing, so without this reset they would stay
    // invisible from the second result on.
    b->transform()->SetLocalScale(engine::Vector3(1));
    engine::Ref<engine::CanvasGroup> g(b);
    // The buttons accept touches only once fully shown, so a tap left over from play does not
    // press one.
    FadeGroup(b, 1, 0.2f, [g] {
      if (g) {
        g->SetBlocksRaycasts(true);
        g->SetInteractable(true);
      }
    });
  }
}

void GameUIController::ClearResultScreen(std::function<void()> callback) {
  if (resultCover) {
    resultCover->SetRaycastTarget(false);
    FadeImage(resultCover.Get(), 0, 0.2f);
  }
  if (engine::ParticleSystem* p = eVictory.Get()) p->Stop(true);
  if (engine::CanvasGroup* b = resultButtons.Get()) {
    b->SetBlocksRaycasts(false);
    b->SetInteractable(false);
    // The fade waits 0.2 s and lasts 0.2 s, so it ends together with the 0.4 s shrink below.
    FadeGroup(b, 0, 0.2f).SetDelay(0.2f);
    Tweens::Scale(b->transform(), 0.0f, 0.4f);
  }
  engine::Image* c = cover.Get();
  if (!c) {
    if (callback) callback();
    return;
  }
  // The curtain closes in 0.5 s, after the buttons have gone, and the callback runs behind it. It
  // stays closed and keeps catching touches until SwitchStageUI(true) or the second half of
  // ShowLevelBreak opens it.
  c->SetRaycastTarget(true);
  FadeImage(c, 1, 0.5f, std::move(callback));
}

}  // namespace ui
