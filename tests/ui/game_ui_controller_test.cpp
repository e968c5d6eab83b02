/*
 * Checks the manager of the game's screens: the cover between levels, the exit question, canvas
 * matching, the coin counter, the result buttons, the level dots and the season banner. SetUp
 * wires a controller to hand-made canvas pieces, and tests that need more pieces hang them on the
 * same canvas before calling the method concerned. For work that spans frames, a test makes the
 * call and then samples values at moments chosen inside and after each fade. Stage, season and
 * start scene are static fields of GlobalController, set before the action that reads them.
 */
#include <gtest/gtest.h>

#include "core/stage_controller.h"
#include "tests/ui/screens_fixture.h"
#include "ui/game_ui_controller.h"

using namespace engine;
using core::GlobalController;
using screens_test::ScreensTest;
using ui::GameUIController;

namespace {

class GameUiTest : public ScreensTest {
 protected:
  GameUIController* screens = nullptr;
  Image* cover = nullptr;
  CanvasGroup* confirm = nullptr;
  CanvasScaler* scaler = nullptr;
  Text* coin = nullptr;

  void SetUp() override {
    ScreensTest::SetUp();
    GameObject* c = MakeCanvas();
    scaler = c->AddComponent<CanvasScaler>();
    cover = MakeElement("Cover", c, {540, 960}, {1080, 1920})->GetComponent<Image>();
    // The cover starts clear and lets touches through, the same state that a level break must
    // return to.
    cover->Color = {0, 0, 0, 0};
    cover->RaycastTarget = false;
    GameObject* confirmGo = MakeElement("ConfirmExit", c, {540, 960}, {900, 600});
    confirm = confirmGo->AddComponent<CanvasGroup>();
    ui::SetGroup(confirm, 0, false);
    coin = GameObject::Create("Coin", c->transform())->AddComponent<Text>();

    GameObject* go = GameObject::Create("GameUI");
    screens = go->AddComponent<GameUIController>();
    screens->cover = cover;
    screens->canvasConfirmExit = confirm;
    screens->canvasScalers.emplace_back(scaler);
    screens->txtCoin = coin;
  }
  // An Update after each Inject handles down and up in separate passes, so the next call counts as
  // a new press. No engine frame is stepped, so tests see what the key itself sets off.
  void PressEscape() {
    Input::Inject(KeyEvent{KeyPhase::Down, "Escape"});
    Input::Update();
    Input::Inject(KeyEvent{KeyPhase::Up, "Escape"});
    Input::Update();
  }
};

TEST_F(GameUiTest, RegistersAsTheStageScreensWhileItLives) {
  // SetUp steps no frame after adding the controller, so it is registered as soon as it is added.
  // Destruction is given a frame to take effect before the second check.
  EXPECT_EQ(core::StageScreens::Current(), screens);
  Destroy(screens->gameObject());
  Step();
  EXPECT_EQ(core::StageScreens::Current(), nullptr);
}

TEST_F(GameUiTest, LevelBreakRunsTheCallbackWhileOpaqueAndClearsAfterTheDelay) {
  float alphaAtCallback = -1;
  bool blockingAtCallback = false;
  // Stays negative until the callback runs, which is how the check at 0.1 s proves that it has not
  // run yet.
  double calledAt = -1;
  const double start = Time::UnscaledTime();
  // With a fade of 0.2 s and a delay of 0.1 s, the cover is opaque at 0.2, held until 0.3 and
  // clear by 0.5. The samples below fall at 0.1, 0.22, 0.27 and 0.53 s.
  screens->ShowLevelBreak([&] {
    alphaAtCallback = cover->Color.w;
    blockingAtCallback = cover->RaycastTarget;
    calledAt = Time::UnscaledTime() - start;
  }, 0.2f, 0.1f);
  EXPECT_TRUE(cover->RaycastTarget) << "the curtain takes touches while it darkens";
  RunSeconds(0.1f);
  EXPECT_GT(cover->Color.w, 0.3f);
  EXPECT_LT(cover->Color.w, 0.7f);
  EXPECT_LT(calledAt, 0) << "not before opaque";
  RunSeconds(0.12f);
  EXPECT_NEAR(calledAt, 0.2, 0.02);
  EXPECT_FLOAT_EQ(alphaAtCallback, 1.0f);
  EXPECT_TRUE(blockingAtCallback);
  RunSeconds(0.05f);
  EXPECT_FLOAT_EQ(cover->Color.w, 1.0f) << "held for the delay";
  RunSeconds(0.26f);
  EXPECT_FLOAT_EQ(cover->Color.w, 0.0f);
  EXPECT_FALSE(cover->RaycastTarget) << "touches pass once clear";
}

TEST_F(GameUiTest, ClearResultScreenDarkensTheCoverThenCallsBack) {
  int called = 0;
  screens->ClearResultScreen([&] { ++called; });
  // The callback has to fall between the two samples, at 0.4 s and 0.55 s.
  RunSeconds(0.4f);
  EXPECT_EQ(called, 0);
  RunSeconds(0.15f);
  EXPECT_EQ(called, 1);
  EXPECT_FLOAT_EQ(cover->Color.w, 1.0f) << "the scene changes behind an opaque cover";
}

TEST_F(GameUiTest, EscapeOpensTheExitConfirmationAndASecondEscapeClosesIt) {
  PressEscape();
  EXPECT_TRUE(confirm->BlocksRaycasts);
  RunSeconds(0.25f);
  EXPECT_FLOAT_EQ(confirm->Alpha, 1.0f);
  // Closing shows its result with no frame in between, unlike opening, which is given 0.25 s to
  // fade in.
  PressEscape();
  EXPECT_FLOAT_EQ(confirm->Alpha, 0.0f);
  EXPECT_FALSE(confirm->BlocksRaycasts);
}

TEST_F(GameUiTest, TheQuestionFitsTheScreenAndYesQuitsFromHome) {
  Text* ask = GameObject::Create("Ask")->AddComponent<Text>();
  // The label is wired only here; the other tests open the question without one.
  screens->txtConfirmExit = ask;
  GlobalController::CurrentStage = core::StageScreen::InGame;
  PressEscape();
  EXPECT_EQ(ask->GetText(), "Leave this level?");
  // Closes the question before the stage changes, so that the next Escape opens it afresh and
  // picks the text for Home.
  PressEscape();
  GlobalController::CurrentStage = core::StageScreen::Home;
  PressEscape();
  EXPECT_EQ(ask->GetText(), "Quit the game?");
  EXPECT_FALSE(engine_->QuitRequested());
  screens->OnConfirmExit();
  EXPECT_TRUE(engine_->QuitRequested());
  EXPECT_FALSE(confirm->BlocksRaycasts);
}

TEST_F(GameUiTest, EscapeDoesNothingOnceTheLevelIsOver) {
  GlobalController::StartSceneName = "Splash";
  auto* stage = GameObject::Create("Stage")->AddComponent<core::StageController>();
  stage->IsOver = true;
  PressEscape();
  // Gives a fade-in the time it would need, so an alpha still at 0 shows that none was started.
  RunSeconds(0.25f);
  EXPECT_FLOAT_EQ(confirm->Alpha, 0.0f);
  EXPECT_FALSE(confirm->BlocksRaycasts);
}

TEST_F(GameUiTest, CanvasesMatchWidthOnlyOnScreensNarrowerThanNineBySixteen) {
  struct Case {
    int w, h;
    float match;
  };
  // Nine by sixteen is 0.5625. A 1080x2340 screen has a ratio of about 0.46 and matches width (0);
  // 1536x2048 has 0.75 and matches height (1). The exact ratio counts as not narrower and gives 1.
  const Case cases[] = {{1080, 1920, 1}, {1080, 2340, 0}, {1080, 2400, 0}, {1536, 2048, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Screen::SetSize(c.w, c.h);
    screens->ApplyCanvasMatching();
    EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight, c.match);
    // Either way the whole 1080x1920 layout fits on the screen.
    const float scale = scaler->ScaleFactor({static_cast<float>(c.w), static_cast<float>(c.h)});
    // Half a pixel of slack allows for rounding. Matched to height, 1536x2048 scales by 2048 /
    // 1920, about 1.067, which makes the layout 1152 wide.
    EXPECT_LE(1080 * scale, c.w + 0.5f);
    EXPECT_LE(1920 * scale, c.h + 0.5f);
  }
}

TEST_F(GameUiTest, CoinCounterCountsUpWhileThePulsePlaysOnce) {
  int done = 0;
  screens->UpdateCoin(100, 250, 1.0f, [&] { ++done; });
  EXPECT_EQ(coin->GetText(), "100");
  RunSeconds(0.05f);
  EXPECT_GT(coin->transform()->LocalScale().x, 1.3f);
  RunSeconds(0.45f);
  // Half of the second has passed, so the count should be near 100 + 150 / 2 = 175.
  const int mid = std::stoi(coin->GetText());
  EXPECT_GT(mid, 150);
  EXPECT_LT(mid, 200);
  EXPECT_NEAR(coin->transform()->LocalScale().x, 1.0f, 1e-3) << "back to size after 0.3 s";
  RunSeconds(0.55f);
  EXPECT_EQ(coin->GetText(), "250");
  EXPECT_EQ(done, 1);
}

TEST_F(GameUiTest, TheResultScreenOffersReplayAndSkipOnALossAndTakesTouchesAfterItsFade) {
  // The fixture keeps no pointer to its canvas, so it is fetched from the list of enabled ones.
  GameObject* c = Canvas::Enabled().front()->gameObject();
  GameObject* buttons = MakeElement("ResultButtons", c, {540, 400}, {900, 400});
  auto* group = buttons->AddComponent<CanvasGroup>();
  ui::SetGroup(group, 0, false);
  screens->resultButtons = group;
  GameObject* next = GameObject::Create("Next", buttons->transform());
  GameObject* replay = GameObject::Create("Replay", buttons->transform());
  GameObject* skip = GameObject::Create("Skip", buttons->transform());
  screens->btnNext = next;
  screens->btnReplay = replay;
  screens->btnNextByAds = skip;
  screens->ShowGameEnd(false);
  EXPECT_FALSE(next->ActiveSelf());
  EXPECT_TRUE(replay->ActiveSelf());
  EXPECT_TRUE(skip->ActiveSelf());
  // The right buttons are chosen inside the call, but the group takes touches only once its fade
  // is over.
  EXPECT_FALSE(group->BlocksRaycasts);
  RunSeconds(0.25f);
  EXPECT_FLOAT_EQ(group->Alpha, 1.0f);
  EXPECT_TRUE(group->BlocksRaycasts);
  screens->ShowGameEnd(true);
  EXPECT_TRUE(next->ActiveSelf());
  EXPECT_FALSE(replay->ActiveSelf());
}

}  // namespace

