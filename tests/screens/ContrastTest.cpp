/*
 * Opens one scene of the game at a time, finds the texts drawn in it and checks that they contrast
 * with what is behind them and are large enough. A scene's set-up leaves a new Game on the wanted
 * screen; measure then renders the view with the texts shown and with them hidden, takes the
 * changed pixels as ink and gives the test one Figure per text. No tick may come between those
 * renders, or movement in the scene would count as ink.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/Main.h"
#include "panels/GamePanel.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "screens/RootClip.h"
#include "screens/ScreensFixture.h"
#include "support/Contrast.h"

// Every text the player can see, on every screen, at both densities: its glyphs' colour (with
// the opacity it is drawn at) against the worst pixel behind its ink, and its size.
namespace {

using screenstest::Game;

using contrast::ratio;
// Mixes channel by channel and rounds: 255 over 0 at alpha 0.5 is 127.5 and becomes 128. The top
// byte of both inputs is ignored and the result is opaque, so opacity has to come in through
// alpha.
uint32_t blend(uint32_t top, uint32_t under, double alpha) {
  uint32_t out = 0xFF000000;
  for (int s : {16, 8, 0}) {
    const double v = alpha * double((top >> s) & 255) + (1 - alpha) * double((under >> s) & 255);
    out |= uint32_t(std::lround(v)) << s;
  }
  return out;
}

struct Shown {
  std::shared_ptr<rt::TextField> field;
  double alpha;  // as drawn: the colour's and every ancestor's
};

// Walks parents before children and children back to front, so out ends up in drawing order, which
// measure needs to tell a label from the copy under it. A hidden or fully transparent object ends
// the walk for all it holds. Opacities multiply on the way down: a parent at 0.5 and a colour
// whose top byte is 128 give 0.5 * 128 / 255, about 0.25.
void collectTexts(const std::shared_ptr<rt::DisplayObject>& o, double alpha, std::vector<Shown>& out) {
  if (!o->visible() || o->alpha() <= 0) return;
  alpha *= o->alpha();
  if (auto t = std::dynamic_pointer_cast<rt::TextField>(o)) {
    // all_of is true for an empty string, so empty fields are left out along with those of spaces
    // and line breaks.
    const bool blank = std::all_of(t->text().begin(), t->text().end(), [](char c) { return c == ' ' || c == '\n'; });
    if (!blank) out.push_back({t, alpha * double(t->format().color >> 24) / 255.0});
    return;
  }
  if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(o))
    for (auto& ch : c->children()) collectTexts(ch, alpha, out);
}

// One text's result: worst is its lowest contrast ratio and needed the ratio it must reach. The
// field at holds pixel positions for the failure message.
struct Figure {
  std::string where, text;
  double worst, size, needed;
  bool bold;
  std::string at;
};

// Joins the names from the outermost parent down to the object. The topmost object has no parent
// and is left out: a stage holding a, which holds b, gives "a/b" for b.
std::string pathOf(const rt::DisplayObject& o) {
  std::string p;
  for (const rt::DisplayObject* q = &o; q && q->parent(); q = q->parent()) p = q->name() + (p.empty() ? "" : "/" + p);
  return p;
}

// Measures every text on the view as it is now.
// Under a dialog (the rating prompt, the shop's item dialog, the in-game panel) only the dialog's own texts are meant
// to be read; what lies under its dimming is measured on the screen without it.
std::vector<Figure> measure(Game& g, const std::string& scene) {
  std::vector<Shown> texts;
  collectTexts(std::static_pointer_cast<rt::DisplayObject>(g.stage().shared_from_this()), 1, texts);
  std::shared_ptr<rt::DisplayObject> dialog;
  if (g.parts().rootClip->top() == RootClip::Top::RatingPrompt) dialog = g.find("ratingPop");
  if (g.parts().rootClip->top() == RootClip::Top::ShopDialog) dialog = g.find("shopscreencontainer/popup");
  if (g.run().panelOpen && g.screen() == "theGame") dialog = g.find("inGamePanel");
  // With no dialog open the pointer is null, the cast gives null too, and the texts of the whole
  // view stay in the list.
  if (auto* box = dynamic_cast<rt::DisplayObjectContainer*>(dialog.get()))
    std::erase_if(texts, [&](const Shown& t) { return !box->contains(t.field.get()); });
  // A copy of a label drawn just under it (its rim or drop) belongs to the label's look: it stays
  // behind the label as part of what the label is read against.
  std::erase_if(texts, [&](const Shown& t) {
    const rt::Rect a = t.field->getBounds(nullptr);
    bool below = false;
    for (const Shown& u : texts) {
      if (u.field == t.field) {
        below = true;
        continue;
      }
      // The test of below must come first: erase_if moves kept entries forward as it goes, so an
      // entry before this one may already have an empty field.
      if (!below || u.field->text() != t.field->text()) continue;
      const rt::Rect b = u.field->getBounds(nullptr);
      // Both offsets must be within 3 units: a copy 2 right and 1 down is dropped from the list,
      // one 4 units away is measured as a text of its own.
      if (std::fabs(a.x - b.x) <= 3 && std::fabs(a.y - b.y) <= 3) return true;
    }
    return false;
  });
  g.app().renderView();
  const rt::BitmapData with = g.app().view();
  // Only the listed texts are hidden. Dropped copies stay in both pictures, so they count as
  // background and not as ink.
  for (auto& t : texts) t.field->setVisible(false);
  g.app().renderView();
  const rt::BitmapData without = g.app().view();
  for (auto& t : texts) t.field->setVisible(true);
  // Brings the texts back into the view, which the test may save as a picture afterwards.
  g.app().renderView();

  const int d = rt::Stage::density();
  std::vector<Figure> out;
  for (const Shown& t : texts) {
    const rt::Rect b = t.field->getBounds(nullptr);
    // Bounds are in view units and the pictures in pixels, so edges are scaled, rounded outwards
    // and cut to the picture. At density 2, a text from 10.3 to 50.2 covers columns 20 up to, not
    // including, 101.
    const int x0 = std::max(0, int(std::floor(b.x * d))), y0 = std::max(0, int(std::floor(b.y * d)));
    const int x1 = std::min(with.pixelWidth(), int(std::ceil(b.right() * d)));
    const int y1 = std::min(with.pixelHeight(), int(std::ceil(b.bottom() * d)));
    if (x1 <= x0 || y1 <= y0) continue;  // outside the view
    // The ink: where the text changed the picture.
    int ix0 = x1, iy0 = y1, ix1 = x0, iy1 = y0;
    // The ink box starts inside out, with its left edge at x1 and its right at x0, so it stays
    // empty if no pixel differs.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (with.rawPixel(x, y) != without.rawPixel(x, y)) {
          ix0 = std::min(ix0, x), iy0 = std::min(iy0, y), ix1 = std::max(ix1, x + 1), iy1 = std::max(iy1, y + 1);
        }
    if (ix1 <= ix0) continue;  // covered by what lies above it
    const uint32_t colour = t.field->format().color | 0xFF000000;
    double worst = 1e9;
    int wx = 0, wy = 0;
    {
      for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
          // The whole ink box is searched, gaps between letters included, so one bad pixel between
          // two strokes also sets the worst ratio.
          const uint32_t under = without.rawPixel(x, y) | 0xFF000000;
          const double c = ratio(blend(colour, under, t.alpha), under);
          if (c < worst) {
            worst = c;
            wx = x, wy = y;
          }
        }
    }
    const rt::Matrix m = t.field->concatenatedMatrix();
    // The root of c and d squared is the vertical scale, which turning the text does not change.
    // With c = 0 and d = 0.5 a size of 30 counts as 15.
    const double size = t.field->format().size * std::sqrt(m.c * m.c + m.d * m.d);
    const bool bold = t.field->format().bold;
    // Large text may have less contrast: size 20 needs 3.0 when bold but 4.5 when plain.
    const bool large = size >= 24 || (bold && size >= 19);
    char at[96];
    std::snprintf(at, sizeof at, " (worst at %d,%d of ink %d,%d-%d,%d)", wx, wy, ix0, iy0, ix1, iy1);
    out.push_back({scene + " " + pathOf(*t.field), t.field->text(), worst, size, large ? 3.0 : 4.5, bold, at});
  }
  return out;
}

struct Scene {
  const char* name;
  std::function<void(Game&)> setUp;
};

// The coins, the owned items and the equipped one are set before the shop is opened through the
// results screen.
void inShop(Game& g, int balance) {
  g.shop().totalCoins = balance;
  g.shop().ownedAddOns[0] = true;
  g.shop().equippedAddOn = PlibShop::JAW;
  g.shop().ownedPlib[1] = true;
  g.goTo("complete");
  g.press("gameEndScreen/toShopButton", "shop");
}

// Pauses a run and turns its panel to a page. For "paused" the panel stays on the page that
// pausing opened.
void openPanel(Game& g, const char* page) {
  g.goTo("theGame");
  g.run().pauseGame();
  g.ticks(12);
  if (std::string(page) != "paused")
    if (auto c = g.get("inGamePanel/panelContent")) c->gotoAndStop(page);
  g.ticks(1);
}

// The test picks a scene by its index here, and the range at the end follows the table's size, so
// a new entry is tested without further changes.
const Scene kScenes[] = {
    {"menu", [](Game&) {}},
    {"missions", [](Game& g) {
       for (int n : {1, 4, 9, 16, 25, 36, 49}) g.stats().awardMission(n);
       g.press("missionsBut", "missions");
     }},
    {"results", [](Game& g) {
       g.stats().awardMission(3);
       g.finishRun(1234, 56);
     }},
    {"dailyResults", [](Game& g) {
       g.press("todaysSeaButton", "theGame");
       g.finishRun(1234, 56);
     }},
    {"shop", [](Game& g) { inShop(g, 4000); }},
    {"shopDialog", [](Game& g) {
       inShop(g, 4000);
       g.shop().shopItemClicked(12);
       g.ticks(1);
     }},
    {"paused", [](Game& g) { openPanel(g, "paused"); }},
    {"help", [](Game& g) { openPanel(g, "help"); }},
    {"panelMissions", [](Game& g) {
       for (int n : {2, 3, 5}) g.stats().awardMission(n);
       openPanel(g, "missions");
     }},
    {"rating", [](Game& g) {
       g.finishRun(10, 0);
       g.parts().rootClip->showRatingPage(2);
       g.ticks(1);
     }},
    {"feedback", [](Game& g) {
       g.finishRun(10, 0);
       g.parts().rootClip->showRatingPage(3);
       g.ticks(1);
     }},
    {"run", [](Game& g) {
       g.goTo("theGame");
       g.ticks(40);
     }},
    {"missionPop", [](Game& g) {
       g.goTo("theGame");
       g.missionPops().newMissionPop(20);  // the longest line
       g.ticks(20);
       auto pop = g.get("missionPop");
       // Without this check the scene could pass on the run's other texts alone.
       ASSERT_TRUE(pop && pop->currentFrame() > 1) << "the pop-up is not showing";
     }},
};

class Contrast : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(Contrast, EveryTextMeetsItsTarget) {
  const auto [sceneIndex, density] = GetParam();
  const Scene& s = kScenes[sceneIndex];
  host::Options o;
  o.density = density;
  Game g(o);
  s.setUp(g);
  const auto figures = measure(g, std::string(s.name) + "@" + std::to_string(density) + "x");
  // For a look at what was measured: DRUBBLE_SHOTS=DIR keeps each scene's picture.
  if (const char* dir = std::getenv("DRUBBLE_SHOTS"))
    g.app().view().savePng(std::string(dir) + "/" + s.name + "@" + std::to_string(density) + "x.png");
  // The loop below would pass on an empty list, so a scene without texts has to fail here.
  ASSERT_FALSE(figures.empty()) << s.name << " shows no text";
  for (const Figure& f : figures) {
    std::printf("contrast %-60s %6.2f:1 (needs %.1f) %5.1f px%s \"%s\"\n", f.where.c_str(), f.worst, f.needed, f.size,
                f.bold ? " bold" : "", f.text.substr(0, 30).c_str());
    EXPECT_GE(f.worst, f.needed) << f.where << " \"" << f.text << "\"" << f.at;
    EXPECT_GE(f.size, 10.0) << f.where << " \"" << f.text << "\"";
  }
}

// Range leaves out its end, so the indices are 0 to 12: 13 scenes at two densities make 26 cases.
INSTANTIATE_TEST_SUITE_P(EveryScreen, Contrast,
                         ::testing::Combine(::testing::Range(0, int(std::size(kScenes))), ::testing::Values(1, 2)));

}  // namespace
