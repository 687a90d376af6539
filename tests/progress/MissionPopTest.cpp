#include <string>
#include <vector>

#include "ProgressArt.h"
#include "ProgressFixture.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "progress/Missions.h"

namespace {

class MissionPopTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    addPopUpArt(3);
    addSoundArt({"mission"});
    rt::MovieClip::setSoundHandler([this](const std::string& name, bool) { sounds.push_back(name); });
    pop = rt::Library::instance().createClip("testMissionPop");
    ASSERT_NE(pop, nullptr);
    message = pop->child<rt::MovieClip>("message");
    ASSERT_NE(message, nullptr);
    stage.addChild(pop);
    sound().init(rt::Library::instance().createClip("testSounds"), nullptr);
    missionPops().init(pop);
  }
  void TearDown() override {
    rt::MovieClip::setSoundHandler(nullptr);
    ProgressTest::TearDown();
  }
  // Runs ticks and notes the mission shown whenever a pop-up starts.
  void run(int ticks) {
    for (int t = 0; t < ticks; ++t) {
      const size_t before = missionPops().missionPopQueue.size();
      stage.tick();
      if (missionPops().missionPopQueue.size() != before) {
        shown.push_back(message->currentFrame() - 1);
        startTicks.push_back(int(stage.tickCount()));
      }
    }
  }
  rt::Stage stage;
  rt::MovieClipPtr pop;
  rt::MovieClipPtr message;
  std::vector<std::string> sounds;
  std::vector<int> shown, startTicks;
};

TEST_F(MissionPopTest, PopUpsShowInQueueOrderOneAtATime) {
  game::awardMission(parts(), PlibStats::TRAVEL1KEYE);
  game::awardMission(parts(), PlibStats::TRAVEL1K);
  game::awardMission(parts(), PlibStats::COLLECT100COINS);
  run(20);
  EXPECT_EQ(shown, (std::vector<int>{PlibStats::TRAVEL1KEYE, PlibStats::TRAVEL1K, PlibStats::COLLECT100COINS}));
  // Each starts on the first tick after the previous animation (three frames) went back to frame 1.
  ASSERT_EQ(startTicks.size(), 3u);
  EXPECT_EQ(startTicks[0], 1);
  EXPECT_EQ(startTicks[1] - startTicks[0], 3);
  EXPECT_EQ(startTicks[2] - startTicks[1], 3);
  EXPECT_EQ(sounds, (std::vector<std::string>{"mission", "mission", "mission"}));
  EXPECT_TRUE(missionPops().missionPopQueue.empty());
}

TEST_F(MissionPopTest, StartsOnlyFromFrameOne) {
  game::awardMission(parts(), PlibStats::STEALAPEARL);
  run(1);
  ASSERT_EQ(shown, std::vector<int>{PlibStats::STEALAPEARL});
  EXPECT_EQ(pop->currentFrame(), 2);
  EXPECT_EQ(message->currentFrame(), PlibStats::STEALAPEARL + 1);
  game::awardMission(parts(), PlibStats::SOMERSAULT);
  run(2);  // the animation is still playing
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(missionPops().missionPopQueue.size(), 1u);
  run(2);
  EXPECT_EQ(shown, (std::vector<int>{PlibStats::STEALAPEARL, PlibStats::SOMERSAULT}));
}

TEST_F(MissionPopTest, RepeatedAwardShowsNothingAndPlaysNothing) {
  game::awardMission(parts(), PlibStats::KILLEDBYMINE);
  run(10);
  game::awardMission(parts(), PlibStats::KILLEDBYMINE);
  run(10);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(MissionPopTest, AgainWithTheSameClipAttachesNothingNew) {
  missionPops().init(pop);
  missionPops().init(pop);
  // Moving to another clip detaches from this one; a handler attached twice would be left behind.
  auto other = rt::Library::instance().createClip("testMissionPop");
  missionPops().init(other);
  EXPECT_FALSE(pop->hasEventListener(rt::EventType::EnterFrame));
  EXPECT_TRUE(other->hasEventListener(rt::EventType::EnterFrame));
  tg.renew();  // a new game: the old one's pop-ups let go of their clip
  EXPECT_FALSE(other->hasEventListener(rt::EventType::EnterFrame));
}

TEST_F(MissionPopTest, CuttingAPopUpShortKeepsTheQueue) {
  for (int id : {5, 6}) game::awardMission(parts(), id);
  run(2);
  ASSERT_EQ(shown.size(), 1u);
  // Reaching the menu again: init, then the pop-up and its message go back to frame 1.
  missionPops().init(pop);
  pop->gotoAndStop(1);
  message->gotoAndStop(1);
  run(1);
  EXPECT_EQ(shown, (std::vector<int>{5, 6}));
}

TEST_F(MissionPopTest, WithoutAClipTheQueueWaits) {
  tg.renew();  // a new game: the old one's pop-ups let go of their clip
  game::awardMission(parts(), 9);
  missionPops().update();
  EXPECT_EQ(queued(), std::vector<int>{9});
  missionPops().init(pop);
  run(1);
  EXPECT_EQ(shown, std::vector<int>{9});
}

TEST_F(MissionPopTest, SoundSwitchedOffSilencesThePopUp) {
  sound().soundOn = false;
  game::awardMission(parts(), 3);
  run(1);
  EXPECT_EQ(shown, std::vector<int>{3});
  EXPECT_TRUE(sounds.empty());
}

}  // namespace
