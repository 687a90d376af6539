// Every button a player can press is large enough for a thumb on a landscape phone: at 844 x 390
// CSS pixels the 620 x 410 view is fitted at 390 / 410 CSS pixels a unit, and a 44 x 44 CSS pixel
// square around each button's centre must land on that button everywhere.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "game/Main.h"
#include "panels/GamePanel.h"
#include "platform/display/Stage.h"
#include "platform/library/ClipDef.h"
#include "progress/PlibShop.h"
#include "screens/RootClip.h"
#include "support/TestPaths.h"

namespace {

constexpr double CSS_PER_UNIT = 390.0 / 410.0;
constexpr double SQUARE = 44.0 / CSS_PER_UNIT;  // about 46.3 view units

struct Button {
  std::string name;
  rt::MovieClip* clip;
};

std::string nameOf(const rt::DisplayObject& o) {
  if (!o.name().empty()) return o.name();
  auto* mc = dynamic_cast<const rt::MovieClip*>(&o);
  return mc && mc->definition() ? mc->definition()->name : "?";
}

bool shown(const rt::DisplayObject* o) {
  for (; o; o = o->parent())
    if (!o->visible() || o->alpha() <= 0) return false;
  return true;
}

// The buttons on the stage now: clips that take the pointer as buttons, seen by the player.
void collect(const rt::DisplayObjectContainer& c, const std::string& path, std::vector<Button>& out) {
  for (auto& ch : c.children()) {
    if (!ch->visible()) continue;
    const std::string p = path.empty() ? nameOf(*ch) : path + "/" + nameOf(*ch);
    auto* mc = dynamic_cast<rt::MovieClip*>(ch.get());
    if (mc && mc->buttonMode() && mc->mouseEnabled() && shown(mc)) {
      out.push_back({p, mc});
      continue;
    }
    if (auto* cc = dynamic_cast<const rt::DisplayObjectContainer*>(ch.get()); cc && cc->mouseChildren())
      collect(*cc, p, out);
  }
}

// The centre of the button's look: its first drawing, the plate or pill the player sees as the
// button (the hit box may grow past it; labels and read-outs beside it do not count).
rt::Point drawnCentre(const rt::MovieClip& b) {
  rt::Rect r = b.getBounds(nullptr);
  for (auto& ch : b.children()) {
    if (ch->name() == "hitbox" || !ch->visible()) continue;
    const rt::Rect c = ch->getBounds(nullptr);
    if (c.width <= 0 || c.height <= 0) continue;
    r = c;
    break;
  }
  return {r.x + r.width / 2, r.y + r.height / 2};
}

bool hits(const rt::Stage& stage, const rt::MovieClip* b, double x, double y) {
  for (const rt::DisplayObject* t = stage.hitTarget(x, y); t; t = t->parent())
    if (t == b) return true;
  return false;
}

// How far the hit area reaches from the centre along each axis, in CSS pixels at 844 x 390.
std::string measured(const rt::Stage& stage, const rt::MovieClip* b, rt::Point c) {
  auto reach = [&](double dx, double dy) {
    double d = 0;
    while (d < 200 && hits(stage, b, c.x + dx * (d + 0.25), c.y + dy * (d + 0.25))) d += 0.25;
    return d;
  };
  const double w = (reach(-1, 0) + reach(1, 0)) * CSS_PER_UNIT, h = (reach(0, -1) + reach(0, 1)) * CSS_PER_UNIT;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f x %.1f CSS px", w, h);
  return text;
}

// Points of the square (a grid of about a unit, its edges included) that miss the button.
std::vector<rt::Point> misses(const rt::Stage& stage, const rt::MovieClip* b, rt::Point c) {
  std::vector<rt::Point> out;
  constexpr int STEPS = 48;
  for (int i = 0; i <= STEPS; ++i)
    for (int j = 0; j <= STEPS; ++j) {
      // Just inside the square's edges, so a neighbour's edge exactly on it does not count.
      const double x = c.x - SQUARE / 2 + 0.01 + (SQUARE - 0.02) * i / STEPS;
      const double y = c.y - SQUARE / 2 + 0.01 + (SQUARE - 0.02) * j / STEPS;
      if (!hits(stage, b, x, y)) out.push_back({x, y});
    }
  return out;
}

struct Place {
  const char* name;
  std::vector<std::string> expected;  // buttons that must be among those found
  std::function<void(screenstest::Game&)> reach;
  std::vector<std::string> covered = {};  // buttons under a pop-up that takes the whole view
  const char* settings = "";                // the player's settings file, when not empty
};

void openPanelWith(screenstest::Game& g, const std::string& button, const std::string& label) {
  ASSERT_TRUE(g.click(button)) << button;
  ASSERT_TRUE(g.tickUntil([&] {
    auto p = g.run().inGamePanel.lock();
    return p && p->currentFrame() == GamePanel::OPEN_REST_FRAME && p->panelContent() &&
           p->panelContent()->currentLabel() == label;
  })) << label;
}

void startRun(screenstest::Game& g) {
  g.press("playButton", "theGame");
  g.ticks(5);
}

// The game screen's own buttons lie under an open panel's board.
const std::vector<std::string> kUnderThePanel = {"helpButton", "pauseButton", "switchControlsButton"};

// The rating prompt covers the results screen.
const std::vector<std::string> kUnderTheRating = {"gameEndScreen/", "menuButton", "soundButton", "musicButton"};

const Place kPlaces[] = {
    {"menu", {"playButton", "missionsBut", "soundButton", "musicButton"}, [](screenstest::Game&) {}},
    {"menu with its links", {"playButton", "missionsBut", "moreGamesButton", "siteLinkButton"},
     [](screenstest::Game&) {}, {},
     R"({"storeWebBaseUrl": "https://store.example", "siteUrl": "https://site.example", "portalBaseUrl": "https://portal.example"})"},
    {"game screen", {"pauseButton", "helpButton", "switchControlsButton", "soundButton", "musicButton"}, startRun},
    {"paused page",
     {"inGamePanel/panelContent/resumeButton", "inGamePanel/panelContent/missionsBut", "inGamePanel/panelContent/menuButton"},
     [](screenstest::Game& g) {
       startRun(g);
       openPanelWith(g, "pauseButton", "paused");
     },
     kUnderThePanel},
    {"missions over the paused page", {"inGamePanel/panelContent/back"},
     [](screenstest::Game& g) {
       startRun(g);
       openPanelWith(g, "pauseButton", "paused");
       ASSERT_TRUE(g.click("inGamePanel/panelContent/missionsBut"));
       ASSERT_TRUE(g.tickUntil([&] {
         auto p = g.run().inGamePanel.lock();
         return p && p->currentFrame() == GamePanel::OPEN_REST_FRAME && p->panelContent()->currentLabel() == "missions";
       }));
     },
     kUnderThePanel},
    {"help panel", {"inGamePanel/panelContent/closeButton", "inGamePanel/panelContent/gotItButton"},
     [](screenstest::Game& g) {
       startRun(g);
       openPanelWith(g, "helpButton", "help");
     },
     kUnderThePanel},
    {"results screen", {"gameEndScreen/playAgain", "gameEndScreen/toShopButton"},
     [](screenstest::Game& g) { g.finishRun(1234, 56); }},
    {"shop", {"shopscreencontainer/_1", "shopscreencontainer/_20", "shopscreencontainer/back"},
     [](screenstest::Game& g) {
       g.shop().totalCoins = 1000000;
       g.finishRun(10, 1);
       g.press("gameEndScreen/toShopButton", "shop");
     }},
    {"shop item pop-up", {"shopscreencontainer/popup/closepop", "shopscreencontainer/popup/buyitem"},
     [](screenstest::Game& g) {
       g.shop().totalCoins = 1000000;
       g.finishRun(10, 1);
       g.press("gameEndScreen/toShopButton", "shop");
       ASSERT_TRUE(g.click("shopscreencontainer/_5"));
       g.ticks(15);
     },
     {"shopscreencontainer/_", "shopscreencontainer/back", "soundButton", "musicButton"}},
    {"missions screen", {"missionsScreenHolder/back"}, [](screenstest::Game& g) { g.goTo("missions"); }},
    {"rating prompt", {"ratingPop/closerate", "ratingPop/rate14", "ratingPop/rate5"},
     [](screenstest::Game& g) {
       g.finishRun(10, 1);
       g.parts().rootClip->showRatingPage(2);
       g.ticks(1);
     },
     kUnderTheRating},
    {"rating feedback", {"ratingPop/closerate"},
     [](screenstest::Game& g) {
       g.finishRun(10, 1);
       g.parts().rootClip->showRatingPage(3);
       g.ticks(1);
     },
     kUnderTheRating},
};

class ThumbTargets : public ::testing::TestWithParam<Place> {};

TEST_P(ThumbTargets, EveryButtonTakesTheWholeSquareAroundItsCentre) {
  const Place& place = GetParam();
  testpaths::TempDir dir;
  host::Options o;
  if (*place.settings) {
    o.settingsFile = (dir.path() / "settings.json").string();
    std::ofstream(o.settingsFile) << place.settings;
  }
  screenstest::Game g(o);
  place.reach(g);
  if (HasFatalFailure()) return;
  std::vector<Button> buttons;
  ASSERT_TRUE(g.controller().root);
  collect(*g.controller().root, "", buttons);
  // What a pop-up covers is out of reach: the pop-up's own buttons are measured.
  std::erase_if(buttons, [&](const Button& b) {
    return std::any_of(place.covered.begin(), place.covered.end(),
                       [&](const std::string& c) { return b.name.rfind(c, 0) == 0; });
  });
  ASSERT_FALSE(buttons.empty());
  for (const std::string& want : place.expected) {
    const bool found =
        std::any_of(buttons.begin(), buttons.end(), [&](const Button& b) { return b.name == want; });
    EXPECT_TRUE(found) << place.name << ": no button " << want;
  }
  for (const Button& b : buttons) {
    const rt::Point c = drawnCentre(*b.clip);
    const auto missed = misses(g.stage(), b.clip, c);
    std::cout << "[hit area] " << place.name << ": " << b.name << " at (" << std::lround(c.x) << ", "
              << std::lround(c.y) << "): " << measured(g.stage(), b.clip, c) << "\n";
    if (missed.empty()) continue;
    const rt::DisplayObject* other = g.stage().hitTarget(missed[0].x, missed[0].y);
    ADD_FAILURE() << place.name << ": " << b.name << " centred at (" << c.x << ", " << c.y << ") misses "
                  << missed.size() << " of 2401 points of its square, e.g. (" << missed[0].x << ", " << missed[0].y
                  << ") which takes " << (other ? nameOf(*other) : std::string("nothing"));
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ThumbTargets, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<Place>& i) {
                           std::string n;
                           for (const char* p = i.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                           return n;
                         });

}  // namespace
