/*
 * Checks that the analytics controllers write the right events and that a remotely configured ad
 * interval reaches the game. Events are read back from the SQLite event log, so names, parameter
 * order and number formats are compared as stored text. The dependency check and the fetch finish
 * on other threads. Tests therefore wait for them, then step a frame so that the controller can
 * apply the result on the main loop. A temporary directory holds both the log and the remote
 * configuration file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>

#include "core/stage_links.h"
#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/services/analytics.h"
#include "platform/services/event_log.h"
#include "platform/services/remote_config.h"
#include "services/ads/ad_telemetry.h"
#include "services/analytics/analytics_controller.h"
#include "services/analytics/appsflyer_controller.h"
#include "services/analytics/interstitial_interval.h"
#include "services/analytics/register.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::EventLog;
using engine::GameObject;
using services::AnalyticsController;
using services::InterstitialInterval;

// sink, name, params of every row, in order.
std::vector<std::string> Rows(const std::filesystem::path& dataDir) {
  // Events still waiting to be written would be missing from the separate read-only connection
  // opened below.
  EventLog::Flush();
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  // If the file cannot be opened or queried the list stays empty, so a test fails on its
  // comparison instead of crashing here.
  if (sqlite3_open_v2(EventLog::FileIn(dataDir).string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sink, name, params FROM events ORDER BY id", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back(fmt::format("{} {} {}", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                   reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                   reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
    }
    // Runs after a failed prepare too, where the statement is null and SQLite does nothing.
    sqlite3_finalize(st);
  }
  // SQLite hands back a connection even when opening fails, so it is closed on both paths.
  sqlite3_close(db);
  return rows;
}

class AnalyticsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    services::RegisterAnalyticsComponents();
    InterstitialInterval::ResetForTesting();
    engine::AttributionSdk::ResetForTesting();
    engine::AnalyticsSdk::SetDependencyStatusForTesting(engine::DependencyStatus::Available);
    engine::RemoteConfig::Reset();
    // Set before any controller exists, because the fetch made at start-up already reads its file
    // from here.
    engine::RemoteConfig::SetDataDirectory(dir_.Path());
    EventLog::Open(dir_.Path());
    // The SDK's completions log from their own threads.
    engine::SetLogSink([this](engine::LogLevel, std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  void TearDown() override {
    EngineTest::TearDown();  // destroys the controllers, which wait for their completions
    // Closed after the engine, so that the log is still open while the controllers shut down.
    EventLog::Close();
    engine::RemoteConfig::Reset();
    engine::AnalyticsSdk::SetDependencyStatusForTesting(engine::DependencyStatus::Available);
    InterstitialInterval::ResetForTesting();
  }

  // The persistent services object as the app creates it; its first frame runs Start.
  AnalyticsController* CreateControllers() {
    GameObject* go = GameObject::Create("Services");
    auto* analytics = go->AddComponent<AnalyticsController>();
    go->AddComponent<services::AppsflyerController>();
    // Start runs in this step and begins the dependency check, so tests wait for completions after
    // this call and not before it.
    Step();
    return analytics;
  }
  // Lets the dependency check and the fetch complete.
  static void WaitForCompletions() {
    // The order matters: a successful check is what starts the fetch. Waiting for the fetch first
    // could return before it had begun.
    engine::AnalyticsSdk::WaitIdle();
    engine::RemoteConfig::WaitIdle();
  }
  bool Said(const std::string& line) {
    std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
  }
  bool SaidStarting(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

  testing_support::TempDir dir_;
  // Guards lines_, which the log sink appends to from whichever thread logs.
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(AnalyticsTest, WonLevelLeavesTheLevelCheckpointAndAttributionEvents) {
  dir_.Write("remote_config.json", R"({"values":{}})");
  CreateControllers();
  WaitForCompletions();
  core::StageAnalytics* a = core::StageAnalytics::Current();
  ASSERT_NE(a, nullptr);
  // What the stage flow sends on a win of level 5, then the payout.
  a->LogLevelComplete(5, 37);
  a->LogCustomEvent("checkpoint_005", "", "");
  a->LogAttributionEvent("af_level_achieved", "af_level", "005");
  a->LogEarnCurrency("cash", 250, "levelpass");
  // A win is stored twice, once under the shared name and once under a name that carries the
  // level, and both use the level padded to three digits. The attribution event gains a currency
  // that the caller did not pass. The app_open row comes from start-up.
  EXPECT_EQ(Rows(dir_.Path()), (std::vector<std::string>{
                                   "analytics app_open {}",
                                   R"(analytics level_complete {"level":"005","timeplayed":37})",
                                   R"(analytics complete_level_005 {"level":"005","timeplayed":37})",
                                   R"(analytics checkpoint_005 {"":""})",
                                   R"(attribution af_level_achieved {"af_level":"005","af_currency":"USD"})",
                                   R"(analytics earn_virtual_currency {"virtual_currency_name":"cash","value":250,"source":"levelpass"})",
                               }));
}

TEST_F(AnalyticsTest, LossSkipAndOtherEventsKeepTheirFormats) {
  auto* c = CreateControllers();
  WaitForCompletions();
  // A level above 999 keeps all its digits, so the padding sets a least width and cuts nothing
  // off. The second argument is the time played and the third the number of failures. They end up
  // in two different events.
  c->LogLevelFail(1000, 12, 3);
  c->LogLevelSkip(7, 61, 2);
  c->LogLevelStart(42);
  c->LogUnlock("unlock_", 0);
  c->LogSpendCurrency("cash", 120, "hat");
  auto rows = Rows(dir_.Path());
  ASSERT_FALSE(rows.empty());
  rows.erase(rows.begin());  // app_open
  EXPECT_EQ(rows, (std::vector<std::string>{
                      R"(analytics level_fail {"level":"1000","failcount":3})",
                      R"(analytics fail_level_1000 {"level":"1000","timeplayed":12})",
                      R"(analytics skip_007 {"playtime":61,"attempts":2})",
                      R"(analytics level_start {"level":"042"})",
                      "analytics unlock_000 {}",
                      R"(analytics spend_virtual_currency {"virtual_currency_name":"cash","value":120,"item_name":"hat"})",
                  }));
}

TEST_F(AnalyticsTest, RemoteIntervalAppliesOnTheFrameAfterTheFetch) {
  dir_.Write("remote_config.json", R"({"values":{"inter_ads_interval":45}})");
  float adControllerInterval = 20;  // the ad controller's field, bound as it binds it
  // Binding lets the interval code read and write the local variable above as if it were the ad
  // controller's field.
  InterstitialInterval::Bind([&] { return adControllerInterval; }, [&](float s) { adControllerInterval = s; });
  auto* c = CreateControllers();
  WaitForCompletions();
  // The fetch has finished, but its value is applied by the controller's next frame.
  Step();
  EXPECT_EQ(c->dependencyStatus, engine::DependencyStatus::Available);
  EXPECT_FLOAT_EQ(adControllerInterval, 45) << "start-up fetches and applies the remote value";
  for (const char* line : {"Fetching data...", "Fetch completed successfully!", "Call fetch done"})
    EXPECT_TRUE(Said(line)) << line;

  // Between frames, so the hand-over is seen exactly: the completion only raises the flag.
  dir_.Write("remote_config.json", R"({"values":{"inter_ads_interval":60}})");
  // No Step follows until the checks below are done, so the state between the end of the fetch and
  // the next frame stays visible.
  c->FetchDataAsync();
  WaitForCompletions();
  EXPECT_TRUE(c->fetchDone);
  EXPECT_FLOAT_EQ(adControllerInterval, 45) << "the fetch thread must not touch the main loop's value";
  Step();
  EXPECT_FLOAT_EQ(adControllerInterval, 60);
  EXPECT_FALSE(c->fetchDone);
  // The bound functions refer to a local variable, so they must be removed before the test
  // returns. The value 60 has to outlast the binding.
  InterstitialInterval::Unbind();
  EXPECT_FLOAT_EQ(InterstitialInterval::Get(), 60);
}

TEST_F(AnalyticsTest, FailedFetchesLogAndKeepTheBuiltInInterval) {
  // Each case gives the content of the configuration file and the lines that must be logged. Most
  // files offer an interval of 45, so a value of 20 at the end shows that the failed fetch was not
  // applied. The pending case logs a completed fetch and still must not change the interval.
  const struct {
    const char* file;  // nullptr: no file
    std::vector<std::string> lines;
  } cases[] = {
      {R"({"fetch":"throttled","throttledUntil":1767000000,"values":{"inter_ads_interval":45}})",
       {"Fetch encountered an error.", "Fetch throttled until 2025-12-29 09:20:00 UTC"}},
      {R"({"fetch":"error","values":{"inter_ads_interval":45}})",
       {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
      {R"({"fetch":"pending","values":{"inter_ads_interval":45}})",
       {"Fetch completed successfully!", "Latest Fetch call still pending."}},
      {R"({"fetch":"cancelled","values":{"inter_ads_interval":45}})", {"Fetch canceled."}},
      {nullptr, {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    // Removes the file of the case before, so that the case without a file really runs without
    // one.
    std::filesystem::remove(engine::RemoteConfig::FileIn(dir_.Path()));
    if (c.file) dir_.Write("remote_config.json", c.file);
    {
      std::lock_guard lock(mutex_);
      // Lines from an earlier case would otherwise satisfy this one, as several cases share the
      // same messages.
      lines_.clear();
    }
    GameObject* go = GameObject::Create("Services");
    auto* analytics = go->AddComponent<AnalyticsController>();
    Step();
    WaitForCompletions();
    // Gives the controller frames in which it would apply a value, so the unchanged interval below
    // means something.
    Step(2);
    for (const std::string& line : c.lines) EXPECT_TRUE(Said(line)) << line;
    EXPECT_FALSE(Said("Call fetch done"));
    EXPECT_FALSE(analytics->fetchDone);
    EXPECT_FLOAT_EQ(InterstitialInterval::Get(), 20);
    // The old controller has to be gone before the next case adds one, because a second controller
    // gives way to a live one.
    engine::Destroy(go);
    Step();
    // Clears the outcome of this fetch. The directory is then set again, as SetUp does after its
    // own reset.
    engine::RemoteConfig::Reset();
    engine::RemoteConfig::SetDataDirectory(dir_.Path());
  }
}

TEST_F(AnalyticsTest, UnavailableDependenciesLogTheStatusAndEventsStillGo) {
  engine::AnalyticsSdk::SetDependencyStatusForTesting(engine::DependencyStatus::UnavailableMissing);
  dir_.Write("remote_config.json", R"({"values":{"inter_ads_interval":45}})");
  auto* c = CreateControllers();
  WaitForCompletions();
  Step();
  EXPECT_EQ(c->dependencyStatus, engine::DependencyStatus::UnavailableMissing);
  EXPECT_TRUE(Said("Could not resolve all analytics dependencies: UnavailableMissing"));
  // With the dependencies missing the fetch is not even started, so the interval keeps its
  // built-in 20.
  EXPECT_FALSE(Said("Fetching data..."));
  EXPECT_FLOAT_EQ(InterstitialInterval::Get(), 20);
  c->LogCustomEvent("candy_fail_star", "", "");
  // The custom event is the single row: it is still written, but start-up logged no app_open this
  // time.
  EXPECT_EQ(Rows(dir_.Path()), (std::vector<std::string>{R"(analytics candy_fail_star {"":""})"}));
}

TEST_F(AnalyticsTest, AdTelemetryReachesBothSdksWhileTheControllerLives) {
  CreateControllers();
  WaitForCompletions();
  services::AdTelemetry* t = services::AdTelemetry::Current();
  ASSERT_NE(t, nullptr);
  // One parameter of each kind, text, decimal and whole number, to check that numbers are stored
  // without quotes.
  t->LogAnalyticsEvent("ad_impression", {{"ad_platform", std::string("local")}, {"value", 0.02}, {"n", 3L}});
  t->LogAttributionEvent("af_inters_displayed");
  t->ReportAdRevenue("net", "mediation", 0.02, "USD", {{"ad_unit", "inter"}});
  auto rows = Rows(dir_.Path());
  ASSERT_FALSE(rows.empty());
  // Drops the app_open row from start-up, leaving the three events sent above.
  rows.erase(rows.begin());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      R"(analytics ad_impression {"ad_platform":"local","value":0.02,"n":3})",
                      R"(attribution af_inters_displayed {"af_currency":"USD"})",
                      R"(adrevenue net {"mediationNetwork":"mediation","currency":"USD","revenue":0.02,"ad_unit":"inter"})",
                  }));

  // A second controller gives way; destroying the live one unregisters it.
  GameObject* extra = GameObject::Create("Duplicate");
  extra->AddComponent<AnalyticsController>();
  Step();
  // The duplicate must not replace the registered controller, nor unregister it while giving way.
  EXPECT_EQ(core::StageAnalytics::Current(), AnalyticsController::Instance());
  engine::Destroy(GameObject::Find("Services"));
  Step();
  // Both registrations end with the controller, so no caller can reach a destroyed object through
  // either of them.
  EXPECT_EQ(core::StageAnalytics::Current(), nullptr);
  EXPECT_EQ(services::AdTelemetry::Current(), nullptr);
}

}  // namespace
