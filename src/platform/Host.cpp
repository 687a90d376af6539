#include "platform/Host.h"

#include <algorithm>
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
    // Counted in microseconds and then divided, so fractions of a millisecond survive: 1500
    // microseconds give 1.5.
    return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
  }
  void fetch(const std::string&, const FetchOptions&, std::function<void(WebResponse)> done) override {
    WebResponse r;
    r.error = "no host to fetch with";
    // Answers before fetch returns, so a caller must be ready for its callback during the call
    // itself.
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
  std::unique_ptr<AssetStream> openAsset(const std::string&, std::string* error, AssetFault* fault) override {
    if (error) *error = "no host to read art with";
    if (fault) *fault = AssetFault::Unreadable;
    return nullptr;
  }
  ReadResult listAssets(const std::string&, std::vector<std::string>&, std::string* error) override {
    if (error) *error = "no host to read art with";
    return ReadResult::Failed;
  }
  void present(const BitmapData&) override {}
  void setHandCursor(bool) override {}
};

NoHost noHost;
// Not owned: whoever sets a host keeps it alive until another, or null, takes its place.
Host* current = nullptr;

}  // namespace

namespace {

template <class Bytes>
Host::ReadResult readAllInto(AssetStream& in, Bytes& out, size_t maxBytes) {
  // Bytes already in out stay in front, and the cap counts only what is added after them.
  const size_t start = out.size();
  const uint64_t said = in.size();
  if (said > maxBytes) return Host::ReadResult::TooLarge;
  out.reserve(start + size_t(said));
  uint8_t buf[65536];
  for (;;) {
    // One byte past the cap is asked for, which tells a full asset from an oversized one. With a
    // cap of 10, the first read asks for 11: getting 10 is fine, getting 11 is TooLarge.
    const size_t room = maxBytes + 1 - (out.size() - start);
    const long n = in.read(buf, std::min(sizeof buf, room));
    // The pieces read before a failure stay in out.
    if (n < 0) return Host::ReadResult::Failed;
    if (n == 0) return Host::ReadResult::Ok;
    out.insert(out.end(), buf, buf + n);
    if (out.size() - start > maxBytes) {
      out.resize(start);
      out.shrink_to_fit();
      return Host::ReadResult::TooLarge;
    }
  }
}

}  // namespace

Host::ReadResult readAllOf(AssetStream& in, std::vector<uint8_t>& out, size_t maxBytes) {
  return readAllInto(in, out, maxBytes);
}

Host::ReadResult readAllOf(AssetStream& in, std::string& out, size_t maxBytes) {
  return readAllInto(in, out, maxBytes);
}

Host& host() { return current ? *current : noHost; }

void setHost(Host* h) { current = h; }

}  // namespace rt
