#pragma once
#include <functional>
#include <string>
#include <vector>

namespace rt {

// Page-view reporting. A no-op unless the game set both a tracking id and an endpoint; reports go
// out as web requests and their answers are ignored.
class Analytics {
 public:
  static Analytics& client();  // the current world's client (rt::World)
  void setTrackingId(const std::string& id);
  const std::string& trackingId() const { return id_; }
  void setEndpoint(const std::string& url);
  void trackPageView(const std::string& name);
  // Every view its world reported (tests, --events-out).
  const std::vector<std::string>& views() const { return views_; }
  void setObserver(std::function<void(const std::string&)> fn) { observer_ = std::move(fn); }
  static void reset();

 private:
  std::string id_;
  std::string endpoint_;
  std::vector<std::string> views_;
  std::function<void(const std::string&)> observer_;
};

}  // namespace rt
