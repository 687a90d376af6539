/*
 * Checks what happens when the game opens a link or reports a page view. Links must record each
 * address and pass the opener's answer back. Page views must be recorded and observed in every
 * setup, but reach the local HTTP server just when both an endpoint and a tracking id are set.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TinyHttpServer.h"
#include "platform/services/Analytics.h"
#include "platform/services/Links.h"
#include "platform/services/Settings.h"
#include "platform/services/WebRequest.h"
#include "support/FreshGame.h"

namespace {

class LinksTest : public testgame::FreshGame {};

TEST_F(LinksTest, EveryCallIsRecordedAndAskedOfTheOpener) {
  std::vector<std::string> asked;
  EXPECT_FALSE(rt::Links::open("https://a.test/"));  // no opener yet
  rt::Links::setOpener([&](const std::string& u) {
    asked.push_back(u);
    // Refuses one address, to show that the opener's false comes back from open().
    return u != "mailto:nobody@a.test";
  });
  EXPECT_TRUE(rt::Links::open("market://details?id=com.drubble.game"));
  EXPECT_FALSE(rt::Links::open("mailto:nobody@a.test"));
  EXPECT_FALSE(rt::Links::open(""));
  // The record holds all four calls in order, including the one made before there was an opener,
  // the refused one and the empty one.
  EXPECT_EQ(rt::Links::opened(), (std::vector<std::string>{"https://a.test/", "market://details?id=com.drubble.game",
                                                           "mailto:nobody@a.test", ""}));
  EXPECT_EQ(asked, (std::vector<std::string>{"market://details?id=com.drubble.game", "mailto:nobody@a.test"}))
      << "an empty address must not reach the system";
}

TEST_F(LinksTest, AnOpenerThatThrowsCountsAsAFailure) {
  // The exception must not leave open(): it becomes false, and the address is still recorded.
  rt::Links::setOpener([](const std::string&) -> bool { throw std::runtime_error("no browser"); });
  EXPECT_FALSE(rt::Links::open("https://a.test/"));
  EXPECT_EQ(rt::Links::opened().size(), 1u);
}

class AnalyticsTest : public testgame::FreshGame {
 protected:
  TinyHttpServer server{[](const std::string&) { return TinyHttpServer::ok("{}"); }};
  void TearDown() override {
    // Waits for requests and delivers their results before the base class tears down; the server,
    // a member, is destroyed after this, so it is still there to answer them.
    rt::WebRequest::waitIdle(5000);
    rt::WebRequest::deliverCompleted();
    FreshGame::TearDown();
  }
};

TEST_F(AnalyticsTest, ViewsAreRecordedAndObservedWhateverTheSettings) {
  struct Case {
    bool url, id;
  };
  // The three setups that lack an endpoint, an id or both; the next test has the fourth.
  for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    // Comes before the setters, so that each round starts without the last round's endpoint, id
    // and views; the list below must hold exactly two.
    resetAll();
    if (c.url) rt::Analytics::client().setEndpoint(server.url("/collect"));
    if (c.id) rt::Analytics::client().setTrackingId("DRB-1");
    std::vector<std::string> seen;
    rt::Analytics::client().setObserver([&](const std::string& v) { seen.push_back(v); });
    rt::Analytics::client().trackPageView("/menu");
    rt::Analytics::client().trackPageView("/gameOver");
    EXPECT_EQ(rt::Analytics::client().views(), (std::vector<std::string>{"/menu", "/gameOver"}));
    EXPECT_EQ(seen, rt::Analytics::client().views());
    EXPECT_EQ(rt::WebRequest::inFlight(), 0u) << "url " << c.url << " id " << c.id << ": nothing may be sent";
  }
  // Looks at the server once for all three rounds, after time for any stray request to arrive.
  ASSERT_TRUE(rt::WebRequest::waitIdle(5000));
  EXPECT_TRUE(server.paths().empty());
}

TEST_F(AnalyticsTest, WithAnEndpointAndAnIdEachViewIsSentOnce) {
  rt::Analytics::client().setEndpoint(server.url("/collect"));
  // The space shows that the id is escaped: it arrives as %20, and the slash of the page as %2F.
  rt::Analytics::client().setTrackingId("DRB 1");
  rt::Analytics::client().trackPageView("/shopScreen");
  ASSERT_TRUE(rt::WebRequest::waitIdle(5000));
  rt::WebRequest::deliverCompleted();
  // Comparing the whole list also proves that the view was sent once.
  EXPECT_EQ(server.paths(), std::vector<std::string>{"/collect?tid=DRB%201&page=%2FshopScreen"});
}

}  // namespace
