/*
 * Moves a highlight over the buttons that can be pressed at the moment and clicks the highlighted
 * one, so menus work from keys or a pad. attach() hooks the stage's key and pointer events and
 * adds the frame clip, whose EnterFrame event drives follow(). Both onKey() and follow() build the
 * list of candidates afresh from whatever is on top, then match it against the weakly held
 * focused_. place() turns that state into a drawn, hidden or raised frame. Keys bring the
 * highlight up, pointer movement or a press puts it away, and detach() undoes attach().
 */
#include "buttons/FocusRing.h"

#include <algorithm>
#include <cmath>

#include "buttons/SimpleButton.h"
#include "game/Controller.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "panels/GamePanel.h"
#include "game/Main.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "progress/ShopItemButton.h"
#include "screens/RootClip.h"

namespace {

using rt::DisplayObject;
using DisplayPtr = std::shared_ptr<DisplayObject>;

// The highlight's look: the game's gold between two rims of its deep navy, clear of the button.
constexpr uint32_t RIM = 0xFF10214A, GOLD = 0xFFFFD23C;
// In stage units: the frame starts 2 clear of the button and is 1 + 3 + 1 = 5 thick, so it reaches
// 7 beyond each side.
constexpr double GAP = 2, RIM_W = 1, GOLD_W = 3;

// One hidden or fully transparent ancestor rules the object out, as does an ancestor with
// mouseChildren off. The object's own mouseChildren is not looked at; its own mouseEnabled decides
// at the end.
bool onStageAndShown(const DisplayObject& o) {
  if (!o.stage()) return false;
  for (const DisplayObject* p = &o; p; p = p->parent()) {
    if (!p->visible() || p->alpha() <= 0) return false;
    if (p != &o) {
      if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(p); c && !c->mouseChildren()) return false;
    }
  }
  return o.mouseEnabled();
}

bool pressable(const DisplayObject& o) {
  auto* clip = dynamic_cast<const rt::MovieClip*>(&o);
  if (!clip || !clip->buttonMode()) return false;
  // A locked SimpleButton may still be in button mode, so it is ruled out separately.
  if (auto* b = dynamic_cast<const SimpleButton*>(&o); b && !b->unlocked) return false;
  return onStageAndShown(o);
}

// Where the pointer would press the button: its hit box when it has one.
DisplayObject* pointerTarget(DisplayObject& button) {
  if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(&button))
    if (auto hit = c->getChildByName("hitbox")) return hit.get();
  return &button;
}

// Measured on the hit box, so the frame, the ordering and the arrow moves all go by the area that
// takes the press, not by the artwork.
rt::Rect boundsOf(DisplayObject& o) { return pointerTarget(o)->getBounds(nullptr); }

// Partly visible is enough, but touching an edge is not: x = -10 with width 10 gives right() = 0
// and is out.
bool inView(const rt::Rect& r) {
  return r.width > 0 && r.height > 0 && r.right() > 0 && r.bottom() > 0 && r.x < rt::Stage::WIDTH &&
         r.y < rt::Stage::HEIGHT;
}

void collect(const DisplayPtr& o, const std::vector<const DisplayObject*>& skip, std::vector<DisplayPtr>& out) {
  if (!o->visible()) return;
  for (const DisplayObject* s : skip)
    if (o.get() == s) return;
  if (pressable(*o)) {
    // A button outside the view is dropped, and its children are still not searched.
    if (inView(boundsOf(*o))) out.push_back(o);
    return;  // a button's own parts are not buttons of their own
  }
  if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(o.get())) {
    if (!c->mouseChildren()) return;
    for (const DisplayPtr& ch : c->children()) collect(ch, skip, out);
  }
}

