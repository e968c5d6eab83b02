/*
 * Chooses the level to play and brings it to life in two steps. LoadLevel sets LoadedLevel and
 * CurrentLevel, then SetUpLevel instantiates LoadedLevel as Level. A level already standing among
 * the children wins over the template lookup unless the caller forces a change.
 */
#include "core/level_controller.h"

#include <algorithm>
#include <cstdlib>

#include "core/global_controller.h"
#include "platform/base/log.h"
#include "platform/object/scene.h"

namespace core {

void LevelController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("levelTemplatePath", levelTemplatePath);
  v("levelTemplateBasePath", levelTemplateBasePath);
  v("templateFolderPath", templateFolderPath);
  v("LimitLevels", LimitLevels);
}

void LevelController::Awake() {
  if (!RegisterInstance()) return;
  // The path is joined directly to the "Level_" prefix, so an override needs its trailing slash
  // just as the default has one.
  if (!TemplatePathOverride.empty()) levelTemplatePath = TemplatePathOverride;
}

int LevelController::TemplateNumber(int level, int levelLimit) {
  // With a limit of 5, level 13 gives 3 and level 10 gives 0, which becomes 5. A limit of 0 means
  // no cycle and also avoids a modulo by zero.
  int n = levelLimit == 0 ? level : level % levelLimit;  // C++ keeps the sign of `level`, as wanted
  if (n == 0) n = levelLimit;
  return n;
}

int LevelController::GetLevelsCount() const {
  // Trailing slashes are removed for the count, so "StageLevel/" is looked up as "StageLevel".
  std::string folder = levelTemplatePath;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return engine::Resources::Count(folder);
}

SingleLevelController* LevelController::LoadTemplate(int number) const {
  engine::GameObject* tpl = engine::Resources::Load(levelTemplatePath + levelPrefix + std::to_string(number));
  return tpl ? tpl->GetComponent<SingleLevelController>() : nullptr;
}

namespace {
// Returns the level unchanged when it is null, when no holiday is set, or when its list is too
// short for the holiday's index.
SingleLevelController* HolidayReplacement(SingleLevelController* level) {
  const int holiday = GlobalController::Holiday;
  if (!level || holiday < 0 || holiday >= static_cast<int>(level->HolidayReplaceLevel.size())) return level;
  return level->HolidayReplaceLevel[holiday].Get();
}
}  // namespace

int LevelController::LoadLevel(int level, int levelLimit, bool forcedChange) {
  // 1. A level placed under this object by hand.
  SingleLevelController* placed = nullptr;
  // The first active child with a level component is taken. The IsDestroying test passes over a
  // level that is already on its way out but still listed as a child.
  for (engine::Transform* child : transform()->Children()) {
    engine::GameObject* go = child->gameObject();
    if (!go->ActiveInHierarchy() || go->IsDestroying()) continue;
    if (auto* l = go->GetComponent<SingleLevelController>()) {
      placed = l;
      break;
    }
  }
  Level = placed;
  if (placed && !forcedChange) {
    const std::string& name = placed->gameObject()->Name();
    const size_t sep = name.find('_');
    // The number follows the first underscore: "Level_12" gives 12. A name without an underscore,
    // or without digits after it, gives 0. The level argument plays no part in this branch.
    const int p = sep == std::string::npos ? 0 : std::atoi(name.c_str() + sep + 1);
    LoadedLevel = placed;
    CurrentLevel = p;
    // Level is cleared along with the destroyed original because SetUpLevel does nothing while
    // Level is set, and the replacement would never be created.
    if (SingleLevelController* replacement = HolidayReplacement(placed); replacement != placed) {
      LoadedLevel = replacement;
      engine::Destroy(placed->gameObject());
      Level = nullptr;
    }
    return p;
  }
  if (placed) {
    engine::Destroy(placed->gameObject());
    Level = nullptr;
  }

  if (!TemplatePathOverride.empty()) {
    // An empty override folder leaves the caller's limit in force.
    if (const int count = GetLevelsCount(); count > 0) levelLimit = count;
  }
  int n = TemplateNumber(level, levelLimit);
  LoadedLevel = HolidayReplacement(LoadTemplate(n));
  auto limited = [&](int number) {
    return GlobalController::WillLimitLevel &&
           std::find(LimitLevels.begin(), LimitLevels.end(), number) != LimitLevels.end();
  };
  if (limited(n)) {
    // Give up after a full cycle: a list that names every template would loop for ever.
    const int guard = std::max(levelLimit, 1) + static_cast<int>(LimitLevels.size()) + 1;
    // The bound counts the list as well as the cycle because with a limit of 0 the numbers never
    // wrap. The player level itself advances with each skip: with limit 5 and templates 2 and 3
    // limited, level 7 (template 2) moves to 8 (template 3) and then to 9 (template 4), so 9 is
    // returned.
    int steps = 0;
    while (limited(n) && steps++ < guard) n = TemplateNumber(++level, levelLimit);
    if (limited(n))
      engine::LogError("LevelController: limited mode skips every template of the cycle; template {} is played", n);
    LoadedLevel = LoadTemplate(n);
  }
  if (!LoadedLevel)
    engine::LogError("LevelController: no level template {}{}{}; nothing can be played", levelTemplatePath,
                     levelPrefix, n);
  // This is the player's level after skipping, not the template number n.
  CurrentLevel = level;
  return level;
}

void LevelController::SetUpLevel() {
  // Needs a prior LoadLevel. A placed level that was kept is already live, so nothing is created
  // for it.
  if (!LoadedLevel || Level) return;
  Level = engine::Instantiate(LoadedLevel.Get(), transform());
}

}  // namespace core
