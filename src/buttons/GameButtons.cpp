/*
 * Turns presses on the game's buttons into calls on the controller, the run, the shop, the in-game
 * panel and the sound switches, all reached through the shared GameParts. The base classes take
 * the pointer and key events and end in buttonAction, which the buttons here override. A button
 * that starts a run settles the run's dailySea first and calls newGame after it. Code that needs
 * the run's panel looks it up afresh at the press and does nothing when there is none. The classes
 * become available to the art once registerClasses has tied them to their names.
 */
#include "buttons/GameButtons.h"

#include "game/Controller.h"
#include "game/Main.h"
#include "general/GameClasses.h"
#include "general/Transitioner.h"
#include "panels/GamePanel.h"
#include "platform/Host.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "progress/PlibShop.h"
#include "progress/MissionDisplayClipClass.h"
#include "progress/PlibStats.h"
#include "promo/OutboundLinks.h"
#include "run/DrubbleMain.h"
#include "screens/RootClip.h"
#include "sound/SoundController.h"

namespace {

bool onGameScreen(const GameParts& p) {
  const rt::MovieClipPtr& root = p.controller->root;
  // With no root the answer is false, so callers take the full-screen branch.
  return root && root->currentLabel() == "theGame";
}

// The lock gives the caller a share in the panel, so it can't vanish in the middle of a press;
// null means there is no game or its panel is gone.
std::shared_ptr<GamePanel> gamePanel(const GameParts& p) {
  Main* game = p.main;
  return game ? game->inGamePanel.lock() : nullptr;
}

void panelPage(const GameParts& p, const char* page) {
  if (auto panel = gamePanel(p))
    if (auto c = panel->panelContent()) c->gotoAndStop(page);
}

// The next run's sea: today's for a daily run (the day may have turned since the last one), none
// for a normal one.
void chooseSea(GameParts& parts, bool daily) {
  // An empty dailySea is what marks a normal run, and playAgain reads it later to choose the same
  // kind again.
  if (daily) parts.run->dailySea = game::daily::dateAt(rt::host().utcNowMs());
  else parts.run->dailySea.reset();
}

void transitionTo(const GameParts& p, const char* label) {
  if (auto t = p.controller->transition()) t->goTo(label);
}

}  // namespace

void GenericButton::init() {
  ButtonButton::init();
  // The rating prompt's e-mail button; its name is only known once it is placed.
  addEventListener(rt::EventType::AddedToStage, [this](rt::Event&) {
    // This runs at each arrival on the stage and sets the visibility both ways, so it doesn't
    // depend on how the button was left.
    if (name() == "emailrate") setVisible(!game::links::supportEmail().empty());
  });
}

// The names must match the instance names in the art; a name that isn't in the chain does nothing.
// The names back and missionsBut are used both inside the in-game panel and on full screens, so
// there the root's current label decides which of the two is meant.
void GenericButton::buttonAction() {
  const std::string& n = name();
  RootClip& rootClip = *parts_.rootClip;
  // dailySea still describes the run just ended; it is tested before chooseSea overwrites it, so a
  // normal run is followed by a normal one.
  if (n == "playAgain") {
    // Again on the sea just swum: a daily run's results lead to today's sea.
    chooseSea(parts_, parts_.run->dailySea.has_value());
    parts_.controller->newGame();
  } else if (n == "back") {
    // During a run, going back means turning the panel to its paused page; the run's screen itself
    // stays.
    if (onGameScreen(parts_)) panelPage(parts_, "paused");
    else rootClip.leaveScreen();
  } else if (n == "missionsBut") {
    if (onGameScreen(parts_)) panelPage(parts_, "missions");
    else rootClip.openMissionsScreen();
  } else if (n == "closepop") {
    parts_.shop->hidePopUp();
  } else if (n == "buyitem") {
    parts_.shop->buyItem();
  } else if (n == "closerate") {
    rootClip.showRatingPage(1);
  } else if (n == "rate14") {
    rootClip.showRatingPage(3);
  } else if (n == "rate5") {
    // This choice and emailrate finish on the same page as closerate, so the prompt is left alike
    // whichever was pressed.
    game::links::openStoreListing(parts_);
    rootClip.showRatingPage(1);
  } else if (n == "emailrate") {
    game::links::openSupportEmail(parts_);
    rootClip.showRatingPage(1);
  }
}

void SwitchControlsButton::buttonAction() { parts_.run->switchControlType(); }

