// A real record, damaged in each of the ways files get damaged, and what a start over it keeps and
// repairs. Every case then starts a second time over what the first start left: that start must
// find nothing to repair and change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "game/Controller.h"
#include "platform/json/Json.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "sound/SoundController.h"
#include "support/GameHarness.h"
#include "support/TestPaths.h"

namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

// The progress of the real record every case starts from.
constexpr int kCoins = 18214, kDistance = 54321, kBestCoins = 321, kBalance = 999;
// Missions are numbered from 1 and their flags from 0: mission 5 is flag 4.
const std::vector<int> kMissions = {1, 2, 5, 10};

// A record as the game itself writes it after some play.
const std::string& realRecord() {
  // The game is run once for the whole program and the text kept. Cases compare files with it byte
  // for byte, so they must all see the same record.
  static const std::string text = [] {
    testpaths::TempDir dir;
    {
      // The inner block ends the game before the file is read. The checks in this lambda are
      // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
      // string.
      testgame::GameHarness g({}, dir.path().string());
      EXPECT_TRUE(g.tickUntilScreen("menu"));
      // Comes before the totals are set: whatever it adds to them is overwritten by the lines
      // below, and the best coins it leaves are what `expectAllProgress` looks for.
      g.stats().updateStats(kBestCoins, 1000);
      g.stats().totalCoins = kCoins;
      g.stats().totalDistance = kDistance;
      for (int m : kMissions) g.stats().awardMission(m);
      g.shop().totalCoins = kBalance;
      g.shop().ownedAddOns[1] = true;
      g.shop().equippedAddOn = PlibShop::GREASE;
      // Has to stay last, since this save is what puts the values set above into the file.
      g.sound().toggleMusic();  // saves, music off
    }
    // The text must be taken while `dir` still exists.
    return testpaths::readFile(dir.path() / "drubbleSO_11.json");
  }();
  return text;
}

// Parses anew at each call, so one case's edit cannot reach the next.
ordered_json realJson() { return ordered_json::parse(realRecord()); }
// Indents with one tab a level and ends with a newline.
std::string dumped(const ordered_json& j) { return j.dump(1, '\t') + "\n"; }
// The real record with one change made to its JSON.
std::string edited(const std::function<void(ordered_json&)>& edit) {
  // Works on a copy and returns text, because a case needs the exact bytes to compare with the
  // file kept aside or left in place.
  ordered_json j = realJson();
  edit(j);
  return dumped(j);
}
// `savedStats` is a list of two: the statistics first, the shop second. Both helpers return
// references into the document given, so assigning through them edits it.
ordered_json& stats(ordered_json& j) { return j["gameData"]["savedStats"][0]; }
ordered_json& shop(ordered_json& j) { return j["gameData"]["savedStats"][1]; }
// The text with `from` (its first occurrence) replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // A search text that is not in the record fails the test here; otherwise the case would go on
  // with an undamaged record. The second check keeps `replace` from throwing on a position that
  // does not exist.
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Selects the checks made after the first start. Three of the outcomes demand the whole progress
// of the real record, Fresh demands that none of it is there, and Repaired leaves the details to
// the case's own `check`.
enum class Outcome {
  KeptAsIs,      // read whole: not moved aside, not rewritten
  Repaired,      // bad parts mended on their own, the rest kept; the original kept aside
  FromLastGood,  // the file does not read: kept aside, and the last good copy taken in its place
  Fresh,         // nothing readable: kept aside, a new record
  Restored,      // no record file at all (or a link to nothing): the last good copy taken, nothing kept aside
};

// The damaged text comes from a function, not a string, so the table can be built to count its
// rows without starting a game; the real record is made when a test first needs it. Rows fill the
// fields by position, so one that sets a later field writes nullptr for those it skips.
struct Case {
  const char* name;
  std::function<std::string()> damaged;
  Outcome outcome;
  // Further checks after the first start (the game's state, the record it saved).
  std::function<void(testgame::GameHarness& g, const ordered_json& saved)> check = nullptr;
  // The last good copy beside the record: the real record unless this says otherwise.
  std::function<std::optional<std::string>()> lastGood = nullptr;
  // Makes the record's path some other way than writing `damaged` there (a link, a huge file,
  // nothing at all).
  std::function<void(const fs::path& store)> place = nullptr;
};

