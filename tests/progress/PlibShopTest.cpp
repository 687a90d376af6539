#include <string>
#include <vector>

#include "ProgressFixture.h"

namespace {

using json = nlohmann::ordered_json;

// The shop with a screen that records what the rules asked of it.
class ShopTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    shop().screen.update = [this] { calls.push_back("update"); };
    shop().screen.hidePopUp = [this] { calls.push_back("hidePopUp"); };
    shop().screen.showPopUp = [this](int frame) { calls.push_back("showPopUp " + std::to_string(frame)); };
  }
  static int price(int item) { return PlibShop::getPrice(item); }
  // Presses the item's button and then the pop-up's buy button.
  void buy(int item) {
    shop().shopItemClicked(item);
    shop().buyItem();
  }
  std::vector<std::string> calls;
};

// The one place the tests name the prices: they are the game's balance (what the buy-everything
// mission costs), so a change to them must be meant. Every other test reads them from the shop.
TEST_F(ShopTest, PricesAndCategories) {
  // Item numbers start at 1, so item i is at index i - 1: item 6 costs 220.
  const int prices[] = {3300, 4200, 5200, 7000, 15000, 220,  600,  390,  560,  3000,
                        4400, 6000, 13000, 21000, 30000, 2200, 3600, 5200, 7000, 15000};
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(PlibShop::getPrice(i), prices[i - 1]) << i;
  // Numbers just outside 1 to 20 are answered with a price of 0.
  EXPECT_EQ(PlibShop::getPrice(0), 0);
  EXPECT_EQ(PlibShop::getPrice(21), 0);
  struct Case {
    int item;
    PlibShop::Category category;
    int number;
  };
  // The first and last item of each group of five, plus the numbers on either side of the range,
  // pin where one category ends and the next begins.
  const Case cases[] = {
      {1, PlibShop::Category::AddOn, PlibShop::JAW},
      {5, PlibShop::Category::AddOn, PlibShop::HELMET},
      {6, PlibShop::Category::Boost, PlibShop::HEADSTART750},
      {10, PlibShop::Category::Boost, PlibShop::POISON},
      {11, PlibShop::Category::Skin, PlibShop::RAMBOPLIB},
      {15, PlibShop::Category::Skin, PlibShop::BONESPLIB},
      {16, PlibShop::Category::Upgrade, PlibShop::BIGGROUPERS},
      {20, PlibShop::Category::Upgrade, PlibShop::TOXIC},
      {0, PlibShop::Category::None, PlibShop::NOTHING},
      {21, PlibShop::Category::None, PlibShop::NOTHING},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlibShop::categoryOf(c.item), c.category) << c.item;
    EXPECT_EQ(PlibShop::categoryNumber(c.item), c.number) << c.item;
  }
}

TEST_F(ShopTest, NewShopOwnsOnlyTheStandardSkin) {
  for (int i = 1; i <= 20; ++i) {
    EXPECT_FALSE(shop().getOwned(i)) << i;
    EXPECT_FALSE(shop().getEquipped(i)) << i;
  }
  EXPECT_EQ(shop().equippedPlib, PlibShop::STANDARDPLIB);
  EXPECT_TRUE(shop().ownedPlib[0]);
  EXPECT_EQ(shop().equippedAddOn, PlibShop::NOTHING);
  EXPECT_EQ(shop().equippedAwesome, PlibShop::NOTHING);
}

TEST_F(ShopTest, BalanceMustCoverThePrice) {
  shop().totalCoins = price(6) - 1;
  buy(6);
  EXPECT_FALSE(shop().getOwned(6));
  EXPECT_EQ(shop().totalCoins, price(6) - 1);
  // The pop-up stays open: nothing but the offer happened.
  EXPECT_EQ(calls, std::vector<std::string>{"showPopUp 6"});

  calls.clear();
  shop().totalCoins = price(6);
  shop().buyItem();
  EXPECT_TRUE(shop().getOwned(6));
  EXPECT_EQ(shop().totalCoins, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"update", "update", "hidePopUp"}));
}

