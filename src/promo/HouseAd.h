#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "general/GameParts.h"
#include "platform/display/MovieClip.h"
#include "platform/services/WebRequest.h"

#include "platform/bitmap/BitmapData.h"

namespace rt {
class Bitmap;
}  // namespace rt

// The cross-promotion slots of the results screen. Once per launch the list of four promoted apps
// and their pictures are fetched from the publisher's server; each results screen shows one pair,
// alternating between the second and the first. Every failure leaves the slots empty, never more.
// One per game (GameParts::houseAds); the holders on the results screen (HouseAd) show from it.
class HouseAds {
 public:
  static constexpr const char* LISTPATH = "/a/ad/18.json";
  static constexpr int ADCOUNT = 4;
  // A picture larger than this on either side counts as failed (checked before it is decoded).
  static constexpr int MAXPICTURESIDE = 1024;
  static constexpr double FAILURELOGINTERVALMS = 60000;

  HouseAds() = default;
  HouseAds(const HouseAds&) = delete;
  HouseAds& operator=(const HouseAds&) = delete;

  // The list's address, built from the houseAdBaseUrl setting; empty when nothing is requested.
  std::string jsonURL;
  // Added to a holder's number; flips between 2 and 0 on every results screen.
  int slot = 2;
  int _w = 200, _h = 200;
  // By list position (index 0 is position 1). A link that is not a plain package identifier is
  // kept empty and its picture is neither fetched nor shown.
  std::vector<std::string> adImageURLs;
  std::vector<std::string> adLinks;
  std::vector<std::shared_ptr<rt::BitmapData>> adImages;
  bool adsInited = false;

  // Limits of the list and of each picture; tests shorten the time-outs. The list is a few hundred
  // bytes and each picture a small PNG or JPEG; anything far larger is not what the publisher serves.
  rt::WebRequest::Options listRequest{8000, 64 * 1024};
  rt::WebRequest::Options pictureRequest{8000, 1024 * 1024};

  // Starts fetching the list (once per launch, at boot). Starts from a clean state, so an answer
  // to an earlier request is dropped.
  void initAds();
  void cycleSlot() { slot = slot == 0 ? 2 : 0; }
  // A request of ours is under way.
  bool busy() const { return requestPending; }
  // One stderr line for a failed fetch of `address`: at most one a minute for each address.
  void logFailure(const std::string& address, const std::string& reason);

  // Reads the list document into the three lists; false when it is not a usable list.
  bool parseList(const std::string& text);
  // A picture from the list's server scaled to exactly w x h, whatever its own proportions; null,
  // with a reason, when the bytes are not a PNG or JPEG within the picture limits.
  std::shared_ptr<rt::BitmapData> scaledPicture(const std::vector<uint8_t>& bytes, int w, int h,
                                                std::string* error = nullptr) const;
  // The limits a picture of the list's server is decoded within.
  rt::PictureLimits pictureLimits() const;

 private:
  // Back to nothing fetched; answers still under way are dropped when they arrive.
  void startAfresh();
  void fetchNextPicture(unsigned generation);
  // Out of memory or no thread for the next request: no ads this launch, and nothing under way.
  void giveUp();

  // Bumped by every fresh start, so an answer to an earlier request finds a different number and
  // is dropped.
  unsigned generation = 0;
  bool requestPending = false;
  // When each address last had a failure logged.
  std::map<std::string, double> lastLogged;
  // Answers under way reach this object only while it lives.
  std::shared_ptr<HouseAds*> self_ = std::make_shared<HouseAds*>(this);
};

// One house-ad holder of the results screen ("_1", "_2"): shows the picture of its list position
// (its number plus the slot) and opens the app's store page when pressed.
class HouseAd : public rt::MovieClip {
 public:
  static constexpr const char* LISTPATH = HouseAds::LISTPATH;
  static constexpr int ADCOUNT = HouseAds::ADCOUNT;
  static constexpr int MAXPICTURESIDE = HouseAds::MAXPICTURESIDE;
  static constexpr double FAILURELOGINTERVALMS = HouseAds::FAILURELOGINTERVALMS;

  explicit HouseAd(GameParts& parts) : parts_(parts) {}

  // The list address for a base setting: HTTPS unless the setting names http; empty for an empty
  // setting or any other scheme.
  static std::string listAddressFor(const std::string& base);
  // Letters, digits, dots and underscores only, at least one character.
  static bool isPlainIdentifier(const std::string& id);
  // A decoded picture drawn to exactly w x h; null with a reason when there is no such room.
  static std::shared_ptr<rt::BitmapData> scaled(const std::shared_ptr<rt::BitmapData>& src, int w, int h,
                                                std::string* error);

  // The list position this holder shows (0 while it shows nothing).
  int adID = 0;

  void constructed() override;
  // The picture shown, or null.
  const std::shared_ptr<rt::Bitmap>& picture() const { return picture_; }

 private:
  void setUp();
  void pressed();

  GameParts& parts_;
  std::shared_ptr<rt::Bitmap> picture_;
  bool listening_ = false;
};

namespace game::houseads {
void registerClasses(GameParts& parts);
}
