#pragma once
#include <memory>

#include "general/GameParts.h"
#include "platform/display/MovieClip.h"

class DrubbleMain;
namespace rt {
class Bitmap;
}

// The root clip's code: the boot, the entry action of each screen (its labelled frames), the
// application-level handlers (Back key, activation) and the game-over count. It drives the art's
// "Root" clip through frame scripts, so the art needs no code class for it.
class RootClip {
 public:
  // One per game (GameParts::rootClip), made with the game; attach gives it its clip.
  explicit RootClip(GameParts& parts);
  // The game-over counter of the rating prompt, 0 at launch, never stored.
  int deathCount = 0;
  // The current run's game over has been counted; cleared on every entry to the game screen.
  bool gameOverCounted = false;
  // The one view of the news photo; it moves to the newest results screen. Held by the screen that
  // shows it, so it goes with the last results screen.
  std::weak_ptr<rt::Bitmap> photoView;

  ~RootClip();
  RootClip(const RootClip&) = delete;
  RootClip& operator=(const RootClip&) = delete;
  // Takes the root clip (letting go of an earlier one): its screens' entries become this code.
  void attach(rt::MovieClipPtr clip);
  // The boot frame's work; called once the root is on the stage.
  void boot();
  const rt::MovieClipPtr& clip() const { return clip_; }

  // Back closes the topmost thing first: the rating prompt (as "not now"), the shop's item
  // dialog, help, the missions page over the paused page, the paused page (resuming); with
  // nothing over it, the screen's own Back. A panel on its way in or out is let come to rest
  // first, then the press counts.
  void androidBackButtonPressed();
  // What Back would close or lead to now (for the focus highlight, which works on the same top).
  enum class Top { Nothing, RatingPrompt, ShopDialog, PanelMoving, PanelHelp, PanelMissions, PanelPaused, Screen };
  Top top() const;
  // The shop's purchase pop-up while the shop has its screen (shown or hidden); else null.
  rt::MovieClipPtr shopDialog() const;
  // The panel came to rest (open or closed): a Back that waited for it counts now.
  void panelRested();
  // The missions screen, remembering the screen it was opened from.
  void openMissionsScreen();
  // The shop's and the missions screen's own back: to the screen the missions came from (the menu
  // or the results), the shop always to the results.
  void leaveScreen();
  // Sends the rating prompt to a page (1 closed, 2 question, 3 feedback).
  void showRatingPage(int frame);

  // The game's run, which the boot frame starts.
  DrubbleMain* game() const { return parts_.run; }

 private:
  void detach();
  void menuEntry();
  void layOutMenu();
  void gameEntry();
  void completeEntry();
  void countGameOver();
  void handleAndroidKeys(uint32_t code);
  void handleActivate();
  void handleDeactivate();
  void screenEntered(const char* label);

  rt::MovieClipPtr clip_;
  GameParts& parts_;
  // The missions screen was opened from the menu: its back leads there, not to a results page.
  bool missionsFromMenu_ = false;
  bool backWaiting_ = false;
  rt::ListenerId keyListener_ = 0, activateListener_ = 0, deactivateListener_ = 0, gamepadListener_ = 0;
  std::weak_ptr<rt::DisplayObject> stage_;
};
