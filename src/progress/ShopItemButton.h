#pragma once
#include <cstdint>
#include <string>

#include "buttons/SimpleButton.h"

struct GameParts;

// One tile of the shop (instances "_1" .. "_20"): the item's icon, and either its price, the
// owned badge or the worn badge. An item the player can neither wear nor afford is shown faded
// and takes no presses (its art faded, its texts at full opacity).
class ShopItemButton : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  static constexpr double DISABLED_ALPHA = 0.25;
  static constexpr uint32_t LOCKED_PRICE_COLOUR = 0xFF1B2A3A;
  // The item number, from the instance name ("_12" gives 12); 0 until the button has one.
  int itemID = 0;

  void init() override;
  // Refreshes the tile from the shop's model.
  void update();
  void buttonAction() override;

  // The item number an instance name gives ("_12" gives 12); 0 when it names no item.
  static int itemNumber(const std::string& instanceName);
};
