#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/Bot.h"
#include "game/Game.h"
#include "hosts/common/InputScript.h"
#include "hosts/common/Options.h"
#include "hosts/common/Trace.h"
#include "hosts/common/OutputFile.h"
#include <nlohmann/json.hpp>

#include "platform/bitmap/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "platform/Player.h"
#include "platform/World.h"

namespace host {

// The part of a host that is the same everywhere: services, art, sounds, the stage and the root
// clip, the order of work between and within ticks, screenshots.
class App : public rt::Playable {
 public:
  explicit App(Options options);
  ~App();

  // The density a host found for its window (rt::Player::densityFor), used when the command line
  // names none. Must come before start(): the art and every image made for the view are made at it.
  void setWindowDensity(int density) { windowDensity_ = density; }
  // The density in force (after start).
  int density() const { return view_ ? view_->density() : 0; }

  // Asks for that density (1 to rt::density::MAX; the one in force, or nothing: no switch). A
  // different one is switched to without stopping the game: its pages are read and decoded on a
  // thread of their own while the game plays on; then, a slice at a time before each runTick, every
  // image made at the old density is made again, aside, at the new one; all are taken together
  // before the tick after the last slice.
  void switchDensityTo(int density) override;
  // Whether the pages of the density asked for are read, so that the ticks from the next one on
  // make its images and then switch (a test waits for this to know from which tick).
  bool densityReadyToSwitch() const;
  // Whether the pages of a density asked for are being read (not while the game is still making
  // its boot images: the reading starts at a later tick).
  bool densityReading() const { return densityRead_ != nullptr; }

  // Sets up services, loads the art and sounds, makes the stage and the root clip.
  // False with a reason when the game cannot start; *exitStatus is then 2 for bad input (a bad
  // scripted-input line), else 1.
  bool start(std::string* error, int* exitStatus = nullptr);

  // One tick, the same on every host: the clock set to `clockMs`, the scripted input, the
  // autopilot and --play, due timers, finished web requests, the stage's tick, then the
  // screenshots asked for at this tick. The host delivers its own input (deliverInput) before.
  // False with a reason when a screenshot could not be written.
  bool runTick(double clockMs, std::string* error) override;
  // Between frames with no tick due: timers whose time has come fire at their own pace.
  void idle(double clockMs) override;
  // Draws the view and hands it to the host, with the pointer's look.
  void present() override;

  // Delivers one input event to the stage, recording it first with --record.
  void deliverInput(const InputEvent& e);
  // Appends {"tick": N, key: value} to the --events-out log.
  void logEvent(const char* key, const nlohmann::ordered_json& value, const nlohmann::ordered_json* extra = nullptr);
  // Draws the stage into the view bitmap.
  void renderView();
  // Hands every line of the --trace log written so far to its file (the page reads it as it grows).
  void flushLogs() { trace_.flush(); }
  // The game is being left (its window closed, a signal, Back on the menu, the page hidden): the
  // record is saved if it changed since its last save.
  void leaving();
  // Flushes and closes the line logs; false with one line naming the option and the fault.
  bool finish(std::string* error);

  // Longest recording read (its input events and the record at its start).
  static constexpr size_t MAXINPUTBYTES = 64u << 20;

  long long tickNumber() const override { return tick_; }
  double clockMs() const override { return world_->clockMs(); }
  // The autopilot of --bot, or null.
  const game::Bot* bot() const { return bot_.get(); }
  // Time one tick stands for, in milliseconds.
  static constexpr double TICK_MS = rt::Player::TICK_MS;

  rt::Stage& stage() { return *stage_; }
  // The game's own world: everything the game makes lives in it. Every call of App into the game
  // enters it; a host that calls into the game itself enters it too (rt::World::Enter).
  rt::World& world() { return *world_; }
  // The game (after start).
  game::Game& game() { return *game_; }
  bool hasGame() const { return game_ != nullptr; }
  // The game once start has made it, else null.
  game::Game* gameIfMade() { return game_.get(); }
  // Before start: work done on the game once it is made, before it boots (a test sets a part's
  // limits).
  void setBeforeBoot(std::function<void(game::Game&)> f) { beforeBoot_ = std::move(f); }
  // Before start: where the game's own content came from (a page's address), for the portal links.
  void setContentAddress(std::string address) { contentAddress_ = std::move(address); }
  // Before start: the host decodes art ahead of use itself, instead of every page at start.
  void leaveDecodingAheadToHost() { hostDecodesAhead_ = true; }
  const rt::BitmapData& view() const { return *view_; }
  const Options& options() const { return options_; }

