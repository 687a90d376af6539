/*
 * Checks how mission awards and run totals are recorded, and how that record and the shop's turn
 * into JSON and back. The tests change the live objects through stats() and shop(), save both with
 * savedStats and read them back with restoreSavedStats, mostly comparing dumped text. That works
 * because ordered_json keeps keys in insertion order. The save is a list of two objects,
 * statistics at index 0 and shop at index 1, and the damage tests rely on those positions. Where
 * one test goes through several records, it calls resetAll or restores another record between
 * them, as the objects keep their state.
 */
#include <set>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "progress/SavedStats.h"

namespace {

using json = nlohmann::ordered_json;
using StatsTest = ProgressTest;

// The texts are compared character for character, so a change to a mission's wording has to be
// made in this table too.
TEST_F(StatsTest, MissionTextsAreTheGamesOwn) {
  // An assertion that ends the test, because the loop below indexes the table by mission number
  // and would read past the end of a shorter one.
  ASSERT_EQ(PlibStats::missionTexts.size(), 49u);
  struct Case {
    int id;
    const char* text;
  };
  const Case cases[] = {
      {PlibStats::TRAVEL1K, "Travel 1K"},
      {PlibStats::TRAVEL2_5K, "Travel 2.5K"},
      {PlibStats::TRAVEL10K, "Travel 10K"},
      {PlibStats::COLLECT500COINS, "Collect 500 Coins"},
      {PlibStats::TRAVEL5KWHOLE, "Travel 5K as a Whole Plib"},
      {PlibStats::TRAVEL2_5KHALF, "Travel 2.5K as a Half Plib"},
      {PlibStats::TRAVEL1KEYE, "Travel 1K as an Eyeball"},
      {PlibStats::TRAVEL2_5KEYE, "Travel 2.5K as a n Eyeball"},
      {PlibStats::TRAVEL5KEYE, "Travel 5K as an Eyeball"},
      {PlibStats::TENSECSOUTOFWATER, "Spend 10 secs out of water"},
      {PlibStats::SCARE5GROUPERS, "Scare 5 Groupers"},
      {PlibStats::EAT5STARFISH, "Eat 5 Startfish"},
      {PlibStats::EVADE3ANGLERS, "Evade 3 Anglers"},
      {PlibStats::EVADE3TENTIES, "Evade 3 Anemones"},
      {PlibStats::GET1000COINS, "Get 1000 Coins"},
      {PlibStats::GET25000COINS, "Get 25000 Coins"},
      {PlibStats::TRAVEL10KTOTAL, "Travel 10K"},
      {PlibStats::TRAVEL250KTOTAL, "Travel 250K"},
      {PlibStats::KILLEDBYMINE, "A Mine"},
      {PlibStats::KILLEDBYGROUPER, "A Grouper"},
      {PlibStats::KILLEDBYSTARFISH, "A Starfish"},
      {PlibStats::KILLEDBYANGLER, "Angler Fish"},
      {PlibStats::KILLEDBYTENTIE, "Sea Anemones"},
      {PlibStats::STARTWITHJAW, "Metal Jaw"},
      {PlibStats::STARTWITHOIL, "Plib Oil"},
      {PlibStats::STARTWITHSHARKFIN, "Shark Fin"},
      {PlibStats::STARTWITHMAGNET, "Magnet"},
      {PlibStats::STARTWITHHELMET, "Helmet"},
      {PlibStats::KILLANANGLER, "Kill an Angler Fish"},
      {PlibStats::STEALAPEARL, "Steal a Pearl"},
      {PlibStats::BUYEVERYTHING, "Buy All Shop Items"},
      {PlibStats::SOMERSAULT, "Do a Somersault"},
      {PlibStats::TRIPLESOMERSAULT, "Do a Triple Somersault"},
  };
  // Mission numbers start at 1 and the table at 0, so TRAVEL1K, which is 1, reads entry 0.
  for (const auto& c : cases) EXPECT_STREQ(PlibStats::missionTexts[c.id - 1], c.text) << c.id;
  // Only missions 4 and 30 share a text.
  std::set<std::string> distinct(PlibStats::missionTexts.begin(), PlibStats::missionTexts.end());
  // 49 texts with one pair alike leave 48 in the set; another accidental duplicate would lower the
  // count.
  EXPECT_EQ(distinct.size(), 48u);
}

// Mission id owns flag id - 1 in the saved list, so renumbering a constant would hand flags in
// existing saves to a different mission.
TEST_F(StatsTest, ConstantsNumberTheMissionsInTableOrder) {
  const int ids[] = {PlibStats::TRAVEL1K,        PlibStats::COLLECT100COINS, PlibStats::TRAVEL1KWHOLE,
                     PlibStats::TRAVEL1KHALF,    PlibStats::TRAVEL1KEYE,     PlibStats::TENSECSOUTOFWATER,
                     PlibStats::GET1000COINS,    PlibStats::TRAVEL10KTOTAL,  PlibStats::KILLEDBYMINE,
                     PlibStats::STARTWITHJAW,    PlibStats::KILLANANGLER,    PlibStats::BUYEVERYTHING,
                     PlibStats::TRIPLESOMERSAULT};
  const int expected[] = {1, 6, 11, 14, 17, 20, 25, 30, 35, 40, 45, 47, 49};
  // The bound comes from ids alone, so a constant added there needs its number added to expected
  // at the same position, or the loop reads past its end.
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(ids[i], expected[i]);
}

// awardMission returns true just for a mission not yet marked. lastMission follows the order of
// awards and not the numbers: 1 is awarded after STEALAPEARL and becomes the latest.
TEST_F(StatsTest, AwardingMarksOnceAndRemembersTheLatest) {
  EXPECT_EQ(stats().lastMission, 0);
  EXPECT_TRUE(stats().awardMission(PlibStats::STEALAPEARL));
  EXPECT_TRUE(stats().awardMission(PlibStats::TRAVEL1K));
  EXPECT_EQ(stats().lastMission, PlibStats::TRAVEL1K);
  EXPECT_FALSE(stats().awardMission(PlibStats::STEALAPEARL));
  EXPECT_EQ(stats().lastMission, PlibStats::TRAVEL1K);  // a repeat changes nothing
  EXPECT_TRUE(stats().missionsAccomplished[PlibStats::STEALAPEARL - 1]);
  EXPECT_TRUE(stats().missionsAccomplished[0]);
  // Three calls but two different missions, so the repeat is not counted.
  EXPECT_EQ(stats().getMissionCount(), 2);
}

TEST_F(StatsTest, IdentifiersOutsideTheMissionsAwardNothing) {
  // 50 is the telling case: the flag list has 50 entries, so index 49 exists, yet there are only
  // 49 missions. A check against the size of the list would let it through.
  for (int id : {0, -3, 50, 51, 1000}) EXPECT_FALSE(stats().awardMission(id)) << id;
  EXPECT_EQ(stats().getMissionCount(), 0);
  EXPECT_EQ(stats().lastMission, 0);
}

TEST_F(StatsTest, CountTextStopsAtFortyNine) {
  EXPECT_EQ(stats().getMissionCountText(), "0/49 Complete");
  for (int id = 1; id <= 12; ++id) stats().awardMission(id);
  EXPECT_EQ(stats().getMissionCountText(), "12/49 Complete");
  // Of these 60 calls, 1 to 12 are repeats, 13 to 49 are new and 50 to 60 are refused, which gives
  // 12 + 37 = 49.
  for (int id = 1; id <= 60; ++id) stats().awardMission(id);
  EXPECT_EQ(stats().getMissionCountText(), "49/49 Complete");
  EXPECT_FALSE(stats().missionsAccomplished[49]);
}

TEST_F(StatsTest, UpdateStatsBanksTotalsBestAndLast) {
  struct Step {
    int coins, distance;
    int totalCoins, totalDistance, bestCoins, bestDistance;
  };
  // The steps build on each other, so their order matters. In the third, 41 coins beat the best of
  // 40 while 900 falls short of 1200: the two bests are judged separately and may come from
  // different runs. The totals then read 80 + 41 = 121 and 2400 + 900 = 3300.
  const Step steps[] = {
      {40, 1200, 40, 1200, 40, 1200},
      {40, 1200, 80, 2400, 40, 1200},  // a tie leaves the best as it was
      {41, 900, 121, 3300, 41, 1200},
      {0, 1201, 121, 4501, 41, 1201},
  };
  for (const auto& s : steps) {
    stats().updateStats(s.coins, s.distance);
    EXPECT_EQ(stats().totalCoins, s.totalCoins);
    EXPECT_EQ(stats().totalDistance, s.totalDistance);
    EXPECT_EQ(stats().bestCoins, s.bestCoins);
    EXPECT_EQ(stats().bestDistance, s.bestDistance);
    EXPECT_EQ(stats().lastCoins, s.coins);
    EXPECT_EQ(stats().lastDistance, s.distance);
  }
}

TEST_F(StatsTest, TotalsStopAtTheLargestStorableValue) {
  // Adding 1000 gives 2147484000, which is 353 more than a 32-bit int can hold. The total has to
  // stop at the maximum instead of overflowing, and the distance is still added as usual.
  stats().totalCoins = 2147483000;
  stats().updateStats(1000, 5);
  EXPECT_EQ(stats().totalCoins, 2147483647);
  EXPECT_EQ(stats().totalDistance, 5);
}

TEST_F(StatsTest, SaveObjectKeysInOrder) {
  stats().updateStats(12, 345);
  stats().awardMission(PlibStats::SOMERSAULT);
  const json so = game::savedStats(parts());
  ASSERT_TRUE(so.is_array());
  ASSERT_EQ(so.size(), 2u);
  std::vector<std::string> keys;
  for (auto it = so[0].begin(); it != so[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"totalCoins", "totalDistance", "bestCoins", "bestDistance",
                                            "lastCoins", "lastDistance", "missionsAccomplished"}));
  // The whole text is compared, so a renamed, moved or added key fails here even if restoring
  // would cope with it.
  EXPECT_EQ(so[0].dump(),
            std::string(R"({"totalCoins":12,"totalDistance":345,"bestCoins":12,"bestDistance":345,)"
                        R"("lastCoins":12,"lastDistance":345,"missionsAccomplished":[)") +
                [] {
                  std::string s;
                  // Builds the 50 flags with a comma before each but the first. SOMERSAULT is
                  // mission 48, so the true one is at index 47.
                  for (int i = 0; i < 50; ++i) s += std::string(i ? "," : "") + (i == 47 ? "true" : "false");
                  return s;
                }() +
                "]}");
  EXPECT_FALSE(so[0].contains("lastMission"));
  EXPECT_EQ(so[1], shop().getShopSaveObject());
}

