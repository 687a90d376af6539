#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "game/Controller.h"
#include "general/Transitioner.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "run/DrubbleMain.h"
#include "support/GameHarness.h"

namespace screenstest {

// How a clip is drawn: every text at full opacity (through its parents) and every other part at
// `artAlpha`; "" when so, else the first part that is not.
inline std::string fadedArtFullTexts(const rt::DisplayObjectContainer& clip, double artAlpha) {
  std::string wrong;
  std::function<void(const rt::DisplayObject&, double)> walk = [&](const rt::DisplayObject& o, double above) {
    if (!wrong.empty() || !o.visible()) return;
    const double a = above * o.alpha();
    if (dynamic_cast<const rt::TextField*>(&o)) {
      if (std::fabs(a - 1.0) > 1e-9) wrong = "text " + o.name() + " at " + std::to_string(a);
      return;
    }
    auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o);
    if (c && !c->children().empty()) {
      for (auto& ch : c->children()) walk(*ch, a);
      return;
    }
    if (std::fabs(a - artAlpha) > 1e-9) wrong = "part " + o.name() + " at " + std::to_string(a);
  };
  for (auto& ch : clip.children()) walk(*ch, clip.alpha());
  return wrong;
}

// The whole game on the headless host, waiting at the menu.
struct Game : testgame::GameHarness {
  explicit Game(host::Options o = {}, std::string dir = {}) : GameHarness(std::move(o), std::move(dir)) {
    EXPECT_TRUE(started()) << startError();
    EXPECT_TRUE(tickUntilScreen("menu"));
    settle();
  }
  // Until the transition has come to rest again.
  void settle() {
    tickUntil([&] { return transitionResting(); });
  }
  // Through the transition, as the game's own flows do.
  void goTo(const std::string& label) {
    controller().transition()->goTo(label);
    ASSERT_TRUE(tickUntilScreen(label)) << label << ", still on " << screen();
    settle();
  }
  // Presses what lies at the path with the pointer and waits for the screen it leads to.
  void press(const std::string& path, const std::string& leadsTo) {
    ASSERT_TRUE(click(path)) << path << " is not on the stage";
    ASSERT_TRUE(tickUntilScreen(leadsTo)) << path << " led to " << screen();
    settle();
  }
  // A run that reached these figures ends as runs do: banked, then the transition to the results.
  void finishRun(double metres, int coins) {
    if (screen() != "theGame") goTo("theGame");
    DrubbleMain& run = GameHarness::run();
    run.distance = metres;
    run.coins = coins;
    run.endRun();
    ASSERT_TRUE(tickUntilScreen("complete"));
    settle();
  }
  std::string text(const std::string& path) const {
    auto t = std::dynamic_pointer_cast<rt::TextField>(find(path));
    return t ? t->text() : "<no text field at " + path + ">";
  }
  template <class T = rt::MovieClip>
  std::shared_ptr<T> get(const std::string& path) const {
    return std::dynamic_pointer_cast<T>(find(path));
  }
  // The view as the player sees it now.
  uint32_t pixelOnScreen(int x, int y) {
    rt::BitmapData view(620, 410, false, 0xFF000000);
    stage().render(view);
    return view.getPixel32(x, y);
  }
};

}  // namespace screenstest