TEST_F(ShopTest, BuyingWithNothingSelectedDoesNothing) {
  shop().totalCoins = 100000;
  shop().buyItem();
  EXPECT_EQ(shop().totalCoins, 100000);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ShopTest, BoughtItemIsWornAtOnceEachInItsCategory) {
  shop().totalCoins = 1000000;
  struct Case {
    int item;
    const int* equipped;
    int value;
  };
  const Case cases[] = {
      {4, &shop().equippedAddOn, PlibShop::MAGNET},
      {13, &shop().equippedPlib, PlibShop::METALPLIB},
      {18, &shop().equippedAwesome, PlibShop::SHALLOW},
  };
  for (const auto& c : cases) {
    buy(c.item);
    EXPECT_TRUE(shop().getOwned(c.item)) << c.item;
    EXPECT_TRUE(shop().getEquipped(c.item)) << c.item;
    EXPECT_EQ(*c.equipped, c.value) << c.item;
  }
  EXPECT_EQ(shop().totalCoins, 1000000 - price(4) - price(13) - price(18));
  EXPECT_TRUE(shop().ownedAddOns[3]);
  EXPECT_TRUE(shop().ownedPlib[3]);
  EXPECT_TRUE(shop().ownedAwesomeUpgrades[2]);
}

TEST_F(ShopTest, AddOnsAndUpgradesWearAtMostOne) {
  shop().totalCoins = 1000000;
  buy(1);
  buy(3);  // the jaw stays owned but comes off
  EXPECT_TRUE(shop().getOwned(1));
  EXPECT_FALSE(shop().getEquipped(1));
  EXPECT_EQ(shop().equippedAddOn, PlibShop::FIN);
  shop().shopItemClicked(1);  // owned: worn again, the fin comes off
  EXPECT_EQ(shop().equippedAddOn, PlibShop::JAW);
  shop().shopItemClicked(1);  // worn: taken off, none left
  EXPECT_EQ(shop().equippedAddOn, PlibShop::NOTHING);
  EXPECT_EQ(shop().lastItemSelected, 1);

  buy(19);
  EXPECT_EQ(shop().equippedAwesome, PlibShop::DEEP);
  shop().shopItemClicked(19);
  EXPECT_EQ(shop().equippedAwesome, PlibShop::NOTHING);
  EXPECT_TRUE(shop().getOwned(19));
  const int coins = shop().totalCoins;
  shop().shopItemClicked(19);  // owned: worn without paying
  EXPECT_EQ(shop().equippedAwesome, PlibShop::DEEP);
  EXPECT_EQ(shop().totalCoins, coins);
}

TEST_F(ShopTest, SkinsAlwaysWearExactlyOne) {
  shop().totalCoins = 1000000;
  buy(11);
  buy(15);
  EXPECT_EQ(shop().equippedPlib, PlibShop::BONESPLIB);
  shop().shopItemClicked(15);  // the worn skin: back to the standard fish
  EXPECT_EQ(shop().equippedPlib, PlibShop::STANDARDPLIB);
  shop().shopItemClicked(11);
  EXPECT_EQ(shop().equippedPlib, PlibShop::RAMBOPLIB);
  shop().shopItemClicked(11);
  EXPECT_EQ(shop().equippedPlib, PlibShop::STANDARDPLIB);
}

TEST_F(ShopTest, BoostWaitsForTheNextRunAndCannotBeBoughtTwiceForIt) {
  shop().totalCoins = price(7) + 1000;
  buy(7);
  EXPECT_TRUE(shop().ownedBlastUpgrades[1]);
  EXPECT_TRUE(shop().boughtBlastUpgrades[1]);
  EXPECT_TRUE(shop().getEquipped(7));
  EXPECT_EQ(shop().totalCoins, 1000);
  calls.clear();
  // Waiting: counts as worn, stays waiting, and is not offered for sale again.
  shop().shopItemClicked(7);
  EXPECT_TRUE(shop().getOwned(7));
  EXPECT_EQ(calls, std::vector<std::string>{"update"});
  EXPECT_EQ(shop().totalCoins, 1000);

  // The next run uses up the waiting boosts; the boost can be bought again.
  shop().ownedBlastUpgrades.fill(false);
  EXPECT_FALSE(shop().getOwned(7));
  EXPECT_TRUE(shop().boughtBlastUpgrades[1]);
  shop().totalCoins = price(7);
  buy(7);
  EXPECT_TRUE(shop().getOwned(7));
  EXPECT_EQ(shop().totalCoins, 0);
}