// The saved object must hold values of its own: awards and runs that come after the save may not
// show up in it.
TEST_F(StatsTest, SaveObjectIsACopy) {
  const json so = game::savedStats(parts());
  stats().awardMission(1);
  stats().updateStats(5, 5);
  EXPECT_EQ(so[0]["missionsAccomplished"][0], false);
  EXPECT_EQ(so[0]["totalCoins"], 0);
}

TEST_F(StatsTest, RoundTripThroughTheStoreText) {
  // Two unequal runs keep the fields apart: coins end with total 420, best 300 and last 120, so a
  // mix-up between them on restoring would show.
  stats().updateStats(300, 2500);
  stats().updateStats(120, 700);
  for (int id : {1, 2, 6, 17, 49}) stats().awardMission(id);
  shop().totalCoins = 777;
  shop().ownedAddOns[2] = true;
  shop().equippedAddOn = PlibShop::FIN;
  shop().ownedPlib[4] = true;
  shop().equippedPlib = PlibShop::ZOMBIEPLIB;
  shop().boughtBlastUpgrades[1] = true;
  shop().ownedBlastUpgrades[1] = true;
  shop().ownedAwesomeUpgrades[3] = true;
  shop().equippedAwesome = PlibShop::DEEP;
  const std::string text = game::savedStats(parts()).dump();

  // Clears the live objects, so what is checked below can only have come from the text.
  resetAll();
  game::restoreSavedStats(parts(), json::parse(text));
  EXPECT_EQ(game::savedStats(parts()).dump(), text);
  EXPECT_EQ(stats().totalCoins, 420);
  EXPECT_EQ(stats().bestDistance, 2500);
  EXPECT_EQ(stats().lastDistance, 700);
  EXPECT_EQ(stats().getMissionCount(), 5);
  EXPECT_EQ(stats().lastMission, 0);  // not stored
  EXPECT_EQ(shop().totalCoins, 777);
  EXPECT_EQ(shop().equippedPlib, PlibShop::ZOMBIEPLIB);
  EXPECT_EQ(shop().equippedAwesome, PlibShop::DEEP);
}

