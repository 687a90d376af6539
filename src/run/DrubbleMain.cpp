#include "run/DrubbleMain.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "run/DailyBest.h"
#include "game/Controller.h"
#include "general/GameParts.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "general/Trig.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/services/Random.h"
#include "render/BGRenderer.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/GameSection.h"
#include "run/SectionFactory.h"
#include "run/SectionKinds.h"
#include "run/YourPlib.h"
#include "sound/SoundController.h"
#include "waterEffect/WaterSurfaceSimulator.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "progress/Missions.h"

DrubbleMain::DrubbleMain(GameParts& p, RunContext& c) : Main(p), parts(p), context(c) {}

void DrubbleMain::boot() {
  inited = true;
  const rt::MovieClipPtr& root = parts.controller->root;
  if (root && root->stage()) parts.key->initialize(*root->stage());
}

// The stage's handlers capture this object, so they have to come off before it is gone.
DrubbleMain::~DrubbleMain() { cleanUp(); }

void DrubbleMain::switchControlType() {
  controlMethod = controlMethod == PLANELOOPYCONTROLS ? JEPACKCONTROLS : PLANELOOPYCONTROLS;
  showControlType();
}

void DrubbleMain::showControlType() const {
  const rt::MovieClipPtr& root = parts.controller->root;
  if (!root) return;
  auto indicator = root->child<rt::MovieClip>("controlType");
  if (!indicator) return;
  // Frames 1 and 2 show the keys of each method, 3 and 4 the pad's, 5 and 6 a finger's.
  const rt::Stage* stage = root->stage();
  using Hands = rt::Stage::Hands;
  const Hands hands = stage ? stage->hands() : Hands::Keys;
  const bool touch = hands == Hands::Touch && indicator->totalFrames() >= 6;
  const bool pad = hands == Hands::Pad && stage->gamepad() && indicator->totalFrames() >= 4;
  indicator->gotoAndStop(controlMethod + 1 + (touch ? 4 : pad ? 2 : 0));
}

namespace {

struct Threshold {
  double value;
  int mission;
};

template <size_t N>
void award(GameParts& parts, double measure, const Threshold (&table)[N]) {
  for (const Threshold& t : table)
    if (measure >= t.value) game::awardMission(parts, t.mission);
}

// The rows stand in the order whole, half, eye, which checkMissionThresholds relies on when it
// picks them by index.
constexpr Threshold kLook[3][3] = {
    {{1000, PlibStats::TRAVEL1KWHOLE}, {2500, PlibStats::TRAVEL2_5KWHOLE}, {5000, PlibStats::TRAVEL5KWHOLE}},
    {{1000, PlibStats::TRAVEL1KHALF}, {2500, PlibStats::TRAVEL2_5KHALF}, {5000, PlibStats::TRAVEL5KHALF}},
    {{1000, PlibStats::TRAVEL1KEYE}, {2500, PlibStats::TRAVEL2_5KEYE}, {5000, PlibStats::TRAVEL5KEYE}},
};
constexpr Threshold kRunDistance[] = {{1000, PlibStats::TRAVEL1K},
                                      {2500, PlibStats::TRAVEL2_5K},
                                      {5000, PlibStats::TRAVEL5K},
                                      {10000, PlibStats::TRAVEL10K},
                                      {15000, PlibStats::TRAVEL15K}};
constexpr Threshold kRunCoins[] = {{100, PlibStats::COLLECT100COINS},
                                   {200, PlibStats::COLLECT200COINS},
                                   {300, PlibStats::COLLECT300COINS},
                                   {400, PlibStats::COLLECT400COINS},
                                   {500, PlibStats::COLLECT500COINS}};
constexpr Threshold kLifetimeDistance[] = {{10000, PlibStats::TRAVEL10KTOTAL},
                                           {25000, PlibStats::TRAVEL25KTOTAL},
                                           {50000, PlibStats::TRAVEL50KTOTAL},
                                           {100000, PlibStats::TRAVEL100KTOTAL},
                                           {250000, PlibStats::TRAVEL250KTOTAL}};
constexpr Threshold kLifetimeCoins[] = {{1000, PlibStats::GET1000COINS},
                                        {2500, PlibStats::GET2500COINS},
                                        {5000, PlibStats::GET5000COINS},
                                        {10000, PlibStats::GET10000COINS},
                                        {25000, PlibStats::GET25000COINS}};

}  // namespace

