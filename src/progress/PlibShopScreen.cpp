/*
 * Shows the shop model on the screen clip and its purchase pop-up. init stores the clip in the
 * shop and fills the shop's hooks, through which the model's requests come back here. Opening the
 * pop-up sinks the sound and music buttons below the shop screen, and closing it restores them
 * from the list kept in the shop. Clips and text fields that are not found are skipped.
 */
#include "progress/PlibShopScreen.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/display/TextField.h"
#include "progress/PlibShop.h"
#include "progress/ShopItemButton.h"

namespace {

// Built once, on first use: index 0 holds "_1" and index 19 holds "_20".
const std::array<std::string, PlibShop::ITEMCOUNT>& tileNames() {
  static const std::array<std::string, PlibShop::ITEMCOUNT> names = [] {
    std::array<std::string, PlibShop::ITEMCOUNT> n;
    for (size_t i = 0; i < n.size(); ++i) n[i] = std::string("_").append(std::to_string(i + 1));
    return n;
  }();
  return names;
}

rt::MovieClipPtr popUp(const PlibShop& shop) {
  return shop.shopClip ? shop.shopClip->child<rt::MovieClip>("popup") : nullptr;
}

// The sound and music switches stand over every screen; under the pop-up's dimming they go below
// the shop screen (where the dimming covers them too) and come back to their place after.
void lowerSwitches(PlibShop& shop) {
  const rt::MovieClipPtr& screen = shop.shopClip;
  auto* root = screen ? screen->parent() : nullptr;
  // A list with entries means the buttons are already lowered, so their recorded places stay
  // untouched until raiseSwitches.
  if (!root || !shop.loweredSwitches.empty()) return;
  for (const char* name : {"soundButton", "musicButton"}) {
    auto b = root->getChildByName(name);
    const int at = b ? root->getChildIndex(b.get()) : -1;
    // Looked up again for each button, because lowering the first can shift the screen's own
    // index.
    const int below = root->getChildIndex(screen.get());
    if (at < 0 || below < 0 || at < below) continue;
    shop.loweredSwitches.push_back({b, at});
    root->setChildIndex(b.get(), below);
  }
}

void raiseSwitches(PlibShop& shop) {
  const rt::MovieClipPtr& screen = shop.shopClip;
  auto* root = screen ? screen->parent() : nullptr;
  auto& lowered = shop.loweredSwitches;
  // Runs in reverse order of lowering, so each recorded index is applied to the child order it was
  // taken from. The index is capped at the last child in case the root has fewer children by now.
  for (auto it = lowered.rbegin(); root && it != lowered.rend(); ++it)
    if (auto b = it->button.lock(); b && b->parent() == root)
      root->setChildIndex(b.get(), std::min(it->index, root->numChildren() - 1));
  // Emptied even if nothing was moved, since lowerSwitches does nothing while entries remain.
  lowered.clear();
}

}  // namespace

void PlibShopScreen::init(PlibShop& shop, rt::MovieClipPtr clip) {
  shop.shopClip = std::move(clip);
  shop.screen.update = [&shop] { PlibShopScreen::update(shop); };
  shop.screen.hidePopUp = [&shop] { PlibShopScreen::hidePopUp(shop); };
  shop.screen.showPopUp = [&shop](int frame) { PlibShopScreen::showPopUp(shop, frame); };
  // Goes through the hook assigned above, so it has to come after it.
  shop.hidePopUp();
}

void PlibShopScreen::update(PlibShop& shop) {
  const rt::MovieClipPtr& screen = shop.shopClip;
  if (!screen) return;
  if (auto cash = screen->child<rt::DisplayObjectContainer>("cashContainer"))
    if (auto coins = cash->child<rt::TextField>("coins")) coins->setText(std::to_string(shop.totalCoins));
  for (const std::string& n : tileNames())
    if (auto tile = screen->child<ShopItemButton>(n)) tile->update();
}

void PlibShopScreen::hidePopUp(PlibShop& shop) {
  if (auto pop = popUp(shop)) {
    pop->setVisible(false);
    pop->setY(POPUP_HIDDEN_Y);
  }
  raiseSwitches(shop);
  update(shop);
}

// The frame is also the item number: item 6 stops on frame 6 and shows the price 220.
void PlibShopScreen::showPopUp(PlibShop& shop, int frame) {
  auto pop = popUp(shop);
  if (!pop) return;
  pop->gotoAndStop(frame);
  if (auto price = pop->child<rt::TextField>("price")) price->setText(std::to_string(PlibShop::getPrice(frame)));
  pop->setVisible(true);
  pop->setY(POPUP_SHOWN_Y);
  lowerSwitches(shop);
  // The pop-up covers the tiles: none of them stays lit as if the pointer were on it.
  if (const rt::MovieClipPtr& screen = shop.shopClip)
    for (const std::string& n : tileNames())
      if (auto tile = screen->child<ShopItemButton>(n)) tile->out();
}
