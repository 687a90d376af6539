/*
 * Applies the shop's rules to item numbers 1 to 20, mapping each to a category and a number within
 * it to reach the ownership arrays. A press arrives at shopItemClicked, which remembers the item
 * and then takes it off, puts it on or opens the pop-up; buyItem later acts on the remembered
 * item. Screen changes go out through optional hooks, and the whole state travels to and from a
 * JSON record.
 */
#include "progress/PlibShop.h"

#include "general/GameParts.h"
#include "platform/display/MovieClip.h"
#include "progress/Missions.h"
#include "progress/PlibStats.h"
#include "sound/SoundController.h"

PlibShop::Category PlibShop::categoryOf(int itemID) {
  if (itemID >= 1 && itemID <= 5) return Category::AddOn;
  if (itemID >= 6 && itemID <= 10) return Category::Boost;
  if (itemID >= 11 && itemID <= 15) return Category::Skin;
  if (itemID >= 16 && itemID <= 20) return Category::Upgrade;
  return Category::None;
}

// Item 6 gives 1 and item 20 gives 5, but item 11 gives 2, because skin 1 is the standard one and
// has no item number.
int PlibShop::categoryNumber(int itemID) {
  switch (categoryOf(itemID)) {
    case Category::AddOn: return itemID;
    case Category::Boost: return itemID - 5;
    case Category::Skin: return itemID - 9;
    case Category::Upgrade: return itemID - 15;
    case Category::None: break;
  }
  return NOTHING;
}

void PlibShop::update() {
  if (screen.update) screen.update();
}

void PlibShop::hidePopUp() {
  if (screen.hidePopUp) screen.hidePopUp();
}

void PlibShop::showPopUp(int frame) {
  if (screen.showPopUp) screen.showPopUp(frame);
}

int PlibShop::getPrice(int itemID) {
  if (categoryOf(itemID) == Category::None) return 0;
  return shopPrices[size_t(itemID - 1)];
}

bool PlibShop::getOwned(int itemID) const {
  // For an unknown item the category number is 0 and n wraps to the largest size_t; the None case
  // never indexes with it.
  const size_t n = size_t(categoryNumber(itemID) - 1);
  switch (categoryOf(itemID)) {
    case Category::AddOn: return ownedAddOns[n];
    case Category::Boost: return ownedBlastUpgrades[n];
    case Category::Skin: return ownedPlib[n];
    case Category::Upgrade: return ownedAwesomeUpgrades[n];
    case Category::None: break;
  }
  return false;
}

bool PlibShop::getEquipped(int itemID) const {
  switch (categoryOf(itemID)) {
    case Category::AddOn: return equippedAddOn == itemID;
    // A waiting boost counts as worn.
    case Category::Boost: return getOwned(itemID);
    case Category::Skin: return equippedPlib == itemID - 9;
    case Category::Upgrade: return equippedAwesome == itemID - 15;
    case Category::None: break;
  }
  return false;
}

// Ownership is not checked here: shopItemClicked asks getOwned first, and buyItem sets the flag
// before calling. A new item replaces the one worn in its category, while a boost changes no field
// and only causes a refresh.
void PlibShop::equip(int itemID) {
  switch (categoryOf(itemID)) {
    case Category::AddOn: equippedAddOn = itemID; break;
    case Category::Skin: equippedPlib = itemID - 9; break;
    case Category::Upgrade: equippedAwesome = itemID - 15; break;
    case Category::Boost:
    case Category::None: break;
  }
  update();
}

void PlibShop::unEquip(int itemID) {
  switch (categoryOf(itemID)) {
    case Category::AddOn: equippedAddOn = NOTHING; break;
    // Some skin is worn at all times, so taking one off goes back to the standard skin instead of
    // to nothing.
    case Category::Skin: equippedPlib = STANDARDPLIB; break;
    case Category::Upgrade: equippedAwesome = NOTHING; break;
    case Category::Boost:
    case Category::None: break;
  }
  update();
}

void PlibShop::shopItemClicked(int itemID) {
  lastItemSelected = itemID;
  // Tested before ownership, since a worn item would otherwise just be put on again. A waiting
  // boost counts as equipped, so pressing it ends in unEquip, which leaves it waiting and does not
  // offer it for sale again.
  if (getEquipped(itemID)) {
    unEquip(itemID);
  } else if (getOwned(itemID)) {
    equip(itemID);
  } else {
    showPopUp(itemID);
  }
}

