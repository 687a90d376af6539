// The whole game on the headless host: the house ads on the results screens, the rating prompt and
// the link buttons, driven as a player drives them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "PromoServer.h"
#include "game/Controller.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "platform/display/Bitmap.h"
#include "platform/services/Links.h"
#include "promo/HouseAd.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "screens/RootClip.h"
#include "support/GameHarness.h"

namespace {

using promotest::entryColour;
using promotest::PromoServer;

// A settings file of its own, written before the game starts.
struct SettingsFile {
  testpaths::TempDir dir;
  host::Options options;
  explicit SettingsFile(const nlohmann::json& values) {
    std::string path = (dir.path() / "settings.json").string();
    std::ofstream(path) << values.dump();
    options.settingsFile = path;
  }
};

struct Game : SettingsFile, testgame::GameHarness {
  explicit Game(const nlohmann::json& settings = nlohmann::json::object(),
                std::function<void(game::Game&)> beforeBoot = {})
      : SettingsFile(settings), GameHarness(options, {}, std::move(beforeBoot)) {
    EXPECT_TRUE(started()) << startError();
    EXPECT_TRUE(tickUntilScreen("menu"));
    settle();
  }
  void settle() {
    tickUntil([&] { return transitionResting(); });
  }
  // Ticks, giving the network real time, until pred() holds or the wall-clock limit passes.
  template <class Pred>
  bool waitFor(Pred pred, long limitMs = 8000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > until) return false;
      ticks(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  void go(const std::string& path, const std::string& expect) {
    ASSERT_TRUE(click(path)) << path;
    ASSERT_TRUE(tickUntilScreen(expect)) << path << " led to " << screen();
    settle();
  }
  void backTo(const std::string& expect) {
    back();
    ASSERT_TRUE(tickUntilScreen(expect)) << "Back led to " << screen();
    settle();
  }
  // From the menu or the results screen: a run that ends in a game over, up to its results.
  void runToResults() {
    if (screen() == "menu") key(Key::SPACE);
    else ASSERT_TRUE(click("gameEndScreen/playAgain"));
    ASSERT_TRUE(tickUntilScreen("theGame"));
    settle();
    DrubbleMain* run = &this->run();
    ASSERT_TRUE(run && run->thePlib);
    run->thePlib->killed = true;
    ASSERT_TRUE(tickUntilScreen("complete", 300));
    settle();
  }
  // The results screen without a run: no player's path leads there (the menu's missions go back to
  // the menu), but the screen must cope.
  void resultsWithoutARun() {
    ASSERT_EQ(screen(), "menu");
    controller().transition()->goTo("complete");
    ASSERT_TRUE(tickUntilScreen("complete"));
    settle();
  }
  HouseAds& ads() { return *parts().houseAds; }
  std::shared_ptr<HouseAd> holder(const char* name) {
    return std::dynamic_pointer_cast<HouseAd>(find(std::string("gameEndScreen/") + name));
  }
  int ratingPage() {
    auto pop = std::dynamic_pointer_cast<rt::MovieClip>(find("ratingPop"));
    return pop ? pop->currentFrame() : 0;
  }
};

uint32_t shownColour(const HouseAd& h) { return h.picture() ? h.picture()->bitmapData()->getPixel32(100, 100) : 0; }

// The list positions the two holders of the results screen show, 0 for an empty holder.
std::pair<int, int> shownPositions(Game& g) {
  auto a = g.holder("_1"), b = g.holder("_2");
  EXPECT_TRUE(a && b) << "the results screen has no house-ad holders";
  if (!a || !b) return {-1, -1};
  auto pos = [](const HouseAd& h) {
    if (!h.visible()) return 0;
    // The picture must be the one of the position it claims: position p is array entry 5 - p.
    EXPECT_EQ(shownColour(h), entryColour(5 - h.adID)) << h.name();
    return h.adID;
  };
  return {pos(*a), pos(*b)};
}

nlohmann::json adSettings(PromoServer& s) {
  return {{"houseAdBaseUrl", s.base()}, {"storeWebBaseUrl", "https://store.example/"}};
}

TEST(PromoGame, ResultsScreensAlternateThePairsAndAPressOpensTheStorePage) {
  PromoServer server;
  server.publish();
  Game g(adSettings(server));
  ASSERT_TRUE(g.waitFor([&] { return g.ads().adsInited; }));
  g.runToResults();
  EXPECT_EQ(shownPositions(g), std::make_pair(3, 4));
  // With the ads' column shown, the page and the figures keep the left of the screen, clear of it.
  {
    const rt::Rect figures = g.find("gameEndScreen/distance")->getBounds(nullptr);
    EXPECT_LT(figures.right(), g.find("gameEndScreen/_1")->getBounds(nullptr).left());
    EXPECT_LT(g.find("gameEndScreen/paper")->getBounds(nullptr).left(), 40);
  }
  // The shop and back: the other pair; the missions and back: the first again.
  g.go("gameEndScreen/toShopButton", "shop");
  g.backTo("complete");
  EXPECT_EQ(shownPositions(g), std::make_pair(1, 2));
  g.go("gameEndScreen/missionsButton/missionsBut", "missions");
  g.backTo("complete");
  EXPECT_EQ(shownPositions(g), std::make_pair(3, 4));
  g.runToResults();
  EXPECT_EQ(shownPositions(g), std::make_pair(1, 2));

  rt::Links::reset();
  ASSERT_TRUE(g.click("gameEndScreen/_2"));
  g.ticks(1);
  EXPECT_EQ(rt::Links::opened(), std::vector<std::string>{"https://store.example/store/apps/details?id=com.example.app3"});
  EXPECT_EQ(g.screen(), "complete");  // the game goes on as it was
  // The pictures and the list were fetched once for the whole launch.
  EXPECT_EQ(server.paths().size(), 5u);
}

TEST(PromoGame, AResultsScreenBeforeTheLastPictureShowsNoAdsALaterOneDoes) {
  PromoServer server;
  server.set("/img/1.png", TinyHttpServer::ok(promotest::solidPng(1), 4000));
  server.publish();
  Game g(adSettings(server));
  g.resultsWithoutARun();
  ASSERT_FALSE(g.ads().adsInited) << "the last picture came too early for this test";
  EXPECT_EQ(shownPositions(g), std::make_pair(0, 0));
  ASSERT_TRUE(g.waitFor([&] { return g.ads().adsInited; }, 12000));
  EXPECT_EQ(shownPositions(g), std::make_pair(0, 0));  // stays empty for this appearance
  g.go("gameEndScreen/toShopButton", "shop");
  g.backTo("complete");
  EXPECT_EQ(shownPositions(g), std::make_pair(1, 2));
}

struct Broken {
  const char* name;
  void (*arrange)(PromoServer&);
};

void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

class PromoGameBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(PromoGameBroken, NoAdsAndTheGamePlaysOn) {
  PromoServer server;
  GetParam().arrange(server);
  Game g(adSettings(server), [](game::Game& made) { made.parts().houseAds->listRequest.timeoutMs = 600; });
  {
    g.runToResults();
    EXPECT_TRUE(g.waitFor([&] { return !g.ads().busy(); }));
    EXPECT_FALSE(g.ads().adsInited);
    g.go("gameEndScreen/toShopButton", "shop");
    g.backTo("complete");
    EXPECT_EQ(shownPositions(g), std::make_pair(0, 0));
    g.runToResults();
    EXPECT_EQ(shownPositions(g), std::make_pair(0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromoGameBroken,
    ::testing::Values(Broken{"FourSlots",
                             [](PromoServer& s) {
                               s.list["slots"].erase(0);
                               s.publish();
                             }},
                      Broken{"Malformed",
                             [](PromoServer& s) { s.set(HouseAd::LISTPATH, TinyHttpServer::ok("{\"slots\": [1, 2")); }},
                      Broken{"PictureMissing",
                             [](PromoServer& s) {
                               s.set("/img/2.png", PromoServer::notFound());
                               s.publish();
                             }},
                      Broken{"SlowList", [](PromoServer& s) { s.publish(3000); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PromoGame, ASlowServerDoesNotHoldTheGameUp) {
  PromoServer server;
  server.publish(5000);
  Game g(adSettings(server));
  // The menu is up and a run plays while the list is still on its way.
  EXPECT_TRUE(g.ads().busy());
  g.runToResults();
  EXPECT_TRUE(g.ads().busy());
  EXPECT_EQ(g.screen(), "complete");
}

TEST(PromoGame, WithoutAHostNothingIsRequested) {
  PromoServer server;
  server.publish();
  Game g;
  EXPECT_FALSE(g.ads().busy());
  g.runToResults();
  EXPECT_EQ(shownPositions(g), std::make_pair(0, 0));
  EXPECT_TRUE(server.paths().empty());
}

// ---- The rating prompt ----

TEST(PromoGame, RatingPromptOnTheFourthGameOverOnly) {
  {
    Game g;
    std::vector<int> pages;
    for (int run = 1; run <= 4; ++run) {
      g.runToResults();
      pages.push_back(g.ratingPage());
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 1, 1, 2}));
    // It keeps its page while the results screen stays up.
    g.ticks(60);
    EXPECT_EQ(g.ratingPage(), 2);
    ASSERT_TRUE(g.click("ratingPop/closerate"));
    EXPECT_EQ(g.ratingPage(), 1);
    // The shop and back, the missions and back: not counted again, the prompt does not return.
    g.go("gameEndScreen/toShopButton", "shop");
    g.backTo("complete");
    g.go("gameEndScreen/missionsButton/missionsBut", "missions");
    g.backTo("complete");
    EXPECT_EQ(g.ratingPage(), 1);
    EXPECT_EQ(g.parts().rootClip->deathCount, -4);
    g.runToResults();
    EXPECT_EQ(g.ratingPage(), 1);
    EXPECT_EQ(g.parts().rootClip->deathCount, -5);
  }
  // A new launch counts afresh.
  Game again;
  std::vector<int> pages;
  for (int run = 1; run <= 4; ++run) {
    again.runToResults();
    pages.push_back(again.ratingPage());
  }
  EXPECT_EQ(pages, (std::vector<int>{1, 1, 1, 2}));
}

TEST(PromoGame, ResultsScreensWithoutAGameOverAreNotCounted) {
  Game g;
  // Straight from the menu, before any run.
  g.resultsWithoutARun();
  g.backTo("menu");
  // A run left through the in-game menu ends in no game over either.
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.settle();
  ASSERT_TRUE(g.click("pauseButton"));
  g.ticks(15);
  ASSERT_TRUE(g.click("inGamePanel/panelContent/menuButton"));
  ASSERT_TRUE(g.tickUntilScreen("menu", 120));
  g.settle();
  g.resultsWithoutARun();
  EXPECT_EQ(g.parts().rootClip->deathCount, 0);
  g.backTo("menu");
  std::vector<int> pages;
  for (int run = 1; run <= 4; ++run) {
    g.runToResults();
    pages.push_back(g.ratingPage());
  }
  EXPECT_EQ(pages, (std::vector<int>{1, 1, 1, 2}));
}

TEST(PromoGame, RatingPromptButtons) {
  Game g({{"appId", "com.example.drubble"}, {"supportEmail", "help@drubble.example"}});
  g.resultsWithoutARun();
  struct Case {
    std::vector<const char*> presses;
    int page;
    std::vector<std::string> opened;
  } cases[] = {
      {{"closerate"}, 1, {}},
      {{"rate14"}, 3, {}},
      {{"rate14", "closerate"}, 1, {}},
      {{"rate14", "emailrate"}, 1, {"mailto:help@drubble.example?subject=Drubble"}},
      {{"rate5"}, 1, {"market://details?id=com.example.drubble"}},
  };
  for (const auto& c : cases) {
    rt::Links::reset();
    g.parts().rootClip->showRatingPage(2);
    std::string trail;
    for (const char* b : c.presses) {
      trail += std::string(" ") + b;
      ASSERT_TRUE(g.click(std::string("ratingPop/") + b)) << trail;
      g.ticks(1);
    }
    EXPECT_EQ(g.ratingPage(), c.page) << trail;
    EXPECT_EQ(rt::Links::opened(), c.opened) << trail;
    EXPECT_EQ(g.screen(), "complete") << trail;
  }
}

TEST(PromoGame, RatingPromptWithoutAddressesClosesAndOpensNothing) {
  Game g({{"appId", ""}, {"supportEmail", ""}});
  g.resultsWithoutARun();
  // Without a support address the feedback page has no e-mail button; "No thanks" closes it.
  for (std::vector<const char*> presses : {std::vector<const char*>{"rate5"}, {"rate14", "closerate"}}) {
    g.parts().rootClip->showRatingPage(2);
    for (const char* b : presses) {
      ASSERT_TRUE(g.click(std::string("ratingPop/") + b)) << b;
      g.ticks(1);
      if (g.ratingPage() == 3) {
        auto email = g.find("ratingPop/emailrate");
        ASSERT_TRUE(email);
        EXPECT_FALSE(email->visible());
      }
    }
    EXPECT_EQ(g.ratingPage(), 1);
  }
  EXPECT_TRUE(rt::Links::opened().empty());
}

// ---- The menu's link buttons ----

TEST(PromoGame, MenuLinkButtonsOpenTheirExactAddresses) {
  Game g({{"storeWebBaseUrl", "https://store.example"},
          {"developerName", "Vari Games"},
          {"siteUrl", "https://maker.example/"},
          {"siteRef", "drubble"}});
  struct Case {
    const char* button;
    const char* address;
  } cases[] = {
      {"moreGamesButton", "https://store.example/store/apps/developer?id=Vari%20Games"},
      {"siteLinkButton", "https://maker.example/?ref=drubble"},
  };
  for (const auto& c : cases) {
    rt::Links::reset();
    ASSERT_TRUE(g.click(c.button)) << c.button;
    g.ticks(1);
    EXPECT_EQ(rt::Links::opened(), std::vector<std::string>{c.address}) << c.button;
    EXPECT_EQ(g.screen(), "menu");
  }
}

TEST(PromoGame, WithNoAddressesTheMenuOpensNothing) {
  Game g({{"storeWebBaseUrl", ""}, {"developerName", ""}, {"siteUrl", ""}, {"moreGamesBaseUrl", ""}});
  ASSERT_TRUE(g.click("moreGamesButton"));
  ASSERT_TRUE(g.click("siteLinkButton"));
  g.back();
  g.ticks(3);
  EXPECT_TRUE(rt::Links::opened().empty());
  EXPECT_EQ(g.screen(), "menu");
}

// A button whose address setting is empty is not shown at all; the menu's missions button then
// stands alone in the middle of its row, and the feedback page's "No thanks" in the middle.
TEST(PromoGame, ButtonsWithoutAnAddressAreNotShown) {
  struct Case {
    const char* what;
    nlohmann::json settings;
    bool moreGames, site, email;
  } cases[] = {
      {"nothing set", {{"storeWebBaseUrl", ""}, {"siteUrl", ""}, {"supportEmail", ""}}, false, false, false},
      {"store site and developer", {{"storeWebBaseUrl", "https://store.example"}, {"developerName", "Vari"}},
       true, false, false},
      {"store site, no developer", {{"storeWebBaseUrl", "https://store.example"}, {"developerName", ""}},
       false, false, false},
      {"maker's site", {{"siteUrl", "https://maker.example"}}, false, true, false},
      {"support address", {{"supportEmail", "help@drubble.example"}}, false, false, true},
      {"unusable support address", {{"supportEmail", "help@drubble.example, x@y.example"}}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Game g(c.settings);
    auto shown = [&](const std::string& path) {
      auto o = g.find(path);
      EXPECT_TRUE(o && o->stage()) << path << " is not on the stage";
      return o && o->visible();
    };
    EXPECT_EQ(shown("moreGamesButton"), c.moreGames);
    EXPECT_EQ(shown("siteLinkButton"), c.site);
    auto missions = g.find("missionsBut"), badge = g.find("missionCountBadge"), more = g.find("moreGamesButton");
    ASSERT_TRUE(missions && badge && more);
    if (c.moreGames) {
      EXPECT_LT(missions->x(), 310 - 40);
      EXPECT_GT(more->x(), 310 + 40);
    } else {
      EXPECT_EQ(missions->x(), 310);
      EXPECT_EQ(badge->x(), 310);
    }
    // Pressing where a hidden one stands opens nothing.
    rt::Links::reset();
    for (const char* b : {"moreGamesButton", "siteLinkButton"}) {
      if (!shown(b)) {
        ASSERT_TRUE(g.click(b));
      }
    }
    g.ticks(1);
    EXPECT_TRUE(rt::Links::opened().empty());
    // Still hidden after a round trip back to the menu.
    g.go("missionsBut", "missions");
    g.backTo("menu");
    g.resultsWithoutARun();
    g.parts().rootClip->showRatingPage(3);
    g.ticks(1);
    EXPECT_EQ(shown("ratingPop/emailrate"), c.email);
    auto noThanks = g.find("ratingPop/closerate");
    ASSERT_TRUE(noThanks);
    EXPECT_EQ(noThanks->x() < 310 - 40, c.email);
    EXPECT_EQ(noThanks->x() == 310, !c.email);
    g.parts().rootClip->showRatingPage(1);
    g.backTo("menu");
    EXPECT_EQ(shown("moreGamesButton"), c.moreGames);
    EXPECT_EQ(shown("siteLinkButton"), c.site);
  }
}

}  // namespace
