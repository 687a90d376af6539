// Two games in one process keep their progress, shop, pop-ups and switches apart.
#include <gtest/gtest.h>

#include <deque>

#include "progress/Missions.h"
#include "progress/SavedStats.h"
#include "support/GameHarness.h"
#include "support/TestGame.h"

namespace {

// Both games are members, so they are built before SetUp runs and are still alive during TearDown;
// the resets on either side act while the two exist.
class TwoGames : public ::testing::Test {
 protected:
  void SetUp() override { testgame::GameHarness::resetEverything(); }
  void TearDown() override { testgame::GameHarness::resetEverything(); }
  testgame::TestGame a, b;
};

TEST_F(TwoGames, PlayInOneLeavesTheOtherAtItsLaunch) {
  // Taken before the first game is touched, so the comparison at the end covers the whole saved
  // record of the second, including fields not checked one by one.
  const std::string fresh = game::savedStats(b.parts()).dump();
  // The price plus 7 leaves exactly 7 coins, which shows that the price was taken once.
  a.shop().totalCoins = PlibShop::getPrice(16) + 7;
  a.shop().shopItemClicked(16);
  a.shop().buyItem();
  game::awardMission(a.parts(), PlibStats::SOMERSAULT);
  a.stats().updateStats(12, 345);
  a.sound().toggleMusic();
  a.sound().viewLeft = 900;

  EXPECT_TRUE(a.shop().getEquipped(16));
  EXPECT_EQ(a.shop().totalCoins, 7);
  EXPECT_EQ(a.stats().lastDistance, 345);
  EXPECT_EQ(a.missionPops().missionPopQueue, std::deque<int>{PlibStats::SOMERSAULT});
  EXPECT_FALSE(a.sound().musicOn);

  EXPECT_FALSE(b.shop().getOwned(16));
  EXPECT_EQ(b.shop().lastItemSelected, 0);
  EXPECT_EQ(b.shop().equippedAwesome, PlibShop::NOTHING);
  EXPECT_EQ(b.stats().getMissionCount(), 0);
  EXPECT_EQ(b.stats().lastMission, 0);
  EXPECT_TRUE(b.missionPops().missionPopQueue.empty());
  EXPECT_TRUE(b.sound().musicOn);
  EXPECT_EQ(b.sound().panAt(0), -1.0f);  // its view still starts at 0
  EXPECT_EQ(game::savedStats(b.parts()).dump(), fresh);
  EXPECT_NE(game::savedStats(a.parts()).dump(), fresh);
}

TEST_F(TwoGames, TheShopAwardsItsOwnGamesMission) {
  // One skin short of owning everything: buying it wins the mission in that game only.
  PlibShop& shop = a.shop();
  // Everything is marked as owned except entry 5 of ownedPlib, which is what item 15 fills in. The
  // coins match its price exactly, so this single purchase completes the set and triggers the
  // award.
  shop.ownedAddOns.fill(true);
  shop.boughtBlastUpgrades.fill(true);
  shop.ownedAwesomeUpgrades.fill(true);
  shop.ownedPlib.fill(true);
  shop.ownedPlib[5] = false;
  shop.totalCoins = PlibShop::getPrice(15);
  shop.shopItemClicked(15);
  shop.buyItem();
  ASSERT_TRUE(shop.ownsEverything());
  EXPECT_TRUE(a.stats().missionsAccomplished[PlibStats::BUYEVERYTHING - 1]);
  EXPECT_EQ(a.missionPops().missionPopQueue, std::deque<int>{PlibStats::BUYEVERYTHING});
  EXPECT_FALSE(b.stats().missionsAccomplished[PlibStats::BUYEVERYTHING - 1]);
  EXPECT_TRUE(b.missionPops().missionPopQueue.empty());
}

TEST_F(TwoGames, OnesRecordRestoredIntoTheOtherWritesBackTheSameBytes) {
  a.shop().totalCoins = 4321;
  a.shop().equippedPlib = PlibShop::ZOMBIEPLIB;
  a.stats().updateStats(55, 6666);
  game::awardMission(a.parts(), PlibStats::TRAVEL1K);
  nlohmann::ordered_json record = game::savedStats(a.parts());
  // Added to the copied record only, so the first game's otherStoredFields stays empty. The second
  // game must carry the field through restoring and saving.
  record[0]["later"] = {1, 2};  // a field of a later version rides along
  const std::string text = record.dump();

  game::restoreSavedStats(b.parts(), nlohmann::ordered_json::parse(text));
  // The ordered JSON type keeps keys in insertion order, so comparing the text also catches fields
  // that are written back in another order.
  EXPECT_EQ(game::savedStats(b.parts()).dump(), text);
  EXPECT_EQ(b.shop().equippedPlib, PlibShop::ZOMBIEPLIB);
  // Restoring is not awarding: no pop-up in either game but the one the award queued.
  EXPECT_TRUE(b.missionPops().missionPopQueue.empty());
  EXPECT_EQ(a.missionPops().missionPopQueue.size(), 1u);
  EXPECT_EQ(a.stats().otherStoredFields, nlohmann::ordered_json::object());
}

}  // namespace
