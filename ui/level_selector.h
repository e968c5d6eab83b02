// Jumping to a chosen level (players who want to replay, testers): a number widget with an
// input field and step buttons, a scrollable list panel and its level tiles. Loading a level
// rewrites the saved level number, so the choice also moves the saved progress there.
#pragma once

#include "platform/ui/ui.h"

namespace ui {

class LevelSelectorWidget final : public engine::Component {
  SP_COMPONENT(LevelSelectorWidget)
 public:
  engine::Ref<engine::InputField> inpLevel;
  int32_t selectedLevel = 1;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<LevelSelectorWidget>& m);
  void Start() override;

  // Reads the field's text as a whole number (0 when it is not one); the argument is unused.
  void OnLevelInput(const std::string& lv);
  // Steps the level by `alterNum`, never below 1.
  void OnLevelAlter(int alterNum);
  void LoadSelectedLevel();

 private:
  void ShowLevel();
};

class LevelSelectorUI final : public engine::Component {
  SP_COMPONENT(LevelSelectorUI)
 public:
  engine::Ref<engine::RectTransform> grid;
  engine::Ref<engine::ScrollRect> scrollRect;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<LevelSelectorUI>& m);
  void OnEnable() override;
  void Open();
  void Close();

 private:
  engine::Routine CoScrollToTop();
};

class LevelItem final : public engine::Component {
  SP_COMPONENT(LevelItem)
 public:
  engine::Ref<engine::Image> avatar;
  int32_t Level = 1;
  engine::Ref<engine::GameObject> btnPlay;
  engine::Ref<engine::GameObject> unknownMark;
  engine::Ref<engine::Text> txtLevel;

  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<LevelItem>& m);
  void SetUp(int id);
  void OnPlay() {}
};

// The home screen's way in: the template's root, which opens and closes the list panel.
class LevelSelector final : public engine::Component {
  SP_COMPONENT(LevelSelector)
 public:
  engine::Ref<LevelSelectorUI> panel;
  void Fields(engine::FieldVisitor& v) override;
  static void Methods(engine::MethodTable<LevelSelector>& m);
  void Show();
  void Hide();
};

}  // namespace ui
