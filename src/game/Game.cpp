/*
 * Builds one complete game and answers a host's questions about it. The constructor makes the
 * parts and publishes their addresses in the shared GameParts, boot then links the art's classes
 * and puts the root clip on the stage, and from there the parts reach each other through those
 * handles. The queries keep no state of their own: they read the controller's root, the run and
 * the current panel, and give an empty value when that object is absent. A density switch takes
 * three steps in order: clipsForDensitySwitch, the jobs from imagesAheadOfDensity, then
 * takeImagesAtDensity.
 */
#include "game/Game.h"

#include "buttons/FocusRing.h"
#include "buttons/GameButtons.h"
#include "game/Controller.h"
#include "game/Main.h"
#include "general/GameClasses.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "panels/GamePanel.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "preRenderer/ClipPreRenderer.h"
#include "promo/HouseAd.h"
#include "promo/OutboundLinks.h"
#include "render/BGRenderer.h"
#include "run/DrubbleMain.h"
#include "screens/GameEndScreen.h"
#include "screens/RootClip.h"
#include "preRenderer/ClipPreRenderer.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "render/BGRenderer.h"
#include "run/ClipPool.h"
#include "run/DrubbleMain.h"
#include "run/GameSection.h"
#include "sound/SoundController.h"

namespace game {

Game::Game(rt::Stage& stage)
    : sound_(std::make_unique<SoundController>(parts_)),
      stats_(std::make_unique<PlibStats>()),
      missionPops_(std::make_unique<MissionPopManager>(parts_)),
      shop_(std::make_unique<PlibShop>(parts_)),
      key_(std::make_unique<Key>()),
      houseAds_(std::make_unique<HouseAds>()),
      controller_(std::make_unique<Controller>(parts_)),
      focusRing_(std::make_unique<FocusRing>(parts_)),
      rootClip_(std::make_unique<RootClip>(parts_)) {
  // The members built in the initializer list, and run_ as well, were constructed before this body
  // filled in the handles. Their constructors may keep the reference to parts_ but must not read
  // these handles through it.
  parts_.stage = &stage;
  parts_.outward = &outward_;
  parts_.sound = sound_.get();
  parts_.stats = stats_.get();
  parts_.missionPops = missionPops_.get();
  parts_.shop = shop_.get();
  parts_.controller = controller_.get();
  parts_.rootClip = rootClip_.get();
  parts_.key = key_.get();
  parts_.focusRing = focusRing_.get();
  parts_.houseAds = houseAds_.get();
  parts_.random = &random_;
  // From here on a part is made in the body, so its handle follows at once. Being declared before
  // run_, these still outlive the run on destruction.
  preRenderer_ = std::make_unique<ClipPreRenderer>();
  parts_.preRenderer = preRenderer_.get();
  sceneArt_ = std::make_unique<SceneArt>();
  parts_.sceneArt = sceneArt_.get();
  itemPools_ = std::make_unique<ItemPools>();
  parts_.itemPools = itemPools_.get();
  clipPool_ = std::make_unique<ClipPool>();
  parts_.clipPool = clipPool_.get();
  parts_.run = &run_;
  // The same object as parts_.run, seen through its base class for code that needs just the pause
  // flags, the panel and the loop.
  parts_.main = &run_;
}

Game::~Game() {
  // The root's code first: its clips hold listeners on the stage. The run goes next (it is the
  // last member), while the parts it reads are still there.
  rootClip_.reset();
}

Booted Game::boot() {
  // Every class is registered before "Root" is created, so that the clips made with it get the
  // game's code.
  rt::Library::registerClass<Transitioner>("Transitioner");
  game::registerClass<GamePanel>("GamePanel", parts_);
  game::buttons::registerClasses(parts_);
  game::links::registerClasses(parts_);
  game::houseads::registerClasses(parts_);
  game::screens::registerClasses(parts_);
  auto root = rt::Library::instance().createClip("Root");
  if (!root) return {};
  parts_.stage->addChild(root);
  rootClip_->attach(root);
  rootClip_->boot();
  return {root, rootClip_->game()};
}

const rt::MovieClipPtr& Game::root() const { return controller_->root; }

std::string Game::screen() const { return controller_->root ? controller_->root->currentLabel() : std::string(); }

std::string Game::screenComing() const {
  auto t = controller_->transition();
  // Both bounds are excluded: on MID_FRAME itself the answer is already empty, as the root shows
  // the new screen from then on and screen() names it.
  if (t && t->currentFrame() > Transitioner::REST_FRAME && t->currentFrame() < Transitioner::MID_FRAME)
    return t->frameLabel;
  return {};
}

bool Game::transitionResting() const {
  auto t = controller_->transition();
  // A transition clip that does not exist, or is already gone, counts as resting.
  return !t || !t->isPlaying();
}

bool Game::paused() const { return parts_.main && parts_.main->gamePaused; }

bool Game::panelOpen() const { return parts_.main && parts_.main->panelOpen; }

namespace {

// The flag lives in Main and the panel is held weakly, so this can return null even while
// panelOpen is true; callers check for it.
std::shared_ptr<GamePanel> openPanel(const GameParts& parts) {
  if (!parts.main || !parts.main->panelOpen) return nullptr;
  return parts.main->inGamePanel.lock();
}

}  // namespace

std::string Game::panelPage() const {
  auto p = openPanel(parts_);
  auto content = p ? p->panelContent() : nullptr;
  return content ? content->currentLabel() : std::string();
}

int Game::panelFrame() const {
  auto p = openPanel(parts_);
  return p ? p->currentFrame() : 0;
}

std::shared_ptr<rt::DisplayObject> Game::focused() const { return focusRing_->focused(); }

bool Game::keyDown(uint32_t code) const { return key_->isDown(code); }

bool Game::soundOn() const { return sound_->soundOn; }

bool Game::musicOn() const { return sound_->musicOn; }

std::string Game::currentMusic() const { return sound_->currentMusicID; }

bool Game::arrowControls() const { return run_.controlMethod == DrubbleMain::PLANELOOPYCONTROLS; }

bool Game::pointerHeld() const { return run_.mouseDown; }

int Game::controlsHintFrame() const {
  auto hint = controller_->root ? controller_->root->child<rt::MovieClip>("controlType") : nullptr;
  // A hint that is still found but has left the stage counts as not shown.
  return hint && hint->stage() ? hint->currentFrame() : 0;
}

std::shared_ptr<rt::DisplayObject> Game::find(const std::string& path) const {
  return controller_->root ? controller_->root->descendant(path) : nullptr;
}

void Game::setContentAddress(const std::string& address) { controller_->contentAddress = address; }

bool Game::saveIfChanged() { return controller_->saveIfChanged(); }

bool Game::clipsForDensitySwitch(std::vector<std::string>& clips) const {
  if (!preRenderer_->atRest()) return false;
  return sceneArt_->clipsForDensitySwitch(clips);
}

namespace {

// A picture that cannot be drawn again from the art (a snapshot of a moment, a fetched picture):
// scaled to the stage's density.
void rescaleInPlace(rt::BitmapData& image) {
  // Also makes a repeated call free, with no second resampling of the picture.
  if (image.density() == rt::Stage::density()) return;
  // Width and height stay the same and just the density changes: a 100 by 50 picture is still 100
  // by 50 afterwards.
  rt::BitmapData made(image.width(), image.height(), image.transparent(), 0x00000000u, rt::Stage::density());
  made.draw(image, rt::Matrix{}, rt::ColorTransform{}, true);
  // Assigned into the existing object, so whoever points at it sees the new pixels.
  image = std::move(made);
}

}  // namespace

void Game::imagesAheadOfDensity(std::deque<std::function<void()>>& jobs) {
  sceneArt_->imagesAhead(jobs);
  preRenderer_->framesAhead(jobs);
  // The background renderer may not exist yet; then there are no layers to make.
  if (run_.bgRenderer) run_.bgRenderer->layersAhead(jobs);
}

// Call it once the stage reports the new density: rescaleInPlace compares against that value and
// would otherwise leave the photo and the ad pictures as they were.
void Game::takeImagesAtDensity(std::vector<std::shared_ptr<void>>& old) {
  sceneArt_->takeImagesAhead(old);
  preRenderer_->takeFramesAhead();
  if (run_.bgRenderer) run_.bgRenderer->takeLayersAhead(old);
  if (run_.photoForPaper) rescaleInPlace(*run_.photoForPaper);
  for (auto& picture : houseAds_->adImages)
    if (picture) rescaleInPlace(*picture);
}

// Holds one listener at a time: a new one replaces the last.
void Game::setAfterUpdate(std::function<void(const DrubbleMain&)> listener) { run_.afterUpdate = std::move(listener); }

}  // namespace game
