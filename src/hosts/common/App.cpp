#include "hosts/common/App.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "game/Config.h"
#include "game/Controller.h"
#include "game/GameBoot.h"
#include "game/GameSettings.h"
#include "game/Outward.h"
#include "platform/audio/Mixer.h"
#include "platform/library/Library.h"
#include "platform/services/LocalStore.h"
#include "platform/services/Random.h"
#include "platform/services/Settings.h"
#include "platform/services/Timer.h"
#include "platform/Host.h"
#include "platform/services/WebRequest.h"

namespace host {

App::App(Options options) : options_(std::move(options)) {}

App::~App() {
  Outward::setSink(nullptr);
  root_.reset();
  if (stage_) stage_->removeChildren();
  if (!tempSaveDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempSaveDir_, ec);
  }
}

namespace {

bool readWhole(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace

bool App::readRecording(const std::string& path, Recording& out, std::string* error) {
  std::string text;
  if (!readWhole(path, text)) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  size_t eol = text.find('\n');
  auto header = nlohmann::json::parse(text.substr(0, eol), nullptr, false);
  if (header.is_discarded() || !header.is_object() || header.value("drubble", "") != "recording" ||
      !header.contains("seed") || !header["seed"].is_number_unsigned()) {
    if (error) *error = path + ": not a recording (its first line is not a recording header)";
    return false;
  }
  out.seed = header["seed"].get<uint64_t>();
  out.hadStore = header.contains("store") && header["store"].is_string();
  if (out.hadStore) out.storeText = header["store"].get<std::string>();
  std::string why;
  // Input lines are numbered as in the file.
  if (!parseInputScript(eol == std::string::npos ? std::string() : "\n" + text.substr(eol + 1), out.events, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

uint32_t App::barColour() { return Config::DEEPSEACOLOUR & 0xFFFFFFu; }

#ifndef DRUBBLE_DATA_FROM_BIN
#define DRUBBLE_DATA_FROM_BIN "../share/drubble"
#endif

std::string App::artDirectory() {
  if (const char* env = std::getenv("DRUBBLE_ART_DIR"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "art";
  // A build tree keeps the art beside the binary; an installed game has it under the prefix,
  // found relative to the binary so the installed tree can be moved as a whole.
  auto beside = exe.parent_path() / "art";
  if (std::filesystem::exists(beside, ec)) return beside.string();
  return (exe.parent_path() / DRUBBLE_DATA_FROM_BIN).lexically_normal().string();
}

bool App::start(std::string* error, int* exitStatus) {
  if (exitStatus) *exitStatus = 1;
  Recording replay;
  if (!loadSettings(error) || !readReplay(replay, error, exitStatus)) return false;
  const uint64_t seed = prepareStoreAndSeed(replay);
  if (!openRecording(seed, error) || !openInputAndOutputs(error, exitStatus)) return false;
  int density = 1;
  if (!chooseDensity(density, error) || !loadArtAndSounds(density, error) || !buildStage(density, error))
    return false;
  // With a window, workers decode the pages the first screens have not drawn yet, so that no later
  // screen waits for one; headless, a page is decoded when first drawn, if ever.
  if (!options_.headless) rt::Library::instance().decodeInBackground();
  return true;
}

bool App::loadSettings(std::string* error) {
  std::string why;
  game::defineSettings();
  if (!options_.settingsFile.empty()) {
    if (!rt::Settings::loadFile(options_.settingsFile, &why)) {
      if (error) *error = "cannot use settings file " + options_.settingsFile + ": " + why;
      return false;
    }
  } else if (!rt::Settings::loadUserFile(&why)) {
    // A broken user file must not keep the game from starting; the defaults stay in force.
    std::cerr << "drubble: ignoring " << rt::Settings::userFilePath() << ": " << why << "\n";
  }
  return true;
}

bool App::readReplay(Recording& replay, std::string* error, int* exitStatus) {
  if (options_.replay.empty()) return true;
  std::string why;
  if (!readRecording(options_.replay, replay, &why)) {
    if (error) *error = why;
    if (exitStatus) *exitStatus = 2;
    return false;
  }
  script_ = replay.events;
  if (options_.saveDir.empty()) {
    // A replay never touches the player's own progress.
    std::string tmpl = (std::filesystem::temp_directory_path() / "drubble-replay-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      if (error) *error = "cannot make a folder for the replay";
      return false;
    }
    tempSaveDir_ = tmpl;
    options_.saveDir = tmpl;
  }
  return true;
}

std::string App::storeFile() const { return rt::LocalStore::directory() + "/" + Config::SONAME + ".json"; }

uint64_t App::prepareStoreAndSeed(const Recording& replay) {
  rt::LocalStore::setDirectory(options_.saveDir.empty() ? rt::LocalStore::defaultDirectory() : options_.saveDir);
  uint64_t seed = options_.seed ? *options_.seed
                                : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                      (uint64_t(getpid()) << 32);
  if (!options_.replay.empty()) {
    // A replay starts from the recorded seed and the recorded store.
    seed = replay.seed;
    std::error_code ec;
    std::filesystem::create_directories(rt::LocalStore::directory(), ec);
    std::filesystem::remove(storeFile(), ec);
    if (replay.hadStore) {
      std::ofstream(storeFile(), std::ios::binary) << replay.storeText;
    }
  }
  rt::Random::seed(seed);
  return seed;
}

bool App::openRecording(uint64_t seed, std::string* error) {
  if (options_.record.empty()) return true;
  record_.open(options_.record, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!record_) {
    if (error) *error = "cannot write " + options_.record;
    return false;
  }
  nlohmann::ordered_json header;
  header["drubble"] = "recording";
  header["version"] = 1;
  header["seed"] = seed;
  std::string text;
  if (readWhole(storeFile(), text)) header["store"] = text;
  else header["store"] = nullptr;
  record_ << header.dump() << '\n';
  record_.flush();
  return true;
}

bool App::openInputAndOutputs(std::string* error, int* exitStatus) {
  std::string why;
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
  if (options_.bot) {
    bot_ = std::make_unique<game::Bot>([this](game::Bot::Input in, uint32_t code, double x, double y) {
      using K = InputEvent::Kind;
      static constexpr K kinds[] = {K::KeyDown, K::KeyUp, K::PointerMove, K::PointerDown, K::PointerUp};
      deliverInput({tick_ + 1, kinds[int(in)], code, x, y});
    });
  }
  if (!options_.trace.empty() && !trace_.open(options_.trace, &why)) {
    if (error) *error = why;
    return false;
  }
  return true;
}

// Chosen before the art loads: the art's pages and the images made for the view are at it.
bool App::chooseDensity(int& density, std::string* error) {
  density = options_.density ? options_.density : options_.headless ? 1 : windowDensity_;
  if (!rt::Stage::setDensity(density)) {
    if (error) *error = "the view's density must be 1 or 2, not " + std::to_string(density);
    return false;
  }
  return true;
}

bool App::loadArtAndSounds(int density, std::string* error) {
  std::string why;
#if defined(__GLIBC__)
  // Pages, layers and images are large blocks, made and dropped in bulk. glibc would raise its
  // mmap threshold each time one is freed and keep the next ones in its heap, where freeing
  // returns nothing to the system; a fixed threshold keeps each in its own mapping.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  std::string artDir = artDirectory();
  // Loaded once per process; the library refuses another load while clips made from it live.
  auto& library = rt::Library::instance();
  if ((!library.loaded() || library.directory() != artDir || library.density() != density) &&
      !library.load(artDir, density, &why)) {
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
  return true;
}

bool App::buildStage(int density, std::string* error) {
  stage_ = std::make_shared<rt::Stage>();
  view_ = std::make_shared<rt::BitmapData>(rt::Stage::WIDTH, rt::Stage::HEIGHT, false, 0xFF000000, density);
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
  while (scriptPos_ < script_.size() && script_[scriptPos_].tick <= next) deliverInput(script_[scriptPos_++]);
  if (bot_) bot_->beforeTick();
  if (options_.play && !playPressed_ && Controller::root && Controller::root->currentLabel() == "menu") {
    // As a player would: the space key presses the menu's play button.
    playPressed_ = true;
    deliverInput({next, InputEvent::Kind::KeyDown, 32, 0, 0});
    deliverInput({next, InputEvent::Kind::KeyUp, 32, 0, 0});
  }
}

void App::deliverInput(const InputEvent& e) {
  if (record_) {
    InputEvent at = e;
    at.tick = tick_ + 1;  // delivered before the next tick, whatever the event said
    record_ << formatInputEvent(at) << '\n';
    record_.flush();
  }
  deliver(e, *stage_);
}

void App::logEvent(const char* key, const nlohmann::ordered_json& value) {
  if (!events_) return;
  nlohmann::ordered_json line;
  line["tick"] = tick_;
  line[key] = value;
  events_ << line.dump() << '\n';
  events_.flush();
}

bool App::runTick(double clockMs, std::string* error) {
  rt::Clock::set(clockMs);
  deliverScriptedInput();
  rt::Timer::fireDue();
  rt::WebRequest::deliverCompleted();
  ++tick_;
  stage_->tick();
  return saveDueScreenshots(error);
}

void App::idle(double clockMs) {
  rt::Clock::set(clockMs);
  rt::Timer::fireDue();
}

void App::present() {
  renderView();
  rt::host().present(*view_);
  rt::host().setHandCursor(stage_->wantsHandCursor());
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

}  // namespace host
