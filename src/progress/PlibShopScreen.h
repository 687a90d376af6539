#pragma once
#include "platform/display/MovieClip.h"

class PlibShop;

// The shop screen's side of the game's shop: what PlibShop shows on the screen clip while it is up
// (the balance, the 20 item tiles and the purchase pop-up).
class PlibShopScreen {
 public:
  static constexpr double POPUP_SHOWN_Y = 205;
  static constexpr double POPUP_HIDDEN_Y = -1000;

  // Remembers the screen clip, connects the shop's screen hooks to it and hides the pop-up (which
  // refreshes the balance and every tile). Run by the screen on its first frame, each visit.
  static void init(PlibShop& shop, rt::MovieClipPtr clip);
  // The balance into cashContainer.coins, then update of "_1" .. "_20" in that order.
  static void update(PlibShop& shop);
  // Invisible and out of the view; then update.
  static void hidePopUp(PlibShop& shop);
  // The pop-up on the item's frame with the item's price, visible in the view.
  static void showPopUp(PlibShop& shop, int frame);
};
