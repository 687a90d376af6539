/*
 * Runs rt::LocalStore against real files in a temporary folder. Changes made with set and remove
 * stay in memory until flush writes them, so the tests open a second store of the same name to see
 * what reached the disk. Damaged files must read as empty and survive under a numbered name, and a
 * failed flush must leave the earlier file as it was. The parameterised part disturbs the file or
 * the store after a flush, then compares reopen with a fresh store. The save folder is one setting
 * shared by all stores, so the fixtures set it before a store is made and reset it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "hosts/common/PosixFiles.h"
#include "platform/services/LocalStore.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Makes the parent folders first, so a test can plant a file before any flush has created the save
// folder.
void spit(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  testpaths::writeFile(p, text);
}

class LocalStoreTest : public ::testing::Test {
 protected:
  testpaths::TempDir tmp;
  // A subfolder that nobody has made yet, so the first flush in a test has to create it.
  fs::path dir() const { return tmp.path() / "save"; }
  void SetUp() override { rt::LocalStore::setDirectory(dir().string()); }
  void TearDown() override {
    // A test that stops between arming the failure and flushing would otherwise pass it on to the
    // next test's flush.
    host::posixfiles::failNextWriteBeforeRename(false);
    rt::LocalStore::setDirectory("");
  }
};

TEST_F(LocalStoreTest, RoundTripKeepsValuesAndKeyOrder) {
  {
    rt::LocalStore s("game");
    EXPECT_EQ(s.openState(), rt::LocalStore::OpenState::Missing);
    // Set after "zeta" on purpose: a container that sorts its keys would give "alpha" first, and
    // the order check below would fail.
    s.set("zeta", 1);
    s.set("alpha", ordered_json::array({true, false}));
    ordered_json rec = ordered_json::object();
    rec["musicOn"] = true;
    rec["soundOn"] = false;
    s.set("gameData", rec);
    std::string why;
    ASSERT_TRUE(s.flush(&why)) << why;  // also creates the folder
  }
  EXPECT_TRUE(fs::exists(dir() / "game.json"));
  rt::LocalStore back("game");
  EXPECT_EQ(back.openState(), rt::LocalStore::OpenState::Ok);
  EXPECT_EQ(back.get("zeta"), 1);
  EXPECT_EQ(back.get("alpha"), ordered_json::array({true, false}));
  std::vector<std::string> keys;
  for (auto& [k, v] : back.data().items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "gameData"}));
  std::vector<std::string> inner;
  // items() refers to the object it is called on, so the record is kept in a variable for the
  // length of the loop.
  const ordered_json rec = back.get("gameData");
  for (auto& [k, v] : rec.items()) inner.push_back(k);
  EXPECT_EQ(inner, (std::vector<std::string>{"musicOn", "soundOn"}));
  EXPECT_TRUE(back.get("absent").is_null());
  EXPECT_FALSE(back.has("absent"));
}

TEST_F(LocalStoreTest, RemoveThenFlushDropsTheKey) {
  rt::LocalStore s("game");
  s.set("a", 1);
  s.set("b", 2);
  s.remove("a");
  ASSERT_TRUE(s.flush());
  rt::LocalStore back("game");
  EXPECT_FALSE(back.has("a"));
  EXPECT_EQ(back.get("b"), 2);
}

TEST_F(LocalStoreTest, DamagedFilesAreReportedAndLeftAlone) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Some of these are well-formed JSON and are still refused: the array and the number are not
  // objects, and the nested case has 65 arrays inside the object, 66 levels in all. An empty file
  // counts as Damaged, whereas a file that is not there is Missing.
  const Case cases[] = {
      {"truncated", "{\"gameData\": {\"soundOn\": tr"},
      {"an array", "[1, 2, 3]"},
      {"a number", "42"},
      {"empty", ""},
      {"nested past the bound", "{\"a\":" + std::string(65, '[') + std::string(65, ']') + "}"},
      {"a key twice", "{\"gameData\": 1, \"gameData\": 2}"},
      {"trailing bytes", "{\"a\": 1} {"},
      {"invalid UTF-8", "{\"a\": \"\xff\"}"},
  };
  for (const Case& c : cases) {
    spit(dir() / "game.json", c.text);
    rt::LocalStore s("game");
    EXPECT_EQ(s.openState(), rt::LocalStore::OpenState::Damaged) << c.what;
    EXPECT_NE(s.openError().find("game.json"), std::string::npos) << c.what << ": " << s.openError();
    EXPECT_TRUE(s.data().empty()) << c.what;
    // Opening only reads. The damaged bytes stay in place until keepAside or a flush moves them.
    EXPECT_EQ(testpaths::readFile(dir() / "game.json"), c.text) << c.what;
  }
}

TEST_F(LocalStoreTest, KeepAsideMovesTheDamagedFileToTheNextNumber) {
  // Number 1 is already taken, so the move has to pick 2 and must not overwrite the older copy.
  spit(dir() / "game.json.damaged-1", "older damage");
  spit(dir() / "game.json", "{broken");
  rt::LocalStore s("game");
  ASSERT_EQ(s.openState(), rt::LocalStore::OpenState::Damaged);
  // Returns the path the file was moved to, or an empty string when nothing was moved.
  std::string moved = s.keepAside();
  EXPECT_EQ(fs::path(moved), dir() / "game.json.damaged-2");
  EXPECT_EQ(testpaths::readFile(dir() / "game.json.damaged-2"), "{broken");
  EXPECT_EQ(testpaths::readFile(dir() / "game.json.damaged-1"), "older damage");
  EXPECT_FALSE(fs::exists(dir() / "game.json"));
  EXPECT_EQ(s.keepAside(), "");  // nothing left to move

  rt::LocalStore fine("other");
  EXPECT_EQ(fine.keepAside(), "");  // a missing file is not moved
}

TEST_F(LocalStoreTest, FlushOverADamagedFileKeepsTheDamagedCopy) {
  spit(dir() / "game.json", "not json at all");
  rt::LocalStore s("game");
  s.set("gameData", ordered_json::object());
  // The flush moves the damaged file aside by itself before writing, so a caller that never calls
  // keepAside still loses nothing.
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(testpaths::readFile(dir() / "game.json.damaged-1"), "not json at all");
  EXPECT_EQ(rt::LocalStore("game").openState(), rt::LocalStore::OpenState::Ok);
}

TEST_F(LocalStoreTest, AFlushFailingBeforeTheRenameLeavesTheOldFileIntact) {
  {
    rt::LocalStore s("game");
    s.set("coins", 10);
    ASSERT_TRUE(s.flush());
  }
  const std::string before = testpaths::readFile(dir() / "game.json");
  rt::LocalStore s("game");
  s.set("coins", 999);
  // Makes the next write stop before the rename that would put the new bytes in place, so
  // game.json still holds 10 while the store in memory holds 999.
  host::posixfiles::failNextWriteBeforeRename(true);
  std::string why;
  EXPECT_FALSE(s.flush(&why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(testpaths::readFile(dir() / "game.json"), before);
  EXPECT_EQ(rt::LocalStore("game").get("coins"), 10);
  // Only the next flush fails.
  EXPECT_TRUE(s.flush());
  // The failed flush kept the change in memory, so the second one writes 999 without another set.
  EXPECT_EQ(rt::LocalStore("game").get("coins"), 999);
}

TEST_F(LocalStoreTest, FlushReportsAFolderThatCannotBeMade) {
  // A plain file used as a parent folder makes creating "blocker/save" fail, and the reason given
  // must name the path.
  spit(tmp.path() / "blocker", "a file where the folder should be");
  rt::LocalStore::setDirectory((tmp.path() / "blocker" / "save").string());
  rt::LocalStore s("game");
  s.set("a", 1);
  std::string why;
  EXPECT_FALSE(s.flush(&why));
  EXPECT_NE(why.find("blocker"), std::string::npos) << why;
}

TEST_F(LocalStoreTest, TextThatIsNotUtf8FailsToFlushInsteadOfThrowing) {
  {
    rt::LocalStore s("game");
    s.set("ok", 1);
    ASSERT_TRUE(s.flush());
  }
  rt::LocalStore s("game");
  // The bytes 0xFF and 0xFE never occur in UTF-8. The JSON library throws when it writes such a
  // string out, and flush has to turn that into false and a reason, with the old file untouched.
  s.set("name", std::string("\xff\xfe"));
  std::string why;
  EXPECT_FALSE(s.flush(&why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(rt::LocalStore("game").get("ok"), 1);
}

}  // namespace

namespace {

// A store kept open and reopened reads as a new store of the same name would, whatever happened
// to its file (or to the store) since it last wrote.
struct Meanwhile {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Runs between the flush and the reopen. It may change the file behind the store's back, or act
  // on the kept store itself.
  std::function<void(const fs::path& file, rt::LocalStore& kept)> happen;
};

class LocalStoreReopen : public ::testing::TestWithParam<Meanwhile> {
 protected:
  testpaths::TempDir tmp;
  void SetUp() override { rt::LocalStore::setDirectory((tmp.path() / "save").string()); }
  void TearDown() override { rt::LocalStore::setDirectory(""); }
};

TEST_P(LocalStoreReopen, ReadsAsANewStoreWould) {
  rt::LocalStore kept("game");
  kept.set("gameData", ordered_json::parse(R"({"coins":10,"names":["a","b"]})"));
  kept.set("other", 1);
  ASSERT_TRUE(kept.flush());
  const fs::path file = tmp.path() / "save" / "game.json";
  GetParam().happen(file, kept);
  kept.reopen();
  rt::LocalStore fresh("game");
  EXPECT_EQ(kept.openState(), fresh.openState());
  EXPECT_EQ(kept.openError(), fresh.openError());
  // Comparing the dumped text makes the order of the keys count as well as their values.
  EXPECT_EQ(kept.data().dump(), fresh.data().dump());
  EXPECT_FALSE(kept.fromLastGood());
}

// In the case set but not written, "other" is 2 in memory and 1 on disk, and reopen must go back
// to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalStoreReopen,
    ::testing::Values(
        Meanwhile{"untouched", [](const fs::path&, rt::LocalStore&) {}},
        Meanwhile{"rewrittenOutside", [](const fs::path& f, rt::LocalStore&) { spit(f, R"({"gameData":{"coins":3}})"); }},
        Meanwhile{"sameLengthOtherBytes",
                  [](const fs::path& f, rt::LocalStore&) {
                    std::string text = testpaths::readFile(f);
                    // Turns 10 into 20, so the length stays the same and a comparison of file
                    // sizes alone would miss the change.
                    text[text.find("10")] = '2';
                    spit(f, text);
                  }},
        Meanwhile{"damaged", [](const fs::path& f, rt::LocalStore&) { spit(f, "{\"gameData\": {"); }},
        Meanwhile{"removed", [](const fs::path& f, rt::LocalStore&) { fs::remove(f); }},
        Meanwhile{"folderInItsPlace",
                  [](const fs::path& f, rt::LocalStore&) {
                    // The file has to go first, as a folder cannot be made under a name that a
                    // file holds.
                    fs::remove(f);
                    fs::create_directories(f);
                  }},
        Meanwhile{"setSinceButNotWritten", [](const fs::path&, rt::LocalStore& s) { s.set("other", 2); }},
        Meanwhile{"usedTheLastGoodCopy", [](const fs::path&, rt::LocalStore& s) { ASSERT_TRUE(s.useLastGood()); }},
        Meanwhile{"damagedAndMovedAside",
                  [](const fs::path& f, rt::LocalStore& s) {
                    spit(f, "broken");
                    // Lets the store find the damage, so that keepAside has a file to move. After
                    // the move game.json is gone, and both stores must report the same state.
                    s.reopen();
                    // A failed ASSERT leaves only this lambda; the test body carries on and the
                    // failure is still recorded.
                    ASSERT_FALSE(s.keepAside().empty());
                  }}),
    [](const ::testing::TestParamInfo<Meanwhile>& i) { return std::string(i.param.name); });

// A damaged file found on reopening is moved aside by the next flush, as at a first opening.
TEST_F(LocalStoreTest, AReopenedStoreKeepsADamagedFileAside) {
  rt::LocalStore s("game");
  s.set("gameData", ordered_json::object({{"coins", 1}}));
  ASSERT_TRUE(s.flush());
  spit(dir() / "game.json", "{broken");
  s.reopen();
  ASSERT_EQ(s.openState(), rt::LocalStore::OpenState::Damaged);
  // The damaged file was read as empty, so this set starts from nothing and the earlier coins
  // value of 1 is not merged in.
  s.set("gameData", ordered_json::object({{"coins", 2}}));
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(testpaths::readFile(dir() / "game.json.damaged-1"), "{broken");
  EXPECT_EQ(rt::LocalStore("game").get("gameData"), ordered_json::object({{"coins", 2}}));
}

}  // namespace
