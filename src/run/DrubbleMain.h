#pragma once
#include <memory>

#include "game/Main.h"

namespace rt {
class BitmapData;
}

// The run: its shared counters and switches, read and raised by the hero, the sections, the shop
// and the screens, and the one entry point for awarding missions.
class DrubbleMain : public Main {
 public:
  // Made once per process by the boot frame; starts keyboard tracking on the stage.
  DrubbleMain();

  static constexpr int VIEWWIDTH = 620;
  static constexpr int VIEWHEIGHT = 410;
  static constexpr int PLANELOOPYCONTROLS = 0;
  static constexpr int JEPACKCONTROLS = 1;

  static double distance;  // metres swum in this run
  static double distanceWhole, distanceHalf, distanceEye;  // ... with 3, 2 and 1 lives left
  static int coins;
  static int timeOutOfWater;  // ticks
  static int groupersScared;
  static int starfishEaten;
  static int anglersEvaded;
  static int tentiesEvaded;
  static int controlMethod;  // not stored: every launch starts with JEPACKCONTROLS
  static bool mouseDown;
  static int headStart;  // target in metres; 0 when none or over
  static bool plibWings, sleepingPills, poisonPills;
  static int takePhotoIn;  // ticks
  // Made on the first run of the process and kept, never cleared, for the results screen.
  static std::shared_ptr<rt::BitmapData> photoForPaper;

  // Toggles the steering method and shows it on the game screen's indicator.
  static void switchControlType();
  // The Back key's action, which depends on the screen.
  static void androidBackButtonPressed();

  // Records the mission; the first time only, queues its pop-up.
  static void awardMission(int missionID);
  // The distance and coin missions, in the order their pop-ups queue; called every tick the hero
  // is alive, after that tick's distance and coins are counted. Lifetime ones add the banked totals.
  static void checkMissionThresholds();
  // A finished run's coins go to the balance and, with its whole metres, to the statistics.
  static void bankRun();
  // Zeroes the per-run counters a new run starts from.
  static void resetRunCounters();

  // Back to the process-start state.
  static void reset();
};
