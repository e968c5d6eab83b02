/*
 * Tests the progress bar, the settings dialog, the rating dialog and the pop-up, each wired by
 * hand on a canvas. The tests act through calls or taps, let frames pass, and then read fills,
 * alphas, touch blocking and callback counts. What must happen inside a call is checked before the
 * next frame runs; what fades or grows is checked after a wait. The settings and rating tests also
 * go through global flags and stored preferences, so a case that repeats has to clear them first.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/sound_controller.h"
#include "core/stage_controller.h"
#include "tests/ui/screens_fixture.h"
#include "ui/dialogs.h"

using namespace engine;
using core::GlobalController;
using screens_test::ScreensTest;
namespace Key = core::Constants::Key;

namespace {

// ---- progress bar ----

class ProgressTest : public ScreensTest {
 protected:
  ui::UIProgress* bar = nullptr;
  std::vector<GameObject*> stars;
  void SetUp() override {
    ScreensTest::SetUp();
    GameObject* c = MakeCanvas();
    GameObject* go = MakeElement("Bar", c, {540, 960}, {800, 60});
    auto* fill = go->GetComponent<Image>();
    fill->Kind = ImageType::Filled;
    // Starting empty makes values partway through predictable: a one second fill to 1 reads about
    // 0.5 after half a second.
    fill->SetFillAmount(0);
    bar = go->AddComponent<ui::UIProgress>();
    bar->fill = fill;
    for (int i = 0; i < 3; ++i) {
      stars.push_back(GameObject::Create("Star" + std::to_string(i), go->transform()));
      bar->starsPass.emplace_back(stars.back());
    }
  }
};

TEST_F(ProgressTest, TweenedFillReachesItsEndAndCallsBack) {
  int done = 0;
  // The second argument is the number of stars to light, so two of the three end up active.
  bar->SetProgress(1, 2, 1.0f, [&] { ++done; });
  RunSeconds(0.5f);
  EXPECT_NEAR(bar->Value(), 0.5f, 0.03f);
  EXPECT_EQ(done, 0);
  // Together with the first half second this makes 1.05 s, a little past the end of the fill.
  RunSeconds(0.55f);
  EXPECT_FLOAT_EQ(bar->Value(), 1.0f);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(stars[0]->ActiveSelf());
  EXPECT_TRUE(stars[1]->ActiveSelf());
  EXPECT_FALSE(stars[2]->ActiveSelf());
}

TEST_F(ProgressTest, StopFreezesTheFillWithoutCallingBack) {
  int done = 0;
  bar->SetProgress(1, 0, 1.0f, [&] { ++done; });
  RunSeconds(0.3f);
  bar->Stop();
  const float at = bar->Value();
  // Waits well beyond the fill's planned end, so a callback that had survived Stop would show up
  // in the count.
  RunSeconds(1.5f);
  EXPECT_EQ(done, 0);
  EXPECT_FLOAT_EQ(bar->Value(), at);
  // About 0.3 is expected after 0.3 s; the lower bound proves that the fill had moved before it
  // was stopped.
  EXPECT_GT(at, 0.2f);
}

TEST_F(ProgressTest, NoDurationJumpsAndNeverCallsBack) {
  int done = 0;
  // A duration of 0 sets the value inside the call, which is why it is read before a frame has
  // run.
  bar->SetProgress(0.5f, 0, 0, [&] { ++done; });
  EXPECT_FLOAT_EQ(bar->Value(), 0.5f);
  RunSeconds(0.5f);
  EXPECT_EQ(done, 0);
}

TEST_F(ProgressTest, RealTimeFillRunsWhilePausedAndANewFillStartsFromTheCurrentValue) {
  Time::SetTimeScale(0);
  core::ProgressView* view = bar;  // as the splash drives it
  // The base type's overload takes the target, the duration, the callback and a real-time flag,
  // with no star count.
  view->SetProgress(0.4f, 0.2f, nullptr, true);
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(bar->Value(), 0.4f);
  Time::SetTimeScale(1);
  bar->SetProgress(0.8f, 0, 0.4f, nullptr);
  RunSeconds(0.2f);
  // Halfway from 0.4 to 0.8 is 0.6; a fill that restarted from 0 would read about 0.4 here.
  EXPECT_NEAR(bar->Value(), 0.6f, 0.03f);
}

// ---- settings ----

class SettingsTest : public ScreensTest {
 protected:
  ui::UISettings* settings = nullptr;
  CanvasGroup* group = nullptr;
  core::SoundController* sound = nullptr;
  AudioSource* music = nullptr;
  std::vector<Vector2> toggleAt{Px(540, 1200), Px(540, 960), Px(540, 720)};

  void SetUp() override {
    ScreensTest::SetUp();
    GameObject* soundGo = GameObject::Create("Sound");
    GameObject* musicGo = GameObject::Create("musicSource", soundGo->transform());
    music = musicGo->AddComponent<AudioSource>();
    sound = soundGo->AddComponent<core::SoundController>();
    sound->musicSource = music;

    GameObject* c = MakeCanvas();
    group = c->AddComponent<CanvasGroup>();
    settings = c->AddComponent<ui::UISettings>();
    settings->canvas = group;
    ui::UIToggleSpriteSwap* t[3];
    for (int i = 0; i < 3; ++i) {
      // Touch points and canvas places count y from opposite ends of the 1920 high layout, so a
      // touch at y 720 belongs to an element at 1200 and the other way round.
      const Vector2 canvasAt{toggleAt[i].x, 1920 - toggleAt[i].y};
      t[i] = MakeElement("Toggle" + std::to_string(i), c, canvasAt, {300, 150})->AddComponent<ui::UIToggleSpriteSwap>();
    }
    settings->tgSound = t[0];
    settings->tgBgm = t[1];
    settings->tgHaptic = t[2];
    // Closed means alpha 0 and no touch blocking, so a test that finds the dialog open knows that
    // Show opened it.
    SetGroupClosed();
    Step();
  }
  void SetGroupClosed() { ui::SetGroup(group, 0, false); }
};

TEST_F(SettingsTest, EachToggleWritesItsSettingAtOnceAndMusicFollows) {
  // Holds a pointer to the global flag and not its value, so the loop reads what the tap has just
  // changed.
  struct Case {
    const std::string& key;
    bool* flag;
  };
  const Case cases[] = {{Key::IsSoundOn, &GlobalController::IsSoundOn},
                        {Key::IsBgmOn, &GlobalController::IsBgmOn},
                        {Key::IsHapticOn, &GlobalController::IsHapticOn}};
  settings->Show();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].key);
    Tap(toggleAt[i]);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(Prefs::GetInt(cases[i].key, -1), 0);
    EXPECT_FALSE(*cases[i].flag);
    if (i == 1) {
      EXPECT_FLOAT_EQ(music->Volume(), 0.0f) << "music muted";
    }
    Tap(toggleAt[i]);
    EXPECT_EQ(Prefs::GetInt(cases[i].key, -1), 1);
    EXPECT_TRUE(*cases[i].flag);
    if (i == 1) {
      EXPECT_FLOAT_EQ(music->Volume(), 1.0f) << "music back";
    }
  }
}

TEST_F(SettingsTest, ShowReflectsTheSettingsWithoutWritingThem) {
  // Only the flag changes here and nothing is stored, so a key found after Show would have been
  // written by Show.
  GlobalController::IsBgmOn = false;
  settings->Show();
  EXPECT_FLOAT_EQ(group->Alpha, 1.0f);
  EXPECT_TRUE(group->BlocksRaycasts);
  EXPECT_TRUE(settings->tgSound->IsOn());
  EXPECT_FALSE(settings->tgBgm->IsOn());
  EXPECT_FALSE(Prefs::HasKey(Key::IsBgmOn)) << "showing the state is not a change";
  settings->Hide();
  EXPECT_FLOAT_EQ(group->Alpha, 0.0f);
  EXPECT_FALSE(group->BlocksRaycasts);
  Tap(toggleAt[0]);
  EXPECT_TRUE(GlobalController::IsSoundOn) << "a hidden dialog takes no touches";
}

TEST_F(SettingsTest, SettingsDoNotOpenOnceTheLevelIsOver) {
  GlobalController::StartSceneName = "Splash";  // as if the splash opened the game
  auto* stage = GameObject::Create("Stage")->AddComponent<core::StageController>();
  stage->IsOver = true;
  // Show must do nothing now, leaving the group closed as SetUp left it.
  settings->Show();
  EXPECT_FLOAT_EQ(group->Alpha, 0.0f);
  EXPECT_FALSE(group->BlocksRaycasts);
}

// ---- rate us ----

class RateUsTest : public ScreensTest {
 protected:
  ui::UIRateUs* rate = nullptr;
  CanvasGroup* group = nullptr;
  Text* say = nullptr;
  std::vector<GameObject*> stars;
  int closed = 0, positive = 0;
  void SetUp() override {
    ScreensTest::SetUp();
    GameObject* c = MakeCanvas();
    group = c->AddComponent<CanvasGroup>();
    ui::SetGroup(group, 0, false);
    rate = c->AddComponent<ui::UIRateUs>();
    rate->canvas = group;
    GameObject* content = MakeElement("Content", c, {540, 960}, {900, 700});
    rate->content = content;
    say = GameObject::Create("Say", content->transform())->AddComponent<Text>();
    rate->txtSay = say;
    for (int i = 0; i < 5; ++i) {
      stars.push_back(GameObject::Create("Star" + std::to_string(i), content->transform()));
      rate->stars.emplace_back(stars.back());
    }
    rate->OnClose = [this] { ++closed; };
    rate->OnRatePositive = [this] { ++positive; };
  }
  // Counts active stars whichever they are, so the result matches a rating of 2 only when the
  // other three are off.
  int StarsShown() const {
    int n = 0;
    for (auto* s : stars) n += s->ActiveSelf() ? 1 : 0;
    return n;
  }
};

TEST_F(RateUsTest, HighAndLowRatingsCloseOnTheirOwnPathsAndTheDialogNeverReturns) {
  struct Case {
    int rate;
    float closesBy;  // [Units: s]
    bool positive;
  };
  // Ratings of 5 and 4 close within 0.25 s and report a positive rating. A rating of 2 keeps the
  // thanks up first, closes by 1.25 s and calls OnClose instead.
  for (const Case& c : {Case{5, 0.25f, true}, Case{4, 0.25f, true}, Case{2, 1.25f, false}}) {
    SCOPED_TRACE(c.rate);
    // Each round ends with the player rated, which keeps the dialog shut, so both the flag and the
    // stored key are cleared before the next.
    GlobalController::IsRated = false;
    Prefs::DeleteKey(Key::RateUs);
    closed = positive = 0;
    say->SetText("");
    // From the second round on, Show also has to reactivate the object that the last closing
    // switched off.
    rate->Show();
    RunSeconds(0.25f);
    ASSERT_FLOAT_EQ(group->Alpha, 1.0f);
    ASSERT_TRUE(group->BlocksRaycasts);

    rate->OnStarChosen(c.rate);
    EXPECT_EQ(StarsShown(), c.rate);
    // Read before a frame has run: the rating is stored at once, even on the slow path that is
    // still showing its thanks.
    EXPECT_EQ(Prefs::GetInt(Key::RateUs), 1) << "stored on close";
    EXPECT_EQ(say->GetText(), c.positive ? "" : ui::UIRateUs::kThanks);
    if (!c.positive) {
      RunSeconds(0.9f);
      EXPECT_EQ(closed, 0) << "the thanks stay up for a second";
      EXPECT_FALSE(group->BlocksRaycasts);
    }
    // The low path has already used 0.9 s, which leaves 0.35 s to reach 1.25 s.
    RunSeconds(c.positive ? c.closesBy : c.closesBy - 0.9f);
    EXPECT_EQ(positive, c.positive ? 1 : 0);
    EXPECT_EQ(closed, c.positive ? 0 : 1);
    EXPECT_FALSE(rate->gameObject()->ActiveSelf());

    rate->Show();
    EXPECT_FALSE(rate->gameObject()->ActiveSelf()) << "rated: never opens again";
  }
}

}  // namespace

namespace {

// ---- pop-up ----

TEST_F(ScreensTest, APopUpGrowsInWhileItsButtonRestsAndHandsBackOnHide) {
  GameObject* c = MakeCanvas();
  GameObject* opener = MakeElement("Open", c, {540, 200}, {300, 150});
  auto* openButton = opener->AddComponent<ui::UIButton>();
  GameObject* bgGo = MakeElement("Dim", c, {540, 960}, {1080, 1920});
  GameObject* contentGo = MakeElement("Content", c, {540, 960}, {800, 600});
  auto* content = contentGo->AddComponent<CanvasGroup>();
  ui::SetGroup(content, 0, false);
  auto* popup = c->AddComponent<ui::PopUp>();
  popup->bg = bgGo->GetComponent<Image>();
  popup->content = content;
  popup->callButton = openButton;
  int shown = 0;
  popup->onShown.listeners.push_back([&] { ++shown; });
  int yes = 0;
  popup->SetCallback([&] { ++yes; });
  Step();

  Time::SetTimeScale(0);  // dialogs open over a paused game
  popup->Show();
  // The shown event comes from inside Show, before the content has finished growing.
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(openButton->Enabled());
  EXPECT_NEAR(popup->bg->Color.w, 0.8f, 1e-5);
  // The dim reaches its 0.8 opacity at once, while the content starts at 1 / 1.1, about 0.909, and
  // grows to full size.
  EXPECT_NEAR(contentGo->transform()->LocalScale().x, 1 / 1.1f, 1e-4);
  EXPECT_TRUE(content->BlocksRaycasts);
  RunSeconds(0.15f);
  EXPECT_FLOAT_EQ(content->Alpha, 1.0f);
  EXPECT_NEAR(contentGo->transform()->LocalScale().x, 1.0f, 1e-4);

  popup->OnCallback();
  popup->OnCallback();
  EXPECT_EQ(yes, 1) << "the callback runs once";

  popup->Hide();
  // Touch blocking and the dim's opacity go inside Hide. The content's fade, the dim object's
  // switch-off and the button's return are checked after the wait.
  EXPECT_FALSE(content->BlocksRaycasts);
  EXPECT_FLOAT_EQ(popup->bg->Color.w, 0.0f);
  RunSeconds(0.15f);
  EXPECT_FLOAT_EQ(content->Alpha, 0.0f);
  EXPECT_FALSE(bgGo->ActiveSelf());
  EXPECT_TRUE(openButton->Enabled()) << "the opening button works again";
}

}  // namespace
