/*
 * Turns a host's frame into game ticks and at most one picture: the pacer says how many ticks are
 * owed, tick() wraps each in the hooks, and a failed tick ends the frame before anything is drawn.
 */
#include "platform/Player.h"

#include <algorithm>

#include "platform/display/Density.h"

namespace rt {

bool Player::tick(double clockMs, std::string* error) {
  if (beforeTick) beforeTick();
  if (!game_.runTick(clockMs, error)) return false;
  if (afterTick) afterTick();
  return true;
}

int Player::densityFor(int pixelW, int pixelH) const {
  return setup_.density ? setup_.density : density::choose(pixelW, pixelH, setup_.maxDensity);
}

bool Player::step(std::string* error) { return tick(game_.clockMs() + TICK_MS, error); }

Player::Frame Player::frame(double nowMs) {
  Frame f;
  const int owed = pacer_.due(nowMs);
  // Ticks cut here are dropped, not postponed, because due() has already moved the schedule: with
  // 3 owed, the first frame runs 1.
  const int due = setup_.firstPictureFirstTick && !shown_ ? std::min(1, owed) : owed;
  while (f.ticks < due && !limitReached()) {
    if (!tick(setup_.simulatedClock ? game_.clockMs() + TICK_MS : nowMs, &f.error)) {
      f.ended = f.failed = true;
      return f;
    }
    ++f.ticks;
  }
  if (f.ticks > 0) {
    if (beforePresent) beforePresent();
    const double ticked = setup_.now();
    game_.present();
    f.presented = shown_ = true;
    f.tickMs = ticked - nowMs;
    f.presentMs = setup_.now() - ticked;
  } else if (!setup_.simulatedClock) {
    game_.idle(nowMs);
  }
  f.ended = limitReached();
  return f;
}

}  // namespace rt
