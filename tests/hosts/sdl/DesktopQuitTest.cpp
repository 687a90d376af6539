#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "game/Controller.h"
#include "hosts/common/App.h"
#include "hosts/sdl/SdlHost.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "support/GameHarness.h"

namespace {

// The real desktop host on SDL's dummy video driver: Escape, pressed over and over from another
// thread as a player would, does nothing until the menu is up and then ends the game.
TEST(DesktopQuit, EscapeOnTheMenuEndsTheGame) {
  testgame::GameHarness::resetEverything();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("DRUBBLE_ART_DIR", testpaths::artDir().c_str(), 1);
  testpaths::TempDir dir;
  std::ofstream(dir.path() / "settings.json") << "{}";
  host::Options o;
  o.seed = 3;
  o.saveDir = dir.path().string();
  o.settingsFile = (dir.path() / "settings.json").string();
  o.ticks = 3000;  // a bound on the test only: the game must leave long before
  int status = -1;
  long long ticks = 0;
  std::string label;
  {
    host::App app(o);
    host::SdlHost window(app);
    ASSERT_TRUE(window.open());
    std::string error;
    ASSERT_TRUE(app.start(&error)) << error;
    std::atomic<bool> stop{false};
    std::thread presser([&] {
      while (!stop) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
          SDL_Event ev{};
          ev.type = type;
          ev.key.keysym.sym = SDLK_ESCAPE;
          SDL_PushEvent(&ev);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    status = window.run();
    stop = true;
    presser.join();
    ticks = app.tickNumber();
    label = app.gameIfMade() ? app.game().screen() : "";
  }
  testgame::GameHarness::resetEverything();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(label, "menu");
  EXPECT_LT(ticks, 3000);
}

}  // namespace
