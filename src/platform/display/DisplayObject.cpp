/*
 * Implements the display tree: placing, measuring, hit testing, drawing and events for single
 * objects and for containers. Containers own their children through shared pointers, while a child
 * points back to its parent with a raw pointer that is cleared whenever it leaves. Coordinates are
 * converted by multiplying local matrices up the parent chain, and drawing passes the product down
 * it. Listeners run in the middle of tree changes and may change the tree themselves, so the code
 * holds references while they run and looks again at parents and indices afterwards. Frame events
 * bypass the tree and use a list kept by the world.
 */
#include "platform/display/DisplayObject.h"

#include <cmath>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/World.h"

namespace rt {

namespace {

bool isPointerEvent(EventType t) {
  switch (t) {
    case EventType::MouseOver: case EventType::MouseOut: case EventType::MouseDown:
    case EventType::MouseUp: case EventType::MouseMove: case EventType::Click:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Needs a current world that is owned by a shared pointer. The object shares that ownership, so
// the list its destructor clears still exists then.
DisplayObject::DisplayObject() : world_(World::current().shared_from_this()) {}

DisplayObject::~DisplayObject() {
  // The slot is emptied, not erased: other objects remember their indices, and a dispatch may be
  // walking the list.
  if (enterFrameSlot_ != SIZE_MAX) world_->enterFrame_[enterFrameSlot_] = nullptr;
}

// Keeps the angle within -180 to 180: 270 becomes -90, and 540 becomes 180.
void DisplayObject::setRotation(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r > 180) r -= 360;
  else if (r < -180) r += 360;
  rotation_ = r;
}

Stage* DisplayObject::stage() const { return stage_; }

// Touches only the display properties; parent, stage and listeners stay as they are.
void DisplayObject::resetDisplayState() {
  name_.clear();
  x_ = y_ = rotation_ = 0;
  scaleX_ = scaleY_ = alpha_ = 1;
  visible_ = mouseEnabled_ = true;
}

void DisplayObject::setStageRecursive(Stage* s) { stage_ = s; }

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = localMatrix();
  // Each parent's matrix goes on the left, so the object's own transform applies first and the
  // outermost last.
  for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
  return m;
}

Rect DisplayObject::getBounds(const DisplayObject* targetSpace) const {
  Rect b = localBounds();
  if (b.isEmpty()) return {};
  if (targetSpace == this) return b;
  Matrix m = concatenatedMatrix();
  // Goes up to the common outer space and back down into the target's. A null target leaves the
  // result in that outer space.
  if (targetSpace) m = targetSpace->concatenatedMatrix().inverted() * m;
  return m.transformRect(b);
}

// Size in the parent's space: this object's own scale and rotation count, those of its parents do
// not.
double DisplayObject::width() const {
  Rect b = localBounds();
  return b.isEmpty() ? 0 : localMatrix().transformRect(b).width;
}

double DisplayObject::height() const {
  Rect b = localBounds();
  return b.isEmpty() ? 0 : localMatrix().transformRect(b).height;
}

// Unrotated objects get the exact scale; rotated ones are scaled in proportion, which keeps the
// shape and reaches the asked size of the placed bounds along that axis.
void DisplayObject::setWidth(double w) {
  Rect b = localBounds();
  if (b.isEmpty()) return;
  if (rotation_ == 0) {
    // The sign is kept, so a mirrored object stays mirrored: content 50 wide at scale -2, set to
    // width 25, gets scale -0.5.
    scaleX_ = (scaleX_ < 0 ? -w : w) / b.width;
  } else {
    double cur = width();
    if (cur > 0) scaleX_ *= w / cur;
  }
}

void DisplayObject::setHeight(double h) {
  Rect b = localBounds();
  if (b.isEmpty()) return;
  if (rotation_ == 0) {
    scaleY_ = (scaleY_ < 0 ? -h : h) / b.height;
  } else {
    double cur = height();
    if (cur > 0) scaleY_ *= h / cur;
  }
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
  // With the flag the point is taken into local space and the object's own test decides; without
  // it the bounding box in the outer space is enough.
  if (shapeFlag) {
    Point l = globalToLocal({stageX, stageY});
    return hitTestLocal(l.x, l.y);
  }
  return getBounds(nullptr).contains(stageX, stageY);
}

bool DisplayObject::hitTestLocal(double lx, double ly) const { return localBounds().contains(lx, ly); }

void DisplayObject::render(RenderContext&, const Matrix&, const ColorTransform&) const {}

void DisplayObject::dispatchEvent(Event& e) {
  // The path is fixed before any listener runs (listeners may re-parent things), and each object on
  // it is held so a listener cannot destroy an object that is still to be notified.
  constexpr int kInline = 16;
  // Paths of up to 16 objects stay on the stack; deeper ones spill into the vectors.
  DisplayObject* path[kInline];
  std::shared_ptr<DisplayObject> hold[kInline];
  std::vector<DisplayObject*> morePath;
  std::vector<std::shared_ptr<DisplayObject>> moreHold;
  int n = 0;
  for (DisplayObject* o = this; o; o = e.bubbles ? o->parent_ : nullptr) {
    if (n < kInline) {
      path[n] = o;
      // lock() gives null for an object that no shared pointer owns, so the raw pointer is stored
      // beside it.
      hold[n] = o->weak_from_this().lock();
    } else {
      morePath.push_back(o);
      moreHold.push_back(o->weak_from_this().lock());
    }
    ++n;
  }
  e.target = this;
  bool pointer = isPointerEvent(e.type);
  for (int i = 0; i < n && !e.propagationStopped; ++i) {
    DisplayObject* o = i < kInline ? path[i] : morePath[size_t(i - kInline)];
    if (!o->hasEventListener(e.type)) continue;
    if (pointer) {
      // Worked out afresh for each object, since local coordinates differ along the path and an
      // earlier listener may have moved something.
      Point l = o->globalToLocal({e.stageX, e.stageY});
      e.localX = l.x;
      e.localY = l.y;
    }
    o->notify(e);
  }
}

// Keeps the world's frame list in step with the listeners: SIZE_MAX means not listed, and an
// object holds at most one slot however many listeners it has.
void DisplayObject::listenersChanged(EventType t) {
  if (t != EventType::EnterFrame) return;
  bool has = hasEventListener(EventType::EnterFrame);
  if (has && enterFrameSlot_ == SIZE_MAX) {
    auto& reg = world_->enterFrame_;
    enterFrameSlot_ = reg.size();
    reg.push_back(this);
  } else if (!has && enterFrameSlot_ != SIZE_MAX) {
    world_->enterFrame_[enterFrameSlot_] = nullptr;
    enterFrameSlot_ = SIZE_MAX;
  }
}

void DisplayObject::dispatchEnterFrameAll() { dispatchEnterFrame(World::current()); }

void DisplayObject::dispatchEnterFrame(World& w) {
  // A listener that starts another dispatch gets nothing: the inner pass would compact the list
  // under the outer one.
  if (w.enterFrameRunning_) return;
  w.enterFrameRunning_ = true;
  auto& reg = w.enterFrame_;
  // Objects that register during the pass land beyond n and wait for the next one. The list may
  // reallocate meanwhile, so it is read by index.
  size_t n = reg.size();
  for (size_t i = 0; i < n; ++i) {
    DisplayObject* o = reg[i];
    if (!o) continue;
    // Keeps the object alive while its own listener runs, even if that drops the last other
    // reference.
    auto keep = o->weak_from_this().lock();
    Event e{EventType::EnterFrame};
    e.target = o;
    o->notify(e);
  }
  // Closes the gaps once no listener is running and tells each object its new slot: A, empty, B
  // becomes A, B, and B's slot goes from 2 to 1.
  size_t j = 0;
  for (size_t i = 0; i < reg.size(); ++i) {
    if (!reg[i]) continue;
    reg[i]->enterFrameSlot_ = j;
    reg[j++] = reg[i];
  }
  reg.resize(j);
  w.enterFrameRunning_ = false;
}

// ---- DisplayObjectContainer ----

namespace {

// Parents are notified before their children, each with a fresh event, so stopping one does not
// stop the others.
void sendToSubtree(DisplayObject* o, EventType type) {
  auto keep = o->weak_from_this().lock();
  Event e{type};
  o->dispatchEvent(e);
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(o)) {
    // Listeners may change the children; indices are re-checked each step.
    for (int i = 0; i < c->numChildren(); ++i) {
      auto ch = c->getChildAt(i);
      if (ch) sendToSubtree(ch.get(), type);
    }
  }
}

}  // namespace

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children that live on elsewhere are orphaned quietly: no events from a dying parent.
  dropChildrenQuietly();
}

