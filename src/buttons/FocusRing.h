#pragma once
#include <memory>
#include <vector>

#include "general/GameParts.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Event.h"
#include "platform/bitmap/Geom.h"

namespace rt {
class MovieClip;
class Stage;
}

// The game without a pointer: the arrow keys (the d-pad, the left stick) and Tab move a highlight
// between the buttons of whatever is on top (the rating prompt, the shop's dialog, the in-game
// panel, else the screen); Enter, or the pad's A while the highlight shows, presses the
// highlighted one as a click would. The highlight comes with the first such key and goes with the
// next use of the pointer. During a run (no panel open) the keys are the run's alone.
// One per game (GameParts::focusRing).
class FocusRing {
 public:
  explicit FocusRing(GameParts& parts) : parts_(parts) {}
  ~FocusRing() { detach(); }
  FocusRing(const FocusRing&) = delete;
  FocusRing& operator=(const FocusRing&) = delete;

  // Listens to the stage's keys and pointer; a second call for the same stage does nothing.
  void attach(rt::Stage& stage);
  void detach();

  // Whether the highlight shows now.
  bool showing() const;
  // The key press that the highlight acted on (a button's own key must not act on it as well).
  bool took(const rt::Event& e) const { return taken_ == &e; }
  // The highlighted button, or null.
  std::shared_ptr<rt::DisplayObject> focused() const;
  // What the highlight can move between now, in reading order (rows top to bottom, each left to
  // right); empty where it has no place (a run, a panel or a screen on its way).
  std::vector<std::shared_ptr<rt::DisplayObject>> candidates() const;
  // The frame drawn around the highlighted button (on the stage, above everything).
  std::shared_ptr<rt::DisplayObject> frame() const;

 private:
  void place();
  void follow();
  void onKey(rt::Event& e);
  void onPointer();

  GameParts& parts_;
  std::weak_ptr<rt::DisplayObject> stage_;
  rt::ListenerId keyId_ = 0, moveId_ = 0, downId_ = 0, frameId_ = 0;
  bool showing_ = false;
  std::weak_ptr<rt::DisplayObject> focused_;
  std::shared_ptr<rt::MovieClip> frame_;
  const rt::Event* taken_ = nullptr;
  rt::Rect drawnAround_{0, 0, -1, -1};
};