// A record with `n` fields of a later version in the object `at` picks out.
std::string manyUnknownKeys(size_t n, const std::function<ordered_json&(ordered_json&)>& at) {
  // Appending straight to the container skips the search for an equal key, which would take
  // quadratic time here. The names must therefore be unique by themselves, and the running number
  // sees to that.
  ordered_json j = realJson();
  ordered_json& o = at(j);
  // Appended as a parser would: the ordered object's own insert searches every key before it.
  auto& items = static_cast<ordered_json::object_t::Container&>(o.get_ref<ordered_json::object_t&>());
  for (size_t i = 0; i < n; ++i) items.emplace_back("later" + std::to_string(i), int(i));
  // With 200,000 fields the added text is about 3.98 million bytes, below the cap of 4 << 20 =
  // 4,194,304. Indenting would add at least four bytes a field, some 800,000 in all, and the case
  // would then be refused for its size instead of read whole.
  return j.dump();  // without white space, within the cap
}

// The counterpart of `realRecord`: a value set there needs its check here. Comparing the mission
// count as well as the four flags catches a flag set that nobody earned.
void expectAllProgress(testgame::GameHarness& g) {
  EXPECT_EQ(g.stats().totalCoins, kCoins);
  EXPECT_EQ(g.stats().totalDistance, kDistance);
  EXPECT_EQ(g.stats().bestCoins, kBestCoins);
  for (int m : kMissions) EXPECT_TRUE(g.stats().missionsAccomplished[size_t(m - 1)]) << "mission " << m;
  EXPECT_EQ(g.stats().getMissionCount(), int(kMissions.size()));
  EXPECT_EQ(g.shop().totalCoins, kBalance);
  EXPECT_TRUE(g.shop().ownedAddOns[1]);
  EXPECT_EQ(g.shop().equippedAddOn, PlibShop::GREASE);
  EXPECT_FALSE(g.sound().musicOn);
}

