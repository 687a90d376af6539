#include "hosts/common/App.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "game/GameBoot.h"
#include "platform/audio/Mixer.h"
#include "platform/library/Library.h"
#include "platform/services/LocalStore.h"
#include "platform/services/Random.h"
#include "platform/services/Settings.h"
#include "platform/services/Timer.h"
#include "platform/services/WebRequest.h"

namespace host {

App::App(Options options) : options_(std::move(options)) {}

App::~App() {
  root_.reset();
  if (stage_) stage_->removeChildren();
}

std::string App::artDirectory() {
  if (const char* env = std::getenv("DRUBBLE_ART_DIR"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return (exe.parent_path() / "art").string();
  return "art";
}

bool App::start(std::string* error) {
  std::string why;
  if (!options_.settingsFile.empty()) {
    if (!rt::Settings::loadFile(options_.settingsFile, &why)) {
      if (error) *error = "cannot use settings file " + options_.settingsFile + ": " + why;
      return false;
    }
  } else if (!rt::Settings::loadUserFile(&why)) {
    // A broken user file must not keep the game from starting; the defaults stay in force.
    std::cerr << "drubble: ignoring " << rt::Settings::userFilePath() << ": " << why << "\n";
  }

  rt::LocalStore::setDirectory(options_.saveDir.empty() ? rt::LocalStore::defaultDirectory() : options_.saveDir);

  uint64_t seed = options_.seed ? *options_.seed
                                : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                      (uint64_t(getpid()) << 32);
  rt::Random::seed(seed);

  std::string artDir = artDirectory();
  if (!rt::Library::instance().load(artDir, &why)) {
    if (error) *error = "cannot load the art library from " + artDir + ": " + why;
    return false;
  }
  std::string soundDir = artDir + "/sounds";
  if (!rt::Mixer::instance().loadDirectory(soundDir, &why))
    std::cerr << "drubble: sounds unavailable (" << soundDir << "): " << why << "\n";
  rt::MovieClip::setSoundHandler(
      [](const std::string& name, bool music) { rt::Mixer::instance().play(name, music); });

  stage_ = std::make_shared<rt::Stage>();
  view_ = std::make_shared<rt::BitmapData>(rt::Stage::WIDTH, rt::Stage::HEIGHT, false, 0xFF000000);
  game::registerClasses();
  root_ = game::createRoot(*stage_);
  if (!root_) {
    if (error) *error = "the art library has no root clip";
    return false;
  }
  return true;
}

void App::betweenTicks() {
  rt::Timer::fireDue();
  rt::WebRequest::deliverCompleted();
}

void App::tick() {
  ++tick_;
  stage_->tick();
}

void App::renderView() { stage_->render(*view_); }

bool App::saveDueScreenshots(std::string* error) {
  bool drawn = false;
  for (auto& [t, path] : options_.screenshots) {
    if (t != tick_) continue;
    if (!drawn) {
      renderView();
      drawn = true;
    }
    std::string why;
    if (!view_->savePng(path, &why)) {
      if (error) *error = "cannot write screenshot " + path + ": " + why;
      return false;
    }
  }
  return true;
}

bool App::moreScreenshotsAfterCurrentTick() const {
  for (auto& s : options_.screenshots)
    if (s.first > tick_) return true;
  return false;
}

}  // namespace host