// Rows top to bottom (centres within a row's reach count as one row), each left to right.
void readingOrder(std::vector<DisplayPtr>& v) {
  // Bounds are measured once per button here, so the sorts compare stored numbers.
  struct Item {
    DisplayPtr o;
    double cx, cy, h;
  };
  std::vector<Item> items;
  for (auto& o : v) {
    const rt::Rect r = boundsOf(*o);
    items.push_back({o, r.x + r.width / 2, r.y + r.height / 2, r.height});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.cy < b.cy; });
  std::vector<Item> out;
  size_t rowStart = 0;
  for (size_t i = 0; i <= items.size(); ++i) {
    // The extra pass at i == items.size() closes the last row. Each centre is compared with the
    // row's first item, not its neighbour, so a slowly descending staircase cannot chain into one
    // row. With heights 40 and 20 the limit is 20 / 2 = 10: centres 100 and 108 share a row, 100
    // and 112 do not.
    const bool newRow = i == items.size() ||
                        (i > rowStart && items[i].cy - items[rowStart].cy > std::min(items[rowStart].h, items[i].h) / 2);
    if (!newRow) continue;
    std::stable_sort(items.begin() + long(rowStart), items.begin() + long(i),
                     [](const Item& a, const Item& b) { return a.cx < b.cx; });
    rowStart = i;
  }
  v.clear();
  for (auto& it : items) v.push_back(it.o);
}

std::shared_ptr<rt::MovieClip> rootChild(const GameParts& p, const char* name) {
  const rt::MovieClipPtr& root = p.controller->root;
  return root ? root->child<rt::MovieClip>(name) : nullptr;
}

// Gives the buttons the player could press now, in reading order. The list is empty without a root
// on a stage, during a transition, while a panel moves and during the run itself; callers must
// handle that.
std::vector<DisplayPtr> currentCandidates(const GameParts& p) {
  std::vector<DisplayPtr> out;
  const auto& root = p.controller->root;
  if (!root || !root->stage()) return out;
  if (auto t = p.controller->transition(); t && t->isPlaying()) return out;
  std::vector<const DisplayObject*> skip;
  switch (p.rootClip->top()) {
    case RootClip::Top::Nothing:
    case RootClip::Top::PanelMoving: return out;
    case RootClip::Top::RatingPrompt:
      if (auto pop = rootChild(p, "ratingPop")) collect(pop, skip, out);
      break;
    case RootClip::Top::ShopDialog:
      if (auto dialog = p.rootClip->shopDialog()) collect(dialog, skip, out);
      break;
    case RootClip::Top::PanelHelp:
    case RootClip::Top::PanelMissions:
    case RootClip::Top::PanelPaused:
      if (Main* game = p.main)
        if (auto panel = game->inGamePanel.lock()) collect(panel, skip, out);
      // The switches stay in reach over the panel.
      for (const char* s : {"soundButton", "musicButton"})
        if (auto b = root->getChildByName(s); b && pressable(*b)) out.push_back(b);
      break;
    case RootClip::Top::Screen: {
      if (root->currentLabel() == "theGame") return out;  // the run's keys are the run's
      for (const char* s : {"ratingPop", "inGamePanel", "missionPop", "transition"})
        if (auto o = root->getChildByName(s)) skip.push_back(o.get());
      if (auto dialog = p.rootClip->shopDialog()) skip.push_back(dialog.get());
      collect(root, skip, out);
      break;
    }
  }
  // Tab steps through the list in this order, and firstOf() falls back on its first entry.
  readingOrder(out);
  return out;
}

// The first place of the highlight: the screen's main button when it has one (in the shop the
// first tile that takes a press).
DisplayPtr firstOf(const std::vector<DisplayPtr>& c) {
  for (auto& o : c)
    if (dynamic_cast<ShopItemButton*>(o.get())) return o;
  for (const char* name : {"playButton", "playAgain", "resumeButton", "buyitem", "back", "closerate"})
    for (auto& o : c)
      if (o->name() == name) return o;
  // The list must not be empty; follow() and onKey() both return before this call when it is.
  return c.front();
}

// The nearest button in the direction (dx, dy), by distance along it plus twice the distance
// across it; null when nothing lies that way.
DisplayPtr toward(const std::vector<DisplayPtr>& c, const DisplayPtr& from, int dx, int dy) {
  const rt::Rect a = boundsOf(*from);
  const double ax = a.x + a.width / 2, ay = a.y + a.height / 2;
  DisplayPtr best;
  double bestScore = 0;
  for (auto& o : c) {
    if (o == from) continue;
    const rt::Rect b = boundsOf(*o);
    const double ox = b.x + b.width / 2 - ax, oy = b.y + b.height / 2 - ay;
    // For a unit direction these are the dot product and the size of the cross product. Going
    // right from (100, 100), a button at (160, 110) has along 60, across 10 and score 80; one at
    // (140, 140) has 40, 40 and 120, so the first wins although it is further right.
    const double along = ox * dx + oy * dy, across = std::fabs(ox * dy - oy * dx);
    // Drops what lies behind or practically level, such as the neighbours in the same row when
    // moving up or down.
    if (along <= 1) continue;
    const double score = along + 2 * across;
    if (!best || score < bestScore) {
      best = o;
      bestScore = score;
    }
  }
  return best;
}

