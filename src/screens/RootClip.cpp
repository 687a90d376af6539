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

namespace {
RootClip* current = nullptr;
std::unique_ptr<RootClip>& rootSlot() {
  static std::unique_ptr<RootClip> root;
  return root;
}
}  // namespace

RootClip* RootClip::instance() { return current; }

RootClip* RootClip::attach(rt::MovieClipPtr clip, GameParts& parts) {
  rootSlot().reset();
  rootSlot() = std::make_unique<RootClip>(std::move(clip), parts);
  return rootSlot().get();
}

void RootClip::reset() {
  rootSlot().reset();
  current = nullptr;
}

RootClip::~RootClip() {
  if (auto s = stage_.lock()) {
    FocusRing::detach();
    s->removeEventListener(keyListener_);
    s->removeEventListener(activateListener_);
    s->removeEventListener(deactivateListener_);
    s->removeEventListener(gamepadListener_);
  }
  // The clip may outlive this object; its screen scripts must not.
  if (const rt::ClipDef* def = clip_->definition())
    for (const char* label : {"menu", "theGame", "complete", "shop", "missions"})
      if (int f = def->frameOfLabel(label)) clip_->clearFrameScripts(f);
  if (current == this) current = nullptr;
}

RootClip::RootClip(rt::MovieClipPtr clip, GameParts& parts) : clip_(std::move(clip)), parts_(parts) {
  current = this;
  auto onLabel = [this](const char* label, std::function<void()> fn) {
    const rt::ClipDef* def = clip_->definition();
    if (int f = def ? def->frameOfLabel(label) : 0) clip_->addFrameScript(f, std::move(fn));
  };
  onLabel("menu", [this] { menuEntry(); });
  onLabel("theGame", [this] { gameEntry(); });
  onLabel("complete", [this] { completeEntry(); });
  onLabel("shop", [this] {
    screenEntered("shop");
    Controller::analyticsTrackPageView("shopScreen");
  });
  onLabel("missions", [this] {
    screenEntered("missions");
    Controller::analyticsTrackPageView("missionsScreen");
  });
}

void RootClip::boot() {
  Controller::setRoot(clip_);
  if (!Main::inited) parts_.run->boot();
  // The scene's art is drawn into images once, before any run.
  parts_.sceneArt->renderPartsDown();
  deathCount = 0;
  HouseAd::initAds();
  rt::Stage* s = clip_->stage();
  if (s) {
    stage_ = s->weak_from_this();
    keyListener_ = s->addEventListener(rt::EventType::KeyDown, [this](rt::Event& e) { handleAndroidKeys(e.keyCode); });
    activateListener_ = s->addEventListener(rt::EventType::Activate, [this](rt::Event&) { handleActivate(); });
    deactivateListener_ = s->addEventListener(rt::EventType::Deactivate, [this](rt::Event&) { handleDeactivate(); });
    FocusRing::attach(*s);
    gamepadListener_ = s->addEventListener(rt::EventType::GamepadChange, [this](rt::Event&) { parts_.run->showControlType(); });
  }
  clip_->play();
}

void RootClip::screenEntered(const char* label) { Outward::emit("screen", label); }

void RootClip::menuEntry() {
  clip_->stop();
  screenEntered("menu");
  layOutMenu();
  // Arriving here (at launch or by quitting a run) there is no game over to count: a results
  // screen reached from the menu through the missions screen is not one.
  gameOverCounted = true;
  Controller::init(parts_, parts_.run, clip_->child<Transitioner>("transition"));
  Controller::analyticsTrackPageView("menu");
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
  Controller::startLevel();
  Controller::analyticsTrackPageView("playGame");
  gameOverCounted = false;
}

void RootClip::completeEntry() {
  HouseAd::cycleSlot();
  clip_->stop();
  screenEntered("complete");
  Controller::saveGameRecord(parts_);
  Controller::analyticsTrackPageView("gameOver");
  countGameOver();
}

void RootClip::countGameOver() {
  if (gameOverCounted) return;
  deathCount -= 1;
  gameOverCounted = true;
  if (deathCount == -4) showRatingPage(2);
}

