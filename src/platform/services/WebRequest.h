#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace rt {

// Asynchronous GET through the host (Host::fetch): only http and https addresses go out. Answers
// wait in the asking world's queue (rt::World) until the host delivers them on the main thread
// between ticks; the calls below act on the current world's.
class WebRequest {
 public:
  using Options = FetchOptions;
  using Callback = std::function<void(const WebResponse&)>;
  static void get(const std::string& url, const Options& opt, Callback cb);
  // Runs the callbacks of finished requests, in order of finishing. Host calls it between ticks.
  static void deliverCompleted();
  // Waits (up to timeoutMs) until no request is in flight; for tests and orderly exit on hosts
  // whose transfers run on other threads.
  static bool waitIdle(long timeoutMs);
  static size_t inFlight();
};

}  // namespace rt
