#include "hosts/common/App.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <tuple>

#include "game/ArtNeeds.h"
#include "facts/Config.h"
#include "game/GameBoot.h"
#include "game/GameSettings.h"
#include "facts/Outward.h"
#include "general/Transitioner.h"
#include "hosts/common/OwnFiles.h"
#include "platform/audio/Mixer.h"
#include "platform/bitmap/PictureDecodeAsync.h"
#include "platform/display/Density.h"
#include "platform/json/Json.h"
#include "platform/library/Library.h"
#include "platform/services/LocalStore.h"
#include "platform/services/Printable.h"
#include "platform/services/Settings.h"
#include "platform/services/Timer.h"
#include "platform/Host.h"
#include "platform/services/WebRequest.h"

namespace host {

App::App(Options options) : options_(std::move(options)) {}

App::~App() {
  rt::World::Enter in(*world_);
  if (densityRead_ && densityRead_->worker.joinable()) densityRead_->worker.join();
  if (letGo_.joinable()) letGo_.join();
  // The clips' sounds reached this app's game.
  if (soundHandlerSet_) rt::MovieClip::setSoundHandler(nullptr);
  root_.reset();
  if (stage_) stage_->removeChildren();
  if (!tempSaveDir_.empty()) ownfiles::removeOwnFolder(tempSaveDir_);
}

bool App::parseRecording(const std::string& text, Recording& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  size_t eol = text.find('\n');
  nlohmann::json header;
  if (!rt::parseJson(std::string_view(text).substr(0, eol == std::string::npos ? text.size() : eol), header) ||
      !header.is_object())
    return fail("not a recording (its first line is not a recording header)");
  auto tag = header.find("drubble");
  auto seed = header.find("seed");
  if (tag == header.end() || !tag->is_string() || *tag != "recording")
    return fail("not a recording (its first line is not a recording header)");
  if (seed == header.end() || !seed->is_number_unsigned())
    return fail("the recording header has no seed (a whole number, 0 or more)");
  auto store = header.find("store");
  if (store != header.end() && !store->is_string() && !store->is_null())
    return fail("the recording header's store is neither text nor null");
  out = Recording{};
  out.seed = seed->get<uint64_t>();
  out.hadStore = store != header.end() && store->is_string();
  if (out.hadStore) out.storeText = store->get<std::string>();
  std::string why;
  // Input lines are numbered as in the file.
  if (!parseInputScript(eol == std::string::npos ? std::string() : "\n" + text.substr(eol + 1), out.events, &why))
    return fail(why);
  return true;
}

bool App::readRecording(const std::string& path, Recording& out, std::string* error) {
  std::string text, why;
  if (rt::host().readFile(path, text, &why, MAXINPUTBYTES) != rt::Host::ReadResult::Ok) {
    if (error) *error = why.empty() ? "cannot read " + path + ": no such file" : why;
    return false;
  }
  if (!parseRecording(text, out, &why)) {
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

// Where a step of start puts the reason the game cannot start, and the exit status that calls for.
struct App::Refusal {
  std::string* error;
  int* exitStatus;

  bool fail(const std::string& why, int status = 1) const {
    if (error) *error = why;
    if (exitStatus) *exitStatus = status;
    return false;
  }
  // A file named on the command line that cannot be used is bad input: status 2, one line
  // naming the option, the file and the fault.
  bool badFile(const char* option, const std::string& file, const std::string& fault) const {
    return fail(badFileLine(option, file, fault), 2);
  }
};

std::string App::badFileLine(const char* option, const std::string& file, const std::string& fault) {
  // Readers name the file themselves; once is enough.
  const std::string own = file + ": ";
  const std::string said = fault.rfind(own, 0) == 0 ? fault.substr(own.size()) : fault;
  return std::string(option) + " " + file + ": " + said;
}

bool App::start(std::string* error, int* exitStatus) {
  rt::World::Enter in(*world_);
  if (exitStatus) *exitStatus = 1;
  const Refusal refuse{error, exitStatus};
  Recording replay;
  std::string storeFile;
  uint64_t seed = 0;
  int density = 1;
  // What a killed replay left behind goes first.
  ownfiles::clearStaleReplayFolders();
  // What a browser page does while the pages its first screens do not draw are on their way
  // (scripts/web.sh runs the game so to see which pages those screens draw).
  if (const char* later = std::getenv("DRUBBLE_PAGES_LATER"); later && std::string(later) == "1")
    rt::Library::instance().setPagesToCome(true);
  if (!loadSettings(refuse) || !readReplay(replay, refuse) || !claimStore(storeFile, refuse) ||
      !seedRandom(replay, storeFile, seed, refuse) || !openRecording(seed, storeFile, refuse) ||
      !openInputAndOutputs(refuse) || !chooseDensity(density, refuse) || !loadArtAndSounds(density, refuse) ||
      !bootGame(density, refuse))
    return false;
  // With a window, workers decode the pages the first screens have not drawn yet, so that no later
  // screen waits for one (unless the host picks what to decode ahead); headless, a page is decoded
  // when first drawn, if ever.
  if (!options_.headless && !hostDecodesAhead_) rt::Library::instance().decodeInBackground();
  return true;
}

bool App::readSettings(const Options& options, std::string* error) {
  std::string why;
  std::error_code ec;
  game::defineSettings();
  if (!options.settingsFile.empty()) {
    if (!rt::Settings::loadFile(options.settingsFile, &why)) {
      if (error) *error = badFileLine("--settings", options.settingsFile, why);
      return false;
    }
  } else if (const std::string user = ownfiles::userSettingsFile(); !user.empty() && std::filesystem::exists(user, ec) &&
             !rt::Settings::loadFile(user, &why)) {
    // A broken user file must not keep the game from starting; the defaults stay in force.
    std::cerr << "drubble: " << rt::printable("ignoring " + user + ": " + why) << "\n";
  }
  return true;
}

bool App::loadSettings(const Refusal& refuse) {
  std::string why;
  if (!readSettings(options_, &why)) return refuse.fail(why, 2);
  return true;
}

bool App::readReplay(Recording& replay, const Refusal& refuse) {
  if (options_.replay.empty()) return true;
  std::string why;
  if (!readRecording(options_.replay, replay, &why)) return refuse.badFile("--replay", options_.replay, why);
  script_ = replay.events;
  if (options_.saveDir.empty()) {
    // A replay never touches the player's own progress.
    std::string dir;
    if (!ownfiles::makeReplayFolder(dir, &why)) return refuse.fail(why);
    tempSaveDir_ = dir;
    options_.saveDir = dir;
  }
  return true;
}

bool App::claimStore(std::string& storeFile, const Refusal& refuse) {
  rt::LocalStore::setDirectory(options_.saveDir.empty() ? ownfiles::defaultSaveFolder() : options_.saveDir);
  storeFile = rt::LocalStore(Config::SONAME).path();
  if (!options_.replay.empty() && tempSaveDir_.empty()) {
    // A replay starts from the recording's progress; a folder that already holds a record is
    // the player's, and a replay never replaces one.
    std::string ignored;
    if (rt::host().readFile(storeFile, ignored, nullptr, rt::LocalStore::MAXBYTES) != rt::Host::ReadResult::Missing)
      return refuse.fail("--replay with --save-dir " + options_.saveDir + ": the folder already holds saved progress (" +
                             storeFile + "), which a replay never replaces; name an empty folder or leave out --save-dir",
                         2);
  }
  if (!checkOutputs(refuse)) return false;
  rt::LocalStore::claimDirectory();
  return true;
}

// Every output is checked before anything is written: none may be one of the game's own files,
// and each must be a place that can be written.
bool App::checkOutputs(const Refusal& refuse) {
  ownfiles::Invocation own;
  own.saveDir = rt::LocalStore::directory();
  own.settingsFile = options_.settingsFile.empty() ? ownfiles::userSettingsFile() : options_.settingsFile;
  if (!options_.inputFile.empty()) own.inputs.emplace_back("--input", options_.inputFile);
  if (!options_.replay.empty()) own.inputs.emplace_back("--replay", options_.replay);
  std::vector<std::pair<const char*, std::string>> outputs;
  for (auto [option, file] : {std::pair<const char*, const std::string*>{"--record", &options_.record},
                              {"--events-out", &options_.eventsOut},
                              {"--trace", &options_.trace},
                              {"--audio-out", &options_.audioOut}})
    if (!file->empty()) outputs.emplace_back(option, *file);
  for (auto& [tick, file] : options_.screenshots) outputs.emplace_back("--screenshot", file);
  for (auto& [option, file] : outputs) {
    if (std::string why = ownfiles::clash(file, own); !why.empty()) return refuse.badFile(option, file, why);
    if (std::string why = outputUnusable(file); !why.empty()) return refuse.badFile(option, file, why);
  }
  return true;
}

bool App::seedRandom(const Recording& replay, const std::string& storeFile, uint64_t& seed, const Refusal& refuse) {
  seed = options_.seed ? *options_.seed
                       : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                             (uint64_t(getpid()) << 32);
  if (!options_.replay.empty()) {
    seed = replay.seed;
    std::string why;
    if (replay.hadStore && !rt::host().writeFileAtomically(storeFile, replay.storeText, &why))
      return refuse.fail("cannot set up the replay's progress: " + why);
  }
  seed_ = seed;
  return true;
}

bool App::openRecording(uint64_t seed, const std::string& storeFile, const Refusal& refuse) {
  if (options_.record.empty()) return true;
  std::string why;
  if (!record_.open(options_.record, &why)) return refuse.badFile("--record", options_.record, why);
  nlohmann::ordered_json header;
  header["drubble"] = "recording";
  header["version"] = 1;
  header["seed"] = seed;
  std::string text;
  if (rt::host().readFile(storeFile, text, nullptr, rt::LocalStore::MAXBYTES) == rt::Host::ReadResult::Ok)
    header["store"] = text;
  else header["store"] = nullptr;
  record_.append(header.dump());
  record_.append('\n');
  record_.flush();
  // A write that fails is a fault of the place, not of the command line.
  if (!record_.failure().empty()) return refuse.fail("--record " + options_.record + ": " + record_.failure(), 1);
  return true;
}

bool App::openInputAndOutputs(const Refusal& refuse) {
  std::string why;
  if (!options_.inputFile.empty() && !loadInputScript(options_.inputFile, script_, &why))
    return refuse.badFile("--input", options_.inputFile, why);
  if (!options_.eventsOut.empty()) {
    if (!events_.open(options_.eventsOut, &why)) return refuse.badFile("--events-out", options_.eventsOut, why);
  }
  if (!options_.trace.empty() && !trace_.open(options_.trace, &why)) return refuse.badFile("--trace", options_.trace, why);
  return true;
}

// Chosen before the art loads: the art's pages and the images made for the view are at it.
bool App::chooseDensity(int& density, const Refusal& refuse) {
  density = options_.density ? options_.density : options_.headless ? 1 : windowDensity_;
  if (!rt::Stage::setDensity(density))
    return refuse.fail("the view's density must be 1 to " + std::to_string(rt::density::MAX) + ", not " +
                       std::to_string(density));
  return true;
}

bool App::loadArtAndSounds(int density, const Refusal& refuse) {
#if defined(__GLIBC__)
  // Pages, layers and images are large blocks, made and dropped in bulk. glibc would raise its
  // mmap threshold each time one is freed and keep the next ones in its heap, where freeing
  // returns nothing to the system; a fixed threshold keeps each in its own mapping.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  std::string why;
  const std::string artDir = artDirectory();
  // Loaded once per process: clips made from it keep pointers into it.
  auto& library = rt::Library::instance();
  // A damaged art folder is bad input (status 2), like a bad file named on the command line; an
  // install without its art is a fault of the install (status 1).
  if ((!library.loaded() || library.directory() != artDir || library.density() != density) &&
      !library.load(artDir, density, &why)) {
    std::error_code ec;
    const bool there = std::filesystem::exists(std::filesystem::path(artDir) / "library.json", ec);
    return refuse.fail("cannot load the art library from " + artDir + ": " + why, there ? 2 : 1);
  }
  if (!library.meets(game::artNeeds(), &why)) return refuse.fail("the art in " + artDir + " is not the game's: " + why, 2);
  const std::string soundDir = artDir + "/sounds";
  if (!rt::Mixer::instance().loadDirectory(soundDir, &why))
    return refuse.fail("cannot load the sounds of " + artDir + ": " + why, 2);
  // The game's outward events hear every sound its clips start.
  rt::MovieClip::setSoundHandler([this](const std::string& name, bool music) {
    rt::Mixer::instance().play(name, music);
    if (game_ && game_->outward().active()) game_->outward().emit(music ? "music" : "sound", name);
  });
  soundHandlerSet_ = true;
  return true;
}

// The stage, the root clip (its first frame boots the game) and, with --bot, the autopilot.
bool App::bootGame(int density, const Refusal& refuse) {
  stage_ = std::make_shared<rt::Stage>();
  view_ = std::make_shared<rt::BitmapData>(rt::Stage::WIDTH, rt::Stage::HEIGHT, false, 0xFF000000, density);
  game_ = std::make_unique<game::Game>(*stage_);
  game_->random().seed(seed_);
  trace_.follow(*game_);
  if (!contentAddress_.empty()) game_->setContentAddress(contentAddress_);
  // What the game does outwardly goes to the --events-out log.
  if (events_.isOpen())
    game_->outward().setSink([this](const char* key, const nlohmann::ordered_json& v,
                                    const nlohmann::ordered_json* extra) { logEvent(key, v, extra); });
  if (beforeBoot_) beforeBoot_(*game_);
  const game::Booted booted = game_->boot();
  root_ = booted.root;
  if (!root_) return refuse.fail("the art library has no root clip");
  if (options_.bot) {
    // The autopilot watches the run the boot made and plays it through input events, as hands would.
    bot_ = std::make_unique<game::Bot>(game_->parts(), booted.run, [this](game::Bot::Input in, uint32_t code, double x, double y) {
      using K = InputEvent::Kind;
      static constexpr K kinds[] = {K::KeyDown, K::KeyUp, K::PointerMove, K::PointerDown, K::PointerUp};
      deliverInput({tick_ + 1, kinds[int(in)], code, x, y});
    });
    bot_->dailySea = options_.daily.has_value();
  }
  return true;
}

void App::deliverScriptedInput() {
  const long long next = tick_ + 1;
  while (scriptPos_ < script_.size() && script_[scriptPos_].tick <= next) deliverInput(script_[scriptPos_++]);
  if (bot_) bot_->beforeTick();
  if (options_.play && !playPressed_ && game_->screen() == "menu") {
    // As a player would: the space key presses the menu's play button.
    playPressed_ = true;
    deliverInput({next, InputEvent::Kind::KeyDown, 32, 0, 0});
    deliverInput({next, InputEvent::Kind::KeyUp, 32, 0, 0});
  }
  if (options_.daily && !bot_ && !playPressed_ && game_->screen() == "menu" && game_->transitionResting()) {
    // As a player would: a tap on the menu's "Today's Sea" once the view is uncovered.
    if (auto button = game_->find("todaysSeaButton"); button && button->visible()) {
      playPressed_ = true;
      const rt::Rect b = button->getBounds(nullptr);
      const double x = b.x + b.width / 2, y = b.y + b.height / 2;
      for (auto kind : {InputEvent::Kind::PointerMove, InputEvent::Kind::PointerDown, InputEvent::Kind::PointerUp})
        deliverInput({next, kind, 0, x, y});
    }
  }
}

void App::deliverInput(const InputEvent& e) {
  rt::World::Enter in(*world_);
  if (record_.isOpen()) {
    InputEvent at = e;
    at.tick = tick_ + 1;  // delivered before the next tick, whatever the event said
    record_.append(formatInputEvent(at));
    record_.append('\n');
    record_.flush();
  }
  deliver(e, *stage_);
}

void App::logEvent(const char* key, const nlohmann::ordered_json& value, const nlohmann::ordered_json* extra) {
  if (!events_.isOpen()) return;
  nlohmann::ordered_json line;
  line["tick"] = tick_;
  line[key] = value;
  if (extra && extra->is_object())
    for (auto it = extra->begin(); it != extra->end(); ++it) line[it.key()] = it.value();
  events_.append(line.dump());
  events_.append('\n');
  events_.flush();
}

std::string App::logFailure() const {
  for (auto [option, file, fault] : {std::tuple<const char*, const std::string*, const std::string*>{
                                         "--record", &options_.record, &record_.failure()},
                                     {"--events-out", &options_.eventsOut, &events_.failure()},
                                     {"--trace", &options_.trace, &trace_.failure()}})
    if (!fault->empty()) return std::string(option) + " " + *file + ": " + *fault;
  return {};
}

void App::leaving() {
  rt::World::Enter in(*world_);
  if (game_) game_->saveIfChanged();
}

bool App::finish(std::string* error) {
  rt::World::Enter in(*world_);
  std::string why;
  record_.close(&why);
  events_.close(&why);
  trace_.close(&why);
  const std::string fault = logFailure();
  if (!fault.empty() && error) *error = fault;
  return fault.empty();
}

void App::switchDensityTo(int density) {
  rt::World::Enter in(*world_);
  if (!view_ || density < 1 || density > rt::density::MAX) return;
  wantedDensity_ = density == this->density() ? 0 : density;
  advanceDensitySwitch();
}

bool App::densityReadyToSwitch() const {
  return densityRead_ && densityRead_->done.load(std::memory_order_acquire) &&
         densityRead_->density == wantedDensity_;
}

void App::advanceDensitySwitch() {
  if (densityRead_) {
    if (!densityRead_->done.load(std::memory_order_acquire)) return;
    if (densityRead_->worker.joinable()) densityRead_->worker.join();
    if (densityRead_->density != wantedDensity_) {
      densityRead_.reset();  // asked for another since: read that one instead
      imageJobs_.reset();
    } else if (!densityRead_->pages) {
      std::cerr << "drubble: the view stays at density " << density() << ": " << densityRead_->error << "\n";
      densityRead_.reset();
      wantedDensity_ = 0;
      return;
    } else {
      std::vector<std::string> clips;
      if (!game_->clipsForDensitySwitch(clips)) return;  // the game is making images: a later tick
      if (imageJobs_ && clips != jobsFor_) imageJobs_.reset();  // it made more since: list them again
      // The last slice and the taking in ticks of their own: each is a good part of a frame.
      if (imageJobs_ && imageJobs_->empty()) takeDensity();
      else makeImagesAhead();
      return;
    }
  }
  if (!wantedDensity_) return;
  std::vector<std::string> clips;
  if (!game_->clipsForDensitySwitch(clips)) return;
  auto& library = rt::Library::instance();
  auto read = std::make_unique<DensityRead>();
  read->density = wantedDensity_;
  auto work = [r = read.get(), dir = library.directory(), wants = library.wantsForSwitch(clips)] {
    r->pages = rt::Library::readDensity(dir, r->density, wants, &r->error);
    r->done.store(true, std::memory_order_release);
  };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  work();
#else
  read->worker = std::thread(work);
#endif
  densityRead_ = std::move(read);
}

// The game draws at the old density in every tick; between two, for a moment, the library and the
// stage take the new one and a few of its images are made, as many as fit in a slice of a frame.
bool App::makeImagesAhead() {
  constexpr double SLICE_MS = 8;
  rt::DensityPages& pages = *densityRead_->pages;
  auto& library = rt::Library::instance();
  const int old = density();
  std::string why;
  if (!library.exchangePlaces(pages, &why)) {
    std::cerr << "drubble: the view stays at density " << old << ": " << why << "\n";
    densityRead_.reset();
    imageJobs_.reset();
    wantedDensity_ = 0;
    return false;
  }
  rt::Stage::setDensity(library.density());
  if (!imageJobs_) {
    imageJobs_ = std::make_unique<std::deque<std::function<void()>>>();
    game_->clipsForDensitySwitch(jobsFor_);
    game_->imagesAheadOfDensity(*imageJobs_);
    imageJobs_->push_back([this] {
      viewAhead_ = std::make_shared<rt::BitmapData>(rt::Stage::WIDTH, rt::Stage::HEIGHT, false, 0xFF000000,
                                                    rt::Stage::density());
    });
  }
  const auto t0 = std::chrono::steady_clock::now();
  while (!imageJobs_->empty() &&
         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() < SLICE_MS) {
    auto job = std::move(imageJobs_->front());
    imageJobs_->pop_front();
    job();
  }
  library.exchangePlaces(pages);
  rt::Stage::setDensity(old);
  return imageJobs_->empty();
}

// Between ticks, with every image made aside: the library's places, the stage's density, the view
// and the game's images move to the new density together.
void App::takeDensity() {
  const int from = density();
  const auto t0 = std::chrono::steady_clock::now();
  auto pages = std::move(densityRead_->pages);
  densityRead_.reset();
  imageJobs_.reset();
  wantedDensity_ = 0;
  const int to = pages->density;
  std::string why;
  if (!rt::Library::instance().switchDensity(std::move(*pages), &why)) {
    std::cerr << "drubble: the view stays at density " << from << ": " << why << "\n";
    return;
  }
  rt::Stage::setDensity(to);
  if (viewAhead_ && viewAhead_->density() == to) *view_ = std::move(*viewAhead_);
  else *view_ = rt::BitmapData(rt::Stage::WIDTH, rt::Stage::HEIGHT, false, 0xFF000000, to);
  viewAhead_.reset();
  std::vector<std::shared_ptr<void>> old;
  game_->takeImagesAtDensity(old);
  // The drawn-once pages go as they do once the game's images are made from them.
  std::vector<std::shared_ptr<rt::AtlasPage>> drawnOnce;
  for (const auto& page : rt::Library::instance().pages())
    if (page->drawnOnce()) drawnOnce.push_back(page);
  // pages now holds the old density's places: with the old images, tens of megabytes to give
  // back, away from the thread that draws.
  auto letGo = [pages = std::move(pages), old = std::move(old), drawnOnce = std::move(drawnOnce)]() mutable {
    for (auto& page : drawnOnce) page->release();
    old.clear();
    pages.reset();
  };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  letGo();
#else
  if (letGo_.joinable()) letGo_.join();
  letGo_ = std::thread(std::move(letGo));
#endif
  if (options_.frameStats) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "drubble: density %d -> %d before tick %lld, taken in %.1f ms\n", from, to, tick_ + 1, ms);
  }
}

bool App::runTick(double clockMs, std::string* error) {
  rt::World::Enter in(*world_);
  advanceDensitySwitch();
  rt::Clock::set(clockMs);
  deliverScriptedInput();
  rt::Timer::fireDue();
  rt::WebRequest::deliverCompleted();
  rt::deliverDecodedPictures();
  ++tick_;
  stage_->tick();
  if (std::string fault = logFailure(); !fault.empty()) {
    if (error) *error = fault;
    return false;
  }
  return saveDueScreenshots(error);
}

void App::idle(double clockMs) {
  rt::World::Enter in(*world_);
  rt::Clock::set(clockMs);
  rt::Timer::fireDue();
}

void App::present() {
  rt::World::Enter in(*world_);
  renderView();
  rt::host().present(*view_);
  rt::host().setHandCursor(stage_->wantsHandCursor());
}

void App::renderView() {
  rt::World::Enter in(*world_);
  stage_->render(*view_);
}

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
      if (error) *error = "--screenshot " + path + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace host
