#pragma once
#include "platform/display/MovieClip.h"

struct GameParts;

// The shop screen: on its first frame it hands itself to the shop, which fills in the balance,
// the tiles and the hidden pop-up. Leaving the stage lets go of it again.
class ShopScreen : public rt::MovieClip {
 public:
  explicit ShopScreen(GameParts& parts) : parts_(parts) {}
  void constructed() override;

 private:
  GameParts& parts_;
};

// Decoration laid over a screen that must never take a press from what lies beneath.
class PassThroughOverlay : public rt::MovieClip {
 public:
  void constructed() override;
  void passThrough();
};
