#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "general/GameParts.h"

class DrubbleMain;

namespace game {

// --bot: an autopilot that plays as a player would, through input events only: it presses play on
// the menu, steers with the control method in force, reads the live sections to keep clear of
// hazards and to take coins, closes what pops up over the results screen and plays again, so it
// can play for hours unattended.
class Bot {
 public:
  // The input a player's hands would make, handed to the host to deliver before the next tick.
  enum class Input { KeyDown, KeyUp, PointerMove, PointerDown, PointerUp };
  using Send = std::function<void(Input, uint32_t keyCode, double x, double y)>;

  // `parts` are the game's and `run` its run object; both must outlive the bot.
  Bot(const GameParts& parts, const DrubbleMain* run, Send send) : parts_(parts), run_(run), send_(std::move(send)) {}
  // Decides and delivers the input for the next tick.
  void beforeTick();
  // On the menu it presses "Today's Sea" instead of Play (--daily), so every run is a daily one.
  bool dailySea = false;

 private:
  void onMenu();
  void onResults();
  void onGame();
  bool press(const char* path);  // a pointer press on the object at a path from the root
  void holdKey(uint32_t code, bool down);
  double targetDepth(const DrubbleMain& game);

  bool transitionResting() const;

  const GameParts& parts_;
  const DrubbleMain* run_;
  Send send_;
  long long screenTicks_ = 0;  // ticks on the current screen
  std::string lastLabel_;
  bool spaceHeld_ = false, leftHeld_ = false, rightHeld_ = false;
};

}  // namespace game
