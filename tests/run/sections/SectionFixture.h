#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/GameSection.h"
#include "run/YourPlib.h"
#include "sound/SoundController.h"
#include "support/TestPaths.h"
#include "support/TestArt.h"

// The compiled art, a fresh launch's progress state, a run's section state, an effects list,
// a container to draw into and a hero set up as a run sets it up. Sounds the art plays are logged.
class SectionTest : public ::testing::Test {
 protected:
  static constexpr int DEPTH = 800;

  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(testart::useBuiltArt(&error)) << error;
  }
  void SetUp() override {
    resetAll();
    BlittedParticleEffectManager::init();
    SoundController::soundsClip = rt::Library::instance().createClip("SoundsClip");
    SoundController::soundOn = true;
    rt::MovieClip::setSoundHandler([this](const std::string& name, bool) { sounds.push_back(name); });
    container = std::make_shared<rt::DisplayObjectContainer>();
    heroContainer = std::make_shared<rt::DisplayObjectContainer>();
    hero.init(*heroContainer, DEPTH - 200);
    hero.d_ = DEPTH;
    sounds.clear();
  }
  void TearDown() override {
    rt::MovieClip::setSoundHandler(nullptr);
    resetAll();
  }
  static void resetAll() {
    PlibStats::reset();
    PlibShop::reset();
    DrubbleMain::reset();
    MissionPopManager::reset();
    YourPlib::reset();
    GameSection::reset();
    BlittedParticleEffectManager::reset();
    SoundController::reset();
    rt::Random::seed(1);
  }

  // Puts the hero at a world point, out of every hold and protection.
  YourPlib& heroAt(double wx, double wy) {
    hero.wx = wx;
    hero.wy = wy;
    return hero;
  }
  static bool accomplished(int mission) { return PlibStats::missionsAccomplished[size_t(mission - 1)]; }
  static size_t effects() {
    return BlittedParticleEffectManager::liveEffects ? BlittedParticleEffectManager::liveEffects->size() : 0;
  }
  int soundsNamed(const std::string& name) const {
    int n = 0;
    for (auto& s : sounds) n += s == name;
    return n;
  }
  // Items of the section that hold a clip.
  static int clipsShown(const GameSection& s) {
    int n = 0;
    for (auto& it : s.sectionItems) n += it->clip != nullptr;
    return n;
  }

  YourPlib hero;
  std::shared_ptr<rt::DisplayObjectContainer> container, heroContainer;
  std::vector<std::string> sounds;
};

// Gives tests the section's protected helpers.
template <class Section>
struct Probe : Section {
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
