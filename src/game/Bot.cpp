/*
 * Plays the game by sending key and pointer input. Before a tick, beforeTick reads the root's
 * label and passes control to the handler for that screen; in a run, targetDepth picks a depth and
 * onGame turns it into held keys. The tick count since the last change of screen spaces out the
 * presses, so one that had no effect is tried again. Keys go through holdKey, which remembers what
 * is down.
 */
#include "game/Bot.h"

#include <algorithm>
#include <cmath>

#include "game/Controller.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "panels/GamePanel.h"
#include "platform/display/DisplayObjectContainer.h"
#include "render/BGRenderer.h"
#include "run/DrubbleMain.h"
#include "run/GameSection.h"
#include "facts/RunConstants.h"
#include "run/SectionKinds.h"
#include "run/YourPlib.h"

namespace game {

namespace {

// What the bot steers by, from the kind's descriptor.
const SectionKind::Steer& steerOf(const GameSection& s) {
  // A kind with no descriptor counts as a hazard, since take is false. It is static because the
  // function returns a reference to it.
  static constexpr SectionKind::Steer unknown{0, 0, 60, false, false};
  const SectionKind* kind = findSectionKind(s.sectionType);
  return kind ? kind->steer : unknown;
}

}  // namespace

bool Bot::transitionResting() const {
  auto t = parts_.controller->transition();
  // Having no transition counts as resting, so the bot isn't held up by it.
  return !t || !t->isPlaying();
}

// Walks the path one name at a time: for "ratingPop/closerate" the slash is at 9, so it finds
// ratingPop, then looks for closerate from 10 on. A missing step, or an object off the stage or
// hidden, gives false and sends nothing.
bool Bot::press(const char* path) {
  if (!parts_.controller->root) return false;
  std::shared_ptr<rt::DisplayObject> at = parts_.controller->root;
  std::string p = path;
  size_t start = 0;
  while (at) {
    size_t slash = p.find('/', start);
    auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(at);
    at = c ? c->getChildByName(p.substr(start, slash == std::string::npos ? std::string::npos : slash - start)) : nullptr;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (!at || !at->stage() || !at->visible()) return false;
  rt::Rect b = at->getBounds(nullptr);
  double x = b.x + b.width / 2, y = b.y + b.height / 2;
  // The move comes first so that the pointer is on the object before it goes down.
  send_(Input::PointerMove, 0, x, y);
  send_(Input::PointerDown, 0, x, y);
  send_(Input::PointerUp, 0, x, y);
  return true;
}

void Bot::holdKey(uint32_t code, bool down) {
  // Any code other than Space and Left is counted as Right, so call this with those three keys
  // alone.
  bool& held = code == Key::SPACE ? spaceHeld_ : code == Key::LEFT ? leftHeld_ : rightHeld_;
  if (held == down) return;
  held = down;
  send_(down ? Input::KeyDown : Input::KeyUp, code, 0, 0);
}

void Bot::beforeTick() {
  if (!parts_.controller->root) return;
  const std::string label = parts_.controller->root->currentLabel();
  // Keys held for the old screen are let go here, or they would carry over into the new one.
  if (label != lastLabel_) {
    lastLabel_ = label;
    screenTicks_ = 0;
    holdKey(Key::SPACE, false);
    holdKey(Key::LEFT, false);
    holdKey(Key::RIGHT, false);
  }
  ++screenTicks_;
  if (label == "menu") onMenu();
  else if (label == "complete") onResults();
  else if (label == "theGame") onGame();
  else if ((label == "shop" || label == "missions") && transitionResting() && screenTicks_ % 30 == 10) press("back");
}

void Bot::onMenu() {
  // Tries at ticks 5, 35, 65 and so on, leaving time for a press to take effect before the next.
  if (!transitionResting() || screenTicks_ % 30 != 5) return;
  if (dailySea) {
    press("todaysSeaButton");
    return;
  }
  // PlayButton acts on the key going down, so it can be released at once; the release also lets
  // the next try send a new press.
  holdKey(Key::SPACE, true);
  holdKey(Key::SPACE, false);
}

void Bot::onResults() {
  // Ticks 15, 45 and so on; a prompt closed on one try leaves playAgain for a later one.
  if (!transitionResting() || screenTicks_ % 30 != 15) return;
  // The rating prompt covers the screen on its own pages.
  if (auto pop = parts_.controller->root->child<rt::MovieClip>("ratingPop"); pop && pop->currentFrame() != 1) {
    press("ratingPop/closerate");
    return;
  }
  press("gameEndScreen/playAgain");
}

// Depth grows downwards. The aim starts near the fish's own depth, moves to the nearest coin, is
// lifted if there is a hazard on the seabed, and is then pushed off the hazards ahead, so avoiding
// them outranks coins.
double Bot::targetDepth(const DrubbleMain& g) {
  const YourPlib& p = *g.thePlib;
  const double depth = g.bgRenderer->waterDepth;
  // Just under the still water line.
  const double below = game::WATERLINE + 1;
  const double top = below + 40, bottom = depth - 60;
  // With the water line at 50 the upper limit is 201. std::clamp needs its limits in order, so the
  // water must be at least 351 deep.
  double target = std::clamp(p.wy, below + 150.0, depth - 150);
  double bestCoin = 1e9;
  bool floorHazard = false;
  for (auto& s : g.gameSections) {
    if (!s || !s->live) continue;
    const SectionKind::Steer& body = steerOf(*s);
    if (body.onSeabed) floorHazard = true;
    if (!body.take) continue;
    for (auto& it : s->sectionItems) {
      if (!it->live) continue;
      double dx = it->worldX + body.dx - p.wx;
      // Takes items from just behind the fish to 360 ahead and keeps the nearest.
      if (dx > -10 && dx < 360 && dx < bestCoin) {
        bestCoin = dx;
        target = it->worldY + body.dy;
      }
    }
  }
  if (floorHazard) target = std::min(target, depth - 170);
  // Now and then, with nothing in the way, leap: the fish climbs out, flies and splashes back in.
  bool clear = true;
  for (auto& s : g.gameSections)
    if (s && s->live && !steerOf(*s).take) clear = false;
  // True for 300 ticks out of 1200, first at 900 to 1199. The target is above the water, so it
  // must return before the final clamp.
  if (clear && (g.runTick / 300) % 4 == 3) return -200;
  // Move the aim off every hazard ahead, towards whichever side is nearer.
  for (int pass = 0; pass < 3; ++pass) {
    // Moving off one hazard can bring the aim into another, so the whole check is run three times.
    for (auto& s : g.gameSections) {
      if (!s || !s->live) continue;
      const SectionKind::Steer& body = steerOf(*s);
      if (body.take) continue;
      for (auto& it : s->sectionItems) {
        if (!it->live) continue;
        double hx = it->worldX + body.dx, hy = it->worldY + body.dy;
        double dx = hx - p.wx;
        if (dx < -body.radius || dx > 380) continue;
        if (std::abs(hy - target) >= body.radius) continue;
        // For a hazard at 400 with radius 60 the sides are 328 and 472; a fish at 420 is 92 from
        // the first and 52 from the second, so it goes below, if that side is within bottom. When
        // neither side fits, the aim stays.
        double above = hy - body.radius - 12, below = hy + body.radius + 12;
        bool aboveOk = above >= top, belowOk = below <= bottom;
        if (aboveOk && (!belowOk || std::abs(above - p.wy) <= std::abs(below - p.wy))) target = above;
        else if (belowOk) target = below;
      }
    }
  }
  return std::clamp(target, top, bottom);
}

void Bot::onGame() {
  if (run_ && run_->panelOpen) {
    holdKey(Key::SPACE, false);
    if (screenTicks_ % 20 == 0) press("inGamePanel/panelContent/resumeButton");
    return;
  }
  const DrubbleMain* g = run_;
  if (!g || !g->thePlib || !g->bgRenderer || g->thePlib->killed) {
    holdKey(Key::SPACE, false);
    holdKey(Key::LEFT, false);
    holdKey(Key::RIGHT, false);
    return;
  }
  const YourPlib& p = *g->thePlib;
  const double target = targetDepth(*g);
  // Aim the nose at the target depth a little ahead.
  const double desired = std::clamp((target - p.wy) * 0.5, -50.0, 50.0);
  // Positive angles point down. A target 60 deeper asks for 30, and one 200 deeper is capped at
  // 50.
  const double heading = p.heading();
  if (g->controlMethod == DrubbleMain::JEPACKCONTROLS) {
    // Held: the nose turns up; let go under water: it turns down. In the air nothing is held.
    holdKey(Key::SPACE, p.underWater && heading > desired);
  } else {
    // The margin of 3 stops the keys from flipping every tick: with 30 wanted, Right is held under
    // 27, Left over 33 and neither between.
    holdKey(Key::RIGHT, p.underWater && heading < desired - 3);
    holdKey(Key::LEFT, p.underWater && heading > desired + 3);
  }
}

}  // namespace game
