#pragma once
// A publisher's server on 127.0.0.1 for the house-ad tests: the list at its fixed path and one
// solid-coloured picture per list entry, so a test can tell which entry a slot shows.
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/PictureDecodeAsync.h"
#include "platform/services/TinyHttpServer.h"
#include "platform/services/WebRequest.h"
#include "promo/HouseAd.h"
#include "support/TestPaths.h"

namespace promotest {

// The colour of array entry k's picture (straight ARGB).
inline uint32_t entryColour(int k) {
  static const uint32_t c[] = {0xFF808080, 0xFFE02020, 0xFF20C040, 0xFF2040E0, 0xFFF0D020};
  return c[k];
}

// PNG bytes of a w x h picture: the left half `left`, the right half `right`.
inline std::string pngBytes(int w, int h, uint32_t left, uint32_t right) {
  rt::BitmapData b(w, h, true, left);
  b.fillRect({double(w / 2), 0, double(w - w / 2), double(h)}, right);
  testpaths::TempDir dir;
  std::string path = (dir.path() / "p.png").string();
  if (!b.savePng(path)) return {};
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string solidPng(int k, int w = 60, int h = 40) { return pngBytes(w, h, entryColour(k), entryColour(k)); }

inline std::string appId(int k) { return "com.example.app" + std::to_string(k); }

class PromoServer {
 public:
  using Reply = TinyHttpServer::Reply;

  PromoServer() {
    // Five entries; entry k points at /img/k.png and names app k.
    nlohmann::json slots = nlohmann::json::array();
    for (int k = 0; k < 5; ++k) slots.push_back({{"imgurl", url("/img/" + std::to_string(k) + ".png")}, {"adurl", appId(k)}});
    list = {{"slots", slots}};
    for (int k = 0; k < 5; ++k) set("/img/" + std::to_string(k) + ".png", TinyHttpServer::ok(solidPng(k)));
  }

  // Call after changing `list`, before the game asks for it.
  void publish(int delayMs = 0) { set(HouseAd::LISTPATH, TinyHttpServer::ok(list.dump(), delayMs)); }
  void set(const std::string& path, Reply r) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[path] = std::move(r);
  }
  static Reply notFound() { return {"HTTP/1.0 404 Not Found\r\nContent-Length: 0", ""}; }

  std::string base() const { return server_.url(""); }
  std::string url(const std::string& path) const { return server_.url(path); }
  std::vector<std::string> paths() { return server_.paths(); }

  nlohmann::json list;

 private:
  Reply route(const std::string& path) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = routes_.find(path);
    return it == routes_.end() ? notFound() : it->second;
  }
  std::mutex mu_;
  std::map<std::string, Reply> routes_;
  TinyHttpServer server_{[this](const std::string& p) { return route(p); }};
};

// Delivers finished requests as the host does between ticks, until no house-ad request is under
// way for these house ads or the wall-clock limit passes; true when they all finished.
inline bool pumpUntilIdle(const HouseAds& ads, long limitMs = 8000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < until) {
    rt::WebRequest::waitIdle(20);
    rt::WebRequest::deliverCompleted();
    rt::waitPicturesDecoded(20);
    rt::deliverDecodedPictures();
    if (!ads.busy()) return true;
  }
  return false;
}

}  // namespace promotest
