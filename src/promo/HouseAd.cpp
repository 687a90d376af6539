/*
 * Fetches a JSON list of pictures and package identifiers, then the pictures one at a time, and
 * shows them in holder clips that open a store page on a click. HouseAds::initAds requests the
 * list, parseList fills the address and link lists, and fetchNextPicture chains request, decode
 * and scaling, calling itself after each success until every position has an entry and adsInited
 * is set. A HouseAd reads that shared state when it is put on the stage or clicked. The callbacks
 * carry a weak pointer and the generation they started under, so a late answer changes nothing.
 */
#include "promo/HouseAd.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include "general/GameClasses.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/PictureDecodeAsync.h"
#include "platform/json/Json.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "platform/services/Settings.h"
#include "platform/services/Timer.h"
#include "promo/OutboundLinks.h"

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool isHttpAddress(const std::string& s) { return startsWith(s, "http://") || startsWith(s, "https://"); }

}  // namespace

// The three lists are dropped together because they are read by one shared index.
void HouseAds::giveUp() {
  requestPending = false;
  adsInited = false;
  adImageURLs.clear();
  adLinks.clear();
  adImages.clear();
}

void HouseAds::logFailure(const std::string& address, const std::string& reason) {
  const double now = rt::Clock::now();
  // try_emplace inserts only for an address not seen before, so a first failure goes on to print.
  // A repeat within 60000 ms returns without moving the stored time, so steady failures still
  // print about once a minute.
  auto [it, first] = lastLogged.try_emplace(address, now);
  if (!first && now - it->second < FAILURELOGINTERVALMS) return;
  it->second = now;
  // The address is the server's or the list's; it is shown only as far as it is sane to print.
  std::string shown;
  // Control bytes become '?', so a newline in the address cannot split the log line.
  for (unsigned char c : address.substr(0, 200)) shown += (c < 0x20 || c == 0x7F) ? '?' : char(c);
  std::cerr << "drubble: house ad " << shown << ": " << reason << "\n";
}

rt::PictureLimits HouseAds::pictureLimits() const {
  rt::PictureLimits limits;
  limits.maxBytes = pictureRequest.maxBytes;
  limits.maxSide = MAXPICTURESIDE;
  return limits;
}

std::shared_ptr<rt::BitmapData> HouseAd::scaled(const std::shared_ptr<rt::BitmapData>& src, int w, int h,
                                                std::string* error) {
  // error is left untouched here, so the reason the decoder gave for the null picture reaches the
  // caller.
  if (!src) return nullptr;
  if (w <= 0 || h <= 0 || w > MAXPICTURESIDE || h > MAXPICTURESIDE) {
    if (error) *error = "no room of " + std::to_string(w) + " x " + std::to_string(h) + " to show it in";
    return nullptr;
  }
  auto out = std::make_shared<rt::BitmapData>(w, h, true, 0x00000000, rt::Stage::density());
  // Each axis has its own factor: a 400 x 100 picture drawn into 200 x 200 is scaled by 0.5 across
  // and 2 down.
  out->draw(*src, rt::Matrix::scaling(double(w) / src->width(), double(h) / src->height()), {}, true);
  return out;
}

std::shared_ptr<rt::BitmapData> HouseAds::scaledPicture(const std::vector<uint8_t>& bytes, int w, int h,
                                                        std::string* error) const {
  return HouseAd::scaled(rt::BitmapData::decodeImage(bytes, pictureLimits(), error), w, h, error);
}

std::string HouseAd::listAddressFor(const std::string& setting) {
  std::string base = setting;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Checked after the slashes are cut, so a setting of nothing but slashes also gives no address.
  if (base.empty()) return {};
  if (base.find("://") == std::string::npos) base = "https://" + base;
  else if (!isHttpAddress(base)) return {};
  return base + LISTPATH;
}

