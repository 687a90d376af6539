/*
 * Checks that one Back press closes only the topmost thing, whether it comes from the Back key, a
 * gamepad button or the browser's Escape. Each row of a table drives the game into a state, and
 * the shown helper sums up that state as a line of text before and after the press. The gamepad is
 * an SDL virtual joystick whose events are pumped into the game. A last test checks that leaving
 * the menu's missions screen neither shows results nor touches the save file.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "game/Controller.h"
#include "game/Main.h"
#include "hosts/sdl/VirtualPad.h"
#include "panels/GamePanel.h"
#include "platform/Keys.h"
#include "progress/PlibShop.h"
#include "screens/RootClip.h"
#include "screens/ScreensFixture.h"

namespace {

using namespace padtest;

// What the player sees on top, in one line.
std::string shown(screenstest::Game& g) {
  // Builds the line from the screen outward, adding only what is showing, so a leftover popup or
  // panel makes the comparison fail. The rating popup counts as showing from frame 2 on.
  std::string s = g.screen();
  if (auto pop = g.get("ratingPop"); pop && pop->currentFrame() > 1) s += " rating" + std::to_string(pop->currentFrame());
  if (g.screen() == "shop")
    if (auto popup = g.get("shopscreencontainer/popup"); popup && popup->visible()) s += " dialog";
  if (auto panel = g.run().inGamePanel.lock(); panel && g.run().panelOpen && g.screen() == "theGame")
    s += " panel:" + panel->panelContent()->currentFrameLabel();
  if (g.screen() == "theGame") s += g.run().gamePaused ? " paused" : " running";
  return s;
}

// How a Back reaches the game.
enum class Way { Key, Pad, PageEscape };

// One starting situation and the text that shown must give on either side of a single Back press.
struct Case {
  const char* name;
  std::function<void(screenstest::Game&)> setUp;
  const char* before;  // what is on top before the press
  const char* after;   // and once everything has come to rest after it
};

// Ticks until the panel stands still, either fully open or fully closed. The result of the wait is
// dropped, so a panel that never rests shows up only in the later comparison of states.
void restPanel(screenstest::Game& g) {
  g.tickUntil([&] {
    auto p = g.run().inGamePanel.lock();
    return p && (p->currentFrame() == GamePanel::OPEN_REST_FRAME || p->currentFrame() == GamePanel::CLOSED_FRAME);
  });
}

void toGame(screenstest::Game& g) {
  g.key(rt::KeyCode::SPACE);
  // A fatal assertion in a helper returns from that helper alone; the calling test carries on and
  // then fails on its check of the starting state.
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.settle();
}

void toResults(screenstest::Game& g) { g.finishRun(120, 3); }

const Case kCases[] = {
    {"ResultsGoToTheMenu", toResults, "complete", "menu"},
    {"RatingPromptIsNotNow",
     [](screenstest::Game& g) {
       toResults(g);
       g.parts().rootClip->showRatingPage(2);
     },
     "complete rating2", "complete"},
    {"FeedbackPageIsNotNow",
     [](screenstest::Game& g) {
       toResults(g);
       g.parts().rootClip->showRatingPage(3);
     },
     "complete rating3", "complete"},
    {"ShopLeadsToResults",
     [](screenstest::Game& g) {
       toResults(g);
       g.press("gameEndScreen/toShopButton", "shop");
     },
     "shop", "complete"},
    {"ShopDialogClosesFirst",
     [](screenstest::Game& g) {
       toResults(g);
       g.press("gameEndScreen/toShopButton", "shop");
       g.shop().shopItemClicked(7);
       g.ticks(1);
     },
     "shop dialog", "shop"},
    {"MissionsFromTheMenuGoBackThere", [](screenstest::Game& g) { g.press("missionsBut", "missions"); }, "missions",
     "menu"},
    {"MissionsFromTheResultsGoBackThere",
     [](screenstest::Game& g) {
       toResults(g);
       g.press("gameEndScreen/missionsButton/missionsBut", "missions");
     },
     "missions", "complete"},
    {"TheRunPauses", toGame, "theGame running", "theGame panel:paused paused"},
    {"ThePausedPageResumes",
     [](screenstest::Game& g) {
       toGame(g);
       g.run().pauseGame();
       restPanel(g);
     },
     "theGame panel:paused paused", "theGame running"},
    {"HelpCloses",
     [](screenstest::Game& g) {
       toGame(g);
       g.run().inGameHelp();
       restPanel(g);
     },
     "theGame panel:help running", "theGame running"},
    {"MissionsPageGoesBackToThePausedPage",
     [](screenstest::Game& g) {
       toGame(g);
       g.run().pauseGame();
       restPanel(g);
       ASSERT_TRUE(g.click("inGamePanel/panelContent/missionsBut"));
       g.ticks(1);
     },
     "theGame panel:missions paused", "theGame panel:paused paused"},
    // Pressed while the paused page is still opening: it waits, then resumes.
    {"AnOpeningPanelRestsFirst",
     [](screenstest::Game& g) {
       toGame(g);
       g.run().pauseGame();
       g.ticks(2);
     },
     "theGame panel:paused paused", "theGame running"},
};

// The parameters are an index into kCases and the way the press arrives. Only the pad runs attach
// a joystick, so joystick_ stays null in the others.
class Back : public ::testing::TestWithParam<std::tuple<int, Way>> {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    // The joystick is closed before its virtual device is detached, and SDL_Quit comes last
    // because the calls before it still need SDL running.
    if (joystick_) {
      SDL_JoystickClose(joystick_);
      SDL_JoystickDetachVirtual(index_);
    }
    pads_.closeAll();
    SDL_Quit();
  }
  // The pad's events into the game, as the desktop host passes them on.
  void pump(screenstest::Game& g) {
    SDL_PumpEvents();
    SDL_Event ev;
    // Events are stamped with the tick after the current one, so the next call to ticks takes
    // them.
    while (SDL_PollEvent(&ev))
      pads_.handle(ev, [&](Kind k, uint32_t code) { g.app().deliverInput({g.app().tickNumber() + 1, k, code, 0, 0}); });
  }
  void press(screenstest::Game& g, Way way) {
    switch (way) {
      case Way::Key: g.back(); break;
      case Way::PageEscape: {
        const rt::keys::KeyInfo* k = rt::keys::byBrowserCode("Escape");
        ASSERT_TRUE(k);
        g.key(k->code);
        break;
      }
      case Way::Pad:
        SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_B, 1);
        pump(g);
        // The tick between press and release lets the game see the button held; the release is
        // stamped for the following tick.
        g.ticks(1);
        SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_B, 0);
        pump(g);
        break;
    }
  }
  host::Gamepads pads_;
  SDL_Joystick* joystick_ = nullptr;
  int index_ = -1;
};

TEST_P(Back, ClosesWhatIsOnTopFirst) {
  const auto [index, way] = GetParam();
  const Case& c = kCases[index];
  screenstest::Game g;
  if (way == Way::Pad) {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index_);
    ASSERT_TRUE(joystick_);
    // Lets the pad handler receive the device's arrival events before the case is set up, so the
    // later button press comes from a pad it has been told about.
    pump(g);
    g.ticks(1);
  }
  c.setUp(g);
  // Stops here if the setup went astray, since the state after the press would then prove nothing.
  ASSERT_EQ(shown(g), c.before) << c.name;
  press(g, way);
  g.ticks(1);
  g.settle();
  // One wait is not enough. When Back is pressed while the panel is opening, this wait can end on
  // the opened page, before the held press has acted. The 12 further ticks give the closing time
  // to begin, and the second wait sees it through.
  restPanel(g);
  g.ticks(12);
  restPanel(g);
  EXPECT_EQ(shown(g), c.after) << c.name;
}

// Pairs each row with all three ways. The range follows the array's size, so a new row is picked
// up without a change here.
INSTANTIATE_TEST_SUITE_P(EveryTop, Back,
                         ::testing::Combine(::testing::Range(0, int(std::size(kCases))),
                                            ::testing::Values(Way::Key, Way::Pad, Way::PageEscape)));

// The menu's Back leaves the game; from the menu's missions screen nothing of a run is saved or shown.
TEST(BackFromMissions, TheMenusMissionsLeaveNoResultsAndNoSave) {
  screenstest::Game g;
  const auto before = std::filesystem::last_write_time(g.storePath());
  const auto storeBefore = g.storeFile();
  // Leaves the missions screen once by its own button and once by the Back key, both of which must
  // behave alike.
  for (bool button : {true, false}) {
    g.press("missionsBut", "missions");
    if (button) ASSERT_TRUE(g.click("missionsScreenHolder/back"));
    else g.back();
    bool sawResults = false;
    g.tickUntil([&] {
      // Looks on every tick, because a results screen that flashed past on the way to the menu
      // would be missed by a check at the end.
      sawResults = sawResults || g.screen() == "complete";
      return g.screen() == "menu" && !g.controller().transition()->isPlaying();
    });
    EXPECT_FALSE(sawResults) << (button ? "back button" : "Back key");
    EXPECT_EQ(g.screen(), "menu");
  }
  // The write time also catches a save that rewrote the file with identical contents, which the
  // comparison of contents would miss.
  EXPECT_EQ(std::filesystem::last_write_time(g.storePath()), before);
  EXPECT_EQ(g.storeFile(), storeBefore);
}

}  // namespace