  // The colour of the bars around the view in a window of another shape (straight RGB, 0xRRGGBB).
  static uint32_t barColour();

  // Where the compiled art is: $DRUBBLE_ART_DIR, else "art" beside the executable (a build tree),
  // else the installed data folder, DRUBBLE_DATA_FROM_BIN from the executable's folder.
  static std::string artDirectory();

  // A recording: its first line is a JSON header with the seed and the store file's text at start,
  // then one input event per line in the --input format.
  struct Recording {
    uint64_t seed = 0;
    bool hadStore = false;
    std::string storeText;
    std::vector<InputEvent> events;
  };
  static bool readRecording(const std::string& path, Recording& out, std::string* error);

  // The game's settings over their defaults: the --settings file, else the user's (whose faults
  // are said on stderr and ignored). False with one line when the --settings file cannot be used.
  static bool readSettings(const Options& options, std::string* error);
  // "OPTION FILE: fault" for a file named on the command line, the file named once.
  static std::string badFileLine(const char* option, const std::string& file, const std::string& fault);
  // The same from the recording's text.
  static bool parseRecording(const std::string& text, Recording& out, std::string* error);

 private:
  // The steps of start, in order; each says why it stops through the Refusal.
  struct Refusal;
  bool loadSettings(const Refusal& refuse);
  bool readReplay(Recording& replay, const Refusal& refuse);
  bool claimStore(std::string& storeFile, const Refusal& refuse);
  bool checkOutputs(const Refusal& refuse);
  // The first fault of a line log (option, file and fault), or empty.
  std::string logFailure() const;
  // Picks the seed (the option's, the replay's or the clock's); the game made by bootGame draws
  // from it.
  bool seedRandom(const Recording& replay, const std::string& storeFile, uint64_t& seed, const Refusal& refuse);
  bool openRecording(uint64_t seed, const std::string& storeFile, const Refusal& refuse);
  bool openInputAndOutputs(const Refusal& refuse);
  bool chooseDensity(int& density, const Refusal& refuse);
  bool loadArtAndSounds(int density, const Refusal& refuse);
  bool bootGame(int density, const Refusal& refuse);

  // Between ticks: starts reading the pages of the density asked for, or takes them once read.
  void advanceDensitySwitch();
  // Makes some of the images of the density read, for a moment at it; true when all are made.
  bool makeImagesAhead();
  void takeDensity();

  void deliverScriptedInput();
  bool saveDueScreenshots(std::string* error);

  Options options_;
  std::shared_ptr<rt::World> world_ = rt::World::make();
  std::shared_ptr<rt::Stage> stage_;
  // The game on the stage; it goes before the stage does.
  std::unique_ptr<game::Game> game_;
  std::shared_ptr<rt::BitmapData> view_;
  rt::MovieClipPtr root_;
  bool hostDecodesAhead_ = false;
  long long tick_ = 0;
  std::vector<InputEvent> script_;
  size_t scriptPos_ = 0;
  OutputStream events_;
  OutputStream record_;
  uint64_t seed_ = 0;
  Trace trace_;
  std::unique_ptr<game::Bot> bot_;
  bool playPressed_ = false;
  int windowDensity_ = 1;
  // A density asked for (0: none) and the reading of its pages, if under way.
  struct DensityRead {
    int density = 0;
    std::thread worker;
    std::atomic<bool> done{false};
    std::unique_ptr<rt::DensityPages> pages;  // written by the worker before done
    std::string error;
  };
  int wantedDensity_ = 0;
  std::unique_ptr<DensityRead> densityRead_;
  // Once read: the images still to make at it, and what the game had made when they were listed.
  std::unique_ptr<std::deque<std::function<void()>>> imageJobs_;
  std::vector<std::string> jobsFor_;
  std::shared_ptr<rt::BitmapData> viewAhead_;
  // Lets the old density's pages go away from the thread that draws.
  std::thread letGo_;
  std::string tempSaveDir_;  // a replay's own save folder, removed at exit
  std::string contentAddress_;
  std::function<void(game::Game&)> beforeBoot_;
  bool soundHandlerSet_ = false;  // the clips' sounds are handed to this app
};

}  // namespace host
