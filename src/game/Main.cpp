#include "game/Main.h"

#include "game/Controller.h"
#include "panels/GamePanel.h"
#include "platform/display/MovieClip.h"

Main::Main(GameParts& parts) : parts_(parts) {}

Main::~Main() { stopGame(); }

void Main::pauseGame() {
  auto panel = inGamePanel.lock();
  if (panelOpen || quitting || !panel) return;
  gamePaused = true;
  panel->openPanel("paused", [this] { gamePaused = false; });
}

void Main::inGameHelp() {
  auto panel = inGamePanel.lock();
  if (panelOpen || quitting || !panel) return;
  panel->openPanel("help");
}

void Main::pauseForBackground() {
  auto panel = inGamePanel.lock();
  if (quitting || !panel) return;
  if (!panelOpen) {
    pauseGame();
    return;
  }
  // Open on "paused" or "missions" over a stopped run: nothing to do. Help over a running run, or
  // any page on its way out (its close would resume the run), turns into the paused page.
  if (gamePaused && !panel->closing()) return;
  gamePaused = true;
  panel->showPage("paused", [this] { gamePaused = false; });
}

void Main::startGame() {
  const rt::MovieClipPtr& root = parts_.controller->root;
  if (loopListener_ || !root) return;
  loopListener_ = root->addEventListener(rt::EventType::EnterFrame, [this](rt::Event&) { gameLoop(); });
}

void Main::stopGame() {
  if (!loopListener_) return;
  if (const rt::MovieClipPtr& root = parts_.controller->root) root->removeEventListener(loopListener_);
  loopListener_ = 0;
}

void Main::gameLoop() {
  if (!gamePaused) update();
}