void DrubbleMain::checkMissionThresholds() {
  award(parts, distanceWhole, kLook[0]);
  award(parts, distanceHalf, kLook[1]);
  award(parts, distanceEye, kLook[2]);
  award(parts, distance, kRunDistance);
  award(parts, double(coins), kRunCoins);
  award(parts, distance + parts.stats->totalDistance, kLifetimeDistance);
  award(parts, double(coins) + parts.stats->totalCoins, kLifetimeCoins);
}

void DrubbleMain::bankRun() {
  PlibShop& shop = *parts.shop;
  const int64_t balance = int64_t(shop.totalCoins) + coins;
  shop.totalCoins = int32_t(std::clamp<int64_t>(balance, INT32_MIN, INT32_MAX));
  // The statistics keep whole metres: the fraction of the run's distance is dropped.
  parts.stats->updateStats(coins, int(distance));
}

void DrubbleMain::resetRunCounters() {
  coins = 0;
  distance = distanceWhole = distanceHalf = distanceEye = 0;
  timeOutOfWater = 0;
  groupersScared = starfishEaten = anglersEvaded = tentiesEvaded = 0;
}

// ---------------------------------------------------------------------------------------------
// The run

namespace {

constexpr int WATERNODES = 15;
// This and the next go together: 100 units make a metre, as in the vx / 100 of update, so a change
// to one needs the same change to the other.
constexpr int HEADSTARTPUSH = 25;         // units per tick on top of swimming
constexpr double HEADSTARTMETRES = 0.25;  // metres per tick on top of the swum distance
constexpr int CAMERALEAD = 128;           // the hero sits this far right of the view's left edge
constexpr int CAMERAHEIGHT = 200;         // ... and this far below its top
constexpr int TRAILBACK = 24;             // the tail, behind the hero's centre
constexpr int WATERSAMPLEGAP = 3;         // ticks between two samples of the water state

std::shared_ptr<rt::TextField> rootText(const GameParts& parts, const char* name) {
  const rt::MovieClipPtr& root = parts.controller->root;
  return root ? root->child<rt::TextField>(name) : nullptr;
}

}  // namespace

void DrubbleMain::chooseStreams() {
  rt::Random& random = *parts.random;
  if (dailySea) {
    if (!outsideRandom_) outsideRandom_ = random;
    random.seed(game::daily::runSeed(*dailySea));
  } else if (outsideRandom_) {
    random = *outsideRandom_;
    outsideRandom_.reset();
  }
  factory.dailySea = dailySea;
  factory.batchNumber = 0;
}

void DrubbleMain::recordDailyDistance() {
  if (!dailySea || !parts.controller->gameRecord) return;
  game::dailybest::recordRun(*parts.controller->gameRecord, *dailySea, int(distance));
}

