#pragma once
#include <memory>

#include "general/GameParts.h"
#include "platform/display/Event.h"

class GamePanel;

// The base game class: the pause flag, the in-game panel, and the per-tick game loop that calls
// the run's update while the game is not paused. The run class overrides the three hooks.
class Main {
 public:
  // The panel of the game screen; it goes when the screen's frame goes.
  std::weak_ptr<GamePanel> inGamePanel;
  bool gamePaused = false;
  // "Quit to Menu" was pressed: the panel is closing towards the menu and nothing may reopen it.
  bool quitting = false;
  // A panel is open, opening or closing (kept here, not on a panel clip: it outlives each one).
  bool panelOpen = false;
  // The boot frame has started the run (once per game).
  bool inited = false;

  explicit Main(GameParts& parts);
  virtual ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  // Opens the panel on "paused" and stops the run's ticks, unless a panel is open already.
  void pauseGame();
  // Opens the panel on "help" without pausing, unless a panel is open already.
  void inGameHelp();
  // The application went to the background: whatever the panel shows or is doing, the run ends
  // up waiting on the paused page (help leaves the run going, so it is switched to "paused").
  void pauseForBackground();

  // Attach / detach gameLoop to the root clip's frame tick.
  void startGame();
  void stopGame();
  bool gameAttached() const { return loopListener_ != 0; }
  void gameLoop();

  virtual void initGame() {}
  virtual void update() {}
  virtual void cleanUp() {}

 protected:
  GameParts& parts_;

 private:
  rt::ListenerId loopListener_ = 0;
};