// The generator's sequence is fixed by the standard, so a seed gives the same bytes in each run
// and a failing case can be repeated. The cast keeps the low eight bits of each number.
std::string junk(size_t n, unsigned seed) {
  std::mt19937 r(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(r());
  return s;
}

// `nested(3)` is [[[]]]. The brackets balance, so the result is valid JSON and the depth is the
// one thing to refuse.
std::string nested(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Rows are grouped by outcome. Each damages one thing in an otherwise real record where it can, so
// a failure points at one rule. The name reaches the output through the trace in the test; the
// number of a row changes when one is put in before it.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      // The file does not read at all: the last good copy stands in, so nothing is lost.
      {"truncated to half", [] { return realRecord().substr(0, realRecord().size() / 2); }, Outcome::FromLastGood},
      {"truncated by its last byte", [] { return realRecord().substr(0, realRecord().size() - 2); },
       Outcome::FromLastGood},
      {"one byte left", [] { return realRecord().substr(0, 1); }, Outcome::FromLastGood},
      {"empty", [] { return std::string(); }, Outcome::FromLastGood},
      {"opening brace flipped", [] { return replaced(realRecord(), "{", "["); }, Outcome::FromLastGood},
      {"a quote flipped", [] { return replaced(realRecord(), "\"totalCoins\"", "\"totalCoins#"); },
       Outcome::FromLastGood},
      {"a colon flipped", [] { return replaced(realRecord(), "\"musicOn\":", "\"musicOn\";"); }, Outcome::FromLastGood},
      {"a comma dropped", [] { return replaced(realRecord(), "true,", "true "); }, Outcome::FromLastGood},
      {"invalid UTF-8 in a key", [] { return replaced(realRecord(), "\"soundOn\"", "\"sound\xc3\x28On\""); },
       Outcome::FromLastGood},
      {"a lone surrogate escape", [] { return replaced(realRecord(), "\"soundOn\"", "\"\\ud800\""); },
       Outcome::FromLastGood},
      {"trailing bytes", [] { return realRecord() + "garbage"; }, Outcome::FromLastGood},
      {"a second object after it", [] { return realRecord() + realRecord(); }, Outcome::FromLastGood},
      {"binary junk", [] { return junk(4096, 1); }, Outcome::FromLastGood},
      {"zeroed", [] { return std::string(realRecord().size(), '\0'); }, Outcome::FromLastGood},
      {"huge: megabytes of blanks inside",
       [] { return replaced(realRecord(), "{", "{" + std::string(5u << 20, ' ')); }, Outcome::FromLastGood},
      {"nested 100000 deep in gameData",
       [] { return replaced(realRecord(), "\"soundOn\"", "\"deep\": " + nested(100000) + ",\n\"soundOn\""); },
       Outcome::FromLastGood},
      {"nested 100000 deep under an unknown key",
       [] { return replaced(realRecord(), "{", "{\"deep\": " + nested(100000) + ","); }, Outcome::FromLastGood},
      {"nested one level past the bound in the statistics",
       [] { return replaced(realRecord(), "\"totalCoins\"", "\"deep\": " + nested(62) + ", \"totalCoins\""); },
       Outcome::FromLastGood},
      {"a key given twice (the last would win)",
       [] { return replaced(realRecord(), "\"totalDistance\"", "\"totalCoins\": 1, \"totalDistance\""); },
       Outcome::FromLastGood},
      {"gameData given twice",
       [] { return replaced(realRecord(), "{", "{\"gameData\": {},"); }, Outcome::FromLastGood},
      {"a list at the top", [] { return "[" + realRecord() + "]"; }, Outcome::FromLastGood},
      {"a number at the top", [] { return std::string("18214"); }, Outcome::FromLastGood},
      {"gameData a string", [] { return std::string("{\"gameData\": \"18214 coins\"}"); }, Outcome::FromLastGood},
      {"gameData a list", [] { return edited([](ordered_json& j) { j["gameData"] = {1, 2}; }); },
       Outcome::FromLastGood},
      // A file that holds no record, or no file: never a fresh start over the last good copy.
      {"an empty object", [] { return std::string("{}"); }, Outcome::FromLastGood},
      {"gameData null", [] { return std::string("{\"gameData\":null}"); }, Outcome::FromLastGood},
      {"other keys, no gameData", [] { return std::string("{\"cloud\": \"x\"}"); }, Outcome::FromLastGood},
      // What a save cut short between moving a damaged record aside and writing the new one
      // (a kill, a full disk) leaves.
      {"no record file", [] { return std::string(); }, Outcome::Restored, nullptr, nullptr, [](const fs::path&) {}},
      {"a link to nothing", [] { return std::string(); }, Outcome::Restored, nullptr, nullptr,
       [](const fs::path& store) { fs::create_symlink(store.parent_path() / "gone" / "x.json", store); }},
      // Three gigabytes said, nothing on the disk: refused by its size, never read.
      {"a sparse file of 3 GB", [] { return std::string(); }, Outcome::FromLastGood, nullptr, nullptr,
       [](const fs::path& store) {
         // Writes one real byte and then stretches the file. The added part reads as zeros, and on
         // file systems with sparse files it takes no room.
         testpaths::writeFile(store, "{");
         // The suffix is needed: 3 << 30 is 3,221,225,472, more than a 32-bit int holds.
         fs::resize_file(store, 3ull << 30);
       }},
      {"one byte over the cap", [] { return realRecord() + std::string((4u << 20) - realRecord().size() + 1, ' '); },
       Outcome::FromLastGood},
      // Many fields of a later version: read whole (and in linear time), kept in their order.
      {"200000 unknown fields in the record",
       [] { return manyUnknownKeys(200000, [](ordered_json& j) -> ordered_json& { return j["gameData"]; }); },
       Outcome::KeptAsIs, [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_EQ(saved["gameData"]["later199999"], 199999); }},
      {"200000 unknown fields in the statistics",
       [] { return manyUnknownKeys(200000, [](ordered_json& j) -> ordered_json& { return stats(j); }); },
       Outcome::KeptAsIs,
       [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_EQ(saved["gameData"]["savedStats"][0]["later199999"], 199999); }},
      {"200000 unknown fields in the shop",
       [] { return manyUnknownKeys(200000, [](ordered_json& j) -> ordered_json& { return shop(j); }); },
       Outcome::KeptAsIs,
       [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_EQ(saved["gameData"]["savedStats"][1]["later0"], 0); }},
      // Nothing good to fall back to: a new record, the damaged file still kept.
      {"truncated, no last good copy", [] { return realRecord().substr(0, 100); }, Outcome::Fresh, nullptr,
       [] { return std::optional<std::string>(); }},
      {"junk, and junk for the last good copy", [] { return junk(512, 2); }, Outcome::Fresh, nullptr,
       [] { return std::optional<std::string>(junk(512, 3)); }},
      // Read whole, whatever its spelling; a later version's fields are kept and written back.
      {"a byte order mark in front", [] { return "\xEF\xBB\xBF" + realRecord(); }, Outcome::KeptAsIs},
      {"CRLF line ends",
       [] {
         // Puts a carriage return before each newline and copies other characters as they are.
         // JSON counts it as white space, so the values do not change, and the file must keep
         // these line ends.
         std::string s;
         for (char c : realRecord()) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return s;
       },
       Outcome::KeptAsIs},
      {"no white space", [] { return realJson().dump(); }, Outcome::KeptAsIs},
      {"keys in another order", [] {
         // This JSON type keeps keys in the order they were added, so erasing `soundOn` and adding
         // it again moves it to the end. The value is copied first because erasing destroys it.
         return edited([](ordered_json& j) {
           ordered_json& g = j["gameData"];
           ordered_json moved = g["soundOn"];
           g.erase("soundOn");
           g["soundOn"] = moved;
         });
       },
       Outcome::KeptAsIs},
      {"an unknown field in the record", [] { return edited([](ordered_json& j) { j["gameData"]["later"] = {{"a", 1}}; }); },
       Outcome::KeptAsIs,
       [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_EQ(saved["gameData"]["later"], ordered_json({{"a", 1}})); }},
      {"an unknown field in the statistics", [] { return edited([](ordered_json& j) { stats(j)["streak"] = 7; }); },
       Outcome::KeptAsIs, [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_EQ(saved["gameData"]["savedStats"][0]["streak"], 7); }},
      {"an unknown field in the shop", [] { return edited([](ordered_json& j) { shop(j)["hats"] = {true}; }); },
       Outcome::KeptAsIs,
       [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_EQ(saved["gameData"]["savedStats"][1]["hats"], ordered_json({true})); }},
      {"an unknown key beside the record", [] { return edited([](ordered_json& j) { j["cloud"] = "x"; }); },
       Outcome::KeptAsIs, [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_EQ(saved["cloud"], "x"); }},
      {"a day's best kept", [] {
         // A well-formed entry, the base for the damaged ones further down: a real date and a
         // distance that is a whole number, not negative.
         return edited([](ordered_json& j) { j["gameData"]["dailyBest"] = {{"date", "2027-01-04"}, {"distance", 812}}; });
       },
       Outcome::KeptAsIs,
       [](testgame::GameHarness&, const ordered_json& saved) {
         // Objects of this type compare as sequences, so the check also demands the date before
         // the distance.
         EXPECT_EQ(saved["gameData"]["dailyBest"], ordered_json({{"date", "2027-01-04"}, {"distance", 812}}));
       }},
      // One bad part: mended on its own, everything else kept.
      {"sound switch a string", [] { return edited([](ordered_json& j) { j["gameData"]["soundOn"] = "off"; }); },
       Outcome::Repaired, [](testgame::GameHarness& g, const ordered_json&) { EXPECT_TRUE(g.sound().soundOn); }},
      {"music switch null", [] { return edited([](ordered_json& j) { j["gameData"]["musicOn"] = nullptr; }); },
       Outcome::Repaired, [](testgame::GameHarness& g, const ordered_json&) { EXPECT_TRUE(g.sound().musicOn); }},
      // The day's best: a bad distance counts 0; without a real date there is nothing to keep.
      {"the day's best distance a string", [] {
         // The date is good and the distance is text. The entry survives with distance 0, and the
         // day is not lost with the number.
         return edited([](ordered_json& j) { j["gameData"]["dailyBest"] = {{"date", "2027-01-04"}, {"distance", "far"}}; });
       },
       Outcome::Repaired,
       [](testgame::GameHarness&, const ordered_json& saved) {
         EXPECT_EQ(saved["gameData"]["dailyBest"], ordered_json({{"date", "2027-01-04"}, {"distance", 0}}));
       }},
      {"the day's best distance negative, with a stray key", [] {
         // Two faults in one entry: -40 becomes 0, and the stray key goes. This differs from
         // unknown fields in the record, the statistics or the shop, which are kept.
         return edited([](ordered_json& j) {
           j["gameData"]["dailyBest"] = {{"date", "2027-01-04"}, {"distance", -40}, {"x", 1}};
         });
       },
       Outcome::Repaired,
       [](testgame::GameHarness&, const ordered_json& saved) {
         EXPECT_EQ(saved["gameData"]["dailyBest"], ordered_json({{"date", "2027-01-04"}, {"distance", 0}}));
       }},
      {"the day's best on 30 February", [] {
         // The text has the right shape but the day does not exist, so a check of digits and
         // dashes would let it through. The entry goes whole, its good distance of 5 included.
         return edited([](ordered_json& j) { j["gameData"]["dailyBest"] = {{"date", "2027-02-30"}, {"distance", 5}}; });
       },
       Outcome::Repaired,
       [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_FALSE(saved["gameData"].contains("dailyBest")); }},
      {"the day's best a number", [] { return edited([](ordered_json& j) { j["gameData"]["dailyBest"] = 300; }); },
       Outcome::Repaired,
       [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_FALSE(saved["gameData"].contains("dailyBest")); }},
      {"level scores short",
       [] { return edited([](ordered_json& j) { j["gameData"]["levelScores"] = {1, 2, 3}; }); }, Outcome::Repaired,
       [](testgame::GameHarness&, const ordered_json& saved) {
         // From [1, 2, 3] the list is filled up to 33: entry 2 is still the 3 that was there, and
         // entry 3, the first one added, is 0.
         const ordered_json& s = saved["gameData"]["levelScores"];
         // ASSERT, because the lines below index a const list, and reading past its end is
         // undefined. It leaves this lambda alone; the test itself goes on.
         ASSERT_EQ(s.size(), 33u);
         EXPECT_EQ(s[2], 3);
         EXPECT_EQ(s[3], 0);
       }},
      {"one level flag a number",
       [] { return edited([](ordered_json& j) { j["gameData"]["levelsUnlocked"][0] = 1; }); }, Outcome::Repaired,
       [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_EQ(saved["gameData"]["levelsUnlocked"][0], true); }},
      {"level medals one too long",
       [] { return edited([](ordered_json& j) { j["gameData"]["levelMedals"].push_back(5); }); }, Outcome::Repaired,
       [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_EQ(saved["gameData"]["levelMedals"].size(), 33u); }},
      {"one mission flag not a boolean",
       [] { return edited([](ordered_json& j) { stats(j)["missionsAccomplished"][20] = "yes"; }); }, Outcome::Repaired,
       [](testgame::GameHarness& g, const ordered_json&) { EXPECT_FALSE(g.stats().missionsAccomplished[20]); }},
      {"a kept mission's flag not a boolean",
       [] { return edited([](ordered_json& j) { stats(j)["missionsAccomplished"][4] = 1; }); }, Outcome::Repaired,
       [](testgame::GameHarness& g, const ordered_json&) {
         // Flag 4 belongs to mission 5, one of the four earned. A 1 in its place is not read as
         // true, so that mission is lost, mission 10 at flag 9 stays, and the count falls from 4
         // to 3.
         EXPECT_FALSE(g.stats().missionsAccomplished[4]);
         EXPECT_TRUE(g.stats().missionsAccomplished[9]);
         EXPECT_EQ(g.stats().getMissionCount(), 3);
       }},
      {"mission flags one short",
       [] { return edited([](ordered_json& j) { stats(j)["missionsAccomplished"].erase(49); }); }, Outcome::Repaired},
      {"the flag no mission owns set",
       [] { return edited([](ordered_json& j) { stats(j)["missionsAccomplished"][49] = true; }); }, Outcome::Repaired,
       [](testgame::GameHarness& g, const ordered_json&) { EXPECT_EQ(g.stats().getMissionCount(), int(kMissions.size())); }},
      {"a third entry in the saved statistics",
       [] { return edited([](ordered_json& j) { j["gameData"]["savedStats"].push_back({{"x", 1}}); }); },
       Outcome::Repaired,
       [](testgame::GameHarness&, const ordered_json& saved) { EXPECT_EQ(saved["gameData"]["savedStats"].size(), 2u); }},
      {"the shop record missing",
       [] { return edited([](ordered_json& j) { j["gameData"]["savedStats"].erase(1); }); }, Outcome::Repaired,
       [](testgame::GameHarness& g, const ordered_json&) {
         // With the second entry gone the shop starts from a balance of 0, while the statistics
         // beside it keep their coins.
         EXPECT_EQ(g.shop().totalCoins, 0);
         EXPECT_EQ(g.stats().totalCoins, kCoins);
       }},
      {"saved statistics an object",
       [] { return edited([](ordered_json& j) { j["gameData"]["savedStats"] = ordered_json::object(); }); },
       Outcome::Repaired,
       [](testgame::GameHarness& g, const ordered_json&) {
         // Here the whole list is unusable, so the statistics start from 0. The music switch lies
         // outside the list, and still being off shows that the rest of the record was read.
         EXPECT_EQ(g.stats().totalCoins, 0);
         EXPECT_FALSE(g.sound().musicOn);
       }},
      {"negative lifetime coins", [] { return edited([](ordered_json& j) { stats(j)["totalCoins"] = -5; }); },
       Outcome::Repaired, [](testgame::GameHarness& g, const ordered_json&) { EXPECT_EQ(g.stats().totalCoins, 0); }},
      {"negative balance", [] { return edited([](ordered_json& j) { shop(j)["coinsToSpend"] = -100; }); },
       Outcome::Repaired, [](testgame::GameHarness& g, const ordered_json&) { EXPECT_EQ(g.shop().totalCoins, 0); }},
      {"coins past 32 bits", [] { return edited([](ordered_json& j) { stats(j)["totalCoins"] = 1e30; }); },
       Outcome::Repaired, [](testgame::GameHarness& g, const ordered_json&) { EXPECT_EQ(g.stats().totalCoins, 0); }},
      {"coins as text", [] { return edited([](ordered_json& j) { stats(j)["totalCoins"] = "18214"; }); },
       Outcome::Repaired, [](testgame::GameHarness& g, const ordered_json&) { EXPECT_EQ(g.stats().totalCoins, 0); }},
      {"a fraction of a metre", [] { return edited([](ordered_json& j) { stats(j)["bestDistance"] = 3.7; }); },
       Outcome::Repaired, [](testgame::GameHarness& g, const ordered_json&) { EXPECT_EQ(g.stats().bestDistance, 3); }},
      {"a skin that does not exist", [] { return edited([](ordered_json& j) { shop(j)["equippedPlib"] = 99; }); },
       Outcome::Repaired, [](testgame::GameHarness& g, const ordered_json&) { EXPECT_EQ(g.shop().equippedPlib, PlibShop::STANDARDPLIB); }},
      {"one owned skin null", [] { return edited([](ordered_json& j) { shop(j)["ownedPlib"][3] = nullptr; }); },
       Outcome::Repaired, [](testgame::GameHarness& g, const ordered_json&) { EXPECT_TRUE(g.shop().ownedPlib[0]); }},
      {"add-ons one short", [] { return edited([](ordered_json& j) { shop(j)["ownedAddOns"].erase(4); }); },
       Outcome::Repaired, [](testgame::GameHarness& g, const ordered_json&) { EXPECT_FALSE(g.shop().ownedAddOns[4]); }},
  };
  return all;
}