namespace {

TEST_F(GameUiTest, LevelDotsMarkDoneCurrentAndTodoWithinTheCycle) {
  GameObject* c = Canvas::Enabled().front()->gameObject();
  for (int i = 0; i < 3; ++i) screens->seasonDots.emplace_back(MakeElement("Dot", c, {100.0f * i, 100}, {40, 40})->GetComponent<Image>());
  enum Mark { Done, Now, Todo, Hidden };
  struct Case {
    int level, limit;
    std::array<Mark, 3> marks;
  };
  // Dots stand for stretches of three levels. Level 7 of 10 opens the stretch 7 to 9; level 10
  // opens the next one, where 11 and 12 pass the limit and are hidden. A level beyond the limit
  // wraps, so 4 of 3 counts as 1.
  const Case cases[] = {
      {1, 3, {Now, Todo, Todo}},
      {3, 3, {Done, Done, Now}},
      {4, 3, {Now, Todo, Todo}},     // the cycle starts over
      {2, 2, {Done, Now, Hidden}},   // fewer levels than dots
      {6, 10, {Done, Done, Now}},    // more levels than dots: the stretch of 4..6
      {7, 10, {Now, Todo, Todo}},
      {10, 10, {Now, Hidden, Hidden}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "level " << k.level << " of " << k.limit);
    // The same dots serve all cases, so a dot hidden for level 2 of 2 has to come back for level 6
    // of 10.
    screens->ShowLevelDots(k.level, k.limit);
    for (int i = 0; i < 3; ++i) {
      Image* dot = screens->seasonDots[i].Get();
      if (k.marks[i] == Hidden) {
        EXPECT_FALSE(dot->gameObject()->ActiveSelf()) << "dot " << i;
        continue;
      }
      ASSERT_TRUE(dot->gameObject()->ActiveSelf()) << "dot " << i;
      const Vector4 want = k.marks[i] == Done ? screens->dotDone : k.marks[i] == Now ? screens->dotCurrent : screens->dotTodo;
      EXPECT_EQ(dot->Color, want) << "dot " << i;
    }
  }
}

}  // namespace

