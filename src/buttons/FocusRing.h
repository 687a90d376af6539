#pragma once
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/Event.h"

namespace rt {
class Stage;
}

// The game without a pointer: the arrow keys (the d-pad, the left stick) and Tab move a highlight
// between the buttons of whatever is on top (the rating prompt, the shop's dialog, the in-game
// panel, else the screen); Enter, or the pad's A while the highlight shows, presses the
// highlighted one as a click would. The highlight comes with the first such key and goes with the
// next use of the pointer. During a run (no panel open) the keys are the run's alone.
class FocusRing {
 public:
  // Listens to the stage's keys and pointer; a second call for the same stage does nothing.
  static void attach(rt::Stage& stage);
  static void detach();

  // Whether the highlight shows now.
  static bool showing();
  // The key press that the highlight acted on (a button's own key must not act on it as well).
  static bool took(const rt::Event& e);
  // The highlighted button, or null.
  static std::shared_ptr<rt::DisplayObject> focused();
  // What the highlight can move between now, in reading order (rows top to bottom, each left to
  // right); empty where it has no place (a run, a panel or a screen on its way).
  static std::vector<std::shared_ptr<rt::DisplayObject>> candidates();
  // The frame drawn around the highlighted button (on the stage, above everything).
  static std::shared_ptr<rt::DisplayObject> frame();

  static void reset();
};
