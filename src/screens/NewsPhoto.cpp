#include "screens/NewsPhoto.h"

#include "platform/display/Bitmap.h"
#include "platform/library/Library.h"
#include "run/DrubbleMain.h"

namespace {
// Held by the screen that shows it, so it goes with the last results screen.
std::weak_ptr<rt::Bitmap> view;
}  // namespace

std::shared_ptr<rt::Bitmap> NewsPhoto::photoView() { return view.lock(); }

void NewsPhoto::constructed() {
  addFrameScript(1, [this] {
    stop();
    showPhoto();
  });
}

void NewsPhoto::showPhoto() {
  const auto& photo = parts_.run->photoForPaper;
  auto holder = child<rt::DisplayObjectContainer>("photoContainer");
  if (!holder) return;
  // No snap yet in this launch: a front page waiting for one, rather than a black box.
  if (!photo || !parts_.run->photoTaken) {
    if (auto placeholder = rt::Library::instance().createClip(PLACEHOLDER)) holder->addChild(placeholder);
    return;
  }
  auto shown = view.lock();
  if (!shown) {
    shown = std::make_shared<rt::Bitmap>();
    view = shown;
  }
  shown->setBitmapData(photo);
  shown->setSmoothing(true);
  holder->addChild(shown);
}