// A stored record as a good save writes it, with one field then damaged by the case.
json goodRecord() {
  // The worn items agree with the owned flags, where item n has flag n - 1: add-on 3 with
  // ownedAddOns[2], upgrade 4 with ownedAwesomeUpgrades[3], skin 2 with ownedPlib[1]. Keep them in
  // step when changing values, as the tests below need the undamaged fields to be kept as they
  // are.
  json stats = json::object();
  stats["totalCoins"] = 5000;
  stats["totalDistance"] = 60000;
  stats["bestCoins"] = 400;
  stats["bestDistance"] = 3000;
  stats["lastCoins"] = 10;
  stats["lastDistance"] = 200;
  json flags = json::array();
  // Marks missions 1 to 3; later tests count on getMissionCount() being 3 after this record is
  // restored.
  for (int i = 0; i < 50; ++i) flags.push_back(i < 3);
  stats["missionsAccomplished"] = flags;
  json shop = json::object();
  shop["ownedAddOns"] = {true, false, true, false, false};
  shop["equippedAddOn"] = 3;
  shop["ownedBlastUpgrades"] = {false, true, false, false, false};
  shop["boughtBlastUpgrades"] = {true, true, false, false, false};
  shop["ownedAwesomeUpgrades"] = {false, false, false, true, false};
  shop["equippedAwesome"] = 4;
  shop["ownedPlib"] = {true, true, false, false, false, false};
  shop["equippedPlib"] = 2;
  shop["coinsToSpend"] = 1234;
  return json::array({stats, shop});
}

