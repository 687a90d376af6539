#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hosts/sdl/DecodeAhead.h"
#include "platform/library/Library.h"
#include "support/TestPaths.h"

namespace {

// Each screen names clips the art has, and they draw from pages: a renamed clip would leave its
// screen to decode on its first frame.
TEST(DecodeAhead, EveryScreenNamesClipsOfTheArt) {
  rt::Library lib;
  std::string why;
  ASSERT_TRUE(lib.load(testpaths::artDir().string(), 1, &why)) << why;
  for (const char* screen : {"", "menu", "theGame", "complete", "shop", "missions"}) {
    const auto& clips = host::clipsOfScreen(screen);
    ASSERT_FALSE(clips.empty()) << screen;
    for (const std::string& c : clips) {
      EXPECT_TRUE(lib.clip(c) || lib.drawing(c)) << screen << ": " << c;
      EXPECT_FALSE(lib.pagesFor({c}, true).empty()) << screen << ": " << c;
    }
    for (const std::string& c : host::wholeClipsOfScreen(screen)) {
      EXPECT_NE(lib.clip(c), nullptr) << screen << ": " << c;
      EXPECT_FALSE(lib.pagesFor({c}).empty()) << screen << ": " << c;
    }
  }
  EXPECT_TRUE(host::clipsOfScreen("no such screen").empty());
  // The intro's splash and the particle art made into images on the menu are decoded ahead.
  EXPECT_NE(std::find(host::clipsOfScreen("").begin(), host::clipsOfScreen("").end(), "ui.svg#splash"),
            host::clipsOfScreen("").end());
  EXPECT_FALSE(host::wholeClipsOfScreen("menu").empty());
}

}  // namespace
