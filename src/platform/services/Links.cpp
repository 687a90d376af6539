#include "platform/services/Links.h"

#include "platform/Host.h"

namespace rt {

namespace {
Links::Opener& opener() {
  static Links::Opener fn;
  return fn;
}
std::vector<std::string>& log() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

void Links::setOpener(Opener fn) { opener() = std::move(fn); }

bool Links::open(const std::string& url) {
  log().push_back(url);
  if (url.empty()) return false;
  // A failure to open is the caller's to ignore; it must never take the game down.
  try {
    return opener() ? opener()(url) : host().openLink(url);
  } catch (...) {
    return false;
  }
}

const std::vector<std::string>& Links::opened() { return log(); }

void Links::reset() {
  opener() = nullptr;
  log().clear();
}

}  // namespace rt
