#pragma once
#include <memory>

#include "platform/Keys.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/ViewSize.h"

namespace rt {

// What a render pass draws into.
struct RenderContext {
  BitmapData& target;
  const Rect* clip = nullptr;   // target logical units
  bool forceSmoothing = false;  // draw(obj, smoothing=true) smooths every drawing
  const DisplayObject* drawn = nullptr;  // already in the target: skipped
};

// The 620 x 410 root of the display tree: runs the tick and dispatches input between ticks.
class Stage : public DisplayObjectContainer {
 public:
  static constexpr int WIDTH = view::WIDTH;
  static constexpr int HEIGHT = view::HEIGHT;

  Stage();
  ~Stage() override;
  // The stage of the current world: the one made last in it and still alive (tests may make
  // their own).
  static Stage* current();

  // One tick of the stage's world (every clip made in it, on a stage or not): advance, construct,
  // enterFrame, frame scripts. Rendering is separate. The stage's world is entered meanwhile, as
  // it is for the input below.
  void tick();
  // The tick's steps for every clip of the current world, on a stage or not; without enterFrame,
  // the timelines' own part of a tick (what a test that drives the game's update by hand runs
  // between updates).
  static void runTickSteps(bool enterFrame);
  // Renders the whole tree into a 620 x 410 bitmap (at the bitmap's own density).
  void render(BitmapData& target) const;
  // What the renders wrote into target since its version() was `since`, as device boxes (they
  // may overlap), for a host that keeps a copy of the view and renews only that part; null when
  // that cannot be told (not the bitmap of the last render, something else wrote into it, more
  // than one render since): all of it counts as written then.
  const PixelRect* writtenSince(const BitmapData& target, uint64_t since, int& count) const;
  using DisplayObjectContainer::render;

  // Device pixels per view unit of the view and of every image made to be drawn into it (the
  // scene's layers and pre-drawn pictures): 1 to density::MAX. Chosen once at start, before the art is
  // loaded; what the game does never depends on it, only how sharp it looks.
  static int density() { return density_; }
  // Values outside 1 to density::MAX are refused (false).
  static bool setDensity(int d);

  // Input, delivered between ticks (view coordinates).
  void pointerMove(double x, double y);
  void pointerDown(double x, double y);
  void pointerUp(double x, double y);
  void keyDown(uint32_t code);
  void keyUp(uint32_t code);
  void setActive(bool active);  // Activate / Deactivate events on a change
  bool active() const { return active_; }
  // Whether a game controller is connected; GamepadChange events on a change.
  void setGamepad(bool connected);
  bool gamepad() const { return gamepad_; }
  // What the player's last input came from, as far as the host can tell (keys and mouse, a pad, a
  // finger); GamepadChange events on a change. A pad plugged in counts as in the player's hands
  // until something else is used. Only looks depend on it, never the game.
  enum class Hands : uint8_t { Keys, Pad, Touch };
  void setHands(Hands hands);
  Hands hands() const { return hands_; }

  // Topmost visible, mouse-enabled object under the stage point (drawings count where opaque).
  DisplayObject* hitTarget(double x, double y) const;
  // Clips in buttonMode whose timeline has the labels "_up", "_over" and "_down" are the runtime's
  // own buttons: the stage shows the look that fits the pointer (see docs/runtime.md).
  // Whether the pointer is over something with buttonMode and a hand cursor.
  bool wantsHandCursor() const;
  // Whether the pointer's bookkeeping (what it is over, what it went down on) names o.
  bool pointerRefersTo(const DisplayObject* o) const;
  uint64_t tickCount() const { return ticks_; }

 private:
  static inline int density_ = 1;
  bool active_ = true;
  bool gamepad_ = false;
  Hands hands_ = Hands::Keys;
  double px_ = -1, py_ = -1;
  uint64_t ticks_ = 0;
  std::weak_ptr<DisplayObject> over_;     // object under the pointer
  std::weak_ptr<DisplayObject> pressed_;  // object the pointer went down on
  bool pressedStage_ = false;             // the pointer went down on nothing but the stage

  // What the last render left in its target, so the next one renews only what changed: the
  // opaque bitmap under everything, where it lay, what was drawn over it (target device pixels).
  struct ViewMemory {
    const BitmapData* target = nullptr;
    uint64_t targetVersion = 0;
    const BitmapData* under = nullptr;
    uint64_t underSince = 0;
    int dx = 0, dy = 0;
    BitmapData::ChangedBoxes drawnOver;
  };
  mutable ViewMemory lastView_;
  // What the last render wrote: its target, the target's version before and after, the boxes
  // (count -1: all of it). At most the renewed boxes and those drawn over the bitmap under all.
  struct Written {
    const BitmapData* target = nullptr;
    uint64_t before = 0, after = 0;
    int count = -1;
    PixelRect box[3 * BitmapData::ChangedBoxes::MAX];
  };
  mutable Written written_;

  void updateOver(DisplayObject* target);
  // Records the pointer, finds what is under it and sends over/out; the target stays alive while
  // the caller holds the returned reference.
  std::shared_ptr<DisplayObject> pointerAt(double x, double y, DisplayObject*& target);
  void showButtonLook(DisplayObject* inside, const char* label);
  void pointerEvent(EventType type, DisplayObject* target);
};

}  // namespace rt