bool HouseAd::isPlainIdentifier(const std::string& id) {
  if (id.empty()) return false;
  // unsigned char keeps bytes from 0x80 up within the range std::isalnum accepts; a negative value
  // would be undefined behaviour.
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '.' && c != '_') return false;
  return true;
}

bool HouseAds::parseList(const std::string& text) {
  adImageURLs.clear();
  adLinks.clear();
  adImages.clear();
  nlohmann::json doc;
  if (!rt::parseJson(text, doc) || !doc.is_object()) return false;
  auto slots = doc.find("slots");
  // Entry 4 is the highest one read, so five are needed; further ones are ignored.
  if (slots == doc.end() || !slots->is_array() || slots->size() < 5) return false;
  // Filled locally and moved into the members only after all four entries pass, so a bad entry
  // leaves the members empty rather than half filled.
  std::vector<std::string> urls, ids;
  // List position 1 is array entry 4, and so on down to entry 1; entry 0 is never used.
  for (int entry = ADCOUNT; entry >= 1; --entry) {
    const nlohmann::json& e = (*slots)[size_t(entry)];
    if (!e.is_object()) return false;
    auto img = e.find("imgurl"), ad = e.find("adurl");
    if (img == e.end() || ad == e.end() || !img->is_string() || !ad->is_string()) return false;
    std::string id = ad->get<std::string>();
    urls.push_back(img->get<std::string>());
    // The empty string holds the position, keeping both lists in step. Unlike a missing field, a
    // bad identifier does not reject the whole list.
    ids.push_back(HouseAd::isPlainIdentifier(id) ? id : std::string());
  }
  adImageURLs = std::move(urls);
  adLinks = std::move(ids);
  return true;
}

