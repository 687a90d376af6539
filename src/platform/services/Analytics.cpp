/*
 * Keeps a per-world list of page views and, once configured, sends each new one as a GET request.
 * The client is created on first use and stored in the current world, so worlds don't share views
 * or settings.
 */
#include "platform/services/Analytics.h"

#include "platform/services/WebRequest.h"
#include "platform/World.h"

namespace rt {

namespace {

std::string urlEncode(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes above 127 from becoming negative indexes into hex: byte 0xC3
  // gives 12 and 3, so "%C3".
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

Analytics& Analytics::client() {
  World& w = World::current();
  if (!w.analytics_) w.analytics_ = std::make_shared<Analytics>();
  return *w.analytics_;
}

void Analytics::setTrackingId(const std::string& id) { id_ = id; }

void Analytics::setEndpoint(const std::string& url) { endpoint_ = url; }

void Analytics::trackPageView(const std::string& name) {
  // Recording and notifying come before the configuration check, so both work with no endpoint
  // set.
  views_.push_back(name);
  if (observer_) observer_(name);
  if (endpoint_.empty() || id_.empty()) return;
  // An endpoint that already has a query is extended with '&'.
  const char sep = endpoint_.find('?') == std::string::npos ? '?' : '&';
  WebRequest::Options opt;
  opt.timeoutMs = 5000;
  opt.maxBytes = 64 * 1024;
  WebRequest::get(endpoint_ + sep + "tid=" + urlEncode(id_) + "&page=" + urlEncode(name), opt,
                  [](const WebResponse&) {});
}

void Analytics::reset() {
  Analytics& a = client();
  a.id_.clear();
  a.endpoint_.clear();
  a.views_.clear();
  a.observer_ = nullptr;
}

}  // namespace rt
