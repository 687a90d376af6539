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
  static constexpr const char* PLACEHOLDER = "newsPhotoPlaceholder";
  explicit NewsPhoto(GameParts& parts) : parts_(parts) {}
  void constructed() override;
  void showPhoto();

 private:
  // The run's photo, and the game's one view of it (the root clip's code keeps it).
  GameParts& parts_;
};