void addBar(rt::MovieClip& f, double x, double y, double w, double h, uint32_t c) {
  auto s = rt::Shape::filledRect({x, y, w, h}, c);
  s->setMouseEnabled(false);
  f.addChild(s);
}

// The frame around r: a rim, the gold, a rim, all clear of the button by GAP.
void drawFrame(rt::MovieClip& f, const rt::Rect& r) {
  f.removeChildren();
  // Kept whole inside the view: a button at its edge gets its frame drawn just inside.
  constexpr double WIDTH = RIM_W + GOLD_W + RIM_W;
  // x0, y0, x1 and y1 are the inner edge of the frame. A button at x = 100 gives x0 = 98; one at x
  // = 0 would give -2 and is held at 5, which leaves the outer rim at 0 to 1.
  const double x0 = std::max(WIDTH, std::floor(r.x) - GAP), y0 = std::max(WIDTH, std::floor(r.y) - GAP);
  const double x1 = std::min(rt::Stage::WIDTH - WIDTH, std::ceil(r.right()) + GAP);
  const double y1 = std::min(rt::Stage::HEIGHT - WIDTH, std::ceil(r.bottom()) + GAP);
  double inset = 0;
  for (auto [w, c] : {std::pair{RIM_W, RIM}, std::pair{GOLD_W, GOLD}, std::pair{RIM_W, RIM}}) {
    // Each ring lies outside the one before. With x0 = 98 the left bars cover 97 to 98, then 94 to
    // 97, then 93 to 94.
    const double lx = x0 - inset - w, ty = y0 - inset - w, rx = x1 + inset, by = y1 + inset;
    const double fullW = rx + w - lx;
    addBar(f, lx, ty, fullW, w, c);                   // top
    addBar(f, lx, by, fullW, w, c);                   // bottom
    // The side bars run between the top and bottom bars, so the corners are painted once.
    addBar(f, lx, ty + w, w, by - ty - w, c);         // left
    addBar(f, rx, ty + w, w, by - ty - w, c);         // right
    inset += w;
  }
}

}  // namespace

void FocusRing::place() {
  if (!frame_) return;
  auto f = focused_.lock();
  if (!showing_ || !f) {
    frame_->setVisible(false);
    return;
  }
  const rt::Rect r = boundsOf(*f);
  // place() runs every tick while the highlight shows, so the bars are rebuilt only when the
  // button has moved or changed size.
  if (r.x != drawnAround_.x || r.y != drawnAround_.y || r.width != drawnAround_.width ||
      r.height != drawnAround_.height) {
    drawFrame(*frame_, r);
    drawnAround_ = r;
  }
  frame_->setVisible(true);
  // Always above the view's content.
  if (auto* p = frame_->parent()) p->setChildIndex(frame_.get(), p->numChildren() - 1);
}

namespace {

// Sends a click at the centre of the hit box. It bubbles, so a listener on the button hears it
// even when the target is its hitbox child.
void press(DisplayObject& button) {
  DisplayObject* target = pointerTarget(button);
  const rt::Rect r = target->getBounds(nullptr);
  rt::Event e{rt::EventType::Click};
  e.bubbles = true;
  e.stageX = r.x + r.width / 2;
  e.stageY = r.y + r.height / 2;
  // Holds the button through the dispatch, since a handler may remove it from the display.
  auto keep = button.weak_from_this().lock();
  target->dispatchEvent(e);
}

}  // namespace

// Each tick while the highlight shows: it follows what is on top (a dialog that opened or closed,
// a new screen) and the button it is on.
void FocusRing::follow() {
  if (!showing_) return;
  auto c = currentCandidates(parts_);
  auto f = focused_.lock();
  // Only the frame is hidden; showing_ and focused_ stay, so after a transition the highlight
  // comes back on the same button if it is still a candidate.
  if (c.empty()) {
    frame_->setVisible(false);
    return;
  }
  if (!f || std::find(c.begin(), c.end(), f) == c.end()) focused_ = firstOf(c);
  place();
}