// Each case damages one field of the good record and compares the complete save afterwards, which
// proves both that the field was mended and that its neighbours were left alone.
TEST_F(StatsTest, DamagedFieldsTakeTheirNewRecordValueAndGoodOnesAreKept) {
  struct Case {
    const char* what;
    int record;  // 0 statistics, 1 shop
    const char* key;
    json value;  // null json with `remove` true deletes the key
    bool remove;
    // What the field reads as: null for the new record's value. A list is mended entry by entry.
    json want = nullptr;
  };
  // Pads the given flags with false up to n entries: flags({true, true}, 50) is two true and 48
  // false. A list already longer than n is not cut.
  auto flags = [](std::initializer_list<bool> first, size_t n) {
    json a = json::array();
    for (bool f : first) a.push_back(f);
    while (a.size() < n) a.push_back(false);
    return a;
  };
  const Case cases[] = {
      {"missing total", 0, "totalCoins", nullptr, true},
      {"string for a number", 0, "totalDistance", "60000", false},
      {"null", 0, "bestCoins", nullptr, false},
      {"huge number", 0, "bestDistance", 1e30, false},
      {"beyond 32 bits", 0, "lastCoins", int64_t(1) << 40, false},
      {"below 32 bits", 0, "lastDistance", -(int64_t(1) << 40), false},
      {"boolean for a number", 0, "totalCoins", true, false},
      {"short flag list", 0, "missionsAccomplished", json::array({true, true}), false, flags({true, true}, 50)},
      {"one flag not a boolean", 0, "missionsAccomplished",
       [&] {
         // Only entry 1 is spoilt, so it alone turns false while entries 0 and 2 stay true.
         json a = flags({true, true, true}, 50);
         a[1] = "yes";
         return a;
       }(),
       false, flags({true, false, true}, 50)},
      {"flag list one too long", 0, "missionsAccomplished",
       [&] {
         // Makes 51 entries; the first 50 are kept and the extra one is dropped, without rejecting
         // the list.
         json a = flags({true, true, true}, 50);
         a.push_back(true);
         return a;
       }(),
       false, flags({true, true, true}, 50)},
      {"negative total", 0, "totalCoins", -5, false},
      {"negative distance", 0, "totalDistance", -1, false},
      {"flags not a list", 0, "missionsAccomplished", "true,true", false},
      {"flags of the wrong type", 0, "missionsAccomplished",
       [] {
         // The number 1 does not count as true. With no usable entry the list ends up all false,
         // the same as in a new record, so no separate want is given.
         json a = json::array();
         for (int i = 0; i < 50; ++i) a.push_back(1);
         return a;
       }(),
       false},
      {"short add-ons", 1, "ownedAddOns", json::array({true}), false, flags({true}, 5)},
      {"add-ons null", 1, "ownedAddOns", nullptr, false},
      {"equipped add-on out of range", 1, "equippedAddOn", 9, false},
      {"equipped upgrade negative", 1, "equippedAwesome", -1, false},
      {"skin zero", 1, "equippedPlib", 0, false},
      {"skin as text", 1, "equippedPlib", "2", false},
      {"skins an object", 1, "ownedPlib", json::object(), false},
      {"balance huge", 1, "coinsToSpend", 3e12, false},
      {"balance missing", 1, "coinsToSpend", nullptr, true},
      {"balance negative", 1, "coinsToSpend", -100, false},
      {"waiting boosts short", 1, "ownedBlastUpgrades", json::array({true, true, true, true}), false,
       flags({true, true, true, true}, 5)},
      {"bought boosts a number", 1, "boughtBlastUpgrades", 31, false},
      {"upgrades with a null", 1, "ownedAwesomeUpgrades", json::array({true, nullptr, true, true, true}), false,
       flags({true, false, true, true, true}, 5)},
  };
  for (const auto& c : cases) {
    // What a new record holds for this field.
    resetAll();
    const json fresh = game::savedStats(parts());
    // What the good record holds.
    game::restoreSavedStats(parts(), goodRecord());
    // The good record goes through restore and save as well, so both sides of the comparison are
    // written by the same code.
    json expected = game::savedStats(parts());
    // A null want stands for the new record's value, so a case cannot use it to expect a literal
    // null.
    expected[c.record][c.key] = c.want.is_null() ? fresh[c.record][c.key] : c.want;

    json damaged = goodRecord();
    if (c.remove)
      damaged[c.record].erase(c.key);
    else
      damaged[c.record][c.key] = c.value;
    // The good record restored above is still live, and the damaged one has to be read into a new
    // record.
    resetAll();
    game::restoreSavedStats(parts(), damaged);
    EXPECT_EQ(game::savedStats(parts()).dump(), expected.dump()) << c.what;
  }
}

