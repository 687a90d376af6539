/*
 * Boots the whole game inside the test process on a headless host and drives it with ticks,
 * pointer presses and keys. The constructor resets the process's statics, settles the options,
 * makes the app, enters its world and starts it; a failed start is left in started_ and error_ for
 * the test to look at. Lookups by path and the current screen go through the game, while input
 * goes through the stage. The destructor takes everything down and resets the statics again, so
 * the next harness begins from the same state.
 */
#include "support/GameHarness.h"

#include <fstream>

#include "facts/Config.h"
#include "game/Controller.h"
#include "game/GameSettings.h"
#include "general/Transitioner.h"
#include "run/DrubbleMain.h"
#include "screens/RootClip.h"
#include "platform/World.h"
#include "platform/audio/Mixer.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/library/Library.h"
#include "platform/services/Analytics.h"
#include "platform/services/Links.h"
#include "platform/services/LocalStore.h"
#include "platform/services/Settings.h"
#include "platform/services/Timer.h"

namespace testgame {

void GameHarness::resetEverything() {
  // The process's own world, whatever game is in force: a second harness leaves the first one's be.
  rt::World::Enter process(rt::World::process());
  rt::Timer::reset();
  rt::Clock::reset();
  rt::Mixer::instance().reset();
  rt::Links::reset();
  rt::Analytics::reset();
  rt::LocalStore::reset();
  rt::Library::resetClasses();
  rt::Stage::setDensity(1);
  game::defineSettings();
}

GameHarness::GameHarness(host::Options extra, std::string saveDir, std::function<void(game::Game&)> beforeBoot) {
  resetEverything();
  // Only a harness without a given folder owns a temporary one. A folder passed in outlives the
  // harness, so a second harness can be started on the same saves.
  if (saveDir.empty()) {
    tmp_ = std::make_unique<testpaths::TempDir>();
    saveDir = tmp_->path().string();
  }
  saveDir_ = saveDir;
  extra.headless = true;
  extra.saveDir = saveDir_;
  // A run that names no seed still gets a fixed one, so it can be repeated.
  if (!extra.seed) extra.seed = 1;
  if (extra.settingsFile.empty()) {
    // Never read the developer's own settings in a test.
    std::string empty = saveDir_ + "/test-settings.json";
    std::ofstream(empty) << "{}";
    extra.settingsFile = empty;
  }
  // The final 1 overwrites a value inherited from the shell, so the art is this build's.
  setenv("DRUBBLE_ART_DIR", testpaths::artDir().c_str(), 1);
  app_ = std::make_unique<host::App>(extra);
  if (beforeBoot) app_->setBeforeBoot(std::move(beforeBoot));
  // Entered before the host is made and the game started, so both happen with the game's own world
  // in force.
  inGame_ = std::make_unique<rt::World::Enter>(app_->world());
  host_ = std::make_unique<host::HeadlessHost>(*app_);
  started_ = app_->start(&error_);
}

GameHarness::~GameHarness() {
  // The host was built on a reference to the app, so it goes first. The app then goes while its
  // world is still in force, and the statics are reset only after that world has been left.
  host_.reset();
  app_.reset();
  inGame_.reset();
  resetEverything();
}

void GameHarness::ticks(int n) {
  for (int i = 0; i < n; ++i) host_->step(nullptr);
}

std::string GameHarness::screen() const {
  // The game may not be made yet; an empty label lets tickUntilScreen keep polling.
  game::Game* game = app_->gameIfMade();
  return game ? game->screen() : std::string();
}


bool GameHarness::transitionResting() {
  auto t = controller().transition();
  return t && !t->isPlaying();
}

bool GameHarness::tickUntilScreen(const std::string& label, int limit) {
  return tickUntil([&] { return screen() == label; }, limit);
}

std::shared_ptr<rt::DisplayObject> GameHarness::find(const std::string& path) const {
  game::Game* game = app_->gameIfMade();
  return game ? game->find(path) : nullptr;
}

bool GameHarness::click(const std::string& path) {
  auto obj = find(path);
  // An object that exists but is off the stage cannot be pressed. True means only that the three
  // events were sent, not that this object received them.
  if (!obj || !obj->stage()) return false;
  rt::Rect b = obj->getBounds(nullptr);
  double x = b.x + b.width / 2, y = b.y + b.height / 2;
  stage().pointerMove(x, y);
  stage().pointerDown(x, y);
  stage().pointerUp(x, y);
  return true;
}

void GameHarness::key(uint32_t code) {
  stage().keyDown(code);
  stage().keyUp(code);
}

void GameHarness::back() { key(rt::keys::BACK); }

std::string GameHarness::storePath() const { return saveDir_ + "/" + Config::SONAME + ".json"; }

nlohmann::ordered_json GameHarness::storeFile() const {
  std::ifstream f(storePath());
  if (!f) return nullptr;
  // With exceptions off, malformed JSON comes back as a discarded value, while a file that cannot
  // be opened gives null.
  return nlohmann::ordered_json::parse(f, nullptr, false);
}

}  // namespace testgame
