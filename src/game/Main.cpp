#include "game/Main.h"

#include "game/Controller.h"
#include "panels/GamePanel.h"
#include "platform/display/MovieClip.h"

std::weak_ptr<GamePanel> Main::inGamePanel;
bool Main::gamePaused = false;
bool Main::inited = false;
bool Main::quitting = false;

Main::Main() = default;

Main::~Main() { stopGame(); }

void Main::pauseGame() {
  auto panel = inGamePanel.lock();
  if (GamePanel::panelOpen || quitting || !panel) return;
  gamePaused = true;
  panel->openPanel("paused", [] { Main::gamePaused = false; });
}

void Main::inGameHelp() {
  auto panel = inGamePanel.lock();
  if (GamePanel::panelOpen || quitting || !panel) return;
  panel->openPanel("help");
}

void Main::pauseForBackground() {
  auto panel = inGamePanel.lock();
  if (quitting || !panel) return;
  if (!GamePanel::panelOpen) {
    pauseGame();
    return;
  }
  // Open on "paused" or "missions" over a stopped run: nothing to do. Help over a running run, or
  // any page on its way out (its close would resume the run), turns into the paused page.
  if (gamePaused && !panel->closing()) return;
  gamePaused = true;
  panel->showPage("paused", [] { Main::gamePaused = false; });
}

void Main::startGame() {
  if (loopListener_ || !Controller::root) return;
  loopListener_ = Controller::root->addEventListener(rt::EventType::EnterFrame, [this](rt::Event&) { gameLoop(); });
}

void Main::stopGame() {
  if (!loopListener_) return;
  if (Controller::root) Controller::root->removeEventListener(loopListener_);
  loopListener_ = 0;
}

void Main::gameLoop() {
  if (!gamePaused) update();
}

void Main::reset() {
  inGamePanel.reset();
  gamePaused = false;
  inited = false;
  quitting = false;
}
