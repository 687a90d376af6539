#include "promo/HouseAd.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/PictureDecodeAsync.h"
#include "platform/json/Json.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "platform/services/Settings.h"
#include "platform/services/Timer.h"
#include "promo/OutboundLinks.h"

std::string HouseAd::jsonURL;
int HouseAd::slot = 2;
int HouseAd::_w = 200;
int HouseAd::_h = 200;
std::vector<std::string> HouseAd::adImageURLs;
std::vector<std::string> HouseAd::adLinks;
std::vector<std::shared_ptr<rt::BitmapData>> HouseAd::adImages;
bool HouseAd::adsInited = false;
// The list is a few hundred bytes and each picture a small PNG or JPEG; anything far larger is
// not what the publisher serves.
rt::WebRequest::Options HouseAd::listRequest{8000, 64 * 1024};
rt::WebRequest::Options HouseAd::pictureRequest{8000, 1024 * 1024};

namespace {

// Bumped by every reset, so an answer to an earlier launch's request finds a different number
// and is dropped.
unsigned generation = 0;
bool requestPending = false;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Out of memory or no thread for the next request: no ads this launch, and nothing under way.
void giveUp() {
  requestPending = false;
  HouseAd::adsInited = false;
  HouseAd::adImageURLs.clear();
  HouseAd::adLinks.clear();
  HouseAd::adImages.clear();
}

bool isHttpAddress(const std::string& s) { return startsWith(s, "http://") || startsWith(s, "https://"); }

// When each address last had a failure logged; kept across resets, so a game relaunched in one
// process does not log more often either.
std::map<std::string, double>& lastLogged() {
  static std::map<std::string, double> m;
  return m;
}

}  // namespace

void HouseAd::logFailure(const std::string& address, const std::string& reason) {
  const double now = rt::Clock::now();
  auto [it, first] = lastLogged().try_emplace(address, now);
  if (!first && now - it->second < FAILURELOGINTERVALMS) return;
  it->second = now;
  // The address is the server's or the list's; it is shown only as far as it is sane to print.
  std::string shown;
  for (unsigned char c : address.substr(0, 200)) shown += (c < 0x20 || c == 0x7F) ? '?' : char(c);
  std::cerr << "drubble: house ad " << shown << ": " << reason << "\n";
}

rt::PictureLimits HouseAd::pictureLimits() {
  rt::PictureLimits limits;
  limits.maxBytes = pictureRequest.maxBytes;
  limits.maxSide = MAXPICTURESIDE;
  return limits;
}

std::shared_ptr<rt::BitmapData> HouseAd::scaled(const std::shared_ptr<rt::BitmapData>& src, int w, int h,
                                                std::string* error) {
  if (!src) return nullptr;
  if (w <= 0 || h <= 0 || w > MAXPICTURESIDE || h > MAXPICTURESIDE) {
    if (error) *error = "no room of " + std::to_string(w) + " x " + std::to_string(h) + " to show it in";
    return nullptr;
  }
  auto out = std::make_shared<rt::BitmapData>(w, h, true, 0x00000000, rt::Stage::density());
  out->draw(*src, rt::Matrix::scaling(double(w) / src->width(), double(h) / src->height()), {}, true);
  return out;
}

std::shared_ptr<rt::BitmapData> HouseAd::scaledPicture(const std::vector<uint8_t>& bytes, int w, int h,
                                                       std::string* error) {
  return scaled(rt::BitmapData::decodeImage(bytes, pictureLimits(), error), w, h, error);
}

std::string HouseAd::listAddressFor(const std::string& setting) {
  std::string base = setting;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty()) return {};
  if (base.find("://") == std::string::npos) base = "https://" + base;
  else if (!isHttpAddress(base)) return {};
  return base + LISTPATH;
}

bool HouseAd::isPlainIdentifier(const std::string& id) {
  if (id.empty()) return false;
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '.' && c != '_') return false;
  return true;
}

bool HouseAd::parseList(const std::string& text) {
  adImageURLs.clear();
  adLinks.clear();
  adImages.clear();
  nlohmann::json doc;
  if (!rt::parseJson(text, doc) || !doc.is_object()) return false;
  auto slots = doc.find("slots");
  if (slots == doc.end() || !slots->is_array() || slots->size() < 5) return false;
  std::vector<std::string> urls, ids;
  // List position 1 is array entry 4, and so on down to entry 1; entry 0 is never used.
  for (int entry = ADCOUNT; entry >= 1; --entry) {
    const nlohmann::json& e = (*slots)[size_t(entry)];
    if (!e.is_object()) return false;
    auto img = e.find("imgurl"), ad = e.find("adurl");
    if (img == e.end() || ad == e.end() || !img->is_string() || !ad->is_string()) return false;
    std::string id = ad->get<std::string>();
    urls.push_back(img->get<std::string>());
    ids.push_back(isPlainIdentifier(id) ? id : std::string());
  }
  adImageURLs = std::move(urls);
  adLinks = std::move(ids);
  return true;
}

