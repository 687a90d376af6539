#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "buttons/FocusRing.h"
#include "game/Controller.h"
#include "game/Main.h"
#include "general/Transitioner.h"
#include "hosts/sdl/VirtualPad.h"
#include "panels/GamePanel.h"
#include "progress/PlibShop.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "screens/ScreensFixture.h"

namespace {

using namespace padtest;

// The whole game played with SDL's virtual pad alone: no pointer, no keyboard.
class PadTour : public VirtualPad, public ::testing::WithParamInterface<int> {
 protected:
  // For a look at the highlight: DRUBBLE_SHOTS=DIR keeps the view at each step of the tour.
  void shot(const std::string& name) {
    if (const char* dir = std::getenv("DRUBBLE_SHOTS")) {
      g->app().renderView();
      g->app().view().savePng(std::string(dir) + "/tour-" + name + "@" + std::to_string(GetParam()) + "x.png");
    }
  }
  void tap(SDL_GameControllerButton b) {
    button(b, true);
    g->ticks(1);
    button(b, false);
    g->ticks(1);
  }
  std::string focusedName() {
    auto f = g->parts().focusRing->focused();
    return f ? f->name() : "";
  }
  // Steers the highlight with the d-pad towards the button of that name (the way to it as a
  // player would take it: the larger of the two distances first), then presses A.
  void pressWithPad(const std::string& name) {
    if (!g->parts().focusRing->showing()) tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(g->parts().focusRing->showing()) << "no highlight on " << g->screen();
    for (int step = 0; step < 24 && focusedName() != name; ++step) {
      std::shared_ptr<rt::DisplayObject> target;
      for (auto& c : g->parts().focusRing->candidates())
        if (c->name() == name) target = c;
      ASSERT_TRUE(target) << name << " cannot take the highlight on " << g->screen();
      const rt::Rect a = g->parts().focusRing->focused()->getBounds(nullptr), b = target->getBounds(nullptr);
      const double dx = (b.x + b.width / 2) - (a.x + a.width / 2), dy = (b.y + b.height / 2) - (a.y + a.height / 2);
      if (std::fabs(dx) > std::fabs(dy)) tap(dx > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
      else tap(dy > 0 ? SDL_CONTROLLER_BUTTON_DPAD_DOWN : SDL_CONTROLLER_BUTTON_DPAD_UP);
    }
    ASSERT_EQ(focusedName(), name) << "the d-pad did not reach it on " << g->screen();
    tap(SDL_CONTROLLER_BUTTON_A);
  }
  void waitScreen(const std::string& label) {
    ASSERT_TRUE(g->tickUntilScreen(label)) << "still on " << g->screen();
    g->settle();
    g->ticks(2);
  }

  std::unique_ptr<screenstest::Game> g;
};

TEST_P(PadTour, MenuMissionsARunResultsTheShopAPurchaseAndPlayAgain) {
  host::Options o;
  o.density = GetParam();
  g = std::make_unique<screenstest::Game>(o);
  onSend = [&](Kind k, uint32_t code) { g->app().deliverInput({g->app().tickNumber() + 1, k, code, 0, 0}); };
  plug();
  g->ticks(2);

  // The highlight comes with the first move of the d-pad, on the menu's main button.
  EXPECT_FALSE(g->parts().focusRing->showing());
  tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_TRUE(g->parts().focusRing->showing());
  EXPECT_EQ(focusedName(), "playButton");
  ASSERT_TRUE(g->parts().focusRing->frame()->visible());
  shot("menu");

  // The missions and back with B.
  pressWithPad("missionsBut");
  waitScreen("missions");
  shot("missions");
  tap(SDL_CONTROLLER_BUTTON_B);
  waitScreen("menu");

  // A presses the highlighted Play.
  pressWithPad("playButton");
  waitScreen("theGame");
  EXPECT_FALSE(g->parts().focusRing->showing()) << "no highlight over a running run";
  // Start pauses; the paused page takes the highlight; B resumes.
  tap(SDL_CONTROLLER_BUTTON_START);
  g->ticks(12);
  ASSERT_TRUE(g->run().gamePaused);
  EXPECT_TRUE(g->parts().focusRing->showing());
  shot("paused");
  tap(SDL_CONTROLLER_BUTTON_B);
  g->ticks(12);
  EXPECT_FALSE(g->run().gamePaused);

  // The run ends; the results screen.
  auto* run = &g->run();
  ASSERT_TRUE(run && run->thePlib);
  g->shop().totalCoins = 1000;
  run->thePlib->killed = true;
  waitScreen("complete");
  shot("results");

  // The shop, a boost the balance pays for, bought with A on the dialog's buy button.
  pressWithPad("toShopButton");
  waitScreen("shop");
  // The shop's highlight starts on its first tile the balance can pay for.
  EXPECT_EQ(focusedName(), "_6") << "the add-ons (3300 and up) are over the balance; the first boost is 220";
  const int boost = 6;  // 220 coins
  ASSERT_FALSE(g->shop().getOwned(boost));
  shot("shop");
  pressWithPad("_" + std::to_string(boost));
  g->ticks(2);
  auto dialog = g->get("shopscreencontainer/popup");
  ASSERT_TRUE(dialog && dialog->visible());
  shot("dialog");
  // The dialog holds the highlight alone.
  for (auto& c : g->parts().focusRing->candidates()) EXPECT_TRUE(dialog->contains(c.get())) << c->name();
  pressWithPad("buyitem");
  shot("bought");
  g->ticks(2);
  EXPECT_TRUE(g->shop().boostWaiting(PlibShop::HEADSTART750));
  EXPECT_EQ(g->shop().totalCoins, 1000 - PlibShop::getPrice(boost));

  // B leaves the shop, then Play again.
  if (dialog->visible()) tap(SDL_CONTROLLER_BUTTON_B);
  tap(SDL_CONTROLLER_BUTTON_B);
  waitScreen("complete");
  pressWithPad("playAgain");
  waitScreen("theGame");
}

INSTANTIATE_TEST_SUITE_P(BothDensities, PadTour, ::testing::Values(1, 2));

// Keys alike: Tab goes round every button in reading order, Enter presses, Space stays Play, and
// the pointer takes the highlight away.
TEST(FocusKeys, TabGoesRoundEnterPressesSpaceStaysPlayAndThePointerHidesIt) {
  screenstest::Game g;
  const auto order = g.parts().focusRing->candidates();
  ASSERT_GE(order.size(), 3u);
  g.key(rt::KeyCode::TAB);
  g.ticks(1);
  ASSERT_TRUE(g.parts().focusRing->showing());
  // The first key shows the highlight on Play without moving it.
  const size_t first = size_t(std::find(order.begin(), order.end(), g.parts().focusRing->focused()) - order.begin());
  ASSERT_LT(first, order.size());
  EXPECT_EQ(order[first]->name(), "playButton");
  for (size_t i = 1; i <= order.size(); ++i) {
    g.key(rt::KeyCode::TAB);
    g.ticks(1);
    EXPECT_EQ(g.parts().focusRing->focused(), order[(first + i) % order.size()]) << i;
  }
  // Rows top to bottom, each left to right.
  for (size_t i = 1; i < order.size(); ++i) {
    const rt::Rect a = order[i - 1]->getBounds(nullptr), b = order[i]->getBounds(nullptr);
    EXPECT_TRUE(a.y + a.height / 2 <= b.y + b.height / 2 || a.x < b.x) << order[i - 1]->name() << " before " << order[i]->name();
  }
  // Space on the menu is Play, wherever the highlight is.
  while (g.parts().focusRing->focused()->name() != "missionsBut") {
    g.key(rt::KeyCode::TAB);
    g.ticks(1);
  }
  g.stage().pointerMove(3, 3);
  EXPECT_FALSE(g.parts().focusRing->showing());
  g.key(rt::KeyCode::DOWN);
  g.ticks(1);
  EXPECT_TRUE(g.parts().focusRing->showing());
  g.key(rt::KeyCode::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.settle();
  // In the run the arrows are the run's: no highlight.
  g.key(rt::KeyCode::LEFT);
  g.ticks(1);
  EXPECT_FALSE(g.parts().focusRing->showing());
  // The highlight, still in use, waits on the paused page's resume button; Enter presses it.
  g.run().pauseGame();
  g.ticks(12);
  auto f = g.parts().focusRing->focused();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name(), "resumeButton");
  g.key(rt::KeyCode::ENTER);
  g.ticks(20);
  EXPECT_FALSE(g.run().gamePaused);
  EXPECT_FALSE(g.run().panelOpen);
}

}  // namespace
