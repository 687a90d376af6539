#pragma once
#include <cstdint>
#include <string>

class DrubbleMain;

namespace host {

class App;

// --bot: an autopilot that plays as a player would, through input events only: it presses play on
// the menu, steers with the control method in force, reads the live sections to keep clear of
// hazards and to take coins, closes what pops up over the results screen and plays again, so it
// can play for hours unattended.
class Bot {
 public:
  explicit Bot(App& app) : app_(app) {}
  // Decides and delivers the input for the next tick.
  void beforeTick();

 private:
  void onMenu();
  void onResults();
  void onGame();
  bool press(const char* path);  // a pointer press on the object at a path from the root
  void holdKey(uint32_t code, bool down);
  double targetDepth(const DrubbleMain& game);

  App& app_;
  long long screenTicks_ = 0;  // ticks on the current screen
  std::string lastLabel_;
  bool spaceHeld_ = false, leftHeld_ = false, rightHeld_ = false;
};

}  // namespace host
