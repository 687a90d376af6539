/*
 * Plays the panel's opening and closing animations on its own timeline, with scripts on the
 * resting frames doing what must wait for an animation to end. Opening raises the run's panelOpen
 * flag at once; AFTER_CLOSE_FRAME lowers it and runs the stored after-close action.
 */
#include "panels/GamePanel.h"

#include <utility>

#include "game/Main.h"

Main* GamePanel::game() const { return parts_.main; }

void GamePanel::constructed() {
  if (Main* m = game()) m->inGamePanel = std::static_pointer_cast<GamePanel>(shared_from_this());
  addFrameScript(CLOSED_FRAME, [this] {
    stop();
    if (auto c = panelContent()) c->gotoAndStop(1);
    rested();
  });
  addFrameScript(OPEN_REST_FRAME, [this] {
    stop();
    rested();
  });
  addFrameScript(AFTER_CLOSE_FRAME, [this] { executeAfterCloseFunction(); });
}

void GamePanel::rested() {
  // Emptied before the call, so an action that registers another leaves that one for the next
  // rest.
  if (auto action = std::exchange(whenRested_, nullptr)) action();
}

rt::MovieClipPtr GamePanel::panelContent() const { return child<rt::MovieClip>("panelContent"); }

void GamePanel::openPanel(const std::string& page, std::function<void()> action) {
  afterCloseFunction_ = std::move(action);
  if (auto c = panelContent()) c->gotoAndStop(page);
  gotoAndPlay("open");
  if (Main* m = game()) m->panelOpen = true;
}

void GamePanel::closePanel(std::function<void()> action) {
  // Without an action of its own, closing keeps the one given when the page was shown.
  if (action) afterCloseFunction_ = std::move(action);
  gotoAndPlay("close");
}

void GamePanel::showPage(const std::string& page, std::function<void()> action) {
  if (closing() || currentFrame() == CLOSED_FRAME) {
    openPanel(page, std::move(action));
    return;
  }
  afterCloseFunction_ = std::move(action);
  if (auto c = panelContent()) c->gotoAndStop(page);
  if (Main* m = game()) m->panelOpen = true;
}

bool GamePanel::closing() const {
  const rt::ClipDef* def = definition();
  const int from = def ? def->frameOfLabel("close") : 0;
  return from > 0 && currentFrame() >= from;
}

void GamePanel::executeAfterCloseFunction() {
  // Lowered before the action runs, so a panel that the action opens again keeps its flag raised.
  if (Main* m = game()) m->panelOpen = false;
  // The action may open the panel again or leave the screen; take it out first.
  auto fn = std::move(afterCloseFunction_);
  afterCloseFunction_ = nullptr;
  if (fn) fn();
}
