/*
 * Tests the pointer and key state kept by Input and the pause and back notifications of
 * Application. Injected events only queue up; Input::Update applies them, renews the one-frame
 * flags and the event list, and sends the back press, so the input tests inject, update and then
 * read. Both classes hold static state, which the fixture clears before and after each test.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Application::ResetListeners();
  }
  void TearDown() override {
    Input::Reset();
    // Listeners go before the pause state is cleared: they capture locals of a test body that has
    // already returned, and unpausing could call them.
    Application::ResetListeners();
    Application::SetPaused(false);
  }
  static void Press(int id, float x, float y) { Input::Inject(PointerEvent{PointerPhase::Press, id, {x, y}}); }
  static void Move(int id, float x, float y) { Input::Inject(PointerEvent{PointerPhase::Move, id, {x, y}}); }
  static void Release(int id, float x, float y) { Input::Inject(PointerEvent{PointerPhase::Release, id, {x, y}}); }
};

TEST_F(InputTest, EventsTakeEffectAtTheUpdateInInjectionOrder) {
  Press(0, 10, 20);
  EXPECT_EQ(Input::PointerCount(), 0) << "nothing before the input update";
  Move(0, 15, 25);
  Move(0, 30, 40);
  Input::Update();
  const auto& events = Input::FrameEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].phase, PointerPhase::Press);
  EXPECT_EQ(events[1].position, Vector2(15, 25));
  EXPECT_EQ(events[2].position, Vector2(30, 40));
  // The state shows the last position of the frame, (30, 40), while pressPosition keeps where the
  // press began. The move through (15, 25) survives only in the event list.
  const PointerState& p = Input::Primary();
  EXPECT_TRUE(p.pressed);
  EXPECT_TRUE(p.downThisFrame);
  EXPECT_EQ(p.position, Vector2(30, 40));
  EXPECT_EQ(p.pressPosition, Vector2(10, 20));

  Input::Update();
  EXPECT_TRUE(Input::FrameEvents().empty());
  EXPECT_FALSE(Input::Primary().downThisFrame) << "down is a one-frame flag";
  EXPECT_TRUE(Input::Primary().pressed);

  Release(0, 31, 41);
  Input::Update();
  EXPECT_FALSE(Input::Primary().pressed);
  EXPECT_TRUE(Input::Primary().upThisFrame);
  EXPECT_EQ(Input::Primary().position, Vector2(31, 41));
}

TEST_F(InputTest, PressAndReleaseInOneFrameStillReportBothFlags) {
  Press(0, 1, 1);
  Release(0, 1, 1);
  // The pointer goes down and up within one update, so polling pressed alone would miss the tap;
  // the two flags keep it visible.
  Input::Update();
  ASSERT_EQ(Input::PointerCount(), 1);
  EXPECT_TRUE(Input::GetPointer(0).downThisFrame);
  EXPECT_TRUE(Input::GetPointer(0).upThisFrame);
  EXPECT_FALSE(Input::GetPointer(0).pressed);
}

TEST_F(InputTest, TouchesAreTrackedByIdAndLeaveTheFrameAfterTheirRelease) {
  Press(1, 100, 100);
  Press(2, 200, 200);
  Input::Update();
  ASSERT_EQ(Input::PointerCount(), 2);
  Move(2, 210, 220);
  Release(1, 105, 100);
  Input::Update();
  ASSERT_NE(Input::FindPointer(2), nullptr);
  EXPECT_EQ(Input::FindPointer(2)->position, Vector2(210, 220));
  ASSERT_NE(Input::FindPointer(1), nullptr) << "a released touch is readable in its release frame";
  EXPECT_TRUE(Input::FindPointer(1)->upThisFrame);
  EXPECT_EQ(Input::Primary().pointerId, 2) << "the primary pointer is the one still pressed";
  // A released touch lasts for one update: it was reported with upThisFrame above and is dropped
  // here, leaving only pointer 2.
  Input::Update();
  EXPECT_EQ(Input::FindPointer(1), nullptr);
  EXPECT_EQ(Input::PointerCount(), 1);
  // The mouse stays listed after its release so hover positions can be read.
  Press(0, 5, 5);
  Release(0, 6, 6);
  Input::Update();
  // This update is one past the release, where a touch would be gone; pointer 0 stays, at its
  // release position.
  Input::Update();
  ASSERT_NE(Input::FindPointer(0), nullptr);
  EXPECT_EQ(Input::FindPointer(0)->position, Vector2(6, 6));
}

TEST_F(InputTest, EscapeIsTheBackButtonAndKeysHaveFrameFlags) {
  int backs = 0;
  Application::OnBack([&] { ++backs; });
  Input::Inject(KeyEvent{KeyPhase::Down, "Escape"});
  Input::Inject(KeyEvent{KeyPhase::Down, "Escape"});  // a repeat is not a second press
  EXPECT_EQ(backs, 0) << "back is sent by the input update, not by Inject";
  // Both queued Down events are applied here, but the key is already held when the second arrives,
  // so back is sent once.
  Input::Update();
  EXPECT_EQ(backs, 1);
  EXPECT_TRUE(Input::GetKeyDown("Escape"));
  EXPECT_TRUE(Input::GetKey("Escape"));
  Input::Update();
  EXPECT_FALSE(Input::GetKeyDown("Escape"));
  EXPECT_TRUE(Input::GetKey("Escape"));
  Input::Inject(KeyEvent{KeyPhase::Up, "Escape"});
  Input::Update();
  EXPECT_TRUE(Input::GetKeyUp("Escape"));
  EXPECT_FALSE(Input::GetKey("Escape"));
}

TEST_F(InputTest, PauseAndResumeNotifyOncePerChangeAndListenersCanBeRemoved) {
  std::vector<std::string> trace;
  Application::OnPause([&] { trace.push_back("pause"); });
  const auto resume = Application::OnResume([&] { trace.push_back("resume"); });
  Application::SetPaused(true);
  Application::SetPaused(true);
  EXPECT_TRUE(Application::IsPaused());
  Application::SetPaused(false);
  Application::RemoveListener(resume);
  Application::SetPaused(true);
  Application::SetPaused(false);
  // The repeated SetPaused(true) adds no entry, and the second resume is absent because its
  // listener was removed after the first.
  EXPECT_EQ(trace, (std::vector<std::string>{"pause", "resume", "pause"}));
}

}  // namespace
