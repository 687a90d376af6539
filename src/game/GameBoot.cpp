#include "game/GameBoot.h"

#include "buttons/FocusRing.h"
#include "buttons/GameButtons.h"
#include "game/Controller.h"
#include "game/Main.h"
#include "general/GameParts.h"
#include "general/Key.h"
#include "preRenderer/ClipPreRenderer.h"
#include "promo/HouseAd.h"
#include "render/BGRenderer.h"
#include "run/DrubbleMain.h"
#include "general/Transitioner.h"
#include "panels/GamePanel.h"
#include "platform/library/Library.h"
#include "promo/OutboundLinks.h"
#include "screens/GameEndScreen.h"
#include "screens/RootClip.h"

namespace game {

void registerClasses(GameParts& parts) {
  rt::Library::registerClass<Transitioner>("Transitioner");
  rt::Library::registerClass<GamePanel>("GamePanel");
  game::buttons::registerClasses(parts);
  game::links::registerClasses();
  game::houseads::registerClasses();
  game::screens::registerClasses(parts);
}

Booted createRoot(GameParts& parts) {
  auto root = rt::Library::instance().createClip("Root");
  if (!root) return {};
  parts.stage->addChild(root);
  RootClip* code = RootClip::attach(root, parts);
  code->boot();
  return {root, code->game()};
}

bool clipsForDensitySwitch(GameParts& parts, std::vector<std::string>& clips) {
  if (!parts.preRenderer->atRest()) return false;
  return parts.sceneArt->clipsForDensitySwitch(clips);
}

namespace {

// A picture that cannot be drawn again from the art (a snapshot of a moment, a fetched picture):
// scaled to the stage's density.
void rescaleInPlace(rt::BitmapData& image) {
  if (image.density() == rt::Stage::density()) return;
  rt::BitmapData made(image.width(), image.height(), image.transparent(), 0x00000000u, rt::Stage::density());
  made.draw(image, rt::Matrix{}, rt::ColorTransform{}, true);
  image = std::move(made);
}

}  // namespace

void imagesAheadOfDensity(GameParts& parts, std::deque<std::function<void()>>& jobs) {
  parts.sceneArt->imagesAhead(jobs);
  parts.preRenderer->framesAhead(jobs);
  if (parts.run->bgRenderer) parts.run->bgRenderer->layersAhead(jobs);
}

void takeImagesAtDensity(GameParts& parts, std::vector<std::shared_ptr<void>>& old) {
  parts.sceneArt->takeImagesAhead(old);
  parts.preRenderer->takeFramesAhead();
  if (parts.run->bgRenderer) parts.run->bgRenderer->takeLayersAhead(old);
  if (parts.run->photoForPaper) rescaleInPlace(*parts.run->photoForPaper);
  for (auto& picture : HouseAd::adImages)
    if (picture) rescaleInPlace(*picture);
}

void resetAll() {
  // The root and the game object first: their clips hold listeners on the stage and the statics.
  RootClip::reset();
  Controller::reset();
  Main::reset();
  GamePanel::reset();
  FocusRing::reset();
  Transitioner::reset();
  Key::reset();
  HouseAd::reset();
}

}  // namespace game
