#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/Controller.h"
#include "game/Main.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/AnglerFishSection.h"
#include "run/DrubbleMain.h"
#include "run/GameSection.h"
#include "run/YourPlib.h"
#include "sound/SoundController.h"
#include "support/TestPaths.h"
#include "support/TestArt.h"

// The compiled art, a fresh launch's progress, the sounds, a particle list, a hero and the
// container a section draws into. The view is parked at (VIEWX, VIEWY) unless a test moves it.
class SectionTest : public ::testing::Test {
 protected:
  static constexpr int DEPTH = 800;
  static constexpr double VIEWX = 1000, VIEWY = 390;

  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(testart::useBuiltArt(&error)) << error;
  }
  void SetUp() override {
    resetAll();
    rt::Random::seed(5);
    auto& lib = rt::Library::instance();
    SoundController::init(lib.createClip("SoundsClip"), lib.createClip("MusicClip"));
    BlittedParticleEffectManager::init();
    container = std::make_shared<rt::DisplayObjectContainer>();
    heroContainer = std::make_shared<rt::DisplayObjectContainer>();
    hero = YourPlib{};
    hero.init(*heroContainer, DEPTH - 200);
    hero.d_ = DEPTH;
  }
  void TearDown() override {
    if (run) {
      run->gameSections.clear();
      Controller::main = nullptr;
      run.reset();
    }
    resetAll();
  }
  // The run object under a bare game screen, for the angler fish: it reads the run's list of
  // sections and shows its health bar on the game screen.
  void startRun() {
    root = std::make_shared<rt::MovieClip>();
    gameContainer = std::make_shared<rt::DisplayObjectContainer>();
    gameContainer->setName("gameContainer");
    root->addChild(gameContainer);
    Controller::root = root;
    run = std::make_unique<DrubbleMain>();
    Controller::main = run.get();
  }
  static void resetAll() {
    Controller::reset();
    Main::reset();
    PlibStats::reset();
    PlibShop::reset();
    DrubbleMain::reset();
    MissionPopManager::reset();
    YourPlib::reset();
    GameSection::reset();
    AnglerFishSection::reset();
    SoundController::reset();
    BlittedParticleEffectManager::reset();
  }

  // What the platform does for every clip between two game ticks: playheads advance, new
  // children are made, frame scripts run.
  static void clipTick() {
    rt::MovieClip::advanceAll();
    rt::MovieClip::constructAll();
    rt::MovieClip::runFrameScripts();
  }
  // One game tick of a section followed by the clips' own tick.
  void tick(GameSection& s, double viewX = VIEWX, double viewY = VIEWY) {
    s.update(*container, viewX, viewY, hero);
    clipTick();
  }
  // The effect was started since the last call.
  static bool sounded(const std::string& name) {
    auto fx = SoundController::soundsClip ? SoundController::soundsClip->child<rt::MovieClip>(name) : nullptr;
    if (!fx) return false;
    const bool played = fx->currentFrame() != 1;
    fx->gotoAndStop(1);
    return played;
  }
  static bool accomplished(int mission) { return PlibStats::missionsAccomplished[size_t(mission - 1)]; }
  static size_t effects() {
    return BlittedParticleEffectManager::liveEffects ? BlittedParticleEffectManager::liveEffects->size() : 0;
  }
  // Children of the container made from the library clip `name`.
  static int clipsNamed(const rt::DisplayObjectContainer& c, const std::string& name) {
    int n = 0;
    for (const auto& child : c.children()) {
      auto* clip = dynamic_cast<rt::MovieClip*>(child.get());
      if (clip && clip->definition() && clip->definition()->name == name) ++n;
    }
    return n;
  }
  // Keeps `count` items of a laid-out section and puts the first at (x, y).
  template <class Item>
  static Item& keepItems(GameSection& s, int count, int x, int y) {
    s.sectionItems.resize(size_t(count));
    auto& item = static_cast<Item&>(*s.sectionItems[0]);
    item.worldX = x;
    item.worldY = y;
    return item;
  }

  YourPlib hero;
  std::shared_ptr<rt::DisplayObjectContainer> container, heroContainer;
  std::shared_ptr<rt::MovieClip> root;
  std::shared_ptr<rt::DisplayObjectContainer> gameContainer;
  std::unique_ptr<DrubbleMain> run;
};
