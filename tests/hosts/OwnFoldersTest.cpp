// Where the desktop keeps the game's record and finds the user's settings: the host's knowledge,
// not the runtime's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/OwnFiles.h"

namespace {

// Saves the environment variables that these tests change and puts them back afterwards, since the
// environment belongs to the whole process and would otherwise leak into later tests.
class OwnFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* k : {"DRUBBLE_SAVE_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(k);
      // The value is copied because a later setenv may invalidate the pointer from getenv. An
      // empty optional marks a variable that was unset, which differs from one set to an empty
      // string.
      saved.emplace_back(k, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [k, v] : saved) {
      if (v) setenv(k.c_str(), v->c_str(), 1);
      else unsetenv(k.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// Removes or spoils one source at a time, so each expectation shows the next one in line taking
// over.
TEST_F(OwnFolders, TheSaveFolderFollowsTheEnvironmentInOrder) {
  setenv("HOME", "/home/fish", 1);
  setenv("XDG_DATA_HOME", "/data", 1);
  setenv("DRUBBLE_SAVE_DIR", "/saves", 1);
  EXPECT_EQ(host::ownfiles::defaultSaveFolder(), "/saves");
  unsetenv("DRUBBLE_SAVE_DIR");
  EXPECT_EQ(host::ownfiles::defaultSaveFolder(), "/data/drubble");
  // Only an absolute XDG folder counts.
  setenv("XDG_DATA_HOME", "data", 1);
  EXPECT_EQ(host::ownfiles::defaultSaveFolder(), "/home/fish/.local/share/drubble");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(host::ownfiles::defaultSaveFolder(), "/home/fish/.local/share/drubble");
  // With no home folder either, the result is a relative path.
  unsetenv("HOME");
  EXPECT_EQ(host::ownfiles::defaultSaveFolder(), "drubble-save");
}

TEST_F(OwnFolders, TheUserSettingsFileLivesInTheConfigFolder) {
  setenv("HOME", "/home/fish", 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(host::ownfiles::userSettingsFile(), "/home/fish/.config/drubble/settings.json");
  setenv("XDG_CONFIG_HOME", "/config", 1);
  EXPECT_EQ(host::ownfiles::userSettingsFile(), "/config/drubble/settings.json");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  // Unlike the save folder, the settings file has no relative fallback: an empty string means
  // there is none.
  EXPECT_EQ(host::ownfiles::userSettingsFile(), "");
}

}  // namespace