void DisplayObjectContainer::dropChildrenQuietly() {
  for (auto& c : children_) {
    // A surviving child must not keep a pointer to a parent that is going away.
    c->parent_ = nullptr;
    c->setStageRecursive(nullptr);
  }
  children_.clear();
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
  return addChildAt(std::move(child), numChildren());
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
  if (!child) return nullptr;
  // Adding an object to itself or below itself would make a cycle: refused.
  if (child.get() == this) return nullptr;
  if (auto* asContainer = dynamic_cast<DisplayObjectContainer*>(child.get()))
    if (asContainer->contains(this)) return nullptr;
  // Already a child here: only its position changes, and no events are sent.
  if (child->parent_ == this) {
    int n = numChildren();
    setChildIndex(child.get(), index >= n ? n - 1 : index);
    return child;
  }
  if (child->parent_) {
    child->parent_->removeChild(child.get());
    if (child->parent_) return child;  // a Removed listener put it somewhere else
  }
  auto self = weak_from_this().lock();  // a listener may drop the last reference to this container
  // Clamped only now, because the listeners run by the removal above may have changed the number
  // of children.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  // List and parent are both set before Added goes out, so its listeners see the finished state
  // and the event can bubble through the new parents.
  child->parent_ = this;
  Event added{EventType::Added};
  added.bubbles = true;
  child->dispatchEvent(added);
  // An Added listener may have taken the child away again. The whole subtree gets its stage before
  // the first AddedToStage, so each listener can rely on stage().
  if (stage_ && child->parent_ == this) {
    child->setStageRecursive(stage_);
    sendToSubtree(child.get(), EventType::AddedToStage);
  }
  return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObject* child) {
  int idx = getChildIndex(child);
  if (idx < 0) return nullptr;
  auto self = weak_from_this().lock();  // a listener may drop the last reference to this container
  DisplayObjectPtr keep = children_[size_t(idx)];
  Event removed{EventType::Removed};
  removed.bubbles = true;
  // Sent while the child is still attached, so that it bubbles through the old parents;
  // RemovedFromStage likewise goes out while stage() is still set.
  keep->dispatchEvent(removed);
  if (keep->parent_ == this && stage_) sendToSubtree(keep.get(), EventType::RemovedFromStage);
  idx = getChildIndex(child);  // listeners may have moved it
  // A listener has already taken it out, perhaps into another container, so its parent and stage
  // must not be cleared here.
  if (idx < 0) return keep;
  children_.erase(children_.begin() + idx);
  keep->parent_ = nullptr;
  keep->setStageRecursive(nullptr);
  return keep;
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) return nullptr;
  return removeChild(children_[size_t(index)].get());
}

