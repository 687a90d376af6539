#pragma once
#include <functional>
#include <string>
#include <vector>

namespace rt {

// Opens an address with the system (browser, store, mail); never through a shell. The opener and
// the record are the current world's (rt::World).
class Links {
 public:
  using Opener = std::function<bool(const std::string& url)>;
  // Replaces the host's way of opening (Host::openLink), for tests; null puts it back.
  static void setOpener(Opener fn);
  // False when the address is empty or the system could not open it. Every call is recorded.
  static bool open(const std::string& url);
  static const std::vector<std::string>& opened();
  static void reset();
};

}  // namespace rt
