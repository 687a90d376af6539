#include "general/Transitioner.h"

void Transitioner::constructed() {
  // A request that came after the mid-point starts its own transition as soon as this one rests,
  // so a player's press is never lost.
  addFrameScript(REST_FRAME, [this] {
    if (frameLabel.empty() && !transEndFunction) stop();
    else play();
  });
  addFrameScript(MID_FRAME, [this] { transEnd(); });
}

void Transitioner::goTo(const std::string& label, std::function<void()> action) {
  frameLabel = label;
  transEndFunction = std::move(action);
  play();
}

void Transitioner::transEnd() {
  // Take the request out first: the action or the new screen's entry may ask for the next one.
  auto fn = std::move(transEndFunction);
  transEndFunction = nullptr;
  std::string label = std::move(frameLabel);
  frameLabel.clear();
  if (fn) fn();
  if (auto root = theRoot.lock(); root && !label.empty()) root->gotoAndStop(label);
}
