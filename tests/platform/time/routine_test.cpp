/*
 * Tests coroutines and timed calls on a component by advancing the engine and comparing what the
 * routines left behind. The routines of Host append to trace or raise ticks, which turns the order
 * and number of their resumptions into plain values. StartCoroutine runs a routine up to its first
 * wait at once, and the later stretches run while Step or RunSeconds advances the engine. The
 * expected counts therefore include that first stretch.
 */
#include <gtest/gtest.h>

#include "platform/time/routine.h"
#include "platform/time/scheduler.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class Host : public Component {
  SP_COMPONENT(Host)
 public:
  std::vector<std::string> trace;
  int ticks = 0;

  Routine CoWaits(float seconds, bool real) {
    trace.push_back("begin");
    if (real) {
      co_await WaitForSecondsRealtime{seconds};
    } else {
      co_await WaitForSeconds{seconds};
    }
    trace.push_back("end");
  }
  Routine CoFrames() {
    // Never finishes by itself, so ticks keeps rising until the routine is stopped. The first
    // increment happens at the start, before any frame has passed.
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  Routine CoZero() {
    trace.push_back("before");
    co_await WaitForSeconds{0};
    trace.push_back("after");
  }
  Routine CoChild() {
    trace.push_back("child");
    co_await WaitForSeconds{0.5f};
    trace.push_back("child done");
  }
  Routine CoParent() {
    co_await CoChild();
    trace.push_back("parent done");
  }
  Routine CoEndOfFrame() {
    co_await WaitForEndOfFrame{};
    trace.push_back("eof");
  }
  Routine CoStopSelf() {
    trace.push_back("run");
    // The routine is running when it stops itself, so the current stretch goes on to the next
    // co_await and is not resumed after it.
    StopCoroutine("CoStopSelf");
    co_await NextFrame{};
    trace.push_back("must not run");
  }
};

class RoutineTest : public EngineTest {
 protected:
  Host* host = nullptr;
  void SetUp() override {
    // The base fixture is set up first, before any game object is created.
    EngineTest::SetUp();
    host = GameObject::Create("host")->AddComponent<Host>();
  }
};

// Waits in game time freeze at time scale 0; waits in real time do not.
struct WaitCase {
  const char* name;
  bool real;
  float timeScale;
  bool endsWithinOneSecond;
};

class RoutineWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, WaitsFollowTheirClock) {
  const WaitCase& c = GetParam();
  Time::SetTimeScale(c.timeScale);
  host->StartCoroutine(host->CoWaits(0.5f, c.real));
  EXPECT_EQ(host->trace, std::vector<std::string>{"begin"}) << "the first stretch runs inside StartCoroutine";
  RunSeconds(0.4f);
  EXPECT_EQ(host->trace.size(), 1u) << "not before its time";
  // This makes 1 second in total. The half-speed case depends on that: 0.5 seconds of game time at
  // scale 0.5 take exactly 1 real second. At scale 0 the game-time wait never gets there, while
  // the real-time one does.
  RunSeconds(0.6f);
  EXPECT_EQ(host->trace.size() == 2, c.endsWithinOneSecond);
}

