#include "progress/ShopItemButton.h"

#include <charconv>

#include "general/GameParts.h"
#include "platform/display/TextField.h"
#include "progress/FadedArt.h"
#include "progress/PlibShop.h"

int ShopItemButton::itemNumber(const std::string& instanceName) {
  if (instanceName.size() < 2) return 0;
  int n = 0;
  const char* first = instanceName.data() + 1;
  const char* last = instanceName.data() + instanceName.size();
  auto [p, ec] = std::from_chars(first, last, n);
  if (ec != std::errc() || p != last || n < 1 || n > PlibShop::ITEMCOUNT) return 0;
  return n;
}

void ShopItemButton::init() {
  SimpleButton::init();
  // The library names an instance only after building it, so the number is read once the button
  // is placed in its screen.
  addEventListener(rt::EventType::Added, [this](rt::Event& e) {
    if (e.target == this) itemID = itemNumber(name());
  });
}

void ShopItemButton::update() {
  if (itemID == 0) return;
  if (auto icon = child<rt::MovieClip>("icon")) icon->gotoAndStop(itemID);
  if (auto label = child<rt::MovieClip>("itemName")) label->gotoAndStop(itemID);
  auto priceBadge = getChildByName("priceContainer");
  if (auto holder = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(priceBadge))
    if (auto price = holder->child<rt::TextField>("price")) price->setText(std::to_string(PlibShop::getPrice(itemID)));

  const bool equipped = parts_.shop->getEquipped(itemID);
  const bool owned = parts_.shop->getOwned(itemID);
  if (auto b = getChildByName("equippedContainer")) b->setVisible(equipped);
  if (auto b = getChildByName("ownedContainer")) b->setVisible(!equipped && owned);
  if (priceBadge) priceBadge->setVisible(!equipped && !owned);

  // The balance only falls while the shop is up, so a faded tile never needs bringing back.
  if (!equipped && !owned && PlibShop::getPrice(itemID) > parts_.shop->totalCoins) {
    disable();
    setUseHandCursor(false);
    setButtonMode(false);
    game::fadeArtKeepingTexts(*this, DISABLED_ALPHA);
    // Read over the faded tile, the price goes from the badge's gold to the tile's ink.
    if (auto holder = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(priceBadge))
      if (auto price = holder->child<rt::TextField>("price")) {
        rt::TextFormatDef f = price->format();
        f.color = LOCKED_PRICE_COLOUR;
        price->setFormat(f);
      }
  }
}

void ShopItemButton::buttonAction() {
  if (itemID != 0) parts_.shop->shopItemClicked(itemID);
}
