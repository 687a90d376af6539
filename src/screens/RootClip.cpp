/*
 * Runs the game's main timeline: scripts on its labelled frames stop it at each screen and do that
 * screen's entry work, while stage listeners handle keys, focus changes and gamepads. attach hooks
 * the scripts to a clip, boot then prepares the game, adds the listeners and lets the clip play,
 * and detach undoes both. Back presses go through top, which names the uppermost thing open, and
 * androidBackButtonPressed closes that or leaves the screen. Two flags carry state between
 * screens: gameOverCounted stops a run being counted twice, and missionsFromMenu_ remembers where
 * the missions screen was opened from.
 */
#include "screens/RootClip.h"

#include "buttons/FocusRing.h"
#include "game/Controller.h"
#include "game/Main.h"
#include "game/Outward.h"
#include "general/GameParts.h"
#include "general/Transitioner.h"
#include "platform/Host.h"
#include "platform/display/Stage.h"
#include "panels/GamePanel.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "promo/HouseAd.h"
#include "promo/OutboundLinks.h"
#include "preRenderer/ClipPreRenderer.h"
#include "render/BGRenderer.h"
#include "run/DrubbleMain.h"
#include "sound/SoundController.h"

RootClip::RootClip(GameParts& parts) : parts_(parts) {}

RootClip::~RootClip() { detach(); }

// The listeners and frame scripts capture this, so they must be gone before the object is. It may
// be called at any stage, even twice: an expired stage is skipped, the ids are zeroed and an empty
// clip_ ends it early.
void RootClip::detach() {
  if (auto s = stage_.lock()) {
    parts_.focusRing->detach();
    s->removeEventListener(keyListener_);
    s->removeEventListener(activateListener_);
    s->removeEventListener(deactivateListener_);
    s->removeEventListener(gamepadListener_);
  }
  stage_.reset();
  keyListener_ = activateListener_ = deactivateListener_ = gamepadListener_ = 0;
  if (!clip_) return;
  // The clip may outlive this code; its screen scripts must not.
  if (const rt::ClipDef* def = clip_->definition())
    for (const char* label : {"menu", "theGame", "complete", "shop", "missions"})
      if (int f = def->frameOfLabel(label)) clip_->clearFrameScripts(f);
  clip_.reset();
}

// The clip must not be null, as its definition is read at once. The old clip is detached first, or
// its scripts would go on calling this object.
void RootClip::attach(rt::MovieClipPtr clip) {
  detach();
  clip_ = std::move(clip);
  missionsFromMenu_ = false;
  backWaiting_ = false;
  deathCount = 0;
  gameOverCounted = false;
  auto onLabel = [this](const char* label, std::function<void()> fn) {
    const rt::ClipDef* def = clip_->definition();
    // A label the clip lacks gives frame 0 and gets no script.
    if (int f = def ? def->frameOfLabel(label) : 0) clip_->addFrameScript(f, std::move(fn));
  };
  onLabel("menu", [this] { menuEntry(); });
  onLabel("theGame", [this] { gameEntry(); });
  onLabel("complete", [this] { completeEntry(); });
  onLabel("shop", [this] {
    screenEntered("shop");
    parts_.controller->analyticsTrackPageView("shopScreen");
  });
  onLabel("missions", [this] {
    screenEntered("missions");
    parts_.controller->analyticsTrackPageView("missionsScreen");
  });
}

// Needs attach first, and should run once per attach: a second call would overwrite the listener
// ids, and detach could no longer remove the first set.
void RootClip::boot() {
  Controller& controller = *parts_.controller;
  controller.setRoot(clip_);
  DrubbleMain& run = *parts_.run;
  if (!run.inited) run.boot();
  // The scene's art is drawn into images once, before any run.
  parts_.sceneArt->renderPartsDown();
  deathCount = 0;
  parts_.houseAds->initAds();
  rt::Stage* s = clip_->stage();
  if (s) {
    stage_ = s->weak_from_this();
    keyListener_ = s->addEventListener(rt::EventType::KeyDown, [this](rt::Event& e) { handleAndroidKeys(e.keyCode); });
    activateListener_ = s->addEventListener(rt::EventType::Activate, [this](rt::Event&) { handleActivate(); });
    deactivateListener_ = s->addEventListener(rt::EventType::Deactivate, [this](rt::Event&) { handleDeactivate(); });
    parts_.focusRing->attach(*s);
    gamepadListener_ =
        s->addEventListener(rt::EventType::GamepadChange, [this](rt::Event&) { parts_.run->showControlType(); });
  }
  // Comes last, so that the run, the ads and the controller's root are ready when the playhead
  // reaches a screen's script.
  clip_->play();
}

