#include "progress/PlibShopScreen.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/display/TextField.h"
#include "progress/PlibShop.h"
#include "progress/ShopItemButton.h"

namespace {

const std::array<std::string, PlibShop::ITEMCOUNT>& tileNames() {
  static const std::array<std::string, PlibShop::ITEMCOUNT> names = [] {
    std::array<std::string, PlibShop::ITEMCOUNT> n;
    for (size_t i = 0; i < n.size(); ++i) n[i] = std::string("_").append(std::to_string(i + 1));
    return n;
  }();
  return names;
}

rt::MovieClipPtr popUp() {
  return PlibShop::shopClip ? PlibShop::shopClip->child<rt::MovieClip>("popup") : nullptr;
}

// The sound and music switches stand over every screen; under the pop-up's dimming they go below
// the shop screen (where the dimming covers them too) and come back to their place after.
struct LoweredSwitch {
  std::weak_ptr<rt::DisplayObject> button;
  int index;
};
std::vector<LoweredSwitch>& lowered() {
  static std::vector<LoweredSwitch> v;
  return v;
}

void lowerSwitches() {
  const rt::MovieClipPtr& shop = PlibShop::shopClip;
  auto* root = shop ? shop->parent() : nullptr;
  if (!root || !lowered().empty()) return;
  for (const char* name : {"soundButton", "musicButton"}) {
    auto b = root->getChildByName(name);
    const int at = b ? root->getChildIndex(b.get()) : -1;
    const int below = root->getChildIndex(shop.get());
    if (at < 0 || below < 0 || at < below) continue;
    lowered().push_back({b, at});
    root->setChildIndex(b.get(), below);
  }
}

void raiseSwitches() {
  const rt::MovieClipPtr& shop = PlibShop::shopClip;
  auto* root = shop ? shop->parent() : nullptr;
  for (auto it = lowered().rbegin(); root && it != lowered().rend(); ++it)
    if (auto b = it->button.lock(); b && b->parent() == root)
      root->setChildIndex(b.get(), std::min(it->index, root->numChildren() - 1));
  lowered().clear();
}

}  // namespace

void PlibShopScreen::init(rt::MovieClipPtr clip) {
  PlibShop::shopClip = std::move(clip);
  PlibShop::screen.update = &PlibShopScreen::update;
  PlibShop::screen.hidePopUp = &PlibShopScreen::hidePopUp;
  PlibShop::screen.showPopUp = &PlibShopScreen::showPopUp;
  PlibShop::hidePopUp();
}

void PlibShopScreen::update() {
  const rt::MovieClipPtr& shop = PlibShop::shopClip;
  if (!shop) return;
  if (auto cash = shop->child<rt::DisplayObjectContainer>("cashContainer"))
    if (auto coins = cash->child<rt::TextField>("coins")) coins->setText(std::to_string(PlibShop::totalCoins));
  for (const std::string& n : tileNames())
    if (auto tile = shop->child<ShopItemButton>(n)) tile->update();
}

void PlibShopScreen::hidePopUp() {
  if (auto pop = popUp()) {
    pop->setVisible(false);
    pop->setY(POPUP_HIDDEN_Y);
  }
  raiseSwitches();
  update();
}

void PlibShopScreen::showPopUp(int frame) {
  auto pop = popUp();
  if (!pop) return;
  pop->gotoAndStop(frame);
  if (auto price = pop->child<rt::TextField>("price")) price->setText(std::to_string(PlibShop::getPrice(frame)));
  pop->setVisible(true);
  pop->setY(POPUP_SHOWN_Y);
  lowerSwitches();
  // The pop-up covers the tiles: none of them stays lit as if the pointer were on it.
  if (const rt::MovieClipPtr& shop = PlibShop::shopClip)
    for (const std::string& n : tileNames())
      if (auto tile = shop->child<ShopItemButton>(n)) tile->out();
}