TEST_F(ShopTest, SeveralBoostsWaitTogether) {
  shop().totalCoins = price(6) + price(7) + price(10);
  buy(6);
  buy(7);
  buy(10);
  EXPECT_EQ(shop().ownedBlastUpgrades, (std::array<bool, 5>{true, true, false, false, true}));
  EXPECT_EQ(shop().totalCoins, 0);
}

TEST_F(ShopTest, BuyingTheLastItemOfTheSetAwardsTheMission) {
  shop().totalCoins = 10000000;
  for (int i = 1; i <= 20; ++i) {
    if (i == 9) continue;  // the sleep boost comes last
    buy(i);
  }
  // Waiting boosts are used up by a run; having bought each once is what counts.
  shop().ownedBlastUpgrades.fill(false);
  EXPECT_FALSE(stats().missionsAccomplished[PlibStats::BUYEVERYTHING - 1]);
  EXPECT_TRUE(queued().empty());
  buy(9);
  EXPECT_TRUE(stats().missionsAccomplished[PlibStats::BUYEVERYTHING - 1]);
  EXPECT_EQ(stats().lastMission, PlibStats::BUYEVERYTHING);
  EXPECT_EQ(queued(), std::vector<int>{PlibStats::BUYEVERYTHING});
  // Buying a boost again later does not queue a second pop-up.
  buy(9);
  EXPECT_EQ(queued(), std::vector<int>{PlibStats::BUYEVERYTHING});
}

TEST_F(ShopTest, AWaitingBoostDoesNotStandInForOneNeverBought) {
  shop().totalCoins = 10000000;
  for (int i = 1; i <= 20; ++i)
    if (i != 8) buy(i);
  shop().ownedBlastUpgrades[2] = true;  // waiting but never marked as bought
  buy(6);
  EXPECT_FALSE(stats().missionsAccomplished[PlibStats::BUYEVERYTHING - 1]);
}

TEST_F(ShopTest, SaveObjectKeysInOrderAndRoundTrip) {
  shop().totalCoins = price(2) + price(12) + price(8) + 2010;
  buy(2);
  buy(12);
  buy(8);
  const json so = shop().getShopSaveObject();
  EXPECT_EQ(so.dump(),
            R"({"ownedAddOns":[false,true,false,false,false],"equippedAddOn":2,)"
            R"("ownedBlastUpgrades":[false,false,true,false,false],)"
            R"("boughtBlastUpgrades":[false,false,true,false,false],)"
            R"("ownedAwesomeUpgrades":[false,false,false,false,false],"equippedAwesome":0,)"
            R"("ownedPlib":[true,false,true,false,false,false],"equippedPlib":3,"coinsToSpend":2010})");
  tg.renew();
  shop().restoreShopStats(json::parse(so.dump()));
  EXPECT_EQ(shop().getShopSaveObject(), so);
  EXPECT_TRUE(shop().getEquipped(12));
  EXPECT_TRUE(shop().getEquipped(8));
}

TEST_F(ShopTest, ClickingAnUnownedItemOffersIt) {
  shop().shopItemClicked(17);
  EXPECT_EQ(shop().lastItemSelected, 17);
  EXPECT_EQ(calls, std::vector<std::string>{"showPopUp 17"});
  EXPECT_EQ(shop().equippedAwesome, PlibShop::NOTHING);
}

TEST_F(ShopTest, RulesRunWithoutAScreen) {
  shop().screen = {};
  shop().totalCoins = price(16) + 2800;
  buy(16);
  EXPECT_EQ(shop().equippedAwesome, PlibShop::BIGGROUPERS);
  EXPECT_EQ(shop().totalCoins, 2800);
}

}  // namespace