void RootClip::screenEntered(const char* label) { parts_.outward->emit("screen", label); }

void RootClip::menuEntry() {
  clip_->stop();
  screenEntered("menu");
  layOutMenu();
  // Arriving here (at launch or by quitting a run) there is no game over to count: a results
  // screen reached from the menu through the missions screen is not one.
  gameOverCounted = true;
  parts_.controller->init(parts_.run, clip_->child<Transitioner>("transition"));
  parts_.controller->analyticsTrackPageView("menu");
  // Once per process: the particle art becomes bitmaps while the player looks at the menu.
  if (!parts_.preRenderer->preRenderDone) parts_.preRenderer->startParticles(clip_->child<rt::MovieClip>("particles"));
  if (auto pop = clip_->child<rt::MovieClip>("missionPop")) {
    parts_.missionPops->init(pop);
    parts_.sound->playMusic("tune1");
    pop->gotoAndStop(1);
    if (auto msg = pop->child<rt::MovieClip>("message")) msg->gotoAndStop(1);
  } else {
    parts_.sound->playMusic("tune1");
  }
}

void RootClip::layOutMenu() {
  // The missions button and the more-games button share a row; alone, the missions button and its
  // badge stand in the middle.
  auto more = clip_->getChildByName("moreGamesButton");
  if (!more || more->visible()) return;
  for (const char* name : {"missionsBut", "missionCountBadge"})
    if (auto o = clip_->getChildByName(name)) o->setX(game::VIEWWIDTH / 2.0);
}

void RootClip::gameEntry() {
  clip_->stop();
  screenEntered("theGame");
  // The indicator shows the method in force (it survives from run to run), not the art's first frame.
  parts_.run->showControlType();
  parts_.controller->startLevel();
  parts_.controller->analyticsTrackPageView("playGame");
  // Opens the count again, so that the results screen after this run is counted once.
  gameOverCounted = false;
}

void RootClip::completeEntry() {
  parts_.houseAds->cycleSlot();
  clip_->stop();
  screenEntered("complete");
  parts_.controller->saveGameRecord();
  parts_.controller->analyticsTrackPageView("gameOver");
  countGameOver();
}

// Entering "complete" again from the shop or the missions screen stops at the flag. deathCount
// runs downwards from 0, so the fourth game over makes it -4 and opens the rating prompt; the
// fifth makes it -5 and does not.
void RootClip::countGameOver() {
  if (gameOverCounted) return;
  deathCount -= 1;
  gameOverCounted = true;
  if (deathCount == -4) showRatingPage(2);
}

// Frame 1 is the closed state: top reports a prompt only above it, and the Back key passes 1 to
// dismiss it.
void RootClip::showRatingPage(int frame) {
  if (!clip_) return;
  auto pop = clip_->child<rt::MovieClip>("ratingPop");
  if (!pop) return;
  pop->gotoAndStop(frame);
  // Without a support address the feedback page has no e-mail button: "No thanks" stands alone,
  // in the middle.
  auto email = pop->getChildByName("emailrate");
  auto close = pop->getChildByName("closerate");
  if (email && close && game::links::supportEmail().empty()) close->setX(game::VIEWWIDTH / 2.0);
}

rt::MovieClipPtr RootClip::shopDialog() const {
  const rt::MovieClipPtr& shop = parts_.shop->shopClip;
  return shop ? shop->child<rt::MovieClip>("popup") : nullptr;
}

