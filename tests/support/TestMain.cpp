// Every test program runs with the desktop's files and fetches in force, as the game has them;
// a test that needs another host makes its own, which stands in while it lives.
#include <gtest/gtest.h>

#include "game/GameSettings.h"
#include "hosts/common/DesktopHost.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  host::DesktopHost desktop;
  game::defineSettings();
  return RUN_ALL_TESTS();
}
