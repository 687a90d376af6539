#include "progress/ShopButtonCashUpdater.h"

#include <string>

#include "general/GameParts.h"
#include "platform/display/TextField.h"
#include "progress/PlibShop.h"

void ShopButtonCashUpdater::constructed() {
  coins_ = child<rt::TextField>("coins");
  // The listener lives in this clip's own list, so it keeps nothing alive.
  addEventListener(rt::EventType::EnterFrame, [this](rt::Event&) { refresh(); });
  refresh();
}

void ShopButtonCashUpdater::refresh() {
  auto text = coins_.lock();
  if (!text) return;
  const int64_t balance = parts_.shop->totalCoins;
  // Only a change rewrites the text: the layout is redone on every write.
  if (balance == shown_) return;
  text->setText(std::to_string(balance));
  shown_ = balance;
}