bool PlibShop::ownsEverything() const {
  auto all = [](const auto& flags) {
    for (bool f : flags)
      if (!f) return false;
    return true;
  };
  return all(ownedAddOns) && all(boughtBlastUpgrades) && all(ownedAwesomeUpgrades) &&
         all(ownedPlib);
}

void PlibShop::buyItem() {
  const int i = lastItemSelected;
  // Nothing selected yet: there is no price to pay and nothing to own.
  if (categoryOf(i) == Category::None) return;
  const int price = shopPrices[size_t(i - 1)];
  // An exact balance is enough: 220 coins buy item 6 and leave 0.
  if (totalCoins < price) return;
  totalCoins -= price;

  const size_t n = size_t(categoryNumber(i) - 1);
  switch (categoryOf(i)) {
    case Category::AddOn: ownedAddOns[n] = true; break;
    case Category::Boost:
      // The first flag says the boost is waiting for a run; the second is the one ownsEverything
      // reads.
      ownedBlastUpgrades[n] = true;
      boughtBlastUpgrades[n] = true;
      break;
    case Category::Skin: ownedPlib[n] = true; break;
    case Category::Upgrade: ownedAwesomeUpgrades[n] = true; break;
    case Category::None: break;
  }
  equip(i);
  update();
  hidePopUp();
  // Checked after the flags are set, so this purchase counts. Buying another boost later can pass
  // the test again, and awardMission ignores the repeat.
  if (ownsEverything()) game::awardMission(parts_, PlibStats::BUYEVERYTHING);
  parts_.sound->playSound("spend");
}

nlohmann::ordered_json PlibShop::getShopSaveObject() const {
  auto list = [](const auto& flags) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (bool f : flags) a.push_back(f);
    return a;
  };
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["ownedAddOns"] = list(ownedAddOns);
  o["equippedAddOn"] = equippedAddOn;
  o["ownedBlastUpgrades"] = list(ownedBlastUpgrades);
  o["boughtBlastUpgrades"] = list(boughtBlastUpgrades);
  o["ownedAwesomeUpgrades"] = list(ownedAwesomeUpgrades);
  o["equippedAwesome"] = equippedAwesome;
  o["ownedPlib"] = list(ownedPlib);
  o["equippedPlib"] = equippedPlib;
  o["coinsToSpend"] = totalCoins;
  // Appended without a key search, so otherStoredFields must hold none of the keys written above.
  game::storedField::appendFields(o, otherStoredFields);
  return o;
}

void PlibShop::restoreShopStats(const nlohmann::ordered_json& so) {
  using game::storedField::readFlags;
  using game::storedField::readInt;
  readFlags(so, "ownedAddOns", ownedAddOns, std::array<bool, 5>{});
  readFlags(so, "ownedBlastUpgrades", ownedBlastUpgrades, std::array<bool, 5>{});
  readFlags(so, "boughtBlastUpgrades", boughtBlastUpgrades, std::array<bool, 5>{});
  readFlags(so, "ownedAwesomeUpgrades", ownedAwesomeUpgrades, std::array<bool, 5>{});
  // The fallback keeps the standard skin owned when the list is missing.
  readFlags(so, "ownedPlib", ownedPlib, std::array<bool, 6>{true, false, false, false, false, false});
  // Worn items index the hero's and the scene's art, so they must name a real item.
  equippedAddOn = readInt(so, "equippedAddOn", NOTHING, NOTHING, HELMET);
  equippedAwesome = readInt(so, "equippedAwesome", NOTHING, NOTHING, TOXIC);
  equippedPlib = readInt(so, "equippedPlib", STANDARDPLIB, STANDARDPLIB, BONESPLIB);
  // A negative or oversized balance falls back to 0 and is not clamped to the nearest bound.
  totalCoins = readInt(so, "coinsToSpend", 0, 0, std::numeric_limits<int32_t>::max());
  // These names must match the keys getShopSaveObject writes itself; one left out would be kept as
  // unknown and written twice on the next save.
  otherStoredFields = game::storedField::otherFields(
      so, {"ownedAddOns", "equippedAddOn", "ownedBlastUpgrades", "boughtBlastUpgrades", "ownedAwesomeUpgrades",
           "equippedAwesome", "ownedPlib", "equippedPlib", "coinsToSpend"});
}
