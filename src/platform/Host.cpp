#include "platform/Host.h"

#include <chrono>

namespace rt {

double Host::utcNowMs() {
  using namespace std::chrono;
  return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

namespace {

// Stands in until a host is set, so a runtime used without one fails plainly rather than crashing.
class NoHost final : public Host {
 public:
  double nowMs() override {
    using namespace std::chrono;
    return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
  }
  void fetch(const std::string&, const FetchOptions&, std::function<void(WebResponse)> done) override {
    WebResponse r;
    r.error = "no host to fetch with";
    done(std::move(r));
  }
  bool openLink(const std::string&) override { return false; }
  ReadResult readFile(const std::string&, std::string&, std::string* error, size_t) override {
    if (error) *error = "no host to read files with";
    return ReadResult::Failed;
  }
  bool writeFileAtomically(const std::string&, const std::string&, std::string* error) override {
    if (error) *error = "no host to write files with";
    return false;
  }
  std::string moveAside(const std::string&, const std::string&, int) override { return {}; }
  LockResult lockFolder(const std::string&, std::string* error) override {
    if (error) *error = "no host to hold folders with";
    return LockResult::Failed;
  }
  void present(const BitmapData&) override {}
  void setHandCursor(bool) override {}
};

NoHost noHost;
Host* current = nullptr;

}  // namespace

Host& host() { return current ? *current : noHost; }

void setHost(Host* h) { current = h; }

}  // namespace rt