void HouseAds::startAfresh() {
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

void HouseAds::initAds() {
  startAfresh();
  jsonURL = HouseAd::listAddressFor(rt::Settings::get("houseAdBaseUrl"));
  if (jsonURL.empty()) return;
  const unsigned gen = generation;
  requestPending = true;
  try {
    // Locking self_ keeps only the small pointer holder alive, not the HouseAds, so it just tells
    // whether the object still exists. The generation then tells whether initAds has run again
    // since; both are checked before any member is changed.
    rt::WebRequest::get(jsonURL, listRequest, [self = std::weak_ptr(self_), gen](const rt::WebResponse& res) {
      auto alive = self.lock();
      if (!alive || gen != (*alive)->generation) return;
      HouseAds& ads = **alive;
      ads.requestPending = false;
      try {
        // A failure ends the chain here: nothing is tried again and adsInited stays false.
        if (!res.ok) return ads.logFailure(ads.jsonURL, res.error.empty() ? "no answer" : res.error);
        if (!ads.parseList(std::string(res.body.begin(), res.body.end())))
          return ads.logFailure(ads.jsonURL, "the answer is not a list of at least five slots with imgurl and adurl");
        ads.fetchNextPicture(gen);
      } catch (...) {
        ads.giveUp();
      }
    });
  } catch (...) {
    // Without this, busy() would go on reporting a request that failed to start.
    requestPending = false;
  }
}

// adImages.size() is the cursor, the next index to fill. If only the second link is empty, the
// first picture brings the size to 1, index 1 gets a null, and index 2 is requested next.
void HouseAds::fetchNextPicture(unsigned gen) {
  // Positions without a usable link are skipped: their picture would never be shown.
  while (adImages.size() < adImageURLs.size() && adLinks[adImages.size()].empty()) adImages.push_back(nullptr);
  if (adImages.size() >= adImageURLs.size()) {
    // A list whose links are all empty gets here without one picture request and still counts as
    // ready; setUp then hides the holders because their pictures are null.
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
  rt::WebRequest::get(url, pictureRequest, [self = std::weak_ptr(self_), gen, url](const rt::WebResponse& res) {
    auto alive = self.lock();
    if (!alive || gen != (*alive)->generation) return;
    HouseAds& ads = **alive;
    ads.requestPending = false;
    try {
      if (!res.ok) return ads.logFailure(url, res.error.empty() ? "no answer" : res.error);
      // Decoded off the game thread: whatever the server sent, no tick waits for it.
      ads.requestPending = true;
      // The flag was raised again just above, so busy() also covers the time the decoding takes.
      rt::decodePictureAsync(res.body, ads.pictureLimits(),
                             [self, gen, url](std::shared_ptr<rt::BitmapData> src, const std::string& error) {
                               auto alive = self.lock();
                               // Checked a second time because initAds may have run, or the object
                               // may have gone, while the picture was being decoded.
                               if (!alive || gen != (*alive)->generation) return;
                               HouseAds& ads = **alive;
                               ads.requestPending = false;
                               try {
                                 // A copy, since scaled needs a string it can write to; it keeps
                                 // the decoder's reason unless the size itself is refused.
                                 std::string why = error;
                                 auto pic = HouseAd::scaled(src, ads._w, ads._h, &why);
                                 if (!pic) return ads.logFailure(url, why);
                                 ads.adImages.push_back(std::move(pic));
                                 // The push must come first: it moves the cursor, and without it
                                 // the same address would be requested again.
                                 ads.fetchNextPicture(gen);
                               } catch (...) {
                                 ads.giveUp();
                               }
                             });
    } catch (...) {
      ads.giveUp();
    }
  });
}

void HouseAd::constructed() {
  // A second call would add both listeners again, and one click would then open the page twice.
  if (listening_) return;
  listening_ = true;
  addEventListener(rt::EventType::AddedToStage, [this](rt::Event& e) {
    if (e.target == this) setUp();
  });
  addEventListener(rt::EventType::Click, [this](rt::Event&) { pressed(); });
  setVisible(false);
}

void HouseAd::setUp() {
  // The holder is emptied first, so an earlier picture or position cannot outlast one of the early
  // returns below.
  adID = 0;
  setButtonMode(false);
  if (picture_) {
    removeChild(picture_.get());
    picture_.reset();
  }
  const HouseAds& ads = *parts_.houseAds;
  const auto& adImages = ads.adImages;
  const auto& adLinks = ads.adLinks;
  if (!ads.adsInited) {
    setVisible(false);
    return;
  }
  const std::string& n = name();
  // The first character is skipped: "_2" gives 2, and a name with no digits after it gives 0.
  int number = n.size() > 1 ? std::atoi(n.c_str() + 1) : 0;
  // With slot 2, holders 1 and 2 show positions 3 and 4; with slot 0 they show positions 1 and 2.
  int id = number + ads.slot;
  // Shown only with both its picture and a page to open: a player never gets a dead button.
  bool usable = id >= 1 && id <= int(adImages.size()) && id <= int(adLinks.size()) && adImages[size_t(id - 1)] &&
                !game::links::storeWebListing(adLinks[size_t(id - 1)]).empty();
  if (!usable) {
    setVisible(false);
    return;
  }
  // Remembered so that a click opens the page of the picture on show, even if slot has flipped
  // since.
  adID = id;
  picture_ = std::make_shared<rt::Bitmap>(adImages[size_t(id - 1)], true);
  addChild(picture_);
  setVisible(true);
  setButtonMode(true);
  setUseHandCursor(true);
}

void HouseAd::pressed() {
  const auto& adLinks = parts_.houseAds->adLinks;
  // The list is read afresh and may have been cleared since setUp, so the position is checked
  // against its present size.
  if (adID < 1 || adID > int(adLinks.size()) || !visible()) return;
  game::links::open(parts_, game::links::storeWebListing(adLinks[size_t(adID - 1)]));
}

namespace game::houseads {

void registerClasses(GameParts& parts) { game::registerClass<HouseAd>("HouseAd", parts); }

}  // namespace game::houseads
