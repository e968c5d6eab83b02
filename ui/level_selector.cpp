/*
 * Lets the player pick a level, either by number or from a grid of tiles, and shows which tiles
 * have been reached. The number widget keeps its choice to itself until it is loaded, then writes
 * it to the saved record and the level controller before the stage moves on. The grid reads that
 * same record each time its panel is enabled, so progress made since then appears on the next
 * opening.
 */
#include "ui/level_selector.h"

#include <algorithm>
#include <charconv>

#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "platform/tween/tween.h"

namespace ui {

void LevelSelectorWidget::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("inpLevel", inpLevel);
  v("selectedLevel", selectedLevel);
}

void LevelSelectorWidget::Methods(engine::MethodTable<LevelSelectorWidget>& m) {
  m.Add("OnLevelInput", &LevelSelectorWidget::OnLevelInput);
  m.Add("OnLevelAlter", &LevelSelectorWidget::OnLevelAlter);
  m.Add("LoadSelectedLevel", &LevelSelectorWidget::LoadSelectedLevel);
}

void LevelSelectorWidget::Start() {
  if (core::LevelController* lc = core::LevelController::Instance()) selectedLevel = lc->CurrentLevel;
  ShowLevel();
}

void LevelSelectorWidget::ShowLevel() {
  if (engine::InputField* f = inpLevel.Get()) f->SetText(std::to_string(selectedLevel));
}

// The argument is ignored and the field's own text is read. The whole text must be a number: "12"
// gives 12, while "12a", an empty field or a value too large for int gives 0, which
// LoadSelectedLevel turns into 1. The field is not rewritten here, so half-typed text stays as it
// is.
void LevelSelectorWidget::OnLevelInput(const std::string&) {
  const std::string text = inpLevel ? inpLevel->GetText() : std::string();
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  selectedLevel = (ec == std::errc() && ptr == end && !text.empty()) ? value : 0;
}

void LevelSelectorWidget::OnLevelAlter(int alterNum) {
  // Stops at 1 going down: 3 altered by -5 gives 1. There is no upper limit here.
  selectedLevel = std::max(1, selectedLevel + alterNum);
  ShowLevel();
}

void LevelSelectorWidget::LoadSelectedLevel() {
  if (selectedLevel <= 0) selectedLevel = 1;
  ShowLevel();
  // The replay mark, the record and the current level are all set before NextLevel, and the record
  // is saved after its change. Loading a lower level also lowers the saved progress: going from 20
  // to 5 locks tiles 6 and up at the next opening.
  core::GlobalController::ReplayingLevel = 0;
  core::DataController* data = core::DataController::Instance();
  if (data) data->Data.LevelIndex = selectedLevel;
  if (core::LevelController* lc = core::LevelController::Instance()) lc->CurrentLevel = selectedLevel;
  if (data) data->SaveData();
  if (core::StageController* stage = core::StageController::Instance()) stage->NextLevel();
}

void LevelSelectorUI::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("grid", grid);
  v("scrollRect", scrollRect);
}

void LevelSelectorUI::Methods(engine::MethodTable<LevelSelectorUI>& m) {
  m.Add("Open", &LevelSelectorUI::Open);
  m.Add("Close", &LevelSelectorUI::Close);
}

void LevelSelectorUI::OnEnable() {
  // The tiles are scene content; they only learn how far the player got.
  if (engine::RectTransform* g = grid.Get())
    for (engine::Transform* child : g->transform()->Children())
      if (LevelItem* item = child->gameObject()->GetComponent<LevelItem>()) item->SetUp(item->Level);
  StartCoroutine("CoScrollToTop", CoScrollToTop());
}

engine::Routine LevelSelectorUI::CoScrollToTop() {
  // Lets the frame that enabled the panel finish before the scroll position is set.
  co_await engine::WaitForEndOfFrame{};
  if (engine::ScrollRect* s = scrollRect.Get()) s->SetVerticalNormalizedPosition(1);
}

void LevelSelectorUI::Open() { gameObject()->SetActive(true); }
void LevelSelectorUI::Close() { gameObject()->SetActive(false); }

void LevelItem::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("avatar", avatar);
  v("Level", Level);
  v("btnPlay", btnPlay);
  v("unknownMark", unknownMark);
  v("txtLevel", txtLevel);
}

void LevelItem::Methods(engine::MethodTable<LevelItem>& m) {
  m.Add("SetUp", &LevelItem::SetUp);
  m.Add("OnPlay", &LevelItem::OnPlay);
}

// A reached tile shows its avatar and play button, the others the unknown mark and their number.
// With LevelIndex 4, tiles 1 to 4 are reached; with no data controller, none is.
void LevelItem::SetUp(int id) {
  Level = id;
  const core::DataController* data = core::DataController::Instance();
  // A fresh record's level 0 reads as level 1.
  const bool reached = data && std::max(1, data->Data.LevelIndex) >= id;
  auto show = [](engine::GameObject* go, bool on) {
    if (go && go->ActiveSelf() != on) go->SetActive(on);
  };
  show(btnPlay.Get(), reached);
  show(avatar ? avatar->gameObject() : nullptr, reached);
  show(unknownMark.Get(), !reached);
  show(txtLevel ? txtLevel->gameObject() : nullptr, !reached);
  if (engine::Text* t = txtLevel.Get()) t->SetText(std::to_string(id));
}

void LevelSelector::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("panel", panel);
}

void LevelSelector::Methods(engine::MethodTable<LevelSelector>& m) {
  m.Add("Show", &LevelSelector::Show);
  m.Add("Hide", &LevelSelector::Hide);
}

void LevelSelector::Show() {
  if (LevelSelectorUI* p = panel.Get()) p->Open();
}

void LevelSelector::Hide() {
  if (LevelSelectorUI* p = panel.Get()) p->Close();
}

}  // namespace ui
