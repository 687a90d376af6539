#pragma once
#include <memory>

#include "general/GameParts.h"
#include "platform/display/MovieClip.h"

namespace rt {
class Bitmap;
}

// The newspaper photo on the results screen: stops on its first frame and shows the run's photo
// inside its child `photoContainer`. Until the first snap of the process it shows the library's
// placeholder front page instead.
class NewsPhoto : public rt::MovieClip {
 public:
  explicit NewsPhoto(GameParts& parts) : parts_(parts) {}
  static constexpr const char* PLACEHOLDER = "newsPhotoPlaceholder";
  void constructed() override;
  void showPhoto();
  // The one view of the photo; it moves to the newest results screen. Null while none is shown.
  static std::shared_ptr<rt::Bitmap> photoView();

 private:
  GameParts& parts_;
};
