/*
 * Starts the whole game over a store file prepared in a temporary folder and checks, once the menu
 * is up, what the game made of it. Bytes that hold no usable record must end up in a .damaged-1
 * file beside the store while a new record takes their place. A record with a few bad fields must
 * keep its good ones, and a good record must stay byte for byte. Where a test runs two games on
 * one folder, the first is destroyed before the second starts, so the file is the one thing passed
 * between them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/Controller.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "sound/SoundController.h"
#include "support/GameHarness.h"
#include "support/TestPaths.h"

namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

// Starts the game over a store holding `bytes` and waits for the menu.
struct OverStore {
  // The order of these members matters: store is built from dir, and game, declared last, is
  // destroyed first, while its folder still exists.
  testpaths::TempDir dir;
  fs::path store = dir.path() / "drubbleSO_11.json";
  std::unique_ptr<testgame::GameHarness> game;
  explicit OverStore(const std::string& bytes) {
    testpaths::writeFile(store, bytes);
    game = std::make_unique<testgame::GameHarness>(host::Options{}, dir.path().string());
    EXPECT_TRUE(game->started()) << game->startError();
    EXPECT_TRUE(game->tickUntilScreen("menu"));
  }
  fs::path keptAside() const { return dir.path() / "drubbleSO_11.json.damaged-1"; }
};

class UnreadableStore : public ::testing::TestWithParam<const char*> {};

TEST_P(UnreadableStore, IsKeptAsideAndANewRecordStarts) {
  OverStore s(GetParam());
  ASSERT_TRUE(fs::exists(s.keptAside()));
  EXPECT_EQ(testpaths::readFile(s.keptAside()), GetParam());  // the original, byte for byte
  ordered_json rec = s.game->storeFile()["gameData"];
  EXPECT_EQ(rec["soundOn"], true);
  EXPECT_EQ(rec["levelsUnlocked"].size(), 33u);
  EXPECT_EQ(rec["savedStats"].size(), 2u);
  EXPECT_EQ(s.game->stats().totalCoins, 0);
}

// The cases break at different depths: the first two do not parse, the third parses to an array,
// and the last two have a gameData that is not an object.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableStore,
                         ::testing::Values("\x01\x02 not json at all", "{\"gameData\": {\"soundOn\": tr",
                                           "[1, 2, 3]", "{\"gameData\": \"a string, not a record\"}",
                                           "{\"gameData\": [true, false]}"));

TEST(DamagedStore, ABadFieldTakesItsNewValueAndTheRestIsKept) {
  // Write a good record first, then damage some of its fields.
  testpaths::TempDir dir;
  {
    testgame::GameHarness first({}, dir.path().string());
    ASSERT_TRUE(first.tickUntilScreen("menu"));
    first.stats().updateStats(321, 4567);
    first.shop().totalCoins = 999;
    first.sound().toggleMusic();  // saves: music off
  }
  fs::path store = dir.path() / "drubbleSO_11.json";
  ordered_json file = ordered_json::parse(std::ifstream(store));
  file["gameData"]["soundOn"] = "yes";                  // wrong type
  file["gameData"]["levelScores"] = {1, 2, 3};          // wrong length
  file["gameData"]["savedStats"][0]["lastCoins"] = "x";  // wrong type inside the statistics
  testpaths::writeFile(store, file.dump());
  // Read before the second game starts, because that start is expected to replace the file.
  std::string damaged = testpaths::readFile(store);

  testgame::GameHarness g({}, dir.path().string());
  ASSERT_TRUE(g.tickUntilScreen("menu"));
  EXPECT_TRUE(g.sound().soundOn);    // new-record value
  EXPECT_FALSE(g.sound().musicOn);   // kept
  EXPECT_EQ(g.stats().totalCoins, 321);    // kept
  EXPECT_EQ(g.stats().bestDistance, 4567); // kept
  EXPECT_EQ(g.stats().lastCoins, 0);       // new-record value
  EXPECT_EQ(g.shop().totalCoins, 999);     // kept
  // The file is checked as well as the memory: the new values must already be saved by the time
  // the menu shows.
  ordered_json rec = g.storeFile()["gameData"];
  EXPECT_EQ(rec["soundOn"], true);
  EXPECT_EQ(rec["levelScores"].size(), 33u);
  EXPECT_EQ(rec["musicOn"], false);
  // Nothing is lost: the damaged original is kept beside the store.
  EXPECT_EQ(testpaths::readFile(dir.path() / "drubbleSO_11.json.damaged-1"), damaged);
}

TEST(DamagedStore, AGoodRecordIsNeitherMovedNorRewrittenAtStart) {
  testpaths::TempDir dir;
  { testgame::GameHarness first({}, dir.path().string()); first.tickUntilScreen("menu"); }
  std::string before = testpaths::readFile(dir.path() / "drubbleSO_11.json");
  testgame::GameHarness g({}, dir.path().string());
  ASSERT_TRUE(g.tickUntilScreen("menu"));
  EXPECT_FALSE(fs::exists(dir.path() / "drubbleSO_11.json.damaged-1"));
  EXPECT_EQ(testpaths::readFile(dir.path() / "drubbleSO_11.json"), before);
}

}  // namespace
