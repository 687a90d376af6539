/*
 * Checks that settings come from built-in defaults with a JSON file's values laid over them, and
 * that a faulty file is refused as a whole. The settings are static and shared by the process, so
 * a loaded value stays until it is replaced or reset. Test files go into a temporary folder, and
 * an environment variable is saved before it is changed and put back in tear-down.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "hosts/common/OwnFiles.h"
#include "platform/services/Settings.h"
#include "support/FreshGame.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public testgame::FreshGame {
 protected:
  testpaths::TempDir tmp;
  void TearDown() override {
    FreshGame::TearDown();
    for (auto& [k, v] : savedEnv) {
      // A variable that was not set before is removed again, since getenv tells an empty value
      // from an absent one.
      if (v) setenv(k.c_str(), v->c_str(), 1);
      else unsetenv(k.c_str());
    }
  }
  fs::path write(const std::string& name, const std::string& text) {
    fs::path p = tmp.path() / name;
    // The name may contain folders, as "drubble/settings.json" does, and ofstream does not make
    // them.
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p;
  }
  void saveEnv(const char* k) {
    // Call this before changing the variable. The text is copied because a later setenv may
    // invalidate getenv's pointer.
    const char* v = std::getenv(k);
    savedEnv.emplace_back(k, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
};

TEST_F(SettingsTest, BuiltInDefaultsLeaveEveryAddressEmpty) {
  const std::pair<const char*, const char*> expected[] = {
      {"moreGamesBaseUrl", ""}, {"houseAdBaseUrl", ""}, {"storeWebBaseUrl", ""},
      {"portalBaseUrl", ""},    {"siteUrl", ""},        {"siteRef", ""},
      {"appId", "com.drubble.game"}, {"developerName", "Drubble Team"},
      {"supportEmail", ""},     {"analyticsUrl", ""},   {"analyticsId", ""},
      // Only ever written into run links: nothing opens or fetches it.
      {"pageUrl", "https://drubble.example/"},
  };
  // The loop finds each expected key; the equal count shows that there are no others.
  EXPECT_EQ(rt::Settings::defaults().size(), std::size(expected));
  for (auto [k, v] : expected) {
    // An empty value alone would not show that the key exists, so its presence is checked
    // separately.
    EXPECT_TRUE(rt::Settings::defaults().contains(k)) << k;
    EXPECT_EQ(rt::Settings::get(k), v) << k;
  }
}

TEST_F(SettingsTest, AFileOverridesTheKeysItNames) {
  auto p = write("s.json", R"({"siteUrl": "https://example.test/", "appId": "org.example.fish"})");
  std::string why;
  ASSERT_TRUE(rt::Settings::loadFile(p.string(), &why)) << why;
  EXPECT_EQ(rt::Settings::get("siteUrl"), "https://example.test/");
  EXPECT_EQ(rt::Settings::get("appId"), "org.example.fish");
  EXPECT_EQ(rt::Settings::get("developerName"), "Drubble Team");
  rt::Settings::reset();
  EXPECT_EQ(rt::Settings::get("siteUrl"), "");
}

TEST_F(SettingsTest, ABadFileIsAnErrorThatChangesNothing) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  // The first three cases put a valid siteUrl ahead of the bad entry, so a loader that applied
  // values while reading would leave it behind.
  const Case cases[] = {
      {R"({"siteUrl": "https://a.test/", "sitUrl": "typo"})", "sitUrl"},
      {R"({"siteUrl": "https://a.test/", "appId": 7})", "appId"},
      {R"({"siteUrl": "https://a.test/", "siteRef": null})", "siteRef"},
      {R"(["siteUrl"])", "object"},
      {R"({"siteUrl": )", "JSON"},
  };
  for (const Case& c : cases) {
    auto p = write("bad.json", c.text);
    std::string why;
    EXPECT_FALSE(rt::Settings::loadFile(p.string(), &why)) << c.text;
    EXPECT_NE(why.find(c.mentions), std::string::npos) << c.text << " -> " << why;
    EXPECT_EQ(rt::Settings::get("siteUrl"), "") << "a bad file applied a value: " << c.text;
  }
  std::string why;
  EXPECT_FALSE(rt::Settings::loadFile((tmp.path() / "absent.json").string(), &why));
  EXPECT_NE(why.find("absent.json"), std::string::npos) << why;
}

TEST_F(SettingsTest, TheUsersFileInItsConfigFolderLoadsLikeAnyOther) {
  saveEnv("XDG_CONFIG_HOME");
  // Set before the path is asked for, so the test works in its own folder and leaves the real
  // user's settings alone.
  setenv("XDG_CONFIG_HOME", tmp.path().c_str(), 1);
  const std::string user = host::ownfiles::userSettingsFile();
  EXPECT_EQ(fs::path(user), tmp.path() / "drubble" / "settings.json");
  std::string why;
  write("drubble/settings.json", R"({"supportEmail": "help@example.test"})");
  EXPECT_TRUE(rt::Settings::loadFile(user, &why)) << why;
  EXPECT_EQ(rt::Settings::get("supportEmail"), "help@example.test");
  write("drubble/settings.json", R"({"supportEmail": 1})");
  EXPECT_FALSE(rt::Settings::loadFile(user, &why));
  EXPECT_NE(why.find("supportEmail"), std::string::npos) << why;
}

}  // namespace
