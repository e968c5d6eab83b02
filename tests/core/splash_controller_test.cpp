/*
 * Checks when the splash screen hands over to the game: at once on a first launch, after a full
 * loading bar later on, and not before a shown app-open ad has closed. Each test sets up the saved
 * launch count and the scripted ad, then RunUntilGame steps frames until the scene "Game" is
 * active. The ad's times and the measured opening time use the same unscaled clock, so they can be
 * compared directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/constants.h"
#include "core/register.h"
#include "core/splash_controller.h"
#include "platform/storage/settings_store.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using namespace core;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// An app-open ad network whose ad becomes available at `readyAt` and closes `lasts` later.
class ScriptedAppOpen final : public AppOpenAds {
 public:
  // The default of 1e9 seconds lies far past RunUntilGame's limit of 20, so no ad becomes
  // available unless a test sets an earlier time.
  double readyAt = 1e9, lasts = 0;
  int requests = 0;
  double shownAt = -1;
  std::function<void()> onClosed;
  bool IsShowingAd() const override { return shownAt >= 0 && Time::UnscaledTime() < shownAt + lasts; }
  bool ShowAOAAdIfAvailable(std::function<void()> closed) override {
    ++requests;
    // A negative shownAt means not shown yet; once it is set, further requests are refused, so the
    // ad shows at most once per test.
    if (Time::UnscaledTime() < readyAt || shownAt >= 0) return false;
    shownAt = Time::UnscaledTime();
    onClosed = std::move(closed);
    return true;
  }
  void Tick() {
    // The exchange empties the callback before calling it, so a closing is reported once however
    // many frames follow.
    if (onClosed && !IsShowingAd()) std::exchange(onClosed, nullptr)();
  }
};

class SplashTest : public EngineTest {
 protected:
  TempDir dir, assets;
  ScriptedAppOpen ads;
  void SetUp() override {
    EngineTest::SetUp();
    core::RegisterComponents();
    Assets::SetRoot(assets.Path());
    ASSERT_TRUE(Prefs::Open(dir.Path()));
    assets.Write("scenes/Game.json", R"({"objects": [{"name": "GameMarker"}]})");
    AppOpenAds::SetCurrent(nullptr);
  }
  void TearDown() override {
    // The network is a member of the fixture, so the global pointer to it is cleared before it is
    // destroyed.
    AppOpenAds::SetCurrent(nullptr);
    Prefs::Close();
    EngineTest::TearDown();
    Assets::SetRoot("");
  }
  // Runs until the game scene is active; returns the (frame-stepped) time it opened at.
  double RunUntilGame(double limit = 20) {
    LoadSceneText("Splash", R"({"objects": [{"name": "Splash", "components": [{"type": "SplashController"}]}]})");
    while (Time::UnscaledTime() < limit) {
      Step();
      ads.Tick();
      if (SceneManager::ActiveScene()->Name() == "Game") return Time::UnscaledTime();
      // The scene file is read on a worker thread; let it run.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A timeout gives -1, which fails the tests' checks on the opening time.
    return -1;
  }
};

TEST_F(SplashTest, TheFirstLaunchCountsAndOpensTheGameAsSoonAsItIsLoaded) {
  AppOpenAds::SetCurrent(&ads);
  const double opened = RunUntilGame();
  EXPECT_EQ(Prefs::GetInt(Constants::Key::AppOpenCount), 1);
  EXPECT_GT(opened, 0);
  EXPECT_LT(opened, 2.0) << "no waiting for the bar on the first launch";
  EXPECT_EQ(ads.requests, 0) << "no app-open ad on the first launch";
}

TEST_F(SplashTest, ALaterLaunchWithNoAdWaitsForTheFullBar) {
  Prefs::SetInt(Constants::Key::AppOpenCount, 1);
  AppOpenAds::SetCurrent(&ads);
  const double opened = RunUntilGame();
  EXPECT_EQ(Prefs::GetInt(Constants::Key::AppOpenCount), 2);
  EXPECT_NEAR(opened, 6.0, 0.1) << "a few frames of hand-over at most";
  EXPECT_GT(ads.requests, 100) << "asked every frame until one shows";
}

// The bar alone would end at about 6, as in the test above; the ad runs from 2 to 2 + 6 = 8, so
// the later end decides.
TEST_F(SplashTest, AnAdShownAtTwoAndClosedAtEightHoldsTheGameUntilEight) {
  Prefs::SetInt(Constants::Key::AppOpenCount, 4);
  ads.readyAt = 2;
  ads.lasts = 6;
  AppOpenAds::SetCurrent(&ads);
  const double opened = RunUntilGame();
  EXPECT_NEAR(ads.shownAt, 2.0, 0.05);
  EXPECT_NEAR(opened, 8.0, 0.1);
}

}  // namespace