void DrubbleMain::initGame() {
  // Before the run's first draw.
  chooseStreams();
  ++runCount;
  runTick = 0;
  lastRunEndedBy = -1;
  takePhotoIn = parts.random->intRange(100, 399);
  if (!photoForPaper)
    photoForPaper =
        std::make_shared<rt::BitmapData>(PHOTOWIDTH, PHOTOHEIGHT, false, 0xFF000000, rt::Stage::density());

  PlibShop& shop = *parts.shop;
  headStart = (shop.boostWaiting(PlibShop::HEADSTART750) ? PlibShop::HEADSTART750METRES : 0) +
              (shop.boostWaiting(PlibShop::HEADSTART1500) ? PlibShop::HEADSTART1500METRES : 0);
  plibWings = shop.boostWaiting(PlibShop::WINGS);
  sleepingPills = shop.boostWaiting(PlibShop::SLEEP);
  poisonPills = shop.boostWaiting(PlibShop::POISON);
  shop.ownedBlastUpgrades.fill(false);  // each boost lasts one run

  // The first run makes what any run can need at once; later ones find it all made.
  factory.prepare();
  particles.prepare(6);
  particles.init();
  factory.firstSection = true;
  factory.currentMaxSectionDifficulty = 2;

  resetRunCounters();

  // The surface, the scene and the main container are made by the first run and set up again by
  // every later one, so a run's lists and layers already have their room.
  if (!waterSurfaceSim) waterSurfaceSim = std::make_unique<WaterSurfaceSimulator>(*parts.random);
  waterSurfaceSim->init(WATERNODES, 0.04, 0.04, 0.015);
  waterSurfaceSim->randomRipples(1, 3);

  if (!bgRenderer) bgRenderer = std::make_unique<BGRenderer>(parts);
  bgRenderer->toxic = parts.shop->equippedAwesome == PlibShop::TOXIC;
  int depth = 800;
  if (parts.shop->equippedAwesome == PlibShop::SHALLOW) depth = 600;
  else if (parts.shop->equippedAwesome == PlibShop::DEEP) depth = 1000;
  bgClip = bgRenderer->initBG(waterSurfaceSim.get(), depth, game::VIEWWIDTH, game::VIEWHEIGHT);
  if (const rt::MovieClipPtr& root = parts.controller->root) {
    if (auto holder = root->child<rt::DisplayObjectContainer>("gameContainer")) {
      holder->removeChildren();
      holder->reserveChildren(8);  // the scene and the angler fish's health bars
      if (bgClip) holder->addChild(bgClip);
    }
  }

  if (mainContentClip) mainContentClip->dropChildrenQuietly();
  else mainContentClip = std::make_shared<rt::DisplayObjectContainer>();
  // Room for the hero, every section clip and sparkle there can be at once.
  constexpr size_t MOSTCLIPS = 512;
  mainContentClip->reserveChildren(MOSTCLIPS);
  bgRenderer->behindSeabedObjectsClip->reserveChildren(MOSTCLIPS);
  thePlib = std::make_unique<YourPlib>(context);
  thePlib->init(*mainContentClip, bgRenderer->waterDepth - 200);

  // The last run's sections give their items and clips back for this one.
  for (auto& s : gameSections)
    if (s) s->kill();
  gameSections.clear();
  lastPlibSplashDir = 0;
  mouseDown = false;

  cleanUp();  // a run entered again without leaving keeps one pair of handlers
  if (const rt::MovieClipPtr& root = parts.controller->root; root && root->stage()) {
    rt::Stage* stage = root->stage();
    handlerStage_ = stage->weak_from_this();
    downListener_ = stage->addEventListener(rt::EventType::MouseDown, [this](rt::Event&) { mousePressed(); });
    upListener_ = stage->addEventListener(rt::EventType::MouseUp, [this](rt::Event&) { mouseReleased(); });
  }
  deadCountDown = DEADCOUNTDOWN;
  shownCoins_ = shownMetres_ = -1;
}

// Can be called more than once: the ids go back to 0, which stands for no handler, so a second
// call finds nothing to remove. A stage that no longer exists is passed over.
void DrubbleMain::cleanUp() {
  if (auto stage = handlerStage_.lock()) {
    if (downListener_) stage->removeEventListener(downListener_);
    if (upListener_) stage->removeEventListener(upListener_);
  }
  downListener_ = upListener_ = 0;
}

