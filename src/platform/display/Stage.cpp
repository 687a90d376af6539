/*
 * Turns pointer, key and device input into events on the display tree, and redraws the view,
 * renewing only what changed where it can. Pointer input goes through pointerAt, which stores the
 * position, finds the target and lets updateOver switch button looks and send out and over, before
 * the caller sends its own event. Input methods enter the stage's world first, so handlers run
 * with that world current. When an opaque bitmap lies under the whole view, render uses lastView_
 * to copy back just the touched parts of it, and fills written_, from which writtenSince answers.
 * Both records hold only while the target's version is the one the last render left.
 */
#include "platform/display/Stage.h"

#include <algorithm>

#include "platform/bitmap/Compositor.h"
#include "platform/display/Density.h"
#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"
#include "platform/World.h"

namespace rt {

namespace {

// Whether a visible part of o's content lies under the local point.
bool hitVisible(const DisplayObject& o, double lx, double ly) {
  if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
    for (auto& ch : c->children()) {
      // Only visibility counts below this point, not mouseEnabled or mouseChildren: the container
      // that asked takes the hit as a whole.
      if (!ch->visible()) continue;
      Point p = ch->localMatrix().inverted().apply(lx, ly);
      if (hitVisible(*ch, p.x, p.y)) return true;
    }
    return false;
  }
  return o.hitTestLocal(lx, ly);
}

DisplayObject* findTarget(const DisplayObjectContainer& c, double lx, double ly) {
  const auto& kids = c.children();
  // Goes from the last child to the first because later children are drawn on top. A container
  // with mouseChildren is never the target itself; when nothing inside it is hit, the search goes
  // on to the siblings beneath it.
  for (size_t i = kids.size(); i-- > 0;) {
    DisplayObject* ch = kids[i].get();
    if (!ch->visible()) continue;
    Point p = ch->localMatrix().inverted().apply(lx, ly);
    if (auto* cc = dynamic_cast<DisplayObjectContainer*>(ch)) {
      if (cc->mouseChildren()) {
        if (DisplayObject* t = findTarget(*cc, p.x, p.y)) return t;
      } else if (cc->mouseEnabled() && hitVisible(*cc, p.x, p.y)) {
        return cc;
      }
    } else if (ch->mouseEnabled() && ch->hitTestLocal(p.x, p.y)) {
      return ch;
    }
  }
  return nullptr;
}

// The nearest clip at or above o that switches its own looks.
MovieClip* autoButtonOf(DisplayObject* o) {
  for (; o; o = o->parent()) {
    auto* mc = dynamic_cast<MovieClip*>(o);
    // Only "_up" is required here. For a missing "_over" or "_down" the later gotoAndStop leaves
    // the clip as it is.
    if (mc && mc->buttonMode() && mc->definition() && mc->definition()->frameOfLabel("_up") > 0) return mc;
  }
  return nullptr;
}

}  // namespace

Stage::Stage() {
  stage_ = this;
  world().stage_ = this;
}

Stage::~Stage() {
  // A stage made later may have taken the place, and it must stay registered when this one goes.
  if (world().stage_ == this) world().stage_ = nullptr;
}

Stage* Stage::current() { return World::current().stage(); }

bool Stage::setDensity(int d) {
  if (d < 1 || d > density::MAX) return false;
  density_ = d;
  return true;
}

void Stage::tick() {
  ++ticks_;
  world().runTickSteps(true);
}

void Stage::runTickSteps(bool enterFrame) { World::current().runTickSteps(enterFrame); }

namespace {

// The first thing c draws through m when it is an opaque bitmap that replaces all of target,
// (dx, dy) the device pixel its top-left lands on; else null.
const Bitmap* firstDrawCoversAll(const DisplayObjectContainer& c, const Matrix& m, const ColorTransform& ct,
                                 const BitmapData& target, int& dx, int& dy) {
  // The first child that is visible and has alpha settles the answer, whatever it is. An empty
  // container or a shape in that place gives null even if a covering bitmap follows, which only
  // costs a full redraw.
  for (auto& ch : c.children()) {
    if (!ch->visible() || ch->alpha() <= 0) continue;
    ColorTransform cct = ct;
    cct.a *= float(ch->alpha());
    const Matrix cm = m * ch->localMatrix();
    if (auto* bitmap = dynamic_cast<const Bitmap*>(ch.get())) {
      const BitmapData* data = bitmap->bitmapData().get();
      return data && data != &target && comp::coversAll(target, *data, cm, cct, dx, dy) ? bitmap : nullptr;
    }
    if (auto* cc = dynamic_cast<const DisplayObjectContainer*>(ch.get()))
      return firstDrawCoversAll(*cc, cm, cct, target, dx, dy);
    return nullptr;
  }
  return nullptr;
}

}  // namespace

