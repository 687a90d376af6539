#include "buttons/GameButtons.h"

#include "game/Controller.h"
#include "game/Main.h"
#include "general/GameParts.h"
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

bool onGameScreen() { return Controller::root && Controller::root->currentLabel() == "theGame"; }

void panelPage(const char* page) {
  if (auto panel = Main::inGamePanel.lock())
    if (auto c = panel->panelContent()) c->gotoAndStop(page);
}

// The next run's sea: today's for a daily run (the day may have turned since the last one), none
// for a normal one.
void chooseSea(GameParts& parts, bool daily) {
  if (daily) parts.run->dailySea = game::daily::dateAt(rt::host().utcNowMs());
  else parts.run->dailySea.reset();
}

void transitionTo(const char* label) {
  if (auto t = Controller::transition()) t->goTo(label);
}

}  // namespace

void GenericButton::init() {
  ButtonButton::init();
  // The rating prompt's e-mail button; its name is only known once it is placed.
  addEventListener(rt::EventType::AddedToStage, [this](rt::Event&) {
    if (name() == "emailrate") setVisible(!game::links::supportEmail().empty());
  });
}

void GenericButton::buttonAction() {
  const std::string& n = name();
  if (n == "playAgain") {
    // Again on the sea just swum: a daily run's results lead to today's sea.
    chooseSea(parts_, parts_.run->dailySea.has_value());
    Controller::newGame();
  } else if (n == "back") {
    if (onGameScreen()) panelPage("paused");
    else RootClip::leaveScreen();
  } else if (n == "missionsBut") {
    if (onGameScreen()) panelPage("missions");
    else RootClip::openMissionsScreen();
  } else if (n == "closepop") {
    parts_.shop->hidePopUp();
  } else if (n == "buyitem") {
    parts_.shop->buyItem();
  } else if (n == "closerate") {
    RootClip::showRatingPage(1);
  } else if (n == "rate14") {
    RootClip::showRatingPage(3);
  } else if (n == "rate5") {
    game::links::openStoreListing();
    RootClip::showRatingPage(1);
  } else if (n == "emailrate") {
    game::links::openSupportEmail();
    RootClip::showRatingPage(1);
  }
}

void SwitchControlsButton::buttonAction() { parts_.run->switchControlType(); }

void PlayButton::init() {
  allowKeyActivation = true;
  SimpleButton::init();
}

void PlayButton::buttonAction() {
  chooseSea(parts_, false);
  Controller::newGame();
}

void TodaysSeaButton::buttonAction() {
  chooseSea(parts_, true);
  Controller::newGame();
}

void PauseButton::buttonAction() { Main::pauseGame(); }

void ClosePanelButton::buttonAction() {
  if (auto panel = Main::inGamePanel.lock()) panel->closePanel();
}

void MenuButtonInGame::buttonAction() {
  if (auto panel = Main::inGamePanel.lock()) panel->closePanel([] { Controller::quitGame(); });
  Main::gamePaused = false;
  GamePanel::panelOpen = false;
  // Until the quit has gone through, no pause, help or background may take the panel back.
  Main::quitting = true;
}

void HelpButtonInGame::buttonAction() { Main::inGameHelp(); }

void MenuButton::buttonAction() { Controller::showMainMenu(); }

void ToShopButton::buttonAction() { transitionTo("shop"); }

namespace {

void showOffMark(rt::MovieClip& button, bool off) {
  if (auto mark = button.getChildByName("onOffDisplay")) mark->setVisible(off);
}

}  // namespace

void SoundButton::init() {
  SimpleButton::init();
  parts_.sound->soundButton = std::dynamic_pointer_cast<SoundController::SwitchButton>(shared_from_this());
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

void MissionCountBadge::constructed() {
  addFrameScript(2, [this] {
    if (auto holder = child<rt::MovieClip>("missionsButton")) {
      if (auto text = holder->child<rt::TextField>("missions")) {
        text->setText(parts_.stats->getMissionCountText());
        text->setMouseEnabled(false);
      }
    }
    stop();
  });
}

namespace game::buttons {

namespace {
template <class T>
void registerWithParts(const char* name, GameParts& parts) {
  rt::Library::registerClass(name, [&parts] { return std::make_shared<T>(parts); });
}
}  // namespace

void registerClasses(GameParts& parts) {
  registerWithParts<GenericButton>("GenericButton", parts);
  registerWithParts<SwitchControlsButton>("SwitchControlsButton", parts);
  registerWithParts<PlayButton>("PlayButton", parts);
  registerWithParts<TodaysSeaButton>("TodaysSeaButton", parts);
  rt::Library::registerClass<PauseButton>("PauseButton");
  rt::Library::registerClass<ClosePanelButton>("ClosePanelButton");
  rt::Library::registerClass<MenuButtonInGame>("MenuButtonInGame");
  rt::Library::registerClass<HelpButtonInGame>("HelpButtonInGame");
  rt::Library::registerClass<MenuButton>("MenuButton");
  rt::Library::registerClass<ToShopButton>("ToShopButton");
  registerWithParts<SoundButton>("SoundButton", parts);
  registerWithParts<MusicButton>("MusicButton", parts);
  registerWithParts<MissionCountBadge>("MissionCountBadge", parts);
  registerWithParts<MissionDisplayClipClass>("MissionDisplayClipClass", parts);
}

}  // namespace game::buttons
