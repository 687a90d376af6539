#pragma once
#include <memory>

#include "platform/bitmap/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Keys.h"

namespace rt {

// What a render pass draws into.
struct RenderContext {
  BitmapData& target;
  const Rect* clip = nullptr;   // target logical units
  bool forceSmoothing = false;  // draw(obj, smoothing=true) smooths every drawing
};

// The 620 x 410 root of the display tree: runs the tick and dispatches input between ticks.
class Stage : public DisplayObjectContainer {
 public:
  static constexpr int WIDTH = 620;
  static constexpr int HEIGHT = 410;

  Stage();
  ~Stage() override;
  // The stage of this process (tests may make their own).
  static Stage* current();

  // One tick: advance, construct, enterFrame, frame scripts. Rendering is separate.
  void tick();
  // Renders the whole tree into a 620 x 410 bitmap.
  void render(BitmapData& target) const;

  // Input, delivered between ticks (view coordinates).
  void pointerMove(double x, double y);
  void pointerDown(double x, double y);
  void pointerUp(double x, double y);
  void keyDown(uint32_t code);
  void keyUp(uint32_t code);
  void setActive(bool active);  // Activate / Deactivate events on a change
  bool active() const { return active_; }

  // Topmost visible, mouse-enabled object under the stage point (drawings count where opaque).
  DisplayObject* hitTarget(double x, double y) const;
  // Clips in buttonMode whose timeline has the labels "_up", "_over" and "_down" are the runtime's
  // own buttons: the stage shows the look that fits the pointer (see docs/runtime.md).
  // Whether the pointer is over something with buttonMode and a hand cursor.
  bool wantsHandCursor() const;
  uint64_t tickCount() const { return ticks_; }

 private:
  bool active_ = true;
  double px_ = -1, py_ = -1;
  uint64_t ticks_ = 0;
  std::weak_ptr<DisplayObject> over_;     // object under the pointer
  std::weak_ptr<DisplayObject> pressed_;  // object the pointer went down on
  bool pressedStage_ = false;             // the pointer went down on nothing but the stage

  void updateOver(DisplayObject* target);
  // Records the pointer, finds what is under it and sends over/out; the target stays alive while
  // the caller holds the returned reference.
  std::shared_ptr<DisplayObject> pointerAt(double x, double y, DisplayObject*& target);
  void showButtonLook(DisplayObject* inside, const char* label);
  void pointerEvent(EventType type, DisplayObject* target);
};

}  // namespace rt