void DrubbleMain::update() {
  if (!thePlib || !bgRenderer) return;
  YourPlib& plib = *thePlib;

  factory.currentMaxSectionDifficulty =
      std::min(factory.currentMaxSectionDifficulty + DIFFICULTYSTEP, double(SectionFactory::maxDifficulty()));

  if (!plib.killed) {
    if (headStart != 0) {
      if (headStart > distance) {
        plib.wx += HEADSTARTPUSH;
        distance += HEADSTARTMETRES;
        distanceWhole += HEADSTARTMETRES;
      } else {
        headStart = 0;
      }
    }
    const double metres = plib.vx / 100;
    distance += metres;
    if (plib.lives >= 3) distanceWhole += metres;
    else if (plib.lives == 2) distanceHalf += metres;
    else distanceEye += metres;
    checkMissionThresholds();
    showCounters();
  }

  const bool aliveBefore = !plib.killed;
  factory.lastSection = -1;
  waterSurfaceSim->update();
  waterSurfaceSim->randomRipples(1, 4);
  steer();
  plib.update(bgRenderer->waterDepth);
  updateTrailBubbles();
  moveCamera();
  // Draws the sections behind the seabed as they were placed in the previous tick.
  bgRenderer->render();
  waterEntryAndExit();
  updateSections();
  bgRenderer->renderClipToDistBitmap(*mainContentClip);
  if (bgRenderer->distortedBitmap)
    particles.updateAndRender(*bgRenderer->distortedBitmap, bgRenderer->xPos, bgRenderer->yPos);

  // The hit that ends the run is the paper's story: its photo is taken again once it is drawn.
  if (aliveBefore && plib.killed) snapPhoto();
  if (plib.killed) {
    deadCountDown -= 1;
    if (deadCountDown <= 0) endRun();
  } else {
    takePhotoIn -= 1;
    if (takePhotoIn <= 0) takePhoto();
  }
  ++runTick;
  if (afterUpdate) afterUpdate(*this);
}

void DrubbleMain::showCounters() {
  // Written only when they change; short texts stay in the string's own buffer.
  char buf[24];
  if (coins != shownCoins_) {
    if (auto t = rootText(parts, "coinsDisplay")) {
      auto end = std::to_chars(buf, buf + sizeof buf, coins).ptr;
      t->setText(std::string(buf, end));
    }
    shownCoins_ = coins;
  }
  const int metres = int(distance);
  if (metres != shownMetres_) {
    if (auto t = rootText(parts, "distanceDisplay")) {
      auto end = std::to_chars(buf, buf + sizeof buf - 1, metres).ptr;
      *end++ = 'm';
      t->setText(std::string(buf, end));
    }
    shownMetres_ = metres;
  }
}

void DrubbleMain::steer() {
  YourPlib& plib = *thePlib;
  if (controlMethod == JEPACKCONTROLS) {
    if (parts.key->isDown(Key::SPACE) || mouseDown) plib.rotatePlib(-1);
    else if (plib.underWater) plib.rotatePlib(1);
  } else {
    if (parts.key->isDown(Key::RIGHT)) plib.rotatePlib(1);
    else if (parts.key->isDown(Key::LEFT)) plib.rotatePlib(-1);
  }
}

void DrubbleMain::updateTrailBubbles() {
  YourPlib& plib = *thePlib;
  BGRenderer& bg = *bgRenderer;
  if (plib.killed || !plib.underWater) {
    bg.doTrailBubble = parts.random->intRange(2, 4);
    return;
  }
  bg.doTrailBubble -= 1;
  if (bg.bloodTrail) bg.doTrailBubble -= 1;
  if (bg.doTrailBubble > 0) return;
  bg.trailBubblePos = {plib.plibClip->x(), plib.plibClip->y()};
  if (plib.lives < 3) bg.bloodTrail = true;
  if (!bg.bloodTrail) {
    const double h = plib.heading();
    bg.trailBubblePos.x -= TRAILBACK * Trig::getCos(h);
    bg.trailBubblePos.y -= TRAILBACK * Trig::getSin(h);
  }
}

void DrubbleMain::moveCamera() {
  const YourPlib& plib = *thePlib;
  BGRenderer& bg = *bgRenderer;
  // Never left: the view only ever scrolls on.
  const double x = plib.wx - CAMERALEAD > bg.xPos ? plib.wx - CAMERALEAD : bg.xPos;
  bg.moveTo(x, plib.wy - CAMERAHEIGHT);
  parts.sound->viewLeft = bg.xPos;
}

