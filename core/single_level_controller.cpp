/*
 * Applies a level's surroundings when it starts and passes requests from the running level to its
 * interface and to the sound controller. Both partners are optional: the calls are skipped when ui
 * is unset or no SoundController exists.
 */
#include "core/single_level_controller.h"

#include "core/global_controller.h"
#include "core/sound_controller.h"

namespace core {

void SingleLevelController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("IsNewSeason", IsNewSeason);
  v("GameField", GameField);
  v("GameType", GameType);
  v("eConfetti", eConfetti);
  v("skybox", skybox);
  v("additionalLevelObjects", additionalLevelObjects);
  v("holidayObjects", holidayObjects);
  v("bgm", bgm);
  v("HolidayReplaceLevel", HolidayReplaceLevel);
  v("LevelName", LevelName);
  v("Bounds", Bounds);
  v("ListHumans", ListHumans);
  v("ListGrobbleZoggles", ListGrobbleZoggles);
  v("GameTitle", GameTitle);
  v("GameIconSprite", GameIconSprite);
  v("refresh", refresh);
  v("ui", ui);
  v("speedMultiplier", speedMultiplier);
}

void SingleLevelController::SkipRevive() {
  if (LevelInterface* i = ui.Get()) i->StopAllRevivalRoutines();
}

void SingleLevelController::SetUp() {
  // Skybox and ambient light are global render settings, so each level sets them again and
  // replaces what the previous one left.
  engine::RenderSettings::SetSkybox(skybox.asset);
  auto& light = engine::RenderSettings::Current();
  light.ambientSky = {1, 1, 1, 1};
  light.ambientEquator = engine::Color(190.0f / 255.0f);
  light.ambientGround = {0, 0, 0, 1};
  const int holiday = GlobalController::Holiday;
  // Lighting is already done at this point; without a matching holiday entry the level's objects
  // stay as they were authored.
  if (holiday < 0 || holiday >= static_cast<int>(holidayObjects.size())) return;
  for (auto& o : holidayObjects[holiday].EnableObjects)
    if (o) o->SetActive(true);
  // Disabling comes second, so an object named in both lists ends up inactive.
  for (auto& o : holidayObjects[holiday].DisableObjects)
    if (o) o->SetActive(false);
}

void SingleLevelController::StopLevel() {
  if (SoundController* s = SoundController::Instance()) s->StopMusic();
}

void SingleLevelController::PlaySound(const std::shared_ptr<engine::AudioClip>& sfx, chars::Character* character) {
  // Listeners are notified below even when there is no sound controller, so game logic that reacts
  // to a sound does not depend on audio.
  if (SoundController* s = SoundController::Instance()) s->PlaySingle(sfx, 1, false, 1, 1);
  // Copy: a listener may add or remove listeners.
  const auto listeners = OnSoundPlay;
  for (const auto& l : listeners)
    if (l) l(character);
}

void SingleLevelController::ToggleUI(bool isOn) {
  if (LevelInterface* i = ui.Get()) i->ToggleUI(isOn);
}

}  // namespace core