namespace {

TEST_F(GameUiTest, TheNewSeasonBannerStaysTwoSecondsThenFadesAndLetsTouchesThrough) {
  GameObject* c = Canvas::Enabled().front()->gameObject();
  GameObject* banner = MakeElement("Banner", c, {540, 960}, {1080, 400});
  auto* group = banner->AddComponent<CanvasGroup>();
  ui::SetGroup(group, 0, false);
  // The banner starts inactive, so ShowNewDay has to switch the object on as well as show its
  // group.
  banner->SetActive(false);
  Text* txt = GameObject::Create("Text", banner->transform())->AddComponent<Text>();
  screens->dayN = group;
  screens->txtDayN = txt;
  GlobalController::SeasonIndex = 3;
  screens->ShowNewDay();
  EXPECT_TRUE(banner->ActiveSelf());
  EXPECT_EQ(txt->GetText(), "Season 3");
  EXPECT_TRUE(group->BlocksRaycasts);
  // The samples fall at 1.9, 2.5 and 3.1 s: inside the two second stay, about halfway through a
  // one second fade, and after it. Touches stay blocked until the fade has ended.
  RunSeconds(1.9f);
  EXPECT_FLOAT_EQ(group->Alpha, 1.0f);
  RunSeconds(0.6f);
  EXPECT_GT(group->Alpha, 0.3f);
  EXPECT_LT(group->Alpha, 0.7f);
  EXPECT_TRUE(group->BlocksRaycasts);
  RunSeconds(0.6f);
  EXPECT_FLOAT_EQ(group->Alpha, 0.0f);
  EXPECT_FALSE(group->BlocksRaycasts);
}

}  // namespace