const PixelRect* Stage::writtenSince(const BitmapData& target, uint64_t since, int& count) const {
  count = 0;
  const Written& w = written_;
  // Say the last render took the target from version 7 to 9. Asking with since 7 while the target
  // is still at 9 gives the boxes; since 5, or a later write that moved it to 10, gives null.
  // Callers must test the pointer, as a count of 0 also comes with a valid answer when nothing was
  // written.
  if (w.target != &target || w.before != since || w.after != target.version() || w.count < 0) return nullptr;
  count = w.count;
  return w.box;
}

void Stage::render(BitmapData& target) const {
  int dx = 0, dy = 0;
  written_.target = &target;
  written_.before = target.version();
  // Stays -1, meaning everything, unless the partial path reaches the end and sets the real count.
  written_.count = -1;
  const Bitmap* under = firstDrawCoversAll(*this, localMatrix(), ColorTransform{}, target, dx, dy);
  if (!under) {
    // The black under the view shows where nothing opaque covers it.
    lastView_ = {};
    target.fillRect(target.rect(), 0xFF000000);
    RenderContext ctx{target};
    DisplayObjectContainer::render(ctx, localMatrix(), ColorTransform{});
    written_.after = target.version();
    return;
  }
  // An opaque bitmap lies under everything: the view keeps it from the last render except where it
  // changed since or something was drawn over it, and only that is renewed. All of it when this
  // is not the view of the last render as it was left, or not the same bitmap in the same place.
  const BitmapData& data = *under->bitmapData();
  BitmapData::ChangedBoxes changed;
  const bool tracked = data.takeChanges(lastView_.underSince, changed);
  // The version check catches anything else that wrote into the target between two renders; the
  // kept pixels could not be relied on then.
  const bool same = lastView_.target == &target && lastView_.targetVersion == target.version() &&
                    lastView_.under == &data && lastView_.dx == dx && lastView_.dy == dy;
  const comp::Box all{0, 0, target.pixelWidth(), target.pixelHeight()};
  int renewed = 0;
  // Takes a box in target pixels, cuts it to the target and reads the bitmap at the same spot less
  // (dx, dy). With dx = -10, a bitmap change at columns 5 to 15 becomes -5 to 5, is cut to 0 to 5,
  // and is copied from bitmap columns 10 to 15.
  auto renew = [&](comp::Box b) {
    b = b.intersect(all);
    if (b.empty()) return;
    comp::copy(target, data, PixelRect{b.x0 - dx, b.y0 - dy, b.x1 - b.x0, b.y1 - b.y0}, b.x0, b.y0,
               comp::Mode::Replace);
    written_.box[renewed++] = {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
  };
  const bool whole = !tracked || !same;
  if (whole) {
    renew(all);
  } else {
    for (int i = 0; i < changed.count; ++i) {
      const PixelRect& r = changed.box[i];
      renew({r.x + dx, r.y + dy, r.x + r.w + dx, r.y + r.h + dy});
    }
    // What was drawn over the bitmap last time has to be wiped even where the bitmap is unchanged,
    // or a moved object would leave its old picture behind.
    for (int i = 0; i < lastView_.drawnOver.count; ++i) {
      const PixelRect& r = lastView_.drawnOver.box[i];
      renew({r.x, r.y, r.x + r.w, r.y + r.h});
    }
  }
  // Then the rest, noting what it draws over the bitmap.
  BitmapData::ChangedBoxes ignored;
  // The copies above wrote into the target too. Taking its changes here keeps them out of `over`,
  // which is to hold only what lies on top of the bitmap.
  target.takeChanges(target.version(), ignored);
  const uint64_t start = target.version();
  RenderContext ctx{target};
  // The bitmap is already in place; drawing it again would mark the whole view as drawn over.
  ctx.drawn = under;
  DisplayObjectContainer::render(ctx, localMatrix(), ColorTransform{});
  BitmapData::ChangedBoxes over;
  const bool overKnown = target.takeChanges(start, over);
  lastView_ = {&target, target.version(), &data, data.version(), dx, dy, over};
  written_.after = target.version();
  if (whole || !overKnown) return;
  // The array has room for three sets: the bitmap's changes, the boxes drawn over it last time and
  // those drawn now.
  for (int i = 0; i < over.count; ++i) written_.box[renewed++] = over.box[i];
  written_.count = renewed;
}

DisplayObject* Stage::hitTarget(double x, double y) const {
  Point p = localMatrix().inverted().apply(x, y);
  return findTarget(*this, p.x, p.y);
}

bool Stage::wantsHandCursor() const {
  for (DisplayObject* o = over_.lock().get(); o; o = o->parent()) {
    auto* mc = dynamic_cast<MovieClip*>(o);
    // A button that declines the hand cursor does not end the climb; one further up may still ask
    // for it.
    if (mc && mc->buttonMode() && mc->useHandCursor()) return true;
  }
  return false;
}

bool Stage::pointerRefersTo(const DisplayObject* o) const {
  return over_.lock().get() == o || pressed_.lock().get() == o;
}

void Stage::pointerEvent(EventType type, DisplayObject* target) {
  // The position comes from px_ and py_, so pointerAt must have run for this input. A null target
  // sends the event to the stage itself.
  Event e{type};
  e.bubbles = true;
  e.stageX = px_;
  e.stageY = py_;
  (target ? target : this)->dispatchEvent(e);
}

void Stage::showButtonLook(DisplayObject* inside, const char* label) {
  MovieClip* b = autoButtonOf(inside);
  // Leaving early matters because a goto to the current frame would run its scripts again.
  if (!b || b->currentFrameLabel() == label) return;
  // The frame's scripts may drop the button from the tree, so it is held until the goto returns.
  auto keep = b->weak_from_this().lock();
  b->gotoAndStop(label);
}

void Stage::updateOver(DisplayObject* target) {
  auto old = over_.lock();
  if (old.get() == target) return;
  auto now = target ? target->weak_from_this().lock() : nullptr;
  // Stored before any look changes or event goes out, so scripts and handlers that ask already see
  // the new target.
  over_ = now;
  MovieClip* oldButton = autoButtonOf(old.get());
  MovieClip* newButton = autoButtonOf(target);
  // Moving between two parts of one button still sends out and over, but leaves its look alone.
  if (oldButton != newButton) {
    auto held = pressed_.lock();
    if (oldButton) showButtonLook(oldButton, "_up");
    // A button pressed, left and entered again while held shows "_down"; any other button entered
    // meanwhile shows "_over".
    if (newButton) showButtonLook(newButton, held && autoButtonOf(held.get()) == newButton ? "_down" : "_over");
  }
  if (old) pointerEvent(EventType::MouseOut, old.get());
  if (now) pointerEvent(EventType::MouseOver, now.get());
}

std::shared_ptr<DisplayObject> Stage::pointerAt(double x, double y, DisplayObject*& target) {
  px_ = x;
  py_ = y;
  target = hitTarget(x, y);
  // Taken before updateOver, whose scripts and handlers may remove the target.
  auto keep = target ? target->weak_from_this().lock() : nullptr;
  updateOver(target);
  return keep;
}

void Stage::pointerMove(double x, double y) {
  World::Enter in(world());
  DisplayObject* t = nullptr;
  auto keep = pointerAt(x, y, t);
  pointerEvent(EventType::MouseMove, t);
}

void Stage::pointerDown(double x, double y) {
  World::Enter in(world());
  DisplayObject* t = nullptr;
  auto keep = pointerAt(x, y, t);
  pressed_ = keep;
  // Tells a press on the bare stage from a pressed object that has since been destroyed, as
  // pressed_ is empty in both cases.
  pressedStage_ = !t;
  showButtonLook(t, "_down");
  pointerEvent(EventType::MouseDown, t);
}

void Stage::pointerUp(double x, double y) {
  World::Enter in(world());
  DisplayObject* t = nullptr;
  auto keep = pointerAt(x, y, t);
  showButtonLook(t, "_over");
  pointerEvent(EventType::MouseUp, t);
  // Click goes to the deepest object holding both where the pointer went down and where it came up.
  auto down = pressed_.lock();
  bool downOnStage = pressedStage_;
  pressed_.reset();
  pressedStage_ = false;
  // Without a press, or when the pressed object is gone, there is no click.
  if (!down && !downOnStage) return;
  DisplayObject* up = t ? t : this;
  DisplayObject* from = down ? down.get() : this;
  // Pressing a button's label and releasing on its background climbs from the label to the button,
  // the first object holding both, and clicks that. If the pressed object has left the tree, the
  // climb may end without a click.
  for (DisplayObject* a = from; a; a = a->parent()) {
    bool holdsUp = a == up;
    if (!holdsUp)
      if (auto* c = dynamic_cast<DisplayObjectContainer*>(a)) holdsUp = c->contains(up);
    if (holdsUp) {
      pointerEvent(EventType::Click, a);
      return;
    }
  }
}

void Stage::keyDown(uint32_t code) {
  World::Enter in(world());
  Event e{EventType::KeyDown};
  e.keyCode = code;
  dispatchEvent(e);
}

void Stage::keyUp(uint32_t code) {
  World::Enter in(world());
  Event e{EventType::KeyUp};
  e.keyCode = code;
  dispatchEvent(e);
}

void Stage::setActive(bool active) {
  World::Enter in(world());
  if (active == active_) return;
  active_ = active;
  Event e{active ? EventType::Activate : EventType::Deactivate};
  dispatchEvent(e);
}

void Stage::setGamepad(bool connected) {
  World::Enter in(world());
  if (connected == gamepad_) return;
  gamepad_ = connected;
  if (connected) hands_ = Hands::Pad;
  else if (hands_ == Hands::Pad) hands_ = Hands::Keys;
  Event e{EventType::GamepadChange};
  dispatchEvent(e);
}

void Stage::setHands(Hands hands) {
  World::Enter in(world());
  if (hands == hands_) return;
  hands_ = hands;
  Event e{EventType::GamepadChange};
  dispatchEvent(e);
}

}  // namespace rt
