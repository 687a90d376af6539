/*
 * Loads house ads from a local HTTP server and checks what the loader asks for, what it keeps and
 * what the holders on a stage show and open. A test arranges the list and pictures, publishes the
 * list, loads until no request is under way, and then looks at the recorded paths, the loader's
 * state or a holder. Positions count from 1 and take the list entries backwards, so position p
 * shows entry 5 - p, a sum many checks use. A holder picks its position from the loader's slot and
 * its own name at the moment it is added to a stage, so slot must be set before that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "PromoServer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/services/Links.h"
#include "platform/services/Settings.h"
#include "promo/HouseAd.h"
#include "support/FreshGame.h"
#include "support/TestGame.h"

namespace {

using promotest::entryColour;
using promotest::PromoServer;

class HouseAdTest : public testgame::FreshGame {
 protected:
  // Declared before the game, so it is built first and destroyed last.
  PromoServer server;
  // The game whose house ads these are; a new one is a new launch.
  std::unique_ptr<testgame::TestGame> tg = std::make_unique<testgame::TestGame>();
  // Looks the loader up at each call, so it follows tg when a test replaces the game.
  HouseAds& ads() { return *tg->parts().houseAds; }

  void SetUp() override {
    FreshGame::SetUp();
    rt::Settings::set("houseAdBaseUrl", server.base());
    rt::Settings::set("storeWebBaseUrl", "https://store.example");
  }
  void TearDown() override {
    // Reset first, so answers still under way reach a launch that has forgotten them.
    FreshGame::TearDown();
    // Requests are drained before pictures, because delivering an answer can start a decode. Both
    // are waited for here so that nothing spills over into the next test.
    rt::WebRequest::waitIdle(8000);
    rt::WebRequest::deliverCompleted();
    rt::waitPicturesDecoded(8000);
    rt::deliverDecodedPictures();
  }
  void load() {
    ads().initAds();
    // A failed ASSERT leaves only this helper; the calling test carries on, so tests that depend
    // on the ads check adsInited themselves.
    ASSERT_TRUE(promotest::pumpUntilIdle(ads())) << "house-ad requests still under way";
  }
  int count(const std::string& path) {
    auto p = server.paths();
    return int(std::count(p.begin(), p.end(), path));
  }
};

// A holder put on a stage by hand, as the results screen puts its two.
struct Holder {
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
  std::shared_ptr<HouseAd> ad;
  Holder(GameParts& parts, const std::string& name) : ad(std::make_shared<HouseAd>(parts)) {
    // The name must be set before the holder goes on the stage, because it decides the position:
    // "_1" takes slot + 1 and "_2" takes slot + 2.
    ad->setName(name);
    ad->constructed();
    stage->addChild(ad);
  }
  uint32_t shownColour(int x = 100, int y = 100) const {
    // Without a picture this gives 0, fully transparent, which cannot be mistaken for one of the
    // opaque test colours.
    return ad->picture() ? ad->picture()->bitmapData()->getPixel32(x, y) : 0;
  }
  // A click straight at the holder, as if the stage had let it through.
  void clickDirect() {
    rt::Event e{rt::EventType::Click};
    e.bubbles = true;
    ad->dispatchEvent(e);
  }
  void press() {
    // Presses the middle of the holder through the stage's pointer calls, so the click arrives
    // only if the stage finds the holder there.
    rt::Rect b = ad->getBounds(nullptr);
    double x = b.x + b.width / 2, y = b.y + b.height / 2;
    stage->pointerMove(x, y);
    stage->pointerDown(x, y);
    stage->pointerUp(x, y);
  }
};

TEST_F(HouseAdTest, ListAndFourPicturesArriveInReversedOrderOneAfterAnother) {
  server.publish();
  load();
  EXPECT_TRUE(ads().adsInited);
  EXPECT_EQ(ads().jsonURL, server.url("/a/ad/18.json"));
  EXPECT_EQ(ads().adLinks, (std::vector<std::string>{"com.example.app4", "com.example.app3", "com.example.app2",
                                                        "com.example.app1"}));
  // The list first, then the pictures by list position; entry 0 is never fetched.
  EXPECT_EQ(server.paths(), (std::vector<std::string>{"/a/ad/18.json", "/img/4.png", "/img/3.png", "/img/2.png",
                                                      "/img/1.png"}));
  ASSERT_EQ(ads().adImages.size(), 4u);
  // Positions start at 1 and adImages at 0: position 1 is adImages[0] with the colour of entry 4,
  // position 4 is adImages[3] with that of entry 1.
  for (int pos = 1; pos <= 4; ++pos) {
    const auto& img = ads().adImages[size_t(pos - 1)];
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), 200);
    EXPECT_EQ(img->height(), 200);
    EXPECT_EQ(img->getPixel32(100, 100), entryColour(5 - pos)) << "position " << pos;
  }
}

TEST_F(HouseAdTest, EntriesAfterTheFourthAreIgnored) {
  // Adds entries 5 to 7 behind the five the list already has, numbered 0 to 4.
  for (int k = 5; k < 8; ++k)
    server.list["slots"].push_back({{"imgurl", server.url("/img/" + std::to_string(k) + ".png")}, {"adurl", "com.example.extra"}});
  server.publish();
  load();
  EXPECT_TRUE(ads().adsInited);
  EXPECT_EQ(ads().adLinks, (std::vector<std::string>{"com.example.app4", "com.example.app3", "com.example.app2",
                                                        "com.example.app1"}));
  // One request for the list and four for pictures.
  EXPECT_EQ(server.paths().size(), 5u);
}

TEST_F(HouseAdTest, AWidePictureIsSqueezedToFillTheWholeSquare) {
  // 400 by 100 becomes 200 by 200, half as wide and twice as high, which moves the colour border
  // from x = 200 to x = 100. The samples below keep away from that border, where scaling may blend
  // the two colours.
  server.set("/img/4.png", TinyHttpServer::ok(promotest::pngBytes(400, 100, 0xFFFF0000, 0xFF0000FF)));
  server.publish();
  load();
  ASSERT_TRUE(ads().adsInited);
  Holder h(tg->parts(), "_1");
  ads().slot = 0;  // position 1: the wide picture
  // The holder made its choice when it was first added, with the starting slot of 2. Taking it off
  // and adding it again makes it choose anew with slot 0.
  h.stage->removeChild(h.ad.get());
  h.stage->addChild(h.ad);
  ASSERT_EQ(h.ad->adID, 1);
  auto pic = h.ad->picture();
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width(), 200);
  EXPECT_EQ(pic->height(), 200);
  // Left half red, right half blue, from the top row to the bottom one: stretched, not letterboxed.
  for (int y : {2, 100, 197}) {
    EXPECT_EQ(h.shownColour(3, y), 0xFFFF0000u) << y;
    EXPECT_EQ(h.shownColour(60, y), 0xFFFF0000u) << y;
    EXPECT_EQ(h.shownColour(140, y), 0xFF0000FFu) << y;
    EXPECT_EQ(h.shownColour(196, y), 0xFF0000FFu) << y;
  }
}

struct Failure {
  const char* name;
  // Breaks one thing on the server before loading starts. It also has to publish the list where
  // the case needs one; some cases set the list's answer themselves, and ListMissing leaves it
  // out.
  std::function<void(PromoServer&)> arrange;
  // The last path the game may ask for; nothing after it.
  const char* lastRequested;
};

// GoogleTest finds this by argument type and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class HouseAdFailure : public HouseAdTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(HouseAdFailure, LeavesNoAdsAndAsksNoMore) {
  // Set before load() starts the requests. The late cases answer after 2500 ms, so 400 ms gives up
  // on them long before that, yet leaves a local answer ample time.
  ads().listRequest.timeoutMs = 400;
  ads().pictureRequest.timeoutMs = 400;
  GetParam().arrange(server);
  auto start = std::chrono::steady_clock::now();
  load();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(ads().adsInited);
  auto p = server.paths();
  ASSERT_FALSE(p.empty());
  // Requests go out one after another, so the last path tells where loading stopped.
  EXPECT_EQ(p.back(), GetParam().lastRequested);
  // No retry of anything.
  for (const auto& path : p) EXPECT_EQ(count(path), 1) << path;
  // Both holders stay invisible.
  for (const char* name : {"_1", "_2"}) {
    Holder h(tg->parts(), name);
    EXPECT_FALSE(h.ad->visible()) << name;
    EXPECT_FALSE(h.ad->picture()) << name;
    EXPECT_EQ(h.ad->adID, 0);
  }
}

// JSON allows trailing spaces, so the padded list is still valid and can be refused only for its
// size.
std::string padded(const nlohmann::json& j, size_t bytes) { return j.dump() + std::string(bytes, ' '); }

// Each case names the last path that may be asked for. A fault in the list's structure stops
// everything at the list, even if just one entry is wrong, so all the entries used are checked
// before the first picture is fetched. A picture fault stops at that picture: pictures go 4, 3, 2,
// 1, so ending at 3 means 4 was accepted. An address that is not HTTP is refused only when its
// turn comes, which is why PictureNotOverHttp still fetches picture 4. The last argument turns the
// case names into test names, so they must be unique and plain.
INSTANTIATE_TEST_SUITE_P(
    Cases, HouseAdFailure,
    ::testing::Values(
        Failure{"FourSlots", [](PromoServer& s) { s.list["slots"].erase(4); s.publish(); }, "/a/ad/18.json"},
        Failure{"NoSlots", [](PromoServer& s) { s.list = {{"slot", s.list["slots"]}}; s.publish(); }, "/a/ad/18.json"},
        Failure{"SlotsNotAnArray", [](PromoServer& s) { s.list["slots"] = "five"; s.publish(); }, "/a/ad/18.json"},
        Failure{"TopLevelArray", [](PromoServer& s) { s.list = s.list["slots"]; s.publish(); }, "/a/ad/18.json"},
        Failure{"CutShort",
                [](PromoServer& s) {
                  // Half of the text leaves its brackets open, so it cannot parse.
                  std::string t = s.list.dump();
                  s.set(HouseAd::LISTPATH, TinyHttpServer::ok(t.substr(0, t.size() / 2)));
                },
                "/a/ad/18.json"},
        Failure{"EntryNotAnObject", [](PromoServer& s) { s.list["slots"][2] = 7; s.publish(); }, "/a/ad/18.json"},
        Failure{"PictureAddressMissing", [](PromoServer& s) { s.list["slots"][1].erase("imgurl"); s.publish(); },
                "/a/ad/18.json"},
        Failure{"LinkNotAText", [](PromoServer& s) { s.list["slots"][3]["adurl"] = 42; s.publish(); }, "/a/ad/18.json"},
        Failure{"ListMissing", [](PromoServer&) {}, "/a/ad/18.json"},
        Failure{"ListOverSizeCap",
                [](PromoServer& s) { s.set(HouseAd::LISTPATH, TinyHttpServer::ok(padded(s.list, 70 * 1024))); },
                "/a/ad/18.json"},
        Failure{"ListPastTimeOut", [](PromoServer& s) { s.publish(2500); }, "/a/ad/18.json"},
        Failure{"PictureMissing", [](PromoServer& s) { s.set("/img/3.png", PromoServer::notFound()); s.publish(); },
                "/img/3.png"},
        Failure{"PictureDoesNotDecode",
                [](PromoServer& s) { s.set("/img/2.png", TinyHttpServer::ok("<html>not a picture</html>")); s.publish(); },
                "/img/2.png"},
        Failure{"PictureTruncated",
                [](PromoServer& s) {
                  std::string png = promotest::solidPng(1);
                  // The end chunk of a PNG takes 12 bytes, so cutting 20 also reaches into what
                  // comes before it, while the header stays whole. This is the last picture
                  // fetched: three good ones before it are not enough for ads to show.
                  s.set("/img/1.png", TinyHttpServer::ok(png.substr(0, png.size() - 20)));
                  s.publish();
                },
                "/img/1.png"},
        Failure{"PictureTooManyPixels",
                [](PromoServer& s) {
                  // One pixel over the side limit but only 4 high, so the dimensions are what
                  // refuses it and not the size in bytes.
                  s.set("/img/4.png", TinyHttpServer::ok(promotest::solidPng(4, HouseAd::MAXPICTURESIDE + 1, 4)));
                  s.publish();
                },
                "/img/4.png"},
        Failure{"PictureOverSizeCap",
                [](PromoServer& s) { s.set("/img/4.png", TinyHttpServer::ok(std::string(1100 * 1024, 'x'))); s.publish(); },
                "/img/4.png"},
        Failure{"PicturePastTimeOut",
                [](PromoServer& s) { s.set("/img/3.png", TinyHttpServer::ok(promotest::solidPng(3), 2500)); s.publish(); },
                "/img/3.png"},
        Failure{"PictureNotOverHttp",
                [](PromoServer& s) { s.list["slots"][3]["imgurl"] = "file:///etc/hostname"; s.publish(); },
                "/img/4.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HouseAdTest, NoHostAsksForNothing) {
  rt::Settings::set("houseAdBaseUrl", "");
  server.publish();
  ads().initAds();
  EXPECT_TRUE(ads().jsonURL.empty());
  EXPECT_FALSE(ads().busy());
  EXPECT_EQ(rt::WebRequest::inFlight(), 0u);
  // Leaves time for a stray request to reach the server before its paths are checked.
  rt::WebRequest::waitIdle(200);
  rt::WebRequest::deliverCompleted();
  EXPECT_TRUE(server.paths().empty());
  EXPECT_FALSE(ads().adsInited);
}

// A trailing slash is not doubled, a path after the host is kept, and a setting without a scheme
// gets https, even with a port: "ads.example:8443/promo" is not read as having a scheme. Schemes
// other than http and https, and settings without a host, give an empty address, which means no
// request.
TEST(HouseAdAddress, HttpsUnlessTheSettingNamesHttp) {
  struct Case {
    const char* setting;
    const char* list;
  } cases[] = {
      {"", ""},
      {"/", ""},
      {"https://ads.example", "https://ads.example/a/ad/18.json"},
      {"https://ads.example/", "https://ads.example/a/ad/18.json"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/a/ad/18.json"},
      {"ads.example", "https://ads.example/a/ad/18.json"},
      {"ads.example:8443/promo", "https://ads.example:8443/promo/a/ad/18.json"},
      {"ftp://ads.example", ""},
      {"file:///etc", ""},
      {"javascript://x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HouseAd::listAddressFor(c.setting), c.list) << '"' << c.setting << '"';
}

TEST_F(HouseAdTest, AHostWithoutSchemeIsAskedOverHttps) {
  // Port 1 on the loopback address: nobody answers, so the request fails at once and the game
  // shows no ads; the address it went to is the encrypted one.
  rt::Settings::set("houseAdBaseUrl", "127.0.0.1:1");
  load();
  EXPECT_EQ(ads().jsonURL, "https://127.0.0.1:1/a/ad/18.json");
  EXPECT_FALSE(ads().adsInited);
  EXPECT_TRUE(ads().adImageURLs.empty());
}

TEST(HouseAdLinks, OnlyPlainPackageIdentifiers) {
  // Letters, digits, dots and underscores pass; an empty text, a hyphen, a space, a line break or
  // a byte outside ASCII does not. The identifier ends up behind "id=" in the store address, where
  // an "&" or "#" would change the meaning of the link.
  for (const char* good : {"com.example.app", "A1", "com.example.my_app2", "x"})
    EXPECT_TRUE(HouseAd::isPlainIdentifier(good)) << good;
  for (const char* bad : {"", "com.example/../x", "javascript:alert(1)", "a b", "com.example.app&id=evil",
                          "com.example.app#top", "http://evil.example", "app\n", "\xC3\xA9t\xC3\xA9", "a-b"})
    EXPECT_FALSE(HouseAd::isPlainIdentifier(bad)) << bad;
}

TEST_F(HouseAdTest, ASlotWithABadLinkStaysEmptyAndTheOthersShow) {
  // A link that is text but not a plain identifier costs only its own position, here 5 - 3 = 2. A
  // link that is not text at all, as in the LinkNotAText case, turns down the whole list.
  server.list["slots"][3]["adurl"] = "com.example/../../evil?x=1";  // list position 2
  server.publish();
  load();
  ASSERT_TRUE(ads().adsInited);
  EXPECT_EQ(ads().adLinks[1], "");
  EXPECT_EQ(count("/img/3.png"), 0);  // never shown, so never fetched
  // With slot 0 the two holders take positions 1 and 2, the good entry and the emptied one.
  ads().slot = 0;
  Holder first(tg->parts(), "_1"), second(tg->parts(), "_2");
  EXPECT_TRUE(first.ad->visible());
  EXPECT_EQ(first.shownColour(), entryColour(4));
  EXPECT_FALSE(second.ad->visible());
  EXPECT_FALSE(second.ad->picture());
  // Goes past the stage, so the holder itself has to refuse the click.
  second.clickDirect();
  EXPECT_TRUE(rt::Links::opened().empty());
}

TEST_F(HouseAdTest, HoldersShowTheirPositionAndOpenItsStorePage) {
  server.publish();
  load();
  ASSERT_TRUE(ads().adsInited);
  // For slot 2 and "_1" the position is 2 + 1 = 3, which shows entry 5 - 3 = 2 and opens
  // com.example.app2.
  struct Case {
    int slot;
    const char* name;
    int position;
  } cases[] = {{2, "_1", 3}, {2, "_2", 4}, {0, "_1", 1}, {0, "_2", 2}};
  for (const auto& c : cases) {
    // Forgets the links of the row before, so the list below holds just this row's press.
    rt::Links::reset();
    ads().slot = c.slot;
    Holder h(tg->parts(), c.name);
    EXPECT_TRUE(h.ad->visible()) << c.name;
    EXPECT_TRUE(h.ad->buttonMode());
    EXPECT_TRUE(h.ad->useHandCursor());
    EXPECT_EQ(h.ad->adID, c.position);
    EXPECT_EQ(h.shownColour(), entryColour(5 - c.position)) << c.name << " slot " << c.slot;
    h.press();
    EXPECT_EQ(rt::Links::opened(),
              std::vector<std::string>{"https://store.example/store/apps/details?id=com.example.app" +
                                       std::to_string(5 - c.position)});
  }
}

TEST_F(HouseAdTest, AHolderPutUpBeforeThePicturesArriveStaysEmptyForThatAppearance) {
  server.publish();
  ads().initAds();
  // No answer has been delivered yet, since that happens only in the pump below, so the holder
  // finds no pictures when it is added.
  Holder early(tg->parts(), "_1");
  ASSERT_TRUE(promotest::pumpUntilIdle(ads()));
  ASSERT_TRUE(ads().adsInited);
  EXPECT_FALSE(early.ad->visible());
  early.clickDirect();
  EXPECT_TRUE(rt::Links::opened().empty());
  // Put up again (the next results screen), it shows.
  early.stage->removeChild(early.ad.get());
  early.stage->addChild(early.ad);
  EXPECT_TRUE(early.ad->visible());
  EXPECT_EQ(early.ad->numChildren(), 1);  // one picture, not one per appearance
  early.stage->removeChild(early.ad.get());
  early.stage->addChild(early.ad);
  EXPECT_EQ(early.ad->numChildren(), 1);
}

TEST_F(HouseAdTest, WithoutAStoreSiteTheHoldersStayEmpty) {
  rt::Settings::set("storeWebBaseUrl", "");
  server.publish();
  load();
  // Loading does not depend on the store site; it is the holder that shows nothing when it has no
  // page to open.
  ASSERT_TRUE(ads().adsInited);
  Holder h(tg->parts(), "_1");
  EXPECT_FALSE(h.ad->visible());
  h.clickDirect();
  EXPECT_TRUE(rt::Links::opened().empty());
}

TEST_F(HouseAdTest, CycleSlotAlternates) {
  std::vector<int> seen;
  // Slot 2 gives the two holders positions 3 and 4, slot 0 gives them 1 and 2, so alternating
  // brings round all four ads.
  for (int i = 0; i < 4; ++i) {
    seen.push_back(ads().slot);
    ads().cycleSlot();
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 2, 0}));
}

TEST_F(HouseAdTest, AnAnswerToAnEarlierLaunchIsDropped) {
  // The delay keeps the list's answer under way while the game is replaced.
  server.publish(300);
  ads().initAds();
  tg = std::make_unique<testgame::TestGame>();  // the game is left and launched again
  ASSERT_TRUE(rt::WebRequest::waitIdle(5000));
  rt::WebRequest::deliverCompleted();
  // This is the new game's loader, which has asked for nothing and must not pick up the old
  // answer.
  EXPECT_TRUE(ads().adImageURLs.empty());
  EXPECT_FALSE(ads().adsInited);
  // A second round, in case the dropped answer had started a picture request; the server must have
  // seen the list's path alone.
  rt::WebRequest::waitIdle(300);
  rt::WebRequest::deliverCompleted();
  EXPECT_EQ(server.paths(), std::vector<std::string>{"/a/ad/18.json"});
}

}  // namespace