// The order of the tests is the order of closing: the rating prompt covers any screen, so it is
// asked first. A panel between its closed and open rest frames is reported as moving before its
// page is looked at. With no panel at all the frame counts as closed and the screen itself is on
// top.
RootClip::Top RootClip::top() const {
  if (!clip_) return Top::Nothing;
  const rt::MovieClipPtr& root = clip_;
  if (auto pop = root->child<rt::MovieClip>("ratingPop"); pop && pop->currentFrame() > 1) return Top::RatingPrompt;
  const std::string label = root->currentLabel();
  if (label == "shop")
    if (auto popup = shopDialog(); popup && popup->visible()) return Top::ShopDialog;
  if (label == "theGame" && parts_.run) {
    auto panel = parts_.run->inGamePanel.lock();
    const int frame = panel ? panel->currentFrame() : GamePanel::CLOSED_FRAME;
    if (frame != GamePanel::CLOSED_FRAME && frame != GamePanel::OPEN_REST_FRAME) return Top::PanelMoving;
    if (panel && parts_.run->panelOpen) {
      auto content = panel->panelContent();
      const std::string page = content ? content->currentFrameLabel() : "";
      if (page == "help") return Top::PanelHelp;
      if (page == "missions") return Top::PanelMissions;
      return Top::PanelPaused;
    }
  }
  return Top::Screen;
}

void RootClip::androidBackButtonPressed() {
  if (!clip_) return;
  backWaiting_ = false;
  std::string label = clip_->currentLabel();
  auto transition = [this](const char* to) {
    if (auto t = parts_.controller->transition()) t->goTo(to);
  };
  switch (top()) {
    case Top::Nothing: return;
    case Top::RatingPrompt: showRatingPage(1); return;
    case Top::ShopDialog: parts_.shop->hidePopUp(); return;
    case Top::PanelMoving:
      // A quit on its way to the menu takes no more presses.
      if (!parts_.run->quitting) {
        // The press is kept until the panel rests. Since it is a flag and panelRested clears it,
        // several presses during one movement act as one.
        backWaiting_ = true;
        if (auto panel = parts_.run->inGamePanel.lock()) panel->whenRested([this] { panelRested(); });
      }
      return;
    case Top::PanelHelp:
    case Top::PanelPaused:
      if (auto panel = parts_.run->inGamePanel.lock()) panel->closePanel();
      return;
    case Top::PanelMissions:
      if (auto panel = parts_.run->inGamePanel.lock())
        if (auto c = panel->panelContent()) c->gotoAndStop("paused");
      return;
    case Top::Screen: break;
  }
  if (label == "menu") {
    // The exit page first (when there is one), then the game leaves.
    game::links::open(parts_, game::links::exitPage());
    parts_.outward->emit("quit", true);
    rt::host().quit();
  }
  else if (label == "theGame") {
    if (parts_.run) parts_.run->pauseGame();
  }
  else if (label == "complete") transition("menu");
  else if (label == "shop" || label == "missions") leaveScreen();
}

// Checks everything again, because a quit or a change of screen may have come in between. The kept
// press then acts on what the panel has become: if it was opening, it now rests open and is
// closed; if it was closing, the run is on top and gets paused.
void RootClip::panelRested() {
  if (!clip_ || !backWaiting_) return;
  backWaiting_ = false;
  if ((parts_.run && parts_.run->quitting) || clip_->currentLabel() != "theGame") return;
  androidBackButtonPressed();
}

void RootClip::openMissionsScreen() {
  if (!clip_) return;
  // Noted before the transition starts, while the label still names the screen being left.
  missionsFromMenu_ = clip_->currentLabel() == "menu";
  if (auto t = parts_.controller->transition()) t->goTo("missions");
}

// Only the missions screen can lead back to the menu. The shop returns to the results whatever the
// flag says, as it may be left over from an earlier visit.
void RootClip::leaveScreen() {
  if (!clip_) return;
  const bool toMenu = clip_->currentLabel() == "missions" && missionsFromMenu_;
  if (auto t = parts_.controller->transition()) t->goTo(toMenu ? "menu" : "complete");
}

// clip_ is used unchecked here and in handleDeactivate because the listeners exist only between
// boot and detach, while it is set.
void RootClip::handleAndroidKeys(uint32_t code) {
  if (code == rt::keys::BACK) androidBackButtonPressed();
  // The Pause key (a pad's Start) pauses a run as the pause button does; elsewhere it does nothing.
  if (code == rt::keys::PAUSE && clip_->currentLabel() == "theGame" && parts_.run) parts_.run->pauseGame();
}

// The music stops on every screen, but only a run needs pausing. handleActivate restarts the music
// and does not itself resume the run.
void RootClip::handleDeactivate() {
  if (clip_->currentLabel() == "theGame" && parts_.run) parts_.run->pauseForBackground();
  parts_.sound->stopMusic();
}

void RootClip::handleActivate() { parts_.sound->playMusic("tune1"); }