void DisplayObjectContainer::removeChildren() {
  auto self = weak_from_this().lock();
  // Bounded by the count at the start, so listeners that add children cannot loop this forever.
  for (int n = numChildren(); n > 0 && numChildren() > 0; --n) removeChildAt(0);
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[size_t(index)];
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(const std::string& name) const {
  for (auto& c : children_)
    if (c->name() == name) return c;
  return nullptr;
}

// Follows names separated by slashes, one level each, taking the first child of that name. A
// missing name, or an object on the way that is not a container, gives null.
DisplayObjectPtr DisplayObjectContainer::descendant(const std::string& path) const {
  const DisplayObjectContainer* in = this;
  DisplayObjectPtr at;
  for (size_t start = 0; in;) {
    const size_t slash = path.find('/', start);
    at = in->getChildByName(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return at;
    in = dynamic_cast<const DisplayObjectContainer*>(at.get());
    start = slash + 1;
  }
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return int(i);
  return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObject* child, int index) {
  int from = getChildIndex(child);
  if (from < 0) return;
  // The index is the place after the move: in A, B, C, D, moving A to 2 gives B, C, A, D.
  index = std::clamp(index, 0, numChildren() - 1);
  if (from == index) return;
  DisplayObjectPtr c = std::move(children_[size_t(from)]);
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + index, std::move(c));
}

// An object counts as containing itself.
bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
  for (const DisplayObject* o = obj; o; o = o->parent())
    if (o == this) return true;
  return false;
}

Rect DisplayObjectContainer::localBounds() const {
  Rect r;
  for (auto& c : children_) {
    Rect b = c->localBounds();
    // Empty children are skipped, so their mere position does not stretch the box.
    if (b.isEmpty()) continue;
    r = r.united(c->localMatrix().transformRect(b));
  }
  return r;
}

bool DisplayObjectContainer::hitTestLocal(double lx, double ly) const {
  for (auto& c : children_) {
    // The point goes through the inverse of the child's matrix, into the space where the child
    // tests it.
    Point p = c->localMatrix().inverted().apply(lx, ly);
    if (c->hitTestLocal(p.x, p.y)) return true;
  }
  return false;
}

void DisplayObjectContainer::render(RenderContext& ctx, const Matrix& m, const ColorTransform& ct) const {
  // List order is drawing order, so later children are drawn over earlier ones.
  for (auto& c : children_) {
    if (!c->visible() || c->alpha() <= 0) continue;
    ColorTransform cct = ct;
    // Alpha multiplies down the tree: 0.5 inside 0.5 draws at 0.25. Each child starts from a copy,
    // so siblings do not affect each other.
    cct.a *= float(c->alpha());
    c->render(ctx, m * c->localMatrix(), cct);
  }
}

void DisplayObjectContainer::setStageRecursive(Stage* s) {
  stage_ = s;
  for (auto& c : children_) c->setStageRecursive(s);
}

}  // namespace rt