void HouseAd::reset() {
  ++generation;
  requestPending = false;
  jsonURL.clear();
  slot = 2;
  _w = 200;
  _h = 200;
  adImageURLs.clear();
  adLinks.clear();
  adImages.clear();
  adsInited = false;
}

bool HouseAd::busy() { return requestPending; }

void HouseAd::cycleSlot() { slot = slot == 0 ? 2 : 0; }

void HouseAd::initAds() {
  reset();
  jsonURL = listAddressFor(rt::Settings::get("houseAdBaseUrl"));
  if (jsonURL.empty()) return;
  const unsigned gen = generation;
  requestPending = true;
  try {
    rt::WebRequest::get(jsonURL, listRequest, [gen](const rt::WebResponse& res) {
      if (gen != generation) return;
      requestPending = false;
      try {
        if (!res.ok) return logFailure(jsonURL, res.error.empty() ? "no answer" : res.error);
        if (!parseList(std::string(res.body.begin(), res.body.end())))
          return logFailure(jsonURL, "the answer is not a list of at least five slots with imgurl and adurl");
        fetchNextPicture(gen);
      } catch (...) {
        giveUp();
      }
    });
  } catch (...) {
    requestPending = false;
  }
}

void HouseAd::fetchNextPicture(unsigned gen) {
  // Positions without a usable link are skipped: their picture would never be shown.
  while (adImages.size() < adImageURLs.size() && adLinks[adImages.size()].empty()) adImages.push_back(nullptr);
  if (adImages.size() >= adImageURLs.size()) {
    adsInited = adImageURLs.size() == size_t(ADCOUNT);
    return;
  }
  const std::string& url = adImageURLs[adImages.size()];
  if (!isHttpAddress(url)) {
    // A picture we will not fetch counts as failed.
    logFailure(url, "only http and https pictures are fetched");
    return;
  }
  requestPending = true;
  rt::WebRequest::get(url, pictureRequest, [gen, url](const rt::WebResponse& res) {
    if (gen != generation) return;
    requestPending = false;
    try {
      if (!res.ok) return logFailure(url, res.error.empty() ? "no answer" : res.error);
      // Decoded off the game thread: whatever the server sent, no tick waits for it.
      requestPending = true;
      rt::decodePictureAsync(res.body, pictureLimits(), [gen, url](std::shared_ptr<rt::BitmapData> src, const std::string& error) {
        if (gen != generation) return;
        requestPending = false;
        try {
          std::string why = error;
          auto pic = scaled(src, _w, _h, &why);
          if (!pic) return logFailure(url, why);
          adImages.push_back(std::move(pic));
          fetchNextPicture(gen);
        } catch (...) {
          giveUp();
        }
      });
    } catch (...) {
      giveUp();
    }
  });
}

void HouseAd::constructed() {
  if (listening_) return;
  listening_ = true;
  addEventListener(rt::EventType::AddedToStage, [this](rt::Event& e) {
    if (e.target == this) setUp();
  });
  addEventListener(rt::EventType::Click, [this](rt::Event&) { pressed(); });
  setVisible(false);
}

void HouseAd::setUp() {
  adID = 0;
  setButtonMode(false);
  if (picture_) {
    removeChild(picture_.get());
    picture_.reset();
  }
  if (!adsInited) {
    setVisible(false);
    return;
  }
  const std::string& n = name();
  int number = n.size() > 1 ? std::atoi(n.c_str() + 1) : 0;
  int id = number + slot;
  // Shown only with both its picture and a page to open: a player never gets a dead button.
  bool usable = id >= 1 && id <= int(adImages.size()) && id <= int(adLinks.size()) && adImages[size_t(id - 1)] &&
                !game::links::storeWebListing(adLinks[size_t(id - 1)]).empty();
  if (!usable) {
    setVisible(false);
    return;
  }
  adID = id;
  picture_ = std::make_shared<rt::Bitmap>(adImages[size_t(id - 1)], true);
  addChild(picture_);
  setVisible(true);
  setButtonMode(true);
  setUseHandCursor(true);
}

void HouseAd::pressed() {
  if (adID < 1 || adID > int(adLinks.size()) || !visible()) return;
  game::links::open(game::links::storeWebListing(adLinks[size_t(adID - 1)]));
}

namespace game::houseads {

void registerClasses() {
  rt::Library::registerClass<HouseAd>("HouseAd");
}

}  // namespace game::houseads
