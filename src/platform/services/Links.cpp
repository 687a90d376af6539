#include "platform/services/Links.h"

#include "platform/Host.h"
#include "platform/World.h"

namespace rt {

void Links::setOpener(Opener fn) { World::current().linkOpener_ = std::move(fn); }

bool Links::open(const std::string& url) {
  World& w = World::current();
  w.linksOpened_.push_back(url);
  if (url.empty()) return false;
  // A failure to open is the caller's to ignore; it must never take the game down.
  try {
    return w.linkOpener_ ? w.linkOpener_(url) : host().openLink(url);
  } catch (...) {
    return false;
  }
}

const std::vector<std::string>& Links::opened() { return World::current().linksOpened_; }

void Links::reset() {
  World& w = World::current();
  w.linkOpener_ = nullptr;
  w.linksOpened_.clear();
}

}  // namespace rt
