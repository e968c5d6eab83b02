// Input: one pointer stream (mouse and touch alike), the keys the game uses, the screen size and
// the application lifecycle notifications (pause, resume, back).
//
// Pixel convention, used by every screen position in the engine (pointer, Camera conversions,
// screenshots): pixels of the drawable framebuffer, origin at the TOP-LEFT corner, x to the
// right, y DOWN, from (0, 0) to (Screen::Width(), Screen::Height()). The interface, whose
// canvases measure y up, converts (y_up = Screen::Height() - y).
//
// Who feeds it: the window module turns SDL mouse and finger events into PointerEvents (finger
// coordinates, normalised by SDL, scaled to the framebuffer; mouse coordinates scaled from
// window points to framebuffer pixels on high-DPI screens) and calls Inject; scripted runs and
// tests call Inject too. Injected events queue up and take effect in the input module's
// PreUpdate (step 4 of the frame), in the order injected, so every component sees one
// consistent state for the whole frame. Add the input module after the modules that inject
// (window, script player) so their events of this frame are taken up in the same frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine.h"

namespace engine {

// Size of the drawable framebuffer in pixels. 540x960 until a window says otherwise.
class Screen {
 public:
  static int Width();
  static int Height();
  static void SetSize(int width, int height);  // the window module (and tests)
};

enum class PointerPhase { Press, Move, Release };

struct PointerEvent {
  PointerPhase phase = PointerPhase::Press;
  int pointerId = 0;     // 0 for the mouse; touches count from 1 in order of arrival
  Vector2 position{};    // [Units: px] top-left origin, y down
};

// Keys by name: "Escape" (the phone's back button), "Space", "Return", "Backspace", "Tab",
// "Delete", letters "A".."Z", digits "0".."9" (keypad digits too), arrows "Left" "Right" "Up"
// "Down".
enum class KeyPhase { Down, Up };
struct KeyEvent {
  KeyPhase phase = KeyPhase::Down;
  std::string key;
};

struct PointerState {
  int pointerId = 0;
  Vector2 position{};       // [Units: px]
  Vector2 pressPosition{};  // where it went down [Units: px]
  bool pressed = false;
  bool downThisFrame = false;
  bool upThisFrame = false;
};

class Input {
 public:
  // Queue an event; it takes effect at the next input update.
  static void Inject(const PointerEvent& e);
  static void Inject(const KeyEvent& e);

  // Pointers known this frame: pressed ones, plus those released this frame. The mouse stays
  // listed (unpressed) once it has moved, so hover positions read as well. References returned
  // here are valid until the next input update.
  static int PointerCount();
  static const PointerState& GetPointer(int index);
  // The state of a pointer by id, or null.
  static const PointerState* FindPointer(int pointerId);
  // The first pointer (the one a single-touch game follows): the primary pressed one, else the
  // last one seen. Position (0, 0) before any event.
  static const PointerState& Primary();

  // Every pointer event taken up this frame, in order: the stream the interface dispatches.
  static const std::vector<PointerEvent>& FrameEvents();
  static const std::vector<KeyEvent>& FrameKeyEvents();

  static bool GetKey(const std::string& key);
  static bool GetKeyDown(const std::string& key);
  static bool GetKeyUp(const std::string& key);

  // Takes up the queued events: per-frame flags reset first. The input module calls it in
  // PreUpdate; tests may call it directly.
  static void Update();
  // Forgets every pointer, key and queued event (tests, scene restarts).
  static void Reset();
};

// Lifecycle notifications. Focus lost is the app going to the background (pause), focus
// regained is the return (resume); Escape is the phone's back button. Listeners run on the main
// thread: pause/resume inside SetPaused (the window module calls it while it pumps events),
// back during the input update that takes up the Escape key-down.
class Application {
 public:
  using Listener = std::function<void()>;
  using ListenerId = int;
  static ListenerId OnPause(Listener fn);
  static ListenerId OnResume(Listener fn);
  static ListenerId OnBack(Listener fn);
  static void RemoveListener(ListenerId id);
  static bool IsPaused();

  // The window module (or a test) reports focus changes; repeated reports of the same state
  // notify once.
  static void SetPaused(bool paused);
  static void NotifyBack();
  static void ResetListeners();
};

// The EngineModule that runs Input::Update in PreUpdate.
std::unique_ptr<EngineModule> CreateInputModule();

}  // namespace engine