void PlayButton::init() {
  // Must come before SimpleButton::init, which reads the flag once to decide whether to install
  // the stage listeners; set later it would have no effect.
  allowKeyActivation = true;
  SimpleButton::init();
}

void PlayButton::buttonAction() {
  // Clears the date a daily run may have left behind; without this, Play would start another daily
  // run.
  chooseSea(parts_, false);
  parts_.controller->newGame();
}

void TodaysSeaButton::buttonAction() {
  chooseSea(parts_, true);
  parts_.controller->newGame();
}

void PauseButton::buttonAction() {
  if (Main* game = parts_.main) game->pauseGame();
}

void ClosePanelButton::buttonAction() {
  if (auto panel = gamePanel(parts_)) panel->closePanel();
}

void MenuButtonInGame::buttonAction() {
  Controller& controller = *parts_.controller;
  // The quit is handed to closePanel as its callback. It captures the controller and not the
  // button, so it doesn't need this button to be alive when it runs.
  if (auto panel = gamePanel(parts_)) panel->closePanel([&controller] { controller.quitGame(); });
  if (Main* game = parts_.main) {
    game->gamePaused = false;
    game->panelOpen = false;
    // Until the quit has gone through, no pause, help or background may take the panel back.
    game->quitting = true;
  }
}

void HelpButtonInGame::buttonAction() {
  if (Main* game = parts_.main) game->inGameHelp();
}

void MenuButton::buttonAction() { parts_.controller->showMainMenu(); }

void ToShopButton::buttonAction() { transitionTo(parts_, "shop"); }

namespace {

void showOffMark(rt::MovieClip& button, bool off) {
  if (auto mark = button.getChildByName("onOffDisplay")) mark->setVisible(off);
}

}  // namespace

void SoundButton::init() {
  SimpleButton::init();
  // shared_from_this needs a shared owner, so this can't move into the C++ constructor. The cast
  // goes across from the display object to the SwitchButton side of the same button.
  parts_.sound->soundButton = std::dynamic_pointer_cast<SoundController::SwitchButton>(shared_from_this());
  // Sets the off mark from the current state at once, since the button may be built while the
  // sound is already off.
  update();
}

void SoundButton::buttonAction() { parts_.sound->toggleSound(); }

void SoundButton::update() { showOffMark(*this, !parts_.sound->soundOn); }

void MusicButton::init() {
  SimpleButton::init();
  parts_.sound->musicButton = std::dynamic_pointer_cast<SoundController::SwitchButton>(shared_from_this());
  update();
}

void MusicButton::buttonAction() { parts_.sound->toggleMusic(); }

void MusicButton::update() { showOffMark(*this, !parts_.sound->musicOn); }

// The script sits on the second frame, which is why artNeeds asks for two frames. The stop runs
// even if a child is missing, so the clip rests there and doesn't loop.
void MissionCountBadge::constructed() {
  addFrameScript(2, [this] {
    if (auto holder = child<rt::MovieClip>("missionsButton")) {
      if (auto text = holder->child<rt::TextField>("missions")) {
        text->setText(parts_.stats->getMissionCountText());
        // Keeps the text from taking pointer events meant for the button around it.
        text->setMouseEnabled(false);
      }
    }
    stop();
  });
}

namespace game::buttons {

// The strings are the class names that artNeeds uses for the clips, so a rename has to be made in
// both. The clips keep a reference to parts, which must outlive them.
void registerClasses(GameParts& parts) {
  game::registerClass<GenericButton>("GenericButton", parts);
  game::registerClass<SwitchControlsButton>("SwitchControlsButton", parts);
  game::registerClass<PlayButton>("PlayButton", parts);
  game::registerClass<TodaysSeaButton>("TodaysSeaButton", parts);
  game::registerClass<PauseButton>("PauseButton", parts);
  game::registerClass<ClosePanelButton>("ClosePanelButton", parts);
  game::registerClass<MenuButtonInGame>("MenuButtonInGame", parts);
  game::registerClass<HelpButtonInGame>("HelpButtonInGame", parts);
  game::registerClass<MenuButton>("MenuButton", parts);
  game::registerClass<ToShopButton>("ToShopButton", parts);
  game::registerClass<SoundButton>("SoundButton", parts);
  game::registerClass<MusicButton>("MusicButton", parts);
  game::registerClass<MissionCountBadge>("MissionCountBadge", parts);
  game::registerClass<MissionDisplayClipClass>("MissionDisplayClipClass", parts);
}

}  // namespace game::buttons
