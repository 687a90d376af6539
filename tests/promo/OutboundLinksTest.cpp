/*
 * Checks the addresses that game::links builds from the settings, and what reaches rt::Links when
 * open() or a button uses them. The fixture holds a TestGame and writes a known group of settings
 * before each of its tests; the portal addresses also read the game's controller, which supplies
 * their utm_url tag. Expected addresses are mostly spelled out in full, so a change in escaping,
 * slash joining or parameter order fails a test. An empty string is the sign for "no link", and
 * opening it must record nothing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/Controller.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/services/Links.h"
#include "platform/services/Settings.h"
#include "promo/OutboundLinks.h"
#include "support/FreshGame.h"
#include "support/TestGame.h"

namespace {

// The member tg is built with the fixture, before SetUp() writes the settings, so these tests rely
// on the links reading their settings at the time of the call.
class OutboundLinks : public testgame::FreshGame {
 protected:
  // The base addresses end in one slash, none or two, and the results must still have a single
  // slash at the join. One test calls this again in a loop, so it has to be repeatable on the same
  // fixture.
  void SetUp() override {
    FreshGame::SetUp();
    for (auto [k, v] : {std::pair{"moreGamesBaseUrl", "https://games.example/"},
                        {"storeWebBaseUrl", "https://play.example"},
                        {"developerName", "Vari Games & Co"},
                        {"portalBaseUrl", "https://portal.example//"},
                        {"siteUrl", "https://maker.example"},
                        {"siteRef", "drubble app"},
                        {"appId", "com.example.drubble"},
                        {"supportEmail", "help@drubble.example"}})
      rt::Settings::set(k, v);
  }
  // The game whose links these are (its controller knows where the content came from).
  testgame::TestGame tg;
  GameParts& parts() { return tg.parts(); }
};

// Stops right after "utm_content=", so the expected string goes on with the content name and then
// "&utm_url=".
const char* kPortalQuery = "?utm_source=varizovizari&utm_medium=drubble&utm_content=";

// The developer name shows why values are escaped: left raw, the "&" in "Vari Games & Co" would
// end the id parameter early, so it becomes "Vari%20Games%20%26%20Co".
TEST_F(OutboundLinks, EachAddressFromTheSettings) {
  struct Case {
    const char* what;
    std::string address;
    std::string expected;
  } cases[] = {
      {"exit page", game::links::exitPage(), "https://games.example/a/websites/android/moregames/exit.php"},
      {"developer page", game::links::developerPage(), "https://play.example/store/apps/developer?id=Vari%20Games%20%26%20Co"},
      {"promoted app", game::links::storeWebListing("com.example.app1"),
       "https://play.example/store/apps/details?id=com.example.app1"},
      {"android page", game::links::portalAndroidPage(parts(), "menuPanel"),
       std::string("https://portal.example/iphone/drubble-free-android.html") + kPortalQuery + "menuPanel&utm_url=local"},
      {"iphone page", game::links::portalIPhonePage(parts(), "gameEndScreen"),
       std::string("https://portal.example/iphone/drubble-free-iphone.html") + kPortalQuery +
           "gameEndScreen&utm_url=local"},
      {"portal games", game::links::portalGamesPage(parts()),
       "https://portal.example/action-adventure-games.html?utm_source=varizovizari&utm_medium=drubble&utm_content="
       "logo_various&utm_url=local"},
      {"maker's site", game::links::siteHome(), "https://maker.example?ref=drubble%20app"},
      {"store listing", game::links::storeListing(), "market://details?id=com.example.drubble"},
      {"support mail", game::links::supportEmail(), "mailto:help@drubble.example?subject=Drubble"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.address, c.expected) << c.what;
}

TEST_F(OutboundLinks, PortalLinksCarryWhereTheContentCameFrom) {
  // Only host and port survive into the tag: the scheme and "/drubble/art" are dropped, ":8443"
  // stays.
  parts().controller->contentAddress = "https://cdn.example:8443/drubble/art";
  EXPECT_EQ(game::links::portalGamesPage(parts()),
            "https://portal.example/action-adventure-games.html?utm_source=varizovizari&utm_medium=drubble&utm_content="
            "logo_various&utm_url=cdn.example:8443");
}

// A link that needs two settings has a row for each, as developerPage does: blanking either one
// must turn it off.
TEST_F(OutboundLinks, AnEmptySettingTurnsItsLinkOff) {
  struct Case {
    const char* key;
    // Held as a callable, not a string, because the same link is built both before and after its
    // setting is blanked.
    std::function<std::string()> link;
  } cases[] = {
      {"moreGamesBaseUrl", game::links::exitPage},
      {"storeWebBaseUrl", game::links::developerPage},
      {"developerName", game::links::developerPage},
      {"storeWebBaseUrl", [] { return game::links::storeWebListing("com.example.app1"); }},
      {"portalBaseUrl", [this] { return game::links::portalAndroidPage(parts(), "menu"); }},
      {"portalBaseUrl", [this] { return game::links::portalIPhonePage(parts(), "menu"); }},
      {"portalBaseUrl", [this] { return game::links::portalGamesPage(parts()); }},
      {"siteUrl", game::links::siteHome},
      {"appId", game::links::storeListing},
      {"supportEmail", game::links::supportEmail},
  };
  for (const auto& c : cases) {
    // Restores what the previous row blanked. Without it, the developerName row would start with
    // storeWebBaseUrl still empty and stop at the assertion below.
    SetUp();
    // Shows that the link works first, so the empty result further down can only come from the
    // blanked key.
    ASSERT_FALSE(c.link().empty()) << c.key;
    rt::Settings::set(c.key, "");
    EXPECT_EQ(c.link(), "") << c.key;
    game::links::open(parts(), c.link());
    EXPECT_TRUE(rt::Links::opened().empty()) << c.key;
  }
  // Without its tag the maker's site is still its home page.
  SetUp();
  // siteRef is optional, unlike the keys above: the whole "?ref=" part goes, not just its value.
  rt::Settings::set("siteRef", "");
  EXPECT_EQ(game::links::siteHome(), "https://maker.example");
  EXPECT_EQ(game::links::storeWebListing(""), "");
}

// In a mailto address "?" and "&" introduce header fields and a comma separates recipients. Such a
// value is refused whole, giving an empty link, rather than trimmed to its valid part.
TEST_F(OutboundLinks, ASupportAddressThatCouldAddRecipientsOrHeadersIsNotUsed) {
  for (const char* bad : {"help@drubble.example?cc=all@example.com", "help@drubble.example\r\nBcc: x@example.com",
                          "help@drubble.example,x@example.com", "help@drubble.example;x@example.com",
                          "Help <help@drubble.example>", "help@drubble.example&body=hi"}) {
    rt::Settings::set("supportEmail", bad);
    EXPECT_EQ(game::links::supportEmail(), "") << bad;
  }
}

TEST(UtmUrl, DescribesWhereTheContentWasLoadedFrom) {
  struct Case {
    const char* address;
    const char* expected;
  } cases[] = {
      {"http://www.example.com/games/drubble.swf", "utm_url=www.example.com"},
      {"http://example.com", "utm_url=example.com"},
      {"https://cdn.example.com:8443/a/b/", "utm_url=cdn.example.com:8443"},
      {"https://cdn.example.com/", "utm_url=cdn.example.com"},
      {"file:///home/player/drubble/art", "utm_url=local"},
      {"file://local", "utm_url=local"},
      {"app:/Drubble.swf", "utm_url=app:/Drubble.swf"},
      {"httpx://host/x", "utm_url=httpx://host/x"},
      {"/opt/drubble/art", "utm_url=/opt/drubble/art"},
  };
  for (const auto& c : cases) EXPECT_EQ(Controller::getUTMURL(c.address), c.expected) << c.address;
  testgame::TestGame tg;
  Controller& controller = *tg.parts().controller;
  EXPECT_EQ(controller.getUTMURL(), "utm_url=local");  // the desktop game loads its own files
  controller.contentAddress = "http://games.example/drubble/";
  EXPECT_EQ(controller.getUTMURL(), "utm_url=games.example");
}

TEST_F(OutboundLinks, PortalButtonsNameTheirParentClip) {
  auto parent = std::make_shared<rt::DisplayObjectContainer>();
  parent->setName("menuPanel");
  auto android = std::make_shared<GooglePlayLinkButton>(parts());
  auto iphone = std::make_shared<IOSButton>(parts());
  // The buttons are given only parts(), so they must have their parent before buttonAction() runs:
  // "menuPanel" in the expected addresses is the parent's name.
  parent->addChild(android);
  parent->addChild(iphone);
  android->buttonAction();
  iphone->buttonAction();
  EXPECT_EQ(rt::Links::opened(),
            (std::vector<std::string>{
                std::string("https://portal.example/iphone/drubble-free-android.html") + kPortalQuery +
                    "menuPanel&utm_url=local",
                std::string("https://portal.example/iphone/drubble-free-iphone.html") + kPortalQuery +
                    "menuPanel&utm_url=local"}));
}

TEST_F(OutboundLinks, ThePortalLogoOpensTheGamesPageOnAClick) {
  auto stage = std::make_shared<rt::Stage>();
  auto logo = std::make_shared<PortalLogo>(parts());
  logo->constructed();
  stage->addChild(logo);
  EXPECT_TRUE(logo->buttonMode());
  // Building the logo and putting it on the stage must open nothing, so the single entry checked
  // below comes from the click.
  EXPECT_TRUE(rt::Links::opened().empty());
  rt::Event click{rt::EventType::Click};
  click.bubbles = true;
  logo->dispatchEvent(click);
  EXPECT_EQ(rt::Links::opened(), std::vector<std::string>{game::links::portalGamesPage(parts())});
  // Compares with literal text, since the line above takes its expected value from the same
  // function the logo uses. rfind with position 0 can match only at the start, which makes it a
  // prefix test.
  EXPECT_EQ(rt::Links::opened()[0].rfind("https://portal.example/action-adventure-games.html?", 0), 0u);
}

TEST_F(OutboundLinks, AFailingOpenerIsIgnored) {
  int calls = 0;
  // The return type is written out because the body only throws, and would otherwise be deduced as
  // void.
  rt::Links::setOpener([&](const std::string&) -> bool {
    ++calls;
    throw std::runtime_error("no browser");
  });
  EXPECT_NO_THROW(game::links::open(parts(), game::links::exitPage()));
  EXPECT_NO_THROW(std::make_shared<MoreGamesButton>(parts())->buttonAction());
  // Both the direct call and the button must have reached the opener; without this count the test
  // would also pass if neither tried to open anything.
  EXPECT_EQ(calls, 2);
}

}  // namespace
