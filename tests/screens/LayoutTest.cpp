#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Main.h"
#include "panels/GamePanel.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "progress/MissionDisplayClipClass.h"
#include "progress/PlibShop.h"
#include "screens/ScreensFixture.h"

// The screens' parts stand clear of each other, at both densities.
namespace {

using screenstest::Game;

class Layout : public ::testing::TestWithParam<int> {
 protected:
  Game& game() {
    if (!g) {
      host::Options o;
      o.density = GetParam();
      g = std::make_unique<Game>(o);
    }
    return *g;
  }
  // The view's pixel at a point of the view, in the density's pixels.
  uint32_t pixel(double x, double y) {
    game().app().renderView();
    const int d = rt::Stage::density();
    return game().app().view().rawPixel(int(x * d), int(y * d)) | 0xFF000000;
  }
  // The drawings (by their art id) placed in a container, with their view bounds.
  static std::vector<std::pair<std::string, rt::Rect>> drawings(const rt::DisplayObjectContainer& c) {
    std::vector<std::pair<std::string, rt::Rect>> out;
    for (auto& ch : c.children())
      if (auto s = std::dynamic_pointer_cast<rt::Shape>(ch); s && s->drawing())
        out.push_back({s->drawing()->id, s->getBounds(nullptr)});
    return out;
  }
  // The left edge of a text's ink in view units: where hiding it changes the picture.
  double inkLeft(rt::TextField& t) {
    game().app().renderView();
    const rt::BitmapData with = game().app().view();
    t.setVisible(false);
    game().app().renderView();
    const rt::BitmapData without = game().app().view();
    t.setVisible(true);
    const int d = rt::Stage::density();
    const rt::Rect b = t.getBounds(nullptr);
    for (int x = std::max(0, int(b.x * d)); x < int(b.right() * d); ++x)
      for (int y = std::max(0, int(b.y * d)); y < int(b.bottom() * d); ++y)
        if (with.rawPixel(x, y) != without.rawPixel(x, y)) return double(x) / d;
    return 1e9;
  }
  void openPanel(const char* page) {
    game().goTo("theGame");
    game().run().pauseGame();
    game().ticks(12);
    if (auto c = game().get("inGamePanel/panelContent")) c->gotoAndStop(page);
    game().ticks(1);
  }
  std::unique_ptr<Game> g;
};

double lum(uint32_t c) { return 0.299 * ((c >> 16) & 255) + 0.587 * ((c >> 8) & 255) + 0.114 * (c & 255); }

TEST_P(Layout, HudNumbersStandClearOfTheirIcons) {
  game().goTo("theGame");
  game().ticks(5);
  auto root = game().find("coinsDisplay");  // only to reach the root
  ASSERT_TRUE(root);
  auto* r = root->parent();
  for (const char* name : {"coinsDisplay", "distanceDisplay"}) {
    SCOPED_TRACE(name);
    auto t = std::dynamic_pointer_cast<rt::TextField>(r->getChildByName(name));
    ASSERT_TRUE(t);
    const rt::Rect tb = t->getBounds(nullptr);
    // The icon: the small drawing on the same row, left of the text.
    double iconRight = -1;
    for (auto& [id, b] : drawings(*r))
      if (id.find("icon-") != std::string::npos && b.bottom() > tb.y && b.y < tb.bottom() && b.x < tb.x)
        iconRight = std::max(iconRight, b.right());
    ASSERT_GT(iconRight, 0) << "no icon beside it";
    EXPECT_GE(inkLeft(*t) - iconRight, 2.0);
  }
}

// What passes behind the HUD's plates and the hint (a trail of blood, bubbles) never shows on them.
TEST_P(Layout, TheHudAndHintPlatesHideTheSceneBehindThem) {
  game().goTo("theGame");
  game().ticks(5);
  auto scene = game().find("gameContainer");
  ASSERT_TRUE(scene);
  auto* r = scene->parent();
  std::vector<rt::Rect> plates;
  for (auto& [id, b] : drawings(*r))
    if (id.find("hud-plate") != std::string::npos) plates.push_back(b);
  if (auto hint = game().get<rt::DisplayObjectContainer>("controlType"))
    for (auto& [id, b] : drawings(*hint))
      if (id.find("ctl-plate") != std::string::npos) plates.push_back(b);
  ASSERT_EQ(plates.size(), 3u);
  game().app().renderView();
  const rt::BitmapData with = game().app().view();
  scene->setVisible(false);
  game().app().renderView();
  const rt::BitmapData without = game().app().view();
  scene->setVisible(true);
  const int d = rt::Stage::density();
  for (const rt::Rect& p : plates) {
    int differ = 0;
    for (int y = int((p.y + 4) * d); y < int((p.bottom() - 4) * d); ++y)
      for (int x = int((p.x + 12) * d); x < int((p.right() - 12) * d); ++x)
        if (with.rawPixel(x, y) != without.rawPixel(x, y)) ++differ;
    EXPECT_EQ(differ, 0) << "plate at " << p.x << "," << p.y;
  }
}

TEST_P(Layout, ThePausedBoardCoversTheViewAndHoldsTheSwitchesInsideItsFrame) {
  openPanel("paused");
  auto board = game().find("inGamePanel/board");
  ASSERT_TRUE(board);
  const rt::Rect b = board->getBounds(nullptr);
  EXPECT_LE(b.x, 0);
  EXPECT_LE(b.y, 0);
  EXPECT_GE(b.right(), 620);
  EXPECT_GE(b.bottom(), 410);
  // No pixel of the game at the view's very edges and corners: the board's own colours there.
  const uint32_t edge = pixel(0.5, 0.5);
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0.5, 409.5}, {619.5, 0.5}, {619.5, 409.5}, {310, 0.5},
                                                             {310, 409.5}, {0.5, 205}, {619.5, 205}})
    EXPECT_EQ(pixel(x, y), edge) << x << "," << y;
  // The switches inside the frame: clear of its rim (the board's 14 units in from the view).
  for (const char* name : {"soundButton", "musicButton"}) {
    auto s = game().find(name);
    ASSERT_TRUE(s);
    const rt::Rect sb = s->getBounds(nullptr);
    EXPECT_GE(sb.x, 14) << name;
    EXPECT_LE(sb.right(), 620 - 14) << name;
    EXPECT_LE(sb.bottom(), 410 - 14) << name;
  }
}