INSTANTIATE_TEST_SUITE_P(Clocks, RoutineWaitTest,
                         ::testing::Values(WaitCase{"GameTime", false, 1, true}, WaitCase{"GameTimeFrozen", false, 0, false},
                                           WaitCase{"RealTime", true, 1, true}, WaitCase{"RealTimeFrozen", true, 0, true},
                                           WaitCase{"GameTimeHalfSpeed", false, 0.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, AZeroSecondWaitLastsOneFrame) {
  host->StartCoroutine(host->CoZero());
  EXPECT_EQ(host->trace, std::vector<std::string>{"before"});
  Step();
  EXPECT_EQ(host->trace, (std::vector<std::string>{"before", "after"}));
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
  host->StartCoroutine(host->CoParent());
  RunSeconds(0.3f);
  EXPECT_EQ(host->trace, std::vector<std::string>{"child"});
  // 0.6 seconds have passed, beyond the child's 0.5, and the parent goes on within the same run.
  RunSeconds(0.3f);
  EXPECT_EQ(host->trace, (std::vector<std::string>{"child", "child done", "parent done"}));
}

TEST_F(RoutineTest, StopByNameAndByHandle) {
  RoutineHandle byHandle = host->StartCoroutine(host->CoFrames());
  host->StartCoroutine("CoFrames", host->CoFrames());
  Step(2);
  // Two starts give one tick each, then two routines tick on each of two frames: 2 + 4 = 6. After
  // the named one is stopped, one more frame brings 7.
  EXPECT_EQ(host->ticks, 2 + 2 * 2);
  host->StopCoroutine("CoFrames");
  Step();
  EXPECT_EQ(host->ticks, 7) << "only the unnamed one goes on";
  EXPECT_TRUE(byHandle.IsRunning());
  host->StopCoroutine(byHandle);
  EXPECT_FALSE(byHandle.IsRunning());
  Step();
  EXPECT_EQ(host->ticks, 7);
}

TEST_F(RoutineTest, AStopFromInsideEndsAtTheNextWait) {
  host->StartCoroutine("CoStopSelf", host->CoStopSelf());
  Step(2);
  EXPECT_EQ(host->trace, std::vector<std::string>{"run"});
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheOwnerStopsItsRoutines) {
  host->StartCoroutine(host->CoFrames());
  host->gameObject()->SetActive(false);
  Step(3);
  // The single tick comes from the start itself; none of the three frames after the deactivation
  // added one.
  EXPECT_EQ(host->ticks, 1);

  Host* other = GameObject::Create("other")->AddComponent<Host>();
  RoutineHandle h = other->StartCoroutine(other->CoWaits(0.1f, false));
  Destroy(other->gameObject());
  Step(20);
  EXPECT_FALSE(h.IsRunning());
  // Also covers the routine of the deactivated host above: it must be gone from the scheduler, not
  // merely paused.
  EXPECT_EQ(engine_->Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedAndLogged) {
  CaptureLog();
  host->gameObject()->SetActive(false);
  RoutineHandle h = host->StartCoroutine(host->CoFrames());
  EXPECT_FALSE(h.IsRunning());
  // A refused start does not even run the first stretch, or ticks would be 1.
  EXPECT_EQ(host->ticks, 0);
  EXPECT_TRUE(Logged("inactive"));
}

TEST_F(RoutineTest, EndOfFrameWaitResumesInTheSameFrameAfterTheRest) {
  host->StartCoroutine(host->CoEndOfFrame());
  const auto frame = Time::FrameCount();
  Step();
  EXPECT_EQ(host->trace, std::vector<std::string>{"eof"});
  EXPECT_EQ(Time::FrameCount(), frame + 1);
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutine) {
  struct Waiter : Component {
    SP_COMPONENT(Waiter)
   public:
    Host* host = nullptr;
    bool done = false;
    Routine CoWaitForOther() {
      RoutineHandle other = host->StartCoroutine(host->CoWaits(0.2f, false));
      // The awaited routine was started on another component and runs on its own; this one resumes
      // once that routine has ended, after 0.2 seconds.
      co_await other;
      done = true;
    }
  };
  auto* w = host->gameObject()->AddComponent<Waiter>();
  w->host = host;
  w->StartCoroutine(w->CoWaitForOther());
  RunSeconds(0.1f);
  EXPECT_FALSE(w->done);
  RunSeconds(0.2f);
  EXPECT_TRUE(w->done);
}

TEST_F(RoutineTest, TimedCallsFireOnGameTimeAndCancelByName) {
  int a = 0, b = 0, repeats = 0;
  host->Invoke("A", 0.5f, [&] { ++a; });
  host->Invoke("B", 0.5f, [&] { ++b; });
  // The first number is the delay and the last the interval, so calls fall at 0.1, 0.2, 0.3, 0.4
  // and 0.5 seconds of game time. Running 0.55 seconds gives 5 and stays clear of the sixth at
  // 0.6.
  host->Invoke("R", 0.1f, [&] { ++repeats; }, 0.1f);
  host->CancelInvoke("B");
  EXPECT_TRUE(host->IsInvoking("A"));
  Time::SetTimeScale(0);
  RunSeconds(1);
  EXPECT_EQ(a, 0) << "timed calls freeze with game time";
  Time::SetTimeScale(1);
  RunSeconds(0.55f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(repeats, 5);
  // Without a name this cancels the component's remaining timed calls, here the repeating "R".
  host->CancelInvoke();
  RunSeconds(0.5f);
  EXPECT_EQ(repeats, 5);
  EXPECT_FALSE(host->IsInvoking("R"));
}

}  // namespace
