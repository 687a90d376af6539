#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace rt {

class DisplayObject;

enum class EventType : uint8_t {
  EnterFrame,
  Added,             // bubbles
  AddedToStage,      // to the object and each descendant
  Removed,           // bubbles
  RemovedFromStage,  // to the object and each descendant
  MouseOver, MouseOut, MouseDown, MouseUp, MouseMove, Click,  // bubble
  KeyDown, KeyUp,    // stage only
  Activate, Deactivate,  // stage only
  GamepadChange,         // stage only: the controls in the player's hands changed (a game controller
                         // came or the last one went, touch began or ended)
};

struct Event {
  EventType type;
  DisplayObject* target = nullptr;
  DisplayObject* currentTarget = nullptr;
  bool bubbles = false;
  bool propagationStopped = false;
  double stageX = 0, stageY = 0;  // pointer events, view units
  double localX = 0, localY = 0;  // in currentTarget's coordinates
  uint32_t keyCode = 0;           // key events
  void stopPropagation() { propagationStopped = true; }
};

using ListenerId = uint64_t;
using Listener = std::function<void(Event&)>;

// Listeners run in the order they were added; removing one during dispatch takes effect at once
// (it is not called later in the same dispatch); one added during a dispatch waits for the next.
class EventDispatcher {
 public:
  virtual ~EventDispatcher() = default;
  ListenerId addEventListener(EventType type, Listener fn);
  void removeEventListener(ListenerId id);
  void removeAllListeners(EventType type);
  bool hasEventListener(EventType type) const;
  // Any listener at all, of any type.
  bool hasAnyListener() const;
  // Runs this object's listeners for e.type with e.currentTarget = this.
  void notify(Event& e);

 private:
  struct Entry {
    ListenerId id;
    EventType type;
    Listener fn;
    bool removed = false;
  };
  std::vector<Entry> listeners_;
  // Listeners added while a dispatch runs wait here, so the running std::function never moves.
  std::vector<Entry> pending_;
  int dispatchDepth_ = 0;
  bool sweepNeeded_ = false;
  void settle();

 protected:
  virtual void listenersChanged(EventType) {}
  // The display object this dispatcher is, for Event::currentTarget.
  virtual DisplayObject* asDisplayObject() { return nullptr; }
};

}  // namespace rt