// The parameter is a row number of `cases()`.
class DamagedRecordTable : public ::testing::TestWithParam<size_t> {};

// Lays out a save folder with the damaged record and the last good copy, starts the game over it,
// and checks the files as well as the state in memory. Then it starts again to show that the first
// start left a record that needs no more work.
TEST_P(DamagedRecordTable, KeepsWhatIsGoodAndRepairsTheRest) {
  const Case& c = cases()[GetParam()];
  SCOPED_TRACE(c.name);
  realRecord();  // made before this case's folder exists
  testpaths::TempDir dir;
  // The three names must match those the game uses: the record, its last good copy, and the first
  // damaged file put aside, which gets the number 1.
  const fs::path store = dir.path() / "drubbleSO_11.json";
  const fs::path lastGood = dir.path() / "drubbleSO_11.last-good.json";
  const fs::path keptAside = dir.path() / "drubbleSO_11.json.damaged-1";
  // Called for rows with `place` too, where the text is empty and not written; those rows make the
  // file, or leave it out, themselves.
  const std::string damaged = c.damaged();
  if (c.place) c.place(store);
  else testpaths::writeFile(store, damaged);
  // There are three possibilities: no function means the real record, a function that returns
  // nothing means no copy on disk, and one that returns text gives the copy that content, which
  // may itself be junk.
  std::optional<std::string> good = c.lastGood ? c.lastGood() : std::optional<std::string>(realRecord());
  if (good) testpaths::writeFile(lastGood, *good);

  // Declared outside the block because the second start is compared with it after the first game
  // is gone.
  std::string afterFirst;
  {
    // The block ends this game before the second one opens the same folder, so whatever it writes
    // on closing is on disk by then.
    testgame::GameHarness g({}, dir.path().string());
    ASSERT_TRUE(g.started()) << g.startError();
    ASSERT_TRUE(g.tickUntilScreen("menu"));
    // Holds for the rows without a record too: by the time the menu shows, a file must be there
    // again.
    ASSERT_TRUE(fs::exists(store));
    afterFirst = testpaths::readFile(store);
    ordered_json saved;
    std::string why;
    // ASSERT, since the checks below read fields out of `saved` and would mean nothing after a
    // failed parse; `why` gives the reason in the message.
    ASSERT_TRUE(rt::parseJson(afterFirst, saved, &why)) << why;
    ASSERT_TRUE(saved["gameData"].is_object());
    switch (c.outcome) {
      case Outcome::KeptAsIs:
        EXPECT_EQ(afterFirst, damaged) << "a record that reads whole is not rewritten";
        EXPECT_FALSE(fs::exists(keptAside));
        expectAllProgress(g);
        break;
      case Outcome::FromLastGood:
        // Rows with `place` have no text to compare with, and reading back a file of 3 GB would be
        // costly, so for them it is enough that the file was put aside.
        if (c.place) EXPECT_TRUE(fs::exists(keptAside));
        else EXPECT_EQ(testpaths::readFile(keptAside), damaged);
        expectAllProgress(g);
        // Taking the copy's place must not use it up or change it: it is still the one good source
        // if the new record is damaged as well.
        EXPECT_EQ(testpaths::readFile(lastGood), realRecord()) << "the last good copy is kept";
        break;
      case Outcome::Restored:
        EXPECT_FALSE(fs::exists(keptAside));
        expectAllProgress(g);
        EXPECT_EQ(testpaths::readFile(lastGood), realRecord()) << "the last good copy is kept";
        // Nothing was there to mend, so the record must be the last good copy byte for byte.
        EXPECT_EQ(afterFirst, realRecord());
        break;
      case Outcome::Repaired:
        EXPECT_EQ(testpaths::readFile(keptAside), damaged);
        // A repair has to reach the file and not just the game's memory, or the next start would
        // find the same damage.
        EXPECT_NE(afterFirst, damaged);
        break;
      case Outcome::Fresh:
        EXPECT_EQ(testpaths::readFile(keptAside), damaged);
        // A new record starts from 0 coins, yet already has both entries, statistics and shop, in
        // its list.
        EXPECT_EQ(g.stats().totalCoins, 0);
        EXPECT_EQ(saved["gameData"]["savedStats"].size(), 2u);
        break;
    }
    // For repaired rows without a check of their own, such as the mission flags one short. Erasing
    // flag 49 takes no earned mission, so the coins, the balance and the count of 4 must all be as
    // before.
    if (c.outcome == Outcome::Repaired && !c.check) {
      // A bad list entry costs that entry only.
      EXPECT_EQ(g.stats().totalCoins, kCoins);
      EXPECT_EQ(g.shop().totalCoins, kBalance);
      EXPECT_EQ(g.stats().getMissionCount(), int(kMissions.size()));
    }
    // Runs after the common checks and gets both views: the running game, and the file as parsed
    // once the menu was reached.
    if (c.check) c.check(g, saved);
  }
  // The second start finds nothing to repair.
  testgame::GameHarness again({}, dir.path().string());
  // No outcome is checked here, because after the first start all cases are alike: a good record
  // that must simply be read.
  ASSERT_TRUE(again.tickUntilScreen("menu"));
  // Equal bytes mean that the repaired record reads whole. A list filled to the wrong length, for
  // example, would be mended once more and the file rewritten.
  EXPECT_EQ(testpaths::readFile(store), afterFirst);
  // A second repair would put another file aside under the next number, so its absence shows that
  // none took place.
  EXPECT_FALSE(fs::exists(dir.path() / "drubbleSO_11.json.damaged-2"));
}

// The range stops before its end value, so it covers the rows from 0 to the last, and new rows are
// picked up by themselves.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedRecordTable, ::testing::Range(size_t(0), cases().size()));

}  // namespace
