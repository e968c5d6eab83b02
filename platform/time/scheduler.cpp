/*
 * Runs component-owned coroutines and delayed calls in separate phases of the frame. Start wraps a
 * routine in a heap entry and resumes it at once; an awaiter then finds that entry through
 * g_current and records in it what the routine waits for. The frame passes test those waits and
 * call Resume, which also destroys a routine that has ended or was asked to stop. Destroyed
 * entries stay in entries_, marked done, until Compact at the end of a pass, so the loops can work
 * by index while routines start and stop one another.
 */
#include "platform/time/scheduler.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/engine.h"
#include "platform/object/game_object.h"

namespace engine {
namespace {
// The entry whose coroutine is executing, null between resumes. Start can resume a second routine
// from inside a first, so Resume saves and restores it like a stack.
RoutineEntry* g_current = nullptr;

Scheduler& S() { return Engine::Get().Routines(); }

RoutineEntry* CurrentFor(const char* what) {
  RoutineEntry* e = Scheduler::Current();
  assert(e && "awaited outside a routine started with StartCoroutine");
  (void)what;
  return e;
}
}  // namespace

// ---- awaiters ----------------------------------------------------------------------------

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  // A nested routine hands control straight to its parent within the same frame, and the entry
  // lives on. A root has no continuation, so it marks the entry done; the no-op handle then
  // returns control to Resume, which frees the frame.
  if (auto c = h.promise().continuation) return c;
  if (RoutineEntry* e = h.promise().entry) e->done = true;
  return std::noop_coroutine();
}

// The leaf may be nested deep below the root, and it is what Resume continues. The frame number
// stops ResumeRoutines from waking it too early: a wait begun in frame 10 is first tested in frame
// 11.
void RoutineEntry::SetWait(Wait kind, std::coroutine_handle<> h) {
  wait = kind;
  leaf = h;
  frame = Time::FrameCount();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  RoutineEntry* e = CurrentFor("WaitForSeconds");
  e->SetWait(RoutineEntry::Wait::Seconds, h);
  e->until = Time::GameTime() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  RoutineEntry* e = CurrentFor("WaitForSecondsRealtime");
  e->SetWait(RoutineEntry::Wait::RealSeconds, h);
  e->until = Time::UnscaledTime() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const { CurrentFor("NextFrame")->SetWait(RoutineEntry::Wait::Frame, h); }

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
  CurrentFor("WaitForEndOfFrame")->SetWait(RoutineEntry::Wait::EndOfFrame, h);
}

void WaitUntil::await_suspend(Routine::Handle h) const {
  RoutineEntry* e = CurrentFor("WaitUntil");
  e->SetWait(RoutineEntry::Wait::Until, h);
  e->condition = condition;
}

void WaitWhile::await_suspend(Routine::Handle h) const {
  RoutineEntry* e = CurrentFor("WaitWhile");
  e->SetWait(RoutineEntry::Wait::While, h);
  e->condition = condition;
}

bool RoutineHandle::IsRunning() const { return id != 0 && Engine::Exists() && S().IsRunning(id); }

void RoutineHandle::await_suspend(Routine::Handle h) const {
  RoutineEntry* e = CurrentFor("RoutineHandle");
  e->SetWait(RoutineEntry::Wait::Routine, h);
  e->awaited = id;
}

// ---- scheduler -----------------------------------------------------------------------------

Scheduler::~Scheduler() { Clear(); }

RoutineEntry* Scheduler::Current() { return g_current; }

