// The base of every mini-game level: each level template's root carries one specialisation.
// It holds what every level has in common (template values, the link to its in-level
// interface, the noise notice) and the overridable steps through which the stage flow, the
// interface and the characters drive the mini-game. Base steps do nothing unless noted.
//
// Order of calls on a level: created from its template (Awake) -> SetUp() 0.1 s later ->
// StartLevel() on the player's start tap -> StartGame() / TimeUp() from the interface ->
// joystick, sound and revive steps during play -> StageController.End(win) -> destroyed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "platform/audio/audio.h"
#include "platform/object/game_object.h"
#include "platform/render/components.h"
#include "platform/render/effects.h"
#include "platform/render/texture.h"

namespace chars {
class Character;
}

namespace core {

// What the mini-game base asks of its in-level interface; the interface layer implements it.
class LevelInterface : public engine::Component {
 public:
  virtual void StopAllRevivalRoutines() = 0;
  virtual void ToggleUI(bool isOn) = 0;
};

struct HolidayObject {
  std::vector<engine::Ref<engine::GameObject>> EnableObjects;
  std::vector<engine::Ref<engine::GameObject>> DisableObjects;
  void Fields(engine::FieldVisitor& v) {
    v("EnableObjects", EnableObjects);
    v("DisableObjects", DisableObjects);
  }
};

class SingleLevelController : public engine::Component {
 public:
  static constexpr const char* TypeName() { return "SingleLevelController"; }

  bool IsNewSeason = false;
  engine::Ref<engine::GameObject> GameField;
  Game GameType = Game::RedLight;
  engine::Ref<engine::ParticleSystem> eConfetti;
  engine::AssetRef<engine::Material> skybox;
  std::vector<engine::Ref<engine::GameObject>> additionalLevelObjects;
  std::vector<HolidayObject> holidayObjects = std::vector<HolidayObject>(3);
  engine::AssetRef<engine::AudioClip> bgm;
  std::vector<engine::Ref<SingleLevelController>> HolidayReplaceLevel;
  std::string LevelName;
  engine::Vector4 Bounds{0};  // (min x, min z, max x, max z) [Units: m]
  std::string GameTitle;
  engine::AssetRef<engine::Texture> GameIconSprite;
  bool refresh = false;
  engine::Ref<LevelInterface> ui;
  float speedMultiplier = 1;

  // Raised when a character makes a noise; listeners run inside PlaySound.
  std::vector<std::function<void(chars::Character*)>> OnSoundPlay;
  // The level's characters, for the games that list them in their template (the character
  // layer's types sit above the core: these hold its chars::Human and chars::PlonkoCharacter
  // components).
  std::vector<engine::Ref<engine::Component>> ListHumans;
  std::vector<engine::Ref<engine::Component>> ListGrobbleZoggles;
  // The character the player controls in this level (a chars::PlonkoCharacter), set by the
  // mini-game during its set-up.
  engine::Ref<engine::Component> Player;

  bool IsLevelReady() const { return isLevelReady_; }
  void SetLevelReady(bool ready) { isLevelReady_ = ready; }

  void Fields(engine::FieldVisitor& v) override;

  // ---- overridable steps ----
  virtual void StartGame() {}
  virtual void TimeUp() {}
  virtual void ChooseRole(CharacterRole /*role*/) {}
  virtual void StartLevel() {}
  virtual void ResetLevel() {}
  virtual void HandleJoystickControl(const engine::Vector2& /*delta*/) {}
  virtual void HandleJoystickRelease() {}
  virtual void WatchAdsSpeedUp(float /*speed*/) {}
  virtual void WatchAdsChooseRole(CharacterRole /*role*/) {}
  virtual void WatchAdsRevive() {}
  virtual void SkipRevive();
  virtual void SetUp();
  virtual void StopLevel();

  // ---- fixed operations ----
  // Plays `sfx` distance-scaled (no clip plays nothing), then tells the noise listeners.
  void PlaySound(const std::shared_ptr<engine::AudioClip>& sfx, chars::Character* character);
  void ToggleUI(bool isOn);

 protected:
  virtual void SpeedUp(float speed) { speedMultiplier = speed; }

 private:
  bool isLevelReady_ = false;
};

}  // namespace core
