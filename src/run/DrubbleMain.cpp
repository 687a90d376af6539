#include "run/DrubbleMain.h"

#include <algorithm>
#include <cstdint>

#include "game/Controller.h"
#include "game/Outward.h"
#include "general/Key.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"
#include "screens/RootClip.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"

double DrubbleMain::distance = 0;
double DrubbleMain::distanceWhole = 0;
double DrubbleMain::distanceHalf = 0;
double DrubbleMain::distanceEye = 0;
int DrubbleMain::coins = 0;
int DrubbleMain::timeOutOfWater = 0;
int DrubbleMain::groupersScared = 0;
int DrubbleMain::starfishEaten = 0;
int DrubbleMain::anglersEvaded = 0;
int DrubbleMain::tentiesEvaded = 0;
int DrubbleMain::controlMethod = DrubbleMain::JEPACKCONTROLS;
bool DrubbleMain::mouseDown = false;
int DrubbleMain::headStart = 0;
bool DrubbleMain::plibWings = false;
bool DrubbleMain::sleepingPills = false;
bool DrubbleMain::poisonPills = false;
int DrubbleMain::takePhotoIn = 0;
std::shared_ptr<rt::BitmapData> DrubbleMain::photoForPaper;

DrubbleMain::DrubbleMain() {
  Main::inited = true;
  if (Controller::root && Controller::root->stage()) Key::initialize(*Controller::root->stage());
}

void DrubbleMain::switchControlType() {
  controlMethod = controlMethod == PLANELOOPYCONTROLS ? JEPACKCONTROLS : PLANELOOPYCONTROLS;
  if (Controller::root)
    if (auto indicator = Controller::root->child<rt::MovieClip>("controlType")) indicator->gotoAndStop(controlMethod + 1);
}

void DrubbleMain::androidBackButtonPressed() { RootClip::androidBackButtonPressed(); }

void DrubbleMain::awardMission(int missionID) {
  if (PlibStats::awardMission(missionID)) {
    MissionPopManager::newMissionPop(missionID);
    Outward::emit("mission", missionID);
  }
}

namespace {

struct Threshold {
  double value;
  int mission;
};

template <size_t N>
void award(double measure, const Threshold (&table)[N]) {
  for (const Threshold& t : table)
    if (measure >= t.value) DrubbleMain::awardMission(t.mission);
}

constexpr Threshold kLook[3][3] = {
    {{1000, PlibStats::TRAVEL1KWHOLE}, {2500, PlibStats::TRAVEL2_5KWHOLE}, {5000, PlibStats::TRAVEL5KWHOLE}},
    {{1000, PlibStats::TRAVEL1KHALF}, {2500, PlibStats::TRAVEL2_5KHALF}, {5000, PlibStats::TRAVEL5KHALF}},
    {{1000, PlibStats::TRAVEL1KEYE}, {2500, PlibStats::TRAVEL2_5KEYE}, {5000, PlibStats::TRAVEL5KEYE}},
};
constexpr Threshold kRunDistance[] = {{1000, PlibStats::TRAVEL1K},
                                      {2500, PlibStats::TRAVEL2_5K},
                                      {5000, PlibStats::TRAVEL5K},
                                      {10000, PlibStats::TRAVEL10K},
                                      {15000, PlibStats::TRAVEL15K}};
constexpr Threshold kRunCoins[] = {{100, PlibStats::COLLECT100COINS},
                                   {200, PlibStats::COLLECT200COINS},
                                   {300, PlibStats::COLLECT300COINS},
                                   {400, PlibStats::COLLECT400COINS},
                                   {500, PlibStats::COLLECT500COINS}};
constexpr Threshold kLifetimeDistance[] = {{10000, PlibStats::TRAVEL10KTOTAL},
                                           {25000, PlibStats::TRAVEL25KTOTAL},
                                           {50000, PlibStats::TRAVEL50KTOTAL},
                                           {100000, PlibStats::TRAVEL100KTOTAL},
                                           {250000, PlibStats::TRAVEL250KTOTAL}};
constexpr Threshold kLifetimeCoins[] = {{1000, PlibStats::GET1000COINS},
                                        {2500, PlibStats::GET2500COINS},
                                        {5000, PlibStats::GET5000COINS},
                                        {10000, PlibStats::GET10000COINS},
                                        {25000, PlibStats::GET25000COINS}};

}  // namespace

void DrubbleMain::checkMissionThresholds() {
  award(distanceWhole, kLook[0]);
  award(distanceHalf, kLook[1]);
  award(distanceEye, kLook[2]);
  award(distance, kRunDistance);
  award(double(coins), kRunCoins);
  award(distance + PlibStats::totalDistance, kLifetimeDistance);
  award(double(coins) + PlibStats::totalCoins, kLifetimeCoins);
}

void DrubbleMain::bankRun() {
  const int64_t balance = int64_t(PlibShop::totalCoins) + coins;
  PlibShop::totalCoins = int32_t(std::clamp<int64_t>(balance, INT32_MIN, INT32_MAX));
  // The statistics keep whole metres: the fraction of the run's distance is dropped.
  PlibStats::updateStats(coins, int(distance));
}

void DrubbleMain::resetRunCounters() {
  coins = 0;
  distance = distanceWhole = distanceHalf = distanceEye = 0;
  timeOutOfWater = 0;
  groupersScared = starfishEaten = anglersEvaded = tentiesEvaded = 0;
}

void DrubbleMain::reset() {
  resetRunCounters();
  controlMethod = JEPACKCONTROLS;
  mouseDown = false;
  headStart = 0;
  plibWings = sleepingPills = poisonPills = false;
  takePhotoIn = 0;
  photoForPaper.reset();
}