void FocusRing::onKey(rt::Event& e) {
  // Cleared for every key, so taken_ points at an event only when that latest key was used by the
  // highlight.
  taken_ = nullptr;
  using K = rt::KeyCode;
  const uint32_t code = e.keyCode;
  const bool move = code == K::LEFT || code == K::RIGHT || code == K::UP || code == K::DOWN || code == K::TAB;
  const bool enter = code == K::ENTER || code == K::NUMPAD_ENTER || (code == K::PAD_A && showing_);
  if (!move && !enter) return;
  auto c = currentCandidates(parts_);
  // With nothing to press, the key is left untaken.
  if (c.empty()) return;
  taken_ = &e;
  auto f = focused_.lock();
  const bool known = f && std::find(c.begin(), c.end(), f) != c.end();
  if (!showing_ || !known) {
    // The first key shows where the highlight is; the next one moves or presses.
    showing_ = true;
    focused_ = firstOf(c);
    place();
    return;
  }
  if (enter) {
    press(*f);
    // The handler may have moved the button or detached the ring; place() copes with a missing
    // frame. If something else is now on top, follow() picks the new button on its next tick.
    place();
    return;
  }
  DisplayPtr next;
  if (code == K::TAB) {
    const long i = std::find(c.begin(), c.end(), f) - c.begin();
    const long n = long(c.size());
    // Adding n - 1 steps back without going negative: with n = 5, Shift+Tab from 0 gives 4, and
    // Tab from 4 gives 0.
    next = c[size_t((i + (parts_.key->isDown(K::SHIFT) ? n - 1 : 1)) % n)];
  } else {
    next = toward(c, f, code == K::LEFT ? -1 : code == K::RIGHT ? 1 : 0, code == K::UP ? -1 : code == K::DOWN ? 1 : 0);
  }
  // An arrow with no button in its direction leaves the highlight where it is.
  if (next) focused_ = next;
  place();
}

// focused_ is kept, but the next key starts again from firstOf() because showing_ is false.
void FocusRing::onPointer() {
  if (!showing_) return;
  showing_ = false;
  place();
}

void FocusRing::attach(rt::Stage& stage) {
  if (stage_.lock().get() == &stage) return;
  detach();
  stage_ = stage.weak_from_this();
  // The listeners capture this, so detach() must run before the ring is destroyed while the stage
  // can still send events.
  keyId_ = stage.addEventListener(rt::EventType::KeyDown, [this](rt::Event& e) { onKey(e); });
  moveId_ = stage.addEventListener(rt::EventType::MouseMove, [this](rt::Event&) { onPointer(); });
  downId_ = stage.addEventListener(rt::EventType::MouseDown, [this](rt::Event&) { onPointer(); });
  frame_ = std::make_shared<rt::MovieClip>();
  frame_->setName("focusHighlight");
  // The frame lies above everything, so it must let the pointer through to the buttons.
  frame_->setMouseEnabled(false);
  frame_->setMouseChildren(false);
  frame_->setVisible(false);
  stage.addChild(frame_);
  frameId_ = frame_->addEventListener(rt::EventType::EnterFrame, [this](rt::Event&) { follow(); });
}

// Also works with nothing attached, as on the first attach(), and when the stage has already gone.
void FocusRing::detach() {
  if (auto st = stage_.lock()) {
    st->removeEventListener(keyId_);
    st->removeEventListener(moveId_);
    st->removeEventListener(downId_);
    if (frame_) static_cast<rt::Stage*>(st.get())->removeChild(frame_.get());
  }
  if (frame_) frame_->removeEventListener(frameId_);
  stage_.reset();
  keyId_ = moveId_ = downId_ = frameId_ = 0;
  showing_ = false;
  focused_.reset();
  frame_.reset();
  taken_ = nullptr;
  // No measured button has a negative size, so the next place() is sure to draw into the new,
  // empty frame.
  drawnAround_ = rt::Rect{0, 0, -1, -1};
}

// False while follow() has the frame hidden for lack of candidates, even though showing_ is still
// set.
bool FocusRing::showing() const { return showing_ && frame_ && frame_->visible(); }

std::shared_ptr<rt::DisplayObject> FocusRing::focused() const { return showing() ? focused_.lock() : nullptr; }

std::vector<std::shared_ptr<rt::DisplayObject>> FocusRing::candidates() const { return currentCandidates(parts_); }

std::shared_ptr<rt::DisplayObject> FocusRing::frame() const { return frame_; }