RoutineHandle Scheduler::Start(Component* owner, std::string name, Routine routine) {
  if (!routine.Valid()) return {};
  if (!owner || !owner->gameObject() || !owner->gameObject()->ActiveInHierarchy() ||
      owner->gameObject()->IsDestroying()) {
    LogWarning("StartCoroutine '{}': the owner '{}' is inactive or being destroyed; the routine does not start",
               name, owner && owner->gameObject() ? owner->gameObject()->Name() : "?");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  RoutineEntry& e = *entry;
  e.id = nextId_++;
  e.owner = owner->Id();
  e.name = std::move(name);
  // From here the entry owns the root frame. Nested frames belong to Routine objects inside their
  // parents' frames, so destroying the root frees the whole chain.
  e.root = routine.Release();
  e.root.promise().entry = &e;
  e.leaf = e.root;
  byId_[e.id] = &e;
  entries_.push_back(std::move(entry));
  const uint64_t id = e.id;
  // The first stretch runs now, inside StartCoroutine.
  Resume(e);
  return {id};
}

void Scheduler::Resume(RoutineEntry& e) {
  RoutineEntry* previous = g_current;
  g_current = &e;
  e.running = true;
  e.wait = RoutineEntry::Wait::None;
  e.leaf.resume();
  e.running = false;
  g_current = previous;
  // The coroutine is suspended again only once resume() has returned, so its frame must not be
  // destroyed before this point.
  if (e.done || e.stopRequested) Destroy(e);
}

void Scheduler::Destroy(RoutineEntry& e) {
  if (e.root) {
    e.root.destroy();
    e.root = {};
  }
  e.done = true;
  byId_.erase(e.id);
}

bool Scheduler::IsRunning(uint64_t id) const {
  auto it = byId_.find(id);
  // A stop request counts at once, although the routine still runs on to its next co_await.
  return it != byId_.end() && !it->second->done && !it->second->stopRequested;
}

size_t Scheduler::RunningCount() const { return byId_.size(); }

void Scheduler::Stop(RoutineHandle h) {
  auto it = byId_.find(h.id);
  if (it == byId_.end()) return;
  RoutineEntry& e = *it->second;
  if (e.running) {
    e.stopRequested = true;  // ends at its next co_await
  } else {
    Destroy(e);
  }
}

// Several entries may share a name, and all of this owner's are stopped. Stop marks entries
// without removing them from entries_, which keeps the loop valid.
void Scheduler::Stop(Component* owner, const std::string& name) {
  if (!owner) return;
  for (auto& e : entries_)
    if (!e->done && e->owner == owner->Id() && e->name == name) Stop(RoutineHandle{e->id});
}

void Scheduler::StopAll(ObjectId owner) {
  for (auto& e : entries_)
    if (!e->done && e->owner == owner) Stop(RoutineHandle{e->id});
}

void Scheduler::ResumeRoutines() {
  const int64_t frame = Time::FrameCount();
  iterating_ = true;
  // Routines started during the pass lie beyond n; Start has already run their first stretch.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *entries_[i];
    if (e.done || e.stopRequested || e.frame >= frame) continue;
    if (!ObjectTable::Resolve(e.owner)) {
      Destroy(e);
      continue;
    }
    bool ready = false;
    switch (e.wait) {
      case RoutineEntry::Wait::Frame: ready = true; break;
      case RoutineEntry::Wait::Seconds: ready = Time::GameTime() >= e.until - 1e-9; break;
      case RoutineEntry::Wait::RealSeconds: ready = Time::UnscaledTime() >= e.until - 1e-9; break;
      case RoutineEntry::Wait::Until: ready = e.condition(); break;
      case RoutineEntry::Wait::While: ready = !e.condition(); break;
      // If the awaited routine ended earlier in this same pass, the waiter can already go on in
      // this frame.
      case RoutineEntry::Wait::Routine: ready = !IsRunning(e.awaited); break;
      default: break;
    }
    if (ready) Resume(*entries_[i]);
  }
  iterating_ = false;
  Compact();
}

// There is no frame test here, so a wait begun during the frame ends with it. An entry is visited
// once per pass, so a loop on WaitForEndOfFrame turns once a frame.
void Scheduler::ResumeEndOfFrame() {
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *entries_[i];
    if (e.done || e.stopRequested || e.wait != RoutineEntry::Wait::EndOfFrame) continue;
    if (!ObjectTable::Resolve(e.owner)) {
      Destroy(e);
      continue;
    }
    Resume(e);
  }
  Compact();
}

void Scheduler::Compact() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->done; }),
                 entries_.end());
}

void Scheduler::Invoke(Component* owner, std::string name, float delay, std::function<void()> fn, float repeat) {
  if (!owner) return;
  calls_.push_back({owner->Id(), std::move(name), Time::GameTime() + std::max(0.0f, delay), repeat, std::move(fn)});
}

void Scheduler::CancelInvoke(ObjectId owner, const std::string& name) {
  for (TimedCall& c : calls_)
    if (c.owner == owner && (name.empty() || c.name == name)) c.cancelled = true;
}

bool Scheduler::IsInvoking(ObjectId owner, const std::string& name) const {
  for (const TimedCall& c : calls_)
    if (!c.cancelled && c.owner == owner && (name.empty() || c.name == name)) return true;
  return false;
}

void Scheduler::RunTimedCalls() {
  const double now = Time::GameTime();
  const size_t n = calls_.size();
  for (size_t i = 0; i < n; ++i) {
    if (calls_[i].cancelled || calls_[i].due > now + 1e-9) continue;
    if (!ObjectTable::Resolve(calls_[i].owner)) {
      calls_[i].cancelled = true;
      continue;
    }
    // Copy out: the call may schedule more and move the vector.
    std::function<void()> fn = calls_[i].fn;
    // The next due time builds on the last one, not on now: due 10 with repeat 2, run at 10.3,
    // gives 12. The floor of 1e-4 keeps a repeat of 0 moving forward.
    if (calls_[i].repeat >= 0) {
      calls_[i].due += std::max(calls_[i].repeat, 1e-4f);
    } else {
      calls_[i].cancelled = true;
    }
    if (fn) fn();
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const TimedCall& c) { return c.cancelled; }),
               calls_.end());
}

void Scheduler::Clear() {
  for (auto& e : entries_)
    if (e->root) e->root.destroy();
  entries_.clear();
  byId_.clear();
  calls_.clear();
}

}  // namespace engine