TEST_P(Layout, HelpsPicturesDoNotOverlap) {
  openPanel("help");
  auto content = game().get<rt::DisplayObjectContainer>("inGamePanel/panelContent");
  ASSERT_TRUE(content);
  std::vector<std::pair<std::string, rt::Rect>> icons;
  for (auto& d : drawings(*content))
    if (d.first.find("#help-") != std::string::npos) icons.push_back(d);
  ASSERT_EQ(icons.size(), 5u);
  for (size_t i = 0; i < icons.size(); ++i)
    for (size_t j = i + 1; j < icons.size(); ++j) {
      const rt::Rect& a = icons[i].second;
      const rt::Rect& c = icons[j].second;
      const bool apart = a.right() <= c.x || c.right() <= a.x || a.bottom() <= c.y || c.bottom() <= a.y;
      EXPECT_TRUE(apart) << icons[i].first << " overlaps " << icons[j].first;
    }
}

TEST_P(Layout, TheShopDialogsDimmingCoversTheSwitches) {
  game().shop().totalCoins = 5000;
  game().goTo("complete");
  game().press("gameEndScreen/toShopButton", "shop");
  auto sound = game().find("soundButton");
  ASSERT_TRUE(sound);
  // The button's own centre: its hit box reaches past what it draws.
  const rt::Point c = sound->localToGlobal({0, 0});
  const double cx = c.x, cy = c.y - 4;
  const double before = lum(pixel(cx, cy));
  game().shop().shopItemClicked(16);
  game().ticks(1);
  const double dimmed = lum(pixel(cx, cy));
  EXPECT_LT(dimmed, before * 0.7);
  // And they come back as they were once it closes.
  game().shop().hidePopUp();
  game().ticks(1);
  EXPECT_EQ(lum(pixel(cx, cy)), before);
}

TEST_P(Layout, EveryMissionLineFitsItsPill) {
  game().press("missionsBut", "missions");
  for (int n = 1; n <= 49; ++n) {
    auto t = game().get<rt::TextField>("missionsScreenHolder/_" + std::to_string(n) + "/missionDisplay");
    ASSERT_TRUE(t) << n;
    EXPECT_LE(t->textWidth(), MissionDisplayClipClass::TEXT_ROOM) << t->text();
    EXPECT_GE(t->format().size, MissionDisplayClipClass::MIN_TEXT_SIZE) << t->text();
  }
}

INSTANTIATE_TEST_SUITE_P(BothDensities, Layout, ::testing::Values(1, 2));

}  // namespace
