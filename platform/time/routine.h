// Routines: C++20 coroutines owned by a component, which wait and resume.
//
//   Routine CoBlink() {
//     for (int i = 0; i < 3; ++i) {
//       light->SetEnabled(!light->Enabled());
//       co_await WaitForSeconds(0.5f);       // game time: freezes at time scale 0
//     }
//     co_await WaitForSecondsRealtime(1);    // real time: runs on at time scale 0
//     co_await CoOtherStep();                // runs a nested routine to its end
//   }
//   StartCoroutine("CoBlink", CoBlink());
//
// The first stretch, up to the first co_await, runs inside StartCoroutine. Waits resume in the
// routine phase of the frame (after the per-frame handlers); a wait of one frame, or of zero
// seconds, resumes in the next frame at the earliest; WaitForEndOfFrame resumes after render.
// A routine stops when it ends, when stopped by handle or by name, and when its owner is
// deactivated or destroyed. A routine stopped from inside itself ends at its next co_await.
// A routine must not capture a `this` it does not own beyond its owner component: the owner
// is the one object whose lifetime the scheduler guarantees while the routine runs.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace engine {

class RoutineEntry;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
    RoutineEntry* entry = nullptr;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  // Awaiting a routine inside another runs it to its end as a nested step.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    h_.promise().continuation = parent;
    h_.promise().entry = parent.promise().entry;
    return h_;
  }
  void await_resume() const noexcept {}

  Handle Release() { return std::exchange(h_, {}); }
  bool Valid() const { return static_cast<bool>(h_); }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// A handle to a started routine. Reads as not running once it ended or was stopped.
// Awaiting it (co_await handle) waits until that routine ends.
struct RoutineHandle {
  uint64_t id = 0;
  bool IsNull() const { return id == 0; }
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

  bool await_ready() const { return !IsRunning(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}
};

// ---- waits -------------------------------------------------------------------------------
struct WaitForSeconds {
  float seconds;  // [Units: s] of game time
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  float seconds;  // [Units: s] of real time
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
// One frame (the next routine phase).
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
// Resumes in the first routine phase (from the next frame on) where the condition holds.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitWhile {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace engine
