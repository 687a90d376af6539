#include "platform/services/WebRequest.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/World.h"

namespace rt {

namespace {

struct Finished {
  WebRequest::Callback cb;
  WebResponse res;
};

}  // namespace

// One world's requests. Answers may come from a host's worker thread; callbacks only ever run on
// the main thread.
struct WebRequestQueue {
  std::mutex mu;
  std::condition_variable idle;
  std::deque<Finished> done;
  size_t inFlight = 0;
};

WebRequestQueue& World::requests() {
  if (!requests_) requests_ = std::make_shared<WebRequestQueue>();
  return *requests_;
}

namespace {

using Queue = WebRequestQueue;

void finish(Queue& q, Finished f) {
  std::lock_guard<std::mutex> lock(q.mu);
  q.done.push_back(std::move(f));
  if (q.inFlight > 0) --q.inFlight;
  if (q.inFlight == 0) q.idle.notify_all();
}

bool schemeAllowed(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

void WebRequest::get(const std::string& url, const Options& opt, Callback cb) {
  World& w = World::current();
  Queue& q = w.requests();
  {
    std::lock_guard<std::mutex> lock(q.mu);
    ++q.inFlight;
  }
  auto failNow = [&](const char* why) {
    WebResponse r;
    r.error = why;
    finish(q, {std::move(cb), std::move(r)});
  };
  if (url.empty()) return failNow("no address");
  if (opt.timeoutMs <= 0) return failNow("no time allowed");
  if (!schemeAllowed(url)) return failNow("only http and https addresses are fetched");
  // The callback is held by the answer: whichever thread answers, only deliverCompleted runs it.
  // The answer goes to the world that asked, kept for it even if it is gone by then.
  auto held = std::make_shared<Callback>(std::move(cb));
  host().fetch(url, opt, [held, to = w.requests_](WebResponse r) { finish(*to, {std::move(*held), std::move(r)}); });
}

void World::deliverWebRequests() {
  Enter in(*this);
  WebRequest::deliverCompleted();
}

void WebRequest::deliverCompleted() {
  Queue& q = World::current().requests();
  size_t n;
  {
    std::lock_guard<std::mutex> lock(q.mu);
    n = q.done.size();
  }
  // Only those finished by now; a callback may issue new requests.
  for (size_t i = 0; i < n; ++i) {
    Finished f;
    {
      std::lock_guard<std::mutex> lock(q.mu);
      if (q.done.empty()) return;
      f = std::move(q.done.front());
      q.done.pop_front();
    }
    if (f.cb) f.cb(f.res);
  }
}

bool WebRequest::waitIdle(long timeoutMs) {
  Queue& q = World::current().requests();
  std::unique_lock<std::mutex> lock(q.mu);
  return q.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return q.inFlight == 0; });
}

size_t WebRequest::inFlight() {
  std::lock_guard<std::mutex> lock(World::current().requests().mu);
  return World::current().requests().inFlight;
}

}  // namespace rt
