#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/MovieClip.h"

namespace rt {
class TextField;
}

struct GameParts;

// A coin-balance display: its text field `coins` follows the shop's spendable balance every tick.
class ShopButtonCashUpdater : public rt::MovieClip {
 public:
  explicit ShopButtonCashUpdater(GameParts& parts) : parts_(parts) {}
  void constructed() override;
  // Writes the balance when it differs from what is shown.
  void refresh();

 private:
  GameParts& parts_;
  std::weak_ptr<rt::TextField> coins_;
  int64_t shown_ = -1;  // never a balance, so the first refresh always writes
};
