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
#include "render/BlittedParticleEffect.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/SectionFactory.h"
#include "run/YourPlib.h"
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

bool clipsForDensitySwitch(std::vector<std::string>& clips) {
  if (!ClipPreRenderer::atRest()) return false;
  return BGRenderer::clipsForDensitySwitch(clips);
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

void imagesAheadOfDensity(std::deque<std::function<void()>>& jobs) {
  BGRenderer::imagesAhead(jobs);
  ClipPreRenderer::framesAhead(jobs);
  if (RootClip* root = RootClip::instance())
    if (DrubbleMain* run = root->game(); run && run->bgRenderer) run->bgRenderer->layersAhead(jobs);
}

void takeImagesAtDensity(std::vector<std::shared_ptr<void>>& old) {
  BGRenderer::takeImagesAhead(old);
  ClipPreRenderer::takeFramesAhead();
  if (RootClip* root = RootClip::instance())
    if (DrubbleMain* run = root->game(); run && run->bgRenderer) run->bgRenderer->takeLayersAhead(old);
  if (DrubbleMain::photoForPaper) rescaleInPlace(*DrubbleMain::photoForPaper);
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
  DrubbleMain::reset();
  YourPlib::reset();
  SectionFactory::reset();
  Key::reset();
  ClipPreRenderer::reset();
  BlittedParticleEffectManager::reset();
  BlittedParticleEffect::reset();
  BGRenderer::reset();
  HouseAd::reset();
}

}  // namespace game
