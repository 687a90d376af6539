/*
 * Buys items in the shop with a sounds clip in place and records the name of each effect that
 * plays. SetUp registers the clip, installs the recorder and then hands the clip to the sound
 * controller; the tests compare the recorded names with the purchases made.
 */
#include <string>
#include <vector>

#include "ProgressArt.h"
#include "ProgressFixture.h"
#include "platform/display/MovieClip.h"

namespace {

class ShopSoundTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    addSoundArt({"spend", "mission"});
    rt::MovieClip::setSoundHandler([this](const std::string& name, bool) { sounds.push_back(name); });
    sound().init(rt::Library::instance().createClip("testSounds"), nullptr);
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture, so it has to go before the fixture does.
    rt::MovieClip::setSoundHandler(nullptr);
    ProgressTest::TearDown();
  }
  std::vector<std::string> sounds;
};

TEST_F(ShopSoundTest, OnlyASuccessfulPurchaseSpends) {
  // Enough for the cheaper boost only.
  ASSERT_LT(PlibShop::getPrice(6), PlibShop::getPrice(7));
  // One coin short of item 7, which still covers the cheaper item 6.
  shop().totalCoins = PlibShop::getPrice(7) - 1;
  shop().shopItemClicked(7);
  shop().buyItem();
  EXPECT_TRUE(sounds.empty());
  shop().shopItemClicked(6);
  shop().buyItem();
  EXPECT_EQ(sounds, std::vector<std::string>{"spend"});
}

TEST_F(ShopSoundTest, CompletingTheSetQueuesItsPopUpAndSpends) {
  shop().totalCoins = 10000000;
  // Each of the twenty purchases sounds once; the mission it ends with is only queued, so
  // "mission" is not among the sounds.
  for (int i = 1; i <= 20; ++i) {
    shop().shopItemClicked(i);
    shop().buyItem();
  }
  // The pop-up itself sounds later, when the pop-up clip shows it.
  EXPECT_EQ(sounds, std::vector<std::string>(20, "spend"));
  EXPECT_EQ(queued(), std::vector<int>{PlibStats::BUYEVERYTHING});
}

}  // namespace