TEST_F(StatsTest, DamagedRecordsAsAWholeGiveANewRecord) {
  resetAll();
  const std::string fresh = game::savedStats(parts()).dump();
  const json cases[] = {
      nullptr,
      json::object(),
      json::array(),
      "savedStats",
      42,
      json::array({nullptr, nullptr}),
      json::array({json::array(), json::array()}),
      json::array({"stats", "shop"}),
  };
  for (const auto& c : cases) {
    // Restored first on purpose, with no reset in between: the unusable record must replace these
    // values with new ones and not merely leave the live state untouched.
    game::restoreSavedStats(parts(), goodRecord());
    game::restoreSavedStats(parts(), c);
    EXPECT_EQ(game::savedStats(parts()).dump(), fresh) << c.dump();
  }
  // A record that lost its shop half keeps its statistics.
  game::restoreSavedStats(parts(), json::array({goodRecord()[0]}));
  EXPECT_EQ(stats().totalCoins, 5000);
  EXPECT_EQ(stats().getMissionCount(), 3);
  // The shop half is compared with the one in the fresh text, so a missing half reads as a new
  // shop.
  EXPECT_EQ(shop().getShopSaveObject().dump(), json::parse(fresh)[1].dump());
}

// Surplus entries must neither spoil a list nor move into its last places. The flag list grows to
// 51 entries and the skins to seven.
TEST_F(StatsTest, RestoreAcceptsLongerListsAndWholeFloats) {
  json rec = goodRecord();
  rec[0]["totalCoins"] = 5000.75;  // fraction dropped
  rec[0]["missionsAccomplished"].push_back(true);
  rec[0]["missionsAccomplished"][49] = true;  // no mission owns the last flag
  rec[1]["ownedPlib"].push_back(true);
  game::restoreSavedStats(parts(), rec);
  EXPECT_EQ(stats().totalCoins, 5000);
  // Still 3: the flag set at index 49 is read as false and not counted as a mission.
  EXPECT_EQ(stats().getMissionCount(), 3);
  EXPECT_FALSE(stats().missionsAccomplished[49]);
  EXPECT_TRUE(shop().ownedPlib[1]);
  // The seventh entry was true, but the sixth and last skin keeps its own stored false.
  EXPECT_FALSE(shop().ownedPlib[5]);
}

}  // namespace
