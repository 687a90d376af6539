#include "hosts/common/App.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "game/GameBoot.h"
#include "game/Outward.h"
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
  Outward::setSink(nullptr);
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

bool App::start(std::string* error, int* exitStatus) {
  std::string why;
  if (exitStatus) *exitStatus = 1;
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

  if (!options_.inputFile.empty() && !loadInputScript(options_.inputFile, script_, &why)) {
    if (error) *error = why;
    if (exitStatus) *exitStatus = 2;
    return false;
  }
  if (!options_.eventsOut.empty()) {
    events_.open(options_.eventsOut, std::ios::out | std::ios::trunc);
    if (!events_) {
      if (error) *error = "cannot write " + options_.eventsOut;
      return false;
    }
    Outward::setSink([this](const char* key, const nlohmann::ordered_json& v) { logEvent(key, v); });
  }

  std::string artDir = artDirectory();
  if (!rt::Library::instance().load(artDir, &why)) {
    if (error) *error = "cannot load the art library from " + artDir + ": " + why;
    return false;
  }
  std::string soundDir = artDir + "/sounds";
  if (!rt::Mixer::instance().loadDirectory(soundDir, &why))
    std::cerr << "drubble: sounds unavailable (" << soundDir << "): " << why << "\n";
  rt::MovieClip::setSoundHandler([](const std::string& name, bool music) {
    rt::Mixer::instance().play(name, music);
    if (Outward::active()) Outward::emit(music ? "music" : "sound", name);
  });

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

void App::deliverScriptedInput() {
  const long long next = tick_ + 1;
  while (scriptPos_ < script_.size() && script_[scriptPos_].tick <= next) deliver(script_[scriptPos_++], *stage_);
}

void App::logEvent(const char* key, const nlohmann::ordered_json& value) {
  if (!events_) return;
  nlohmann::ordered_json line;
  line["tick"] = tick_;
  line[key] = value;
  events_ << line.dump() << '\n';
  events_.flush();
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
