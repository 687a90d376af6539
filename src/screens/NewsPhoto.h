#pragma once
#include <memory>

#include "platform/display/MovieClip.h"

namespace rt {
class Bitmap;
}

// The newspaper photo on the results screen: stops on its first frame and shows the run's photo
// inside its child `photoContainer`. Before the first run of the process there is no photo and
// the area stays empty.
class NewsPhoto : public rt::MovieClip {
 public:
  void constructed() override;
  void showPhoto();
  // The one view of the photo; it moves to the newest results screen. Null while none is shown.
  static std::shared_ptr<rt::Bitmap> photoView();
};
