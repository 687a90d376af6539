#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {
class DisplayObject;
class MovieClip;
}
struct GameParts;

// The shop's model: 20 items with their prices, what is owned, worn or waiting for the next run,
// and the spendable balance: one per game (GameParts::shop).
class PlibShop {
 public:
  static constexpr int NOTHING = 0;
  // Add-ons (items 1-5); also the add-on art's frame index less one.
  static constexpr int JAW = 1, GREASE = 2, FIN = 3, MAGNET = 4, HELMET = 5;
  // Boosts (items 6-10), each for one run.
  static constexpr int HEADSTART750 = 1, HEADSTART1500 = 2, WINGS = 3, SLEEP = 4, POISON = 5;
  // The run's head-start target, in metres, that each head-start boost adds.
  static constexpr int HEADSTART750METRES = 75, HEADSTART1500METRES = 150;
  // Skins (items 11-15 are skins 2-6; the standard skin is owned from the start).
  static constexpr int STANDARDPLIB = 1, RAMBOPLIB = 2, HELLPLIB = 3, METALPLIB = 4,
                       ZOMBIEPLIB = 5, BONESPLIB = 6;
  // World upgrades (items 16-20).
  static constexpr int BIGGROUPERS = 1, MAYHEM = 2, SHALLOW = 3, DEEP = 4, TOXIC = 5;

  static constexpr int ITEMCOUNT = 20;
  enum class Category { AddOn, Boost, Skin, Upgrade, None };
  // Category of an item number; None outside 1..20.
  static Category categoryOf(int itemID);
  // The item's number within its category (skins count from 2).
  static int categoryNumber(int itemID);

  explicit PlibShop(GameParts& parts) : parts_(parts) {}
  PlibShop(const PlibShop&) = delete;
  PlibShop& operator=(const PlibShop&) = delete;

  std::array<bool, 5> ownedAddOns{};
  int equippedAddOn = NOTHING;
  std::array<bool, 5> ownedBlastUpgrades{};   // bought and waiting for the next run
  // Whether a boost (HEADSTART750 .. POISON) is bought and waiting for the next run.
  bool boostWaiting(int boost) const { return ownedBlastUpgrades[size_t(boost - 1)]; }
  std::array<bool, 5> boughtBlastUpgrades{};  // bought at least once, ever
  std::array<bool, 5> ownedAwesomeUpgrades{};
  int equippedAwesome = NOTHING;
  std::array<bool, 6> ownedPlib = {true, false, false, false, false, false};
  int equippedPlib = STANDARDPLIB;
  int32_t totalCoins = 0;  // the spendable balance
  static constexpr std::array<int, ITEMCOUNT> shopPrices = {
      3300, 4200, 5200, 7000, 15000,  // add-ons
      220,  600,  390,  560,  3000,   // boosts
      4400, 6000, 13000, 21000, 30000,  // skins
      2200, 3600, 5200, 7000, 15000,  // world upgrades
  };
  int lastItemSelected = 0;
  std::shared_ptr<rt::MovieClip> shopClip;

  // What the rules ask of the shop screen while it is up. Unset hooks do nothing, so the rules run
  // without a screen.
  struct ScreenHooks {
    std::function<void()> update;
    std::function<void()> hidePopUp;
    std::function<void(int)> showPopUp;
  };
  ScreenHooks screen;
  void update();
  void hidePopUp();
  void showPopUp(int frame);
  // The sound and music switches the purchase pop-up put below the shop screen, with the places
  // they come back to (the shop screen's own bookkeeping).
  struct LoweredSwitch {
    std::weak_ptr<rt::DisplayObject> button;
    int index;
  };
  std::vector<LoweredSwitch> loweredSwitches;

  // 0 outside 1..20.
  static int getPrice(int itemID);
  bool getOwned(int itemID) const;
  bool getEquipped(int itemID) const;
  void equip(int itemID);
  void unEquip(int itemID);
  // An item button was pressed: take it off, wear it, or offer it for sale.
  void shopItemClicked(int itemID);
  // Buys the item last selected, when the balance allows.
  void buyItem();
  // Whether every add-on, upgrade and skin is owned and every boost was bought at least once.
  bool ownsEverything() const;

  // The shop record; fields this version does not know come back after the known ones.
  nlohmann::ordered_json getShopSaveObject() const;
  // A field of the wrong type or range takes its new-record value, a list is repaired entry by
  // entry; fields this version does not know are kept.
  void restoreShopStats(const nlohmann::ordered_json& shopSaveObject);
  // The shop record's fields this version does not know, as stored.
  nlohmann::ordered_json otherStoredFields = nlohmann::ordered_json::object();

 private:
  GameParts& parts_;
};