void RootClip::showRatingPage(int frame) {
  if (!current) return;
  auto pop = current->clip_->child<rt::MovieClip>("ratingPop");
  if (!pop) return;
  pop->gotoAndStop(frame);
  // Without a support address the feedback page has no e-mail button: "No thanks" stands alone,
  // in the middle.
  auto email = pop->getChildByName("emailrate");
  auto close = pop->getChildByName("closerate");
  if (email && close && game::links::supportEmail().empty()) close->setX(game::VIEWWIDTH / 2.0);
}

rt::MovieClipPtr RootClip::shopDialog() {
  if (!current) return nullptr;
  const rt::MovieClipPtr& shop = current->parts_.shop->shopClip;
  return shop ? shop->child<rt::MovieClip>("popup") : nullptr;
}

RootClip::Top RootClip::top() {
  if (!current) return Top::Nothing;
  const rt::MovieClipPtr& root = current->clip_;
  if (auto pop = root->child<rt::MovieClip>("ratingPop"); pop && pop->currentFrame() > 1) return Top::RatingPrompt;
  const std::string label = root->currentLabel();
  if (label == "shop")
    if (auto popup = shopDialog(); popup && popup->visible()) return Top::ShopDialog;
  if (label == "theGame") {
    auto panel = Main::inGamePanel.lock();
    const int frame = panel ? panel->currentFrame() : GamePanel::CLOSED_FRAME;
    if (frame != GamePanel::CLOSED_FRAME && frame != GamePanel::OPEN_REST_FRAME) return Top::PanelMoving;
    if (panel && GamePanel::panelOpen) {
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
  if (!current) return;
  current->backWaiting_ = false;
  std::string label = current->clip_->currentLabel();
  auto transition = [](const char* to) {
    if (auto t = Controller::transition()) t->goTo(to);
  };
  switch (top()) {
    case Top::Nothing: return;
    case Top::RatingPrompt: showRatingPage(1); return;
    case Top::ShopDialog: current->parts_.shop->hidePopUp(); return;
    case Top::PanelMoving:
      // A quit on its way to the menu takes no more presses.
      if (!Main::quitting) {
        current->backWaiting_ = true;
        if (auto panel = Main::inGamePanel.lock()) panel->whenRested([] { panelRested(); });
      }
      return;
    case Top::PanelHelp:
    case Top::PanelPaused:
      if (auto panel = Main::inGamePanel.lock()) panel->closePanel();
      return;
    case Top::PanelMissions:
      if (auto panel = Main::inGamePanel.lock())
        if (auto c = panel->panelContent()) c->gotoAndStop("paused");
      return;
    case Top::Screen: break;
  }
  if (label == "menu") {
    // The exit page first (when there is one), then the game leaves.
    game::links::open(game::links::exitPage());
    Outward::emit("quit", true);
    rt::host().quit();
  }
  else if (label == "theGame") Main::pauseGame();
  else if (label == "complete") transition("menu");
  else if (label == "shop" || label == "missions") leaveScreen();
}

void RootClip::panelRested() {
  if (!current || !current->backWaiting_) return;
  current->backWaiting_ = false;
  if (Main::quitting || current->clip_->currentLabel() != "theGame") return;
  androidBackButtonPressed();
}

void RootClip::openMissionsScreen() {
  if (!current) return;
  current->missionsFromMenu_ = current->clip_->currentLabel() == "menu";
  if (auto t = Controller::transition()) t->goTo("missions");
}

void RootClip::leaveScreen() {
  if (!current) return;
  const bool toMenu = current->clip_->currentLabel() == "missions" && current->missionsFromMenu_;
  if (auto t = Controller::transition()) t->goTo(toMenu ? "menu" : "complete");
}

void RootClip::handleAndroidKeys(uint32_t code) {
  if (code == rt::keys::BACK) androidBackButtonPressed();
  // The Pause key (a pad's Start) pauses a run as the pause button does; elsewhere it does nothing.
  if (code == rt::keys::PAUSE && clip_->currentLabel() == "theGame") Main::pauseGame();
}

void RootClip::handleDeactivate() {
  if (clip_->currentLabel() == "theGame") Main::pauseForBackground();
  parts_.sound->stopMusic();
}

void RootClip::handleActivate() { parts_.sound->playMusic("tune1"); }
