#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/MovieClip.h"
#include "platform/services/WebRequest.h"

#include "platform/bitmap/BitmapData.h"

namespace rt {
class Bitmap;
}  // namespace rt

// The cross-promotion slots of the results screen. Once per launch the list of four promoted apps
// and their pictures are fetched from the publisher's server; each results screen shows one pair,
// alternating between the second and the first. Every failure leaves the slots empty, never more.
class HouseAd : public rt::MovieClip {
 public:
  static constexpr const char* LISTPATH = "/a/ad/18.json";
  static constexpr int ADCOUNT = 4;

  // The list's address, built from the houseAdBaseUrl setting; empty when nothing is requested.
  static std::string jsonURL;
  // Added to a holder's number; flips between 2 and 0 on every results screen.
  static int slot;
  static int _w, _h;
  // By list position (index 0 is position 1). A link that is not a plain package identifier is
  // kept empty and its picture is neither fetched nor shown.
  static std::vector<std::string> adImageURLs;
  static std::vector<std::string> adLinks;
  static std::vector<std::shared_ptr<rt::BitmapData>> adImages;
  static bool adsInited;

  // Limits of the list and of each picture; tests shorten the time-outs.
  static rt::WebRequest::Options listRequest;
  static rt::WebRequest::Options pictureRequest;
  // A picture larger than this on either side counts as failed (checked before it is decoded).
  static constexpr int MAXPICTURESIDE = 1024;

  // Starts fetching the list (once per launch, at boot). Starts from a clean state, so an answer
  // to an earlier launch's request is dropped.
  static void initAds();
  static void cycleSlot();
  // Back to the process-start state; answers still under way are dropped when they arrive.
  static void reset();
  // A request of ours is under way.
  static bool busy();
  // One stderr line for a failed fetch of `address`: at most one a minute for each address.
  static void logFailure(const std::string& address, const std::string& reason);
  static constexpr double FAILURELOGINTERVALMS = 60000;

  // The list address for a base setting: HTTPS unless the setting names http; empty for an empty
  // setting or any other scheme.
  static std::string listAddressFor(const std::string& base);
  // Letters, digits, dots and underscores only, at least one character.
  static bool isPlainIdentifier(const std::string& id);
  // Reads the list document into the three lists; false when it is not a usable list.
  static bool parseList(const std::string& text);
  // A picture from the list's server scaled to exactly w x h, whatever its own proportions; null,
  // with a reason, when the bytes are not a PNG or JPEG within the picture limits.
  static std::shared_ptr<rt::BitmapData> scaledPicture(const std::vector<uint8_t>& bytes, int w, int h,
                                                       std::string* error = nullptr);
  // The limits a picture of the list's server is decoded within.
  static rt::PictureLimits pictureLimits();

  // The list position this holder shows (0 while it shows nothing).
  int adID = 0;

  void constructed() override;
  // The picture shown, or null.
  const std::shared_ptr<rt::Bitmap>& picture() const { return picture_; }

 private:
  void setUp();
  void pressed();
  static void fetchNextPicture(unsigned generation);
  // A decoded picture drawn to exactly w x h; null with a reason when there is no such room.
  static std::shared_ptr<rt::BitmapData> scaled(const std::shared_ptr<rt::BitmapData>& src, int w, int h,
                                                std::string* error);

  std::shared_ptr<rt::Bitmap> picture_;
  bool listening_ = false;
};

namespace game::houseads {
void registerClasses();
}
