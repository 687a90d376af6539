#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rt {

struct WebResponse {
  bool ok = false;          // transfer finished with a 2xx status within the limits
  long status = 0;          // HTTP status, 0 when none
  std::string error;        // why it failed
  std::vector<uint8_t> body;
};

// Asynchronous GET. On the desktop the transfer runs on a worker thread (libcurl); the completion
// is queued and delivered on the main thread between ticks by deliverCompleted().
class WebRequest {
 public:
  struct Options {
    long timeoutMs = 10000;
    size_t maxBytes = 1 << 20;
  };
  using Callback = std::function<void(const WebResponse&)>;
  static void get(const std::string& url, const Options& opt, Callback cb);
  // Runs the callbacks of finished requests, in order of finishing. Host calls it between ticks.
  static void deliverCompleted();
  // Waits (up to timeoutMs) until no request is in flight; for tests and orderly exit.
  static bool waitIdle(long timeoutMs);
  static size_t inFlight();
};

}  // namespace rt
