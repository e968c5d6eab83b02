// Turns the player's level number into a level template, applies the holiday replacement and
// the limited-mode skipping, and creates the live level from the chosen template.
//
// Templates live at levelTemplatePath + "Level_" + number (StageLevel/Level_7). With a cycle
// of levelLimit templates, level n uses template n mod levelLimit (0 meaning levelLimit).
#pragma once

#include <string>
#include <vector>

#include "core/single_level_controller.h"
#include "core/singleton.h"

namespace core {

class LevelController final : public Singleton<LevelController> {
  SP_COMPONENT(LevelController)
 public:
  static constexpr const char* levelPrefix = "Level_";

  std::string levelTemplatePath = "StageLevel/";
  std::string levelTemplateBasePath = "Base/";
  std::string templateFolderPath;
  int CurrentLevel = 0;
  engine::Ref<SingleLevelController> Level;        // the live level
  engine::Ref<SingleLevelController> LoadedLevel;  // the template chosen by the last LoadLevel
  // Template numbers skipped in limited mode; the stage controller hands its list over.
  std::vector<int32_t> LimitLevels;

  // When set (the command line's --level-path), every level controller reads its templates
  // from this folder instead of its scene value, and the cycle runs through the templates that
  // folder holds (the scene's level limit counts the game's own levels).
  static inline std::string TemplatePathOverride;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  int GetLevelsCount() const;
  // Chooses the template of player level `level`; returns the level number actually used.
  int LoadLevel(int level, int levelLimit, bool forcedChange);
  // Creates the live level from LoadedLevel under this object, once.
  void SetUpLevel();

  static int TemplateNumber(int level, int levelLimit);

 private:
  SingleLevelController* LoadTemplate(int number) const;
};

}  // namespace core
