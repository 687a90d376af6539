/*
 * Keeps one object's listeners and calls those matching an event's type. Removal only marks an
 * entry, and additions during a dispatch go to a second list, so the list being walked keeps its
 * size and addresses until the outermost dispatch ends and settle() applies both.
 */
#include "platform/display/Event.h"

#include <algorithm>

namespace rt {

namespace {
// Shared by all dispatchers, so an id from one object matches nothing on another.
ListenerId nextListenerId = 1;
}

ListenerId EventDispatcher::addEventListener(EventType type, Listener fn) {
  ListenerId id = nextListenerId++;
  if (dispatchDepth_ > 0)
    pending_.push_back({id, type, std::move(fn)});
  else
    listeners_.push_back({id, type, std::move(fn)});
  listenersChanged(type);
  return id;
}

// An unknown or already removed id changes nothing and does not call listenersChanged.
void EventDispatcher::removeEventListener(ListenerId id) {
  for (auto* list : {&listeners_, &pending_}) {
    for (auto& e : *list) {
      if (e.id == id && !e.removed) {
        e.removed = true;
        EventType type = e.type;  // settle() may erase e
        sweepNeeded_ = true;
        settle();
        listenersChanged(type);
        return;
      }
    }
  }
}

void EventDispatcher::removeAllListeners(EventType type) {
  bool any = false;
  for (auto* list : {&listeners_, &pending_}) {
    for (auto& e : *list) {
      if (e.type == type && !e.removed) {
        e.removed = true;
        any = true;
      }
    }
  }
  if (!any) return;
  sweepNeeded_ = true;
  settle();
  listenersChanged(type);
}

bool EventDispatcher::hasAnyListener() const {
  for (auto* list : {&listeners_, &pending_})
    for (auto& e : *list)
      if (!e.removed) return true;
  return false;
}

bool EventDispatcher::hasEventListener(EventType type) const {
  for (auto* list : {&listeners_, &pending_})
    for (auto& e : *list)
      if (e.type == type && !e.removed) return true;
  return false;
}

// Does nothing inside a dispatch; with nested notify calls, depth goes 2, 1, 0 and only the last
// call gets past this check.
void EventDispatcher::settle() {
  if (dispatchDepth_ > 0) return;
  if (sweepNeeded_) {
    std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
    sweepNeeded_ = false;
  }
  if (!pending_.empty()) {
    // An entry added and removed within the same dispatch is dropped here without ever having run.
    for (auto& e : pending_)
      if (!e.removed) listeners_.push_back(std::move(e));
    pending_.clear();
  }
}

void EventDispatcher::notify(Event& e) {
  // Indices, not iterators: listeners may add or remove listeners while they run.
  ++dispatchDepth_;
  size_t n = listeners_.size();
  // stopPropagation keeps the rest of this object's listeners; it only ends the bubbling.
  for (size_t i = 0; i < n; ++i) {
    // The removed flag is read again at each step, since an earlier listener may have just set it.
    if (listeners_[i].removed || listeners_[i].type != e.type) continue;
    e.currentTarget = asDisplayObject();
    listeners_[i].fn(e);
  }
  --dispatchDepth_;
  settle();
}

}  // namespace rt
