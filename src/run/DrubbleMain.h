#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "game/Main.h"
#include "general/GameParts.h"
#include "platform/display/Event.h"
#include "platform/services/Random.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DailySea.h"
#include "run/RunContext.h"
#include "run/SectionFactory.h"

namespace rt {
class BitmapData;
class DisplayObject;
class DisplayObjectContainer;
}  // namespace rt
class BGRenderer;
class GameSection;
class WaterSurfaceSimulator;
class YourPlib;

// The run: its shared counters and switches, read and raised by the hero, the sections, the shop
// and the screens, and the one entry point for awarding missions.
class DrubbleMain : public Main {
 public:
  // Made with the game and kept for its life (no work: boot() does that).
  DrubbleMain(GameParts& parts, RunContext& context);
  ~DrubbleMain() override;
  DrubbleMain(const DrubbleMain&) = delete;
  DrubbleMain& operator=(const DrubbleMain&) = delete;
  // The boot frame's work: starts keyboard tracking on the root's stage.
  void boot();

  static constexpr int PLANELOOPYCONTROLS = 0;
  static constexpr int JEPACKCONTROLS = 1;

  GameParts& parts;
  // What the hero, the sections and the factory are handed: the game's parts and this run.
  RunContext& context;

  double distance = 0;  // metres swum in this run
  double distanceWhole = 0, distanceHalf = 0, distanceEye = 0;  // ... with 3, 2 and 1 lives left
  int coins = 0;
  int timeOutOfWater = 0;  // ticks
  int groupersScared = 0;
  int starfishEaten = 0;
  int anglersEvaded = 0;
  int tentiesEvaded = 0;
  int controlMethod = JEPACKCONTROLS;  // not stored: every launch starts with JEPACKCONTROLS
  bool mouseDown = false;
  int headStart = 0;  // target in metres; 0 when none or over
  bool plibWings = false, sleepingPills = false, poisonPills = false;
  int takePhotoIn = 0;  // ticks
  // Made on the game's first run and kept, never cleared, for the results screen.
  std::shared_ptr<rt::BitmapData> photoForPaper;
  // A snap has been taken into it in this game (until then it is black).
  bool photoTaken = false;
  // The kind of section (GameSection's types) whose hazard took the hero's last life in the last
  // run of this game; -1 before any, or while a run goes on. The results' headline reads it.
  int lastRunEndedBy = -1;

  // The day whose sea the run swims: set before a daily run starts and kept through its results;
  // none for a normal run. A daily run draws everything from the date (see game::daily).
  std::optional<game::daily::Date> dailySea;

  // Runs started in this game (1 during the first) and updates of the current run (1 after
  // the first); what a trace of the run numbers its lines by.
  int runCount = 0;
  int runTick = 0;
  // Called at the end of every update (the hosts' --trace, through the game object).
  std::function<void(const DrubbleMain&)> afterUpdate;

  // The particle effects, made by the first run and reused by every later one; declared before
  // the factory and the sections, so they go after whatever makes effects.
  BlittedParticleEffectManager particles{parts};
  SectionFactory factory{context};

  // Toggles the steering method and shows it on the game screen's indicator.
  void switchControlType();
  // The game screen's controls indicator shows the method in force, with the pad's buttons while
  // a game controller is connected.
  void showControlType() const;

  // The distance and coin missions, in the order their pop-ups queue; called every tick the hero
  // is alive, after that tick's distance and coins are counted. Lifetime ones add the banked totals.
  void checkMissionThresholds();
  // A finished run's coins go to the balance and, with its whole metres, to the statistics.
  void bankRun();
  // Zeroes the per-run counters a new run starts from.
  void resetRunCounters();

  // Sets a run up: boosts, water, scene, hero, input.
  void initGame() override;
  // One tick of the run.
  void update() override;
  // Releases the run's pointer handlers.
  void cleanUp() override;
  void mousePressed() { mouseDown = true; }
  void mouseReleased() { mouseDown = false; }
  // Snaps the newspaper photo around the hero and schedules the next one.
  void takePhoto();
  // Snaps it without scheduling anything (nor drawing from the random source).
  void snapPhoto();

  // The steps of a tick that tests drive one at a time.
  void steer();
  void updateTrailBubbles();
  void moveCamera();
  // Samples whether the hero is in the water (one tick in four) and makes the splash.
  void waterEntryAndExit();
  void splash();
  // Banks the run and leads to the results screen.
  void endRun();

  static constexpr int DEADCOUNTDOWN = 45;
  static constexpr double DIFFICULTYSTEP = 0.001;  // per tick, up to the factory's MAXDIFF
  static constexpr int PHOTOWIDTH = 192;
  static constexpr int PHOTOHEIGHT = 145;

  std::unique_ptr<BGRenderer> bgRenderer;
  std::unique_ptr<WaterSurfaceSimulator> waterSurfaceSim;
  std::shared_ptr<rt::DisplayObjectContainer> bgClip;
  std::shared_ptr<rt::DisplayObjectContainer> mainContentClip;
  std::unique_ptr<YourPlib> thePlib;
  // The live sections, walked from the last to the first every tick. Filled by the section
  // factory once sections exist; until then no section spawns.
  std::vector<std::shared_ptr<GameSection>> gameSections;
  int deadCountDown = DEADCOUNTDOWN;
  int lastPlibSplashDir = 0;  // 0 none yet, -1 made moving up, 1 moving down
 private:
  void updateSections();
  void showCounters();
  // Takes the game's random source over for a daily run, or gives it back for a normal one.
  void chooseStreams();
  // Keeps a daily run's best distance in the record.
  void recordDailyDistance();
  rt::ListenerId downListener_ = 0, upListener_ = 0;
  // The game's random source as it stood when a daily run took it over, so that normal runs go
  // on drawing from the session's own seed.
  std::optional<rt::Random> outsideRandom_;
  std::weak_ptr<rt::DisplayObject> handlerStage_;  // it may go before the run object does
  int shownCoins_ = -1, shownMetres_ = -1;
};
