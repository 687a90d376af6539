#pragma once
#include <memory>

#include "platform/display/MovieClip.h"

class Main;

// The root clip: its first frame boots the game, its labelled frames are the screens, and it
// keeps the application-level handlers (Back key, activation) and the game-over count.
class RootClip : public rt::MovieClip {
 public:
  // The game-over counter of the rating prompt, 0 at launch, never stored.
  int deathCount = 0;
  // The current run's game over has been counted; cleared on every entry to the game screen.
  bool gameOverCounted = false;

  ~RootClip() override;
  void constructed() override;
  // The boot frame's work; the host calls it once the root is on the stage.
  void boot();

  // Back key, by screen.
  static void androidBackButtonPressed();
  // Sends the rating prompt to a page (1 closed, 2 question, 3 feedback).
  static void showRatingPage(int frame);

  static RootClip* instance();
  // The one game object of the process.
  static Main* gameObject();
  static void reset();

 private:
  void menuEntry();
  void gameEntry();
  void completeEntry();
  void countGameOver();
  void handleAndroidKeys(uint32_t code);
  void handleActivate();
  void handleDeactivate();
  void screenEntered(const char* label);

  rt::ListenerId keyListener_ = 0, activateListener_ = 0, deactivateListener_ = 0;
  std::weak_ptr<rt::DisplayObject> stage_;
};