void DrubbleMain::waterEntryAndExit() {
  YourPlib& plib = *thePlib;
  const double line = bgRenderer->getWaterHeight(plib.wx) + game::WATERLINE;
  // Each sample sets the count to 3; three ticks use it up and return, and the fourth samples
  // again. A hero bobbing at the line therefore cannot change state on every tick.
  if (plib.waterStateDelayCount > 0) {
    plib.waterStateDelayCount -= 1;
    return;
  }
  if (plib.wy < line) {
    if (plib.underWater) {
      // The splash comes before the kick, as it applies its own 1.5 to vy: a speed of -8 disturbs
      // the surface with -12, and after the kick it would be -18.
      splash();
      if (plib.vy < 0) plib.vy *= 1.5;  // the leap's kick
    }
    plib.underWater = false;
  } else {
    if (!plib.underWater) splash();
    plib.underWater = true;
  }
  plib.waterStateDelayCount = WATERSAMPLEGAP;
}

void DrubbleMain::splash() {
  const YourPlib& plib = *thePlib;
  int node = bgRenderer->getWaterNode(plib.wx);
  if (plib.vx > 0) node += 1;
  const bool onSurface = node >= 0 && node < int(waterSurfaceSim->nodes.size());
  // Only a splash against the direction of the last one disturbs the surface.
  const bool up = plib.vy < 0, down = plib.vy > 0;
  if (onSurface && ((up && lastPlibSplashDir != -1) || (down && lastPlibSplashDir != 1))) {
    waterSurfaceSim->splash(node, plib.vy * 1.5);
    bgRenderer->addSplashes(plib.wx, plib.wy - 20);
    lastPlibSplashDir = up ? -1 : 1;
  }
  parts.sound->playSoundAt("splash", plib.wx);
}

void DrubbleMain::updateSections() {
  BGRenderer& bg = *bgRenderer;
  if (gameSections.empty()) factory.spawnBatch(gameSections, bg.xPos, bg.yPos, bg.waterDepth);
  // Last to first, so a finished section can leave the list at once. Kinds on the layer behind the
  // seabed (the anemones) and whatever stands second are drawn there.
  for (int i = int(gameSections.size()) - 1; i >= 0; --i) {
    GameSection& s = *gameSections[size_t(i)];
    rt::DisplayObjectContainer& container =
        (findSectionKind(s.sectionType)->layer == SectionKind::Layer::BehindSeabed || i == 1)
            ? *bg.behindSeabedObjectsClip
            : *mainContentClip;
    const bool wasKilled = thePlib->killed;
    s.update(container, bg.xPos, bg.yPos, *thePlib);
    if (!wasKilled && thePlib->killed) lastRunEndedBy = s.sectionType;
    if (!s.live) {
      s.kill();
      gameSections.erase(gameSections.begin() + i);
    }
  }
}

void DrubbleMain::takePhoto() {
  snapPhoto();
  takePhotoIn = 900 + int(1200 * parts.random->random());
}

void DrubbleMain::snapPhoto() {
  const YourPlib& plib = *thePlib;
  const BGRenderer& bg = *bgRenderer;
  // The hero in the middle, unless that would take the window past the view's edges: the picture
  // always fills the photo.
  const int cx = std::clamp(int(plib.wx - bg.xPos - PHOTOWIDTH / 2), 0, bg.viewWidth - PHOTOWIDTH);
  const int cy = std::clamp(int(plib.wy - bg.yPos - PHOTOHEIGHT / 2), 0, bg.viewHeight - PHOTOHEIGHT);
  if (photoForPaper && bg.containerClip) {
    photoForPaper->draw(*bg.containerClip, rt::Matrix::translation(-cx, -cy), {}, true);
    photoTaken = true;
  }
}

void DrubbleMain::endRun() {
  stopGame();
  bankRun();
  recordDailyDistance();
  if (auto t = parts.controller->transition()) t->goTo("complete", [this] { cleanUp(); });
}
