#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/Controller.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/AnglerFishSection.h"
#include "run/GameSection.h"
#include "run/YourPlib.h"
#include "sound/SoundController.h"
#include "support/GameHarness.h"
#include "support/TestGame.h"
#include "support/TestArt.h"
#include "support/TestGame.h"

// The compiled art, a fresh launch's state (the harness's full reset) and a game of its own (not
// booted) whose run the sections belong to, the sounds (each one played is logged), a particle
// list, the run's hero set up as a run sets it up and the container a section draws into. The
// view is parked at (VIEWX, VIEWY) unless a test moves it. A kind's fixture may ask for its own
// random seed.
class SectionTest : public ::testing::Test {
 protected:
  static constexpr int DEPTH = 800;
  static constexpr double VIEWX = 1000, VIEWY = 390;

  explicit SectionTest(uint32_t seed = 1) : seed_(seed) {}

  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(testart::useBuiltArt(&error)) << error;
  }
  // The harness's full reset, then this fixture's seed.
  void resetAll() {
    testgame::GameHarness::resetEverything();
    // The run's hero stays, in the new game's run (its context is where the old one's was).
    std::unique_ptr<YourPlib> keep = std::move(run->thePlib);
    tg.renew();
    run->thePlib = std::move(keep);
    tg.random().seed(seed_);
  }
  void SetUp() override {
    resetAll();
    auto& lib = rt::Library::instance();
    sound().init(lib.createClip("SoundsClip"), lib.createClip("MusicClip"));
    sound().soundOn = true;
    rt::MovieClip::setSoundHandler([this](const std::string& name, bool) { sounds.push_back(name); });
    run->particles.init();
    container = std::make_shared<rt::DisplayObjectContainer>();
    heroContainer = std::make_shared<rt::DisplayObjectContainer>();
    hero = YourPlib{ctx()};
    hero.init(*heroContainer, DEPTH - 200);
    hero.d_ = DEPTH;
    sounds.clear();
  }
  void TearDown() override {
    rt::MovieClip::setSoundHandler(nullptr);
    run->gameSections.clear();
    parts().controller->main = nullptr;
    testgame::GameHarness::resetEverything();
  }
  // The run's context, which sections are made with.
  RunContext& ctx() { return tg.context(); }
  rt::Random& random() { return tg.random(); }

  // A bare game screen over the run, for the angler fish: it shows its health bar on the game
  // screen, and tests keep the run's sections in its list.
  void startRun() {
    root = std::make_shared<rt::MovieClip>();
    gameContainer = std::make_shared<rt::DisplayObjectContainer>();
    gameContainer->setName("gameContainer");
    root->addChild(gameContainer);
    parts().controller->root = root;
    parts().controller->main = run;
  }

  // Puts the hero at a world point, out of every hold and protection.
  YourPlib& heroAt(double wx, double wy) {
    hero.wx = wx;
    hero.wy = wy;
    return hero;
  }
  // What the platform does for every clip between two game ticks: playheads advance, new
  // children are made, frame scripts run.
  static void clipTick() {
    rt::Stage::runTickSteps(false);
  }
  // One game tick of a section followed by the clips' own tick.
  void tick(GameSection& s, double viewX = VIEWX, double viewY = VIEWY) {
    s.update(*container, viewX, viewY, hero);
    clipTick();
  }
  // The effect was started since the last call.
  bool sounded(const std::string& name) {
    auto fx = sound().soundsClip ? sound().soundsClip->child<rt::MovieClip>(name) : nullptr;
    if (!fx) return false;
    const bool played = fx->currentFrame() != 1;
    fx->gotoAndStop(1);
    return played;
  }
  int soundsNamed(const std::string& name) const {
    int n = 0;
    for (auto& s : sounds) n += s == name;
    return n;
  }
  bool accomplished(int mission) { return stats().missionsAccomplished[size_t(mission - 1)]; }
  size_t effects() const { return run->particles.liveEffects ? run->particles.liveEffects->size() : 0; }
  // Items of the section that hold a clip.
  static int clipsShown(const GameSection& s) {
    int n = 0;
    for (auto& it : s.sectionItems) n += it->clip != nullptr;
    return n;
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

  // First, so that it outlives whatever a test makes of its run.
  testgame::TestGame tg;
  GameParts& parts() { return tg.parts(); }
  PlibShop& shop() { return tg.shop(); }
  PlibStats& stats() { return tg.stats(); }
  SoundController& sound() { return tg.sound(); }
  MissionPopManager& missionPops() { return tg.missionPops(); }
  // The run stands where the game does: a fresh launch (resetAll) keeps it in place.
  DrubbleMain* run = &tg.run();
  // The run's hero (the factory reads its add-on too).
  YourPlib& hero = *(tg.run().thePlib = std::make_unique<YourPlib>(tg.context()));
  std::shared_ptr<rt::DisplayObjectContainer> container, heroContainer;
  std::vector<std::string> sounds;
  std::shared_ptr<rt::MovieClip> root;
  std::shared_ptr<rt::DisplayObjectContainer> gameContainer;

 private:
  uint32_t seed_;
};

// Gives tests the section's protected helpers.
template <class Section>
struct Probe : Section {
  using Section::Section;
  using GameSection::layoutDone;
  using GameSection::removeMarkedItems;
  using GameSection::takeClip;
  // Replaces the layout by items at the given points.
  template <class Item>
  Item& add(int x, int y) {
    auto item = std::make_unique<Item>(x, y);
    Item& ref = *item;
    this->sectionItems.push_back(std::move(item));
    return ref;
  }
};
