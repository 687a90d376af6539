// Two games in one process keep their keys, outward events, house ads and pause flags apart, and a
// game that goes takes its handlers off the stage it listened on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Controller.h"
#include "game/Outward.h"
#include "general/Key.h"
#include "platform/services/Links.h"
#include "promo/HouseAd.h"
#include "promo/OutboundLinks.h"
#include "run/DrubbleMain.h"
#include "support/GameHarness.h"
#include "support/TestGame.h"

namespace {

class GamePartsApart : public ::testing::Test {
 protected:
  void SetUp() override { testgame::GameHarness::resetEverything(); }
  void TearDown() override { testgame::GameHarness::resetEverything(); }
  // The keys each outward sink heard.
  static void listen(testgame::TestGame& g, std::vector<std::string>& heard) {
    g.game().outward().setSink([&heard](const char* key, const nlohmann::ordered_json& v, const nlohmann::ordered_json*) {
      heard.push_back(std::string(key) + "=" + v.dump());
    });
  }
  testgame::TestGame a, b;
};

TEST_F(GamePartsApart, EachGameHearsOnlyItsOwnKeysEventsAdsAndPause) {
  a.parts().key->initialize(a.stage());
  b.parts().key->initialize(b.stage());
  a.stage().keyDown(Key::LEFT);
  EXPECT_TRUE(a.parts().key->isDown(Key::LEFT));
  EXPECT_FALSE(b.parts().key->isDown(Key::LEFT));

  std::vector<std::string> heardA, heardB;
  listen(a, heardA);
  listen(b, heardB);
  game::links::open(a.parts(), "https://a.example/");
  b.parts().controller->analyticsReady = true;
  b.parts().controller->analyticsTrackPageView("menu");
  EXPECT_EQ(heardA, std::vector<std::string>{"link=\"https://a.example/\""});
  EXPECT_EQ(heardB, std::vector<std::string>{"pageview=\"/menu\""});

  a.parts().houseAds->cycleSlot();
  EXPECT_EQ(a.parts().houseAds->slot, 0);
  EXPECT_EQ(b.parts().houseAds->slot, 2);

  a.run().gamePaused = true;
  a.run().panelOpen = true;
  EXPECT_TRUE(a.game().paused() && a.game().panelOpen());
  EXPECT_FALSE(b.game().paused() || b.game().panelOpen());
}

TEST_F(GamePartsApart, AGameThatGoesLeavesNoKeyHandlersOnItsStage) {
  a.parts().key->initialize(a.stage());
  a.stage().keyDown(Key::SPACE);
  // A fresh launch on the same stage: the old tracker's handlers must not be called any more.
  a.renew();
  a.stage().keyDown(Key::RIGHT);
  a.stage().keyUp(Key::SPACE);
  a.stage().setActive(false);
  EXPECT_FALSE(a.parts().key->isReady());
  EXPECT_FALSE(a.parts().key->isDown(Key::RIGHT));
  a.parts().key->initialize(a.stage());
  a.stage().keyDown(Key::UP);
  EXPECT_TRUE(a.parts().key->isDown(Key::UP));
  EXPECT_FALSE(a.parts().key->isDown(Key::SPACE));
}

}  // namespace
