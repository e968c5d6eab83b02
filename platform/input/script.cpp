/*
 * Turns a text script into a time-sorted command list and plays it as input events. ParseScript
 * cuts comments, splits words and stops at the first bad line; ScriptPlayer then walks the list
 * with one index, running in each PreUpdate whatever has come due. Effects that outlast a call (a
 * tap's release, a key's up, a drag) wait in member lists that the next PreUpdate serves before
 * new commands. Its pointer events use id 0, the mouse, so overlapping gestures would move the
 * same pointer.
 */
#include "platform/input/script.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/time/time.h"

namespace engine {

namespace {

// The whole word must be a number: '1.5s' fails because parsing stops before the end. from_chars
// accepts 'inf' and 'nan', which isfinite turns away.
bool ParseFloat(const std::string& s, float& out) {
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Parses one non-empty, comment-free line; returns an empty string or the problem.
std::string ParseLine(const std::vector<std::string>& w, ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  if (w[0] != "at") return "expected 'at <seconds> <command>'";
  if (w.size() < 3) return "missing command";
  if (!ParseFloat(w[1], c.time) || c.time < 0) return "time must be a number of seconds >= 0";
  const std::string& verb = w[2];
  const size_t args = w.size() - 3;
  // Wants exactly n arguments: 'at 0.5 tap 540' has four words, so args is 1 and the tap is
  // refused.
  auto numbers = [&](size_t n, float* dst) -> std::string {
    if (args != n) return fmt::format("'{}' takes {} numbers, got {} arguments", verb, n, args);
    for (size_t i = 0; i < n; ++i)
      if (!ParseFloat(w[3 + i], dst[i])) return fmt::format("'{}' is not a number", w[3 + i]);
    return {};
  };
  float v[5];
  if (verb == "tap" || verb == "press" || verb == "move" || verb == "release") {
    c.kind = verb == "tap" ? K::Tap : verb == "press" ? K::Press : verb == "move" ? K::Move : K::Release;
    if (auto e = numbers(2, v); !e.empty()) return e;
    c.from = {v[0], v[1]};
    return {};
  }
  if (verb == "drag") {
    c.kind = K::Drag;
    if (auto e = numbers(5, v); !e.empty()) return e;
    if (v[4] < 0) return "drag duration must be >= 0";
    c.from = {v[0], v[1]};
    c.to = {v[2], v[3]};
    c.duration = v[4];
    return {};
  }
  if (verb == "key" || verb == "screenshot") {
    c.kind = verb == "key" ? K::Key : K::Screenshot;
    if (args != 1) return fmt::format("'{}' takes one {}", verb, verb == "key" ? "key name" : "file path");
    c.text = w[3];
    return {};
  }
  if (verb == "quit") {
    c.kind = K::Quit;
    if (args != 0) return "'quit' takes no arguments";
    return {};
  }
  return fmt::format("unknown command '{}'", verb);
}

}  // namespace

bool ParseScript(const std::string& text, const std::string& name, std::vector<ScriptCommand>& out,
                 std::string* error) {
  std::vector<ScriptCommand> result;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = raw;
    // A '#' cuts the line wherever it stands, and words split at spaces, so a key name or path can
    // hold neither.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    line = Trim(line);
    if (line.empty()) continue;
    std::vector<std::string> words;
    std::istringstream ws(line);
    for (std::string w; ws >> w;) words.push_back(w);
    ScriptCommand c;
    c.line = lineNo;
    if (std::string problem = ParseLine(words, c); !problem.empty()) {
      if (error) *error = fmt::format("{}:{}: {}: {}", name, lineNo, problem, Trim(raw));
      return false;
    }
    result.push_back(std::move(c));
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
  // Reached only when no line failed, so a failed parse leaves out as it was.
  out = std::move(result);
  return true;
}

// Expects commands sorted by time: playing stops at the first one not yet due, so a late command
// placed early would hold back those behind it.
ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

// Also waits for loose ends: after a final tap, next_ is at the end but the release is still
// queued for the next PreUpdate.
bool ScriptPlayer::Finished() const {
  return next_ >= commands_.size() && drags_.empty() && pendingReleases_.empty() && pendingKeyUps_.empty();
}

// The size is read on each call. On a 540x960 screen, (540, 960) becomes (270, 480).
Vector2 ScriptPlayer::ToScreen(Vector2 r) const {
  return {r.x * Screen::Width() / kScriptReferenceWidth, r.y * Screen::Height() / kScriptReferenceHeight};
}

void ScriptPlayer::PreUpdate() {
  // Time zero is the first PreUpdate, so a command at 0 runs in that call.
  if (startTime_ < 0) startTime_ = Time::UnscaledTime();
  const float now = static_cast<float>(Time::UnscaledTime() - startTime_);
  // Last frame's taps and keys end first, so a tap is a press frame then a release frame.
  for (const Vector2& p : pendingReleases_) Input::Inject(PointerEvent{PointerPhase::Release, 0, p});
  pendingReleases_.clear();
  for (const auto& k : pendingKeyUps_) Input::Inject(KeyEvent{KeyPhase::Up, k});
  pendingKeyUps_.clear();
  // Drags under way move every frame and release when their time is up.
  for (auto it = drags_.begin(); it != drags_.end();) {
    // A drag of zero duration goes straight to its end instead of dividing by zero. For y from
    // 1500 to 600 between 2 and 2.4 s, now = 2.1 gives t = 0.25 and y = 1275 before scaling.
    const float t = it->end > it->start ? Clamp01((now - it->start) / (it->end - it->start)) : 1.0f;
    const Vector2 p = ToScreen(glm::mix(it->from, it->to, t));
    Input::Inject(PointerEvent{PointerPhase::Move, 0, p});
    if (now >= it->end) {
      Input::Inject(PointerEvent{PointerPhase::Release, 0, p});
      it = drags_.erase(it);
    } else {
      ++it;
    }
  }
  while (next_ < commands_.size() && commands_[next_].time <= now + 1e-5f) Run(commands_[next_++]);
}

void ScriptPlayer::Run(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  const Vector2 p = ToScreen(c.from);
  switch (c.kind) {
    case K::Tap:
      Input::Inject(PointerEvent{PointerPhase::Press, 0, p});
      pendingReleases_.push_back(p);
      break;
    case K::Press:
      Input::Inject(PointerEvent{PointerPhase::Press, 0, p});
      break;
    case K::Move:
      Input::Inject(PointerEvent{PointerPhase::Move, 0, p});
      break;
    case K::Release:
      Input::Inject(PointerEvent{PointerPhase::Release, 0, p});
      break;
    case K::Drag:
      // Only the press goes out now; this call's drag pass has already run, so moves start in the
      // next PreUpdate.
      Input::Inject(PointerEvent{PointerPhase::Press, 0, p});
      // Timed from the command's own time so a late frame does not stretch the drag.
      drags_.push_back({c.from, c.to, c.time, c.time + c.duration});
      break;
    case K::Key:
      Input::Inject(KeyEvent{KeyPhase::Down, c.text});
      pendingKeyUps_.push_back(c.text);
      break;
    case K::Screenshot:
      if (screenshot_) screenshot_(c.text);
      else LogWarning("script line {}: screenshot {} skipped, nothing renders this run", c.line, c.text);
      break;
    case K::Quit:
      // With no engine, as when a caller drives PreUpdate by hand, quit does nothing.
      if (Engine::Exists()) Engine::Get().RequestQuit();
      break;
  }
}

// The path doubles as the name in parse errors. An empty file still gives a player, one that is
// finished from the start.
std::unique_ptr<ScriptPlayer> CreateScriptPlayer(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = fmt::format("{}: cannot open the script file", path);
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<ScriptCommand> commands;
  if (!ParseScript(ss.str(), path, commands, error)) return nullptr;
  return std::make_unique<ScriptPlayer>(std::move(commands));
}

}  // namespace engine
