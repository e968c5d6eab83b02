// The routine and timed-call scheduler (internal to the engine; game code uses the Component
// operations StartCoroutine, StopCoroutine, Invoke, CancelInvoke).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/object/object.h"
#include "platform/time/routine.h"

namespace engine {

class Component;

class RoutineEntry {
 public:
  enum class Wait { None, Frame, Seconds, RealSeconds, EndOfFrame, Until, While, Routine };

  uint64_t id = 0;
  ObjectId owner;
  std::string name;
  Routine::Handle root;
  std::coroutine_handle<> leaf;  // the innermost suspended coroutine
  Wait wait = Wait::None;
  double until = 0;
  int64_t frame = 0;  // frame in which the wait began
  std::function<bool()> condition;
  uint64_t awaited = 0;
  bool running = false;
  bool done = false;
  bool stopRequested = false;

  void SetWait(Wait kind, std::coroutine_handle<> h);
};

class Scheduler {
 public:
  ~Scheduler();

  RoutineHandle Start(Component* owner, std::string name, Routine routine);
  void Stop(RoutineHandle h);
  void Stop(Component* owner, const std::string& name);
  void StopAll(ObjectId owner);
  bool IsRunning(uint64_t id) const;
  size_t RunningCount() const;

  void Invoke(Component* owner, std::string name, float delay, std::function<void()> fn, float repeat = -1);
  void CancelInvoke(ObjectId owner, const std::string& name);  // empty name: all of the owner
  bool IsInvoking(ObjectId owner, const std::string& name) const;

  // Frame phases.
  void ResumeRoutines();     // after the per-frame handlers
  void RunTimedCalls();      // right after the routines
  void ResumeEndOfFrame();   // after render
  void Clear();              // engine shutdown: every routine ends, nothing runs

  static RoutineEntry* Current();  // the entry being resumed, for the awaiters

 private:
  void Resume(RoutineEntry& e);
  void Destroy(RoutineEntry& e);
  void Compact();

  std::vector<std::unique_ptr<RoutineEntry>> entries_;
  std::unordered_map<uint64_t, RoutineEntry*> byId_;
  uint64_t nextId_ = 1;
  bool iterating_ = false;

  struct TimedCall {
    ObjectId owner;
    std::string name;
    double due;
    float repeat;
    std::function<void()> fn;
    bool cancelled = false;
  };
  std::vector<TimedCall> calls_;
};

}  // namespace engine
