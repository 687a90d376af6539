/*
 * Builds clips, timers, requests and stores in two worlds and checks that ticks, clocks, class
 * links and services of one leave the other as it was. A World::Enter puts a world in force for
 * its scope, and static calls such as Clock::set or Links::open act on the world in force. Objects
 * instead stay with the world they were made in, whichever is entered later. The tests therefore
 * build inside short scopes, then act from outside them or from the other world.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "platform/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/Links.h"
#include "platform/services/LocalStore.h"
#include "platform/services/Timer.h"
#include "platform/services/WebRequest.h"

namespace rt::test {
namespace {

// Two games' runtimes side by side in one process.
class Worlds : public DisplayTest {
 protected:
  // Spin has three frames and places its child on the third, so a jump there makes the timeline
  // create a clip. Kid names a class link that nothing here registers, and it comes out as a plain
  // clip in a world without that link. The local b is the builder and hides the world b.
  void SetUp() override {
    DisplayTest::SetUp();
    ClipBuilder("Kid").linkedTo("Linked").add();
    ClipBuilder b("Spin", 3);
    int kid = b.clip("kid", "Kid");
    b.on(3, kid).add();
  }
  // Made with the fixture, before SetUp runs, and afresh for each test, so a link, clock or folder
  // set in one test does not reach the next.
  std::shared_ptr<World> a = World::make(), b = World::make();
};

class Linked : public MovieClip {
 public:
  // Owner 0 is also what the link test reports for a clip that is no Linked, so its factories pass
  // 1 and 2.
  explicit Linked(int owner = 0) : owner(owner) {}
  int owner;
};

// One tick of stageA takes clipA from frame 1 to 2, which fires its listener once and its frame 2
// script once. Two ticks of stageB take clipB to frame 3: two listener calls, but still one script
// call, as frame 2 is passed once.
TEST_F(Worlds, EachTicksOnlyItsOwnClipsListenersAndScripts) {
  std::shared_ptr<Stage> stageA, stageB;
  MovieClipPtr clipA, clipB;
  int enteredA = 0, enteredB = 0, scriptsA = 0, scriptsB = 0;
  {
    World::Enter in(*a);
    stageA = std::make_shared<Stage>();
    clipA = make("Spin");
    clipA->addEventListener(EventType::EnterFrame, [&](Event&) { ++enteredA; });
    clipA->addFrameScript(2, [&] { ++scriptsA; });
  }
  {
    World::Enter in(*b);
    stageB = std::make_shared<Stage>();
    clipB = make("Spin");
    clipB->addEventListener(EventType::EnterFrame, [&](Event&) { ++enteredB; });
    clipB->addFrameScript(2, [&] { ++scriptsB; });
    // The stage in force is the entered world's, not the one made last in the process.
    EXPECT_EQ(Stage::current(), stageB.get());
  }
  EXPECT_EQ(&clipA->world(), a.get());
  EXPECT_EQ(&clipB->world(), b.get());
  // Leaving the scopes took both stages out of force; the ticks below reach their worlds through
  // the stage objects alone.
  EXPECT_NE(Stage::current(), stageA.get());

  stageA->tick();
  EXPECT_EQ(clipA->currentFrame(), 2);
  EXPECT_EQ(clipB->currentFrame(), 1);
  EXPECT_EQ(enteredA, 1);
  EXPECT_EQ(enteredB, 0);
  EXPECT_EQ(scriptsA, 1);
  EXPECT_EQ(scriptsB, 0);

  stageB->tick();
  stageB->tick();
  EXPECT_EQ(clipA->currentFrame(), 2);
  EXPECT_EQ(clipB->currentFrame(), 3);
  EXPECT_EQ(enteredA, 1);
  EXPECT_EQ(enteredB, 2);
  EXPECT_EQ(scriptsB, 1);

  // The process's own world holds none of them: its tick moves nothing.
  Stage::runTickSteps(true);
  EXPECT_EQ(clipA->currentFrame(), 2);
  EXPECT_EQ(clipB->currentFrame(), 3);
  EXPECT_EQ(enteredA + enteredB, 3);
  clipA.reset();
  clipB.reset();
}

// The jump to frame 3 is asked for while b is in force, yet the child it creates must belong to a,
// the world of its parent clip.
TEST_F(Worlds, WhatATimelineMakesIsItsWorldsWhoeverAskedForTheFrame) {
  MovieClipPtr clipA;
  {
    World::Enter in(*a);
    clipA = make("Spin");
  }
  World::Enter in(*b);
  clipA->gotoAndStop(3);
  auto kid = clipA->getChildByName("kid");
  ASSERT_TRUE(kid);
  EXPECT_EQ(&kid->world(), a.get());
}

TEST_F(Worlds, HeldScriptsHoldOnlyTheirWorld) {
  MovieClipPtr clipA, clipB;
  int scriptsA = 0, scriptsB = 0;
  {
    World::Enter in(*a);
    clipA = make("Spin");
    clipA->addFrameScript(2, [&] { ++scriptsA; });
  }
  {
    World::Enter in(*b);
    clipB = make("Spin");
    clipB->addFrameScript(2, [&] { ++scriptsB; });
  }
  // The hold applies to the world in force when it is made, so a has to be entered first. Declared
  // after the Enter, it is also released before a is left.
  World::Enter in(*a);
  MovieClip::ScriptHold hold;
  clipA->gotoAndStop(2);
  // This clip's script runs at once although a is in force: the clip's own world decides, and b
  // holds nothing.
  clipB->gotoAndStop(2);
  EXPECT_EQ(scriptsA, 0);
  EXPECT_EQ(scriptsB, 1);
}

TEST_F(Worlds, ClassLinksOfOneAreNotSeenByTheOther) {
  {
    World::Enter in(*a);
    Library::registerClass("Linked", [] { return std::make_shared<Linked>(1); });
  }
  // The same kind of link as above, made on the world directly without entering it.
  b->linkClass("Linked", [] { return std::make_shared<Linked>(2); });
  auto world = World::make();  // links nothing

  // Makes a Kid in the given world and tells whose factory built it; 0 means the world had no link
  // and gave a plain clip.
  auto ownerIn = [&](World& w) {
    World::Enter in(w);
    auto clip = make("Kid");
    auto* linked = dynamic_cast<Linked*>(clip.get());
    return linked ? linked->owner : 0;
  };
  EXPECT_EQ(ownerIn(*a), 1);
  EXPECT_EQ(ownerIn(*b), 2);
  EXPECT_EQ(ownerIn(*world), 0);
  EXPECT_EQ(ownerIn(World::process()), 0);

  // Forgetting one world's links leaves the other's.
  {
    World::Enter in(*a);
    Library::resetClasses();
  }
  EXPECT_EQ(ownerIn(*a), 0);
  EXPECT_EQ(ownerIn(*b), 2);
}

// The two clocks are set apart so that a mix-up shows: a's timer is due at 100 and b's at 1100.
// With a at 150 and b still at 1000, firing b's timers must do nothing and firing a's must add "a"
// alone.
TEST_F(Worlds, TimersFireOnTheirOwnWorldsClockOnly) {
  std::vector<std::string> fired;
  std::shared_ptr<Timer> ta, tb;
  {
    World::Enter in(*a);
    ta = std::make_shared<Timer>(100, [&] { fired.push_back("a"); });
    ta->start();
  }
  {
    World::Enter in(*b);
    Clock::set(1000);
    tb = std::make_shared<Timer>(100, [&] { fired.push_back("b"); });
    tb->start();  // due at 1100 on b's clock
  }
  EXPECT_EQ(a->pendingTimers(), 1u);
  EXPECT_EQ(b->pendingTimers(), 1u);

  // Setting the clock fires nothing by itself; a due timer waits for fireDueTimers.
  a->setClockMs(150);
  b->fireDueTimers();
  EXPECT_TRUE(fired.empty());
  a->fireDueTimers();
  EXPECT_EQ(fired, std::vector<std::string>{"a"});
  EXPECT_EQ(b->pendingTimers(), 1u);
  EXPECT_EQ(b->clockMs(), 1000);

  {
    World::Enter in(*b);
    EXPECT_EQ(Clock::now(), 1000);
    // Brings b to exactly 1100, and a timer due at that very moment fires.
    Clock::advance(100);
    Timer::fireDue();
  }
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b"}));
  // The process's clock never moved.
  EXPECT_EQ(Clock::now(), 0);
}

// Answers are queued until their world delivers them, so even a refused request calls back only
// from deliverWebRequests. Delivering b first shows that a's answer stays waiting.
TEST_F(Worlds, WebAnswersLinksViewsAndStoresStayWithTheirWorld) {
  int answersA = 0, answersB = 0;
  {
    World::Enter in(*a);
    WebRequest::get("", {}, [&](const WebResponse& r) {
      EXPECT_FALSE(r.ok);
      ++answersA;
    });
    // Stands in for a real browser; returning true makes open succeed.
    Links::setOpener([](const std::string&) { return true; });
    EXPECT_TRUE(Links::open("https://a.example/"));
    Analytics::client().trackPageView("menu");
    LocalStore::setDirectory("/saves/a");
  }
  {
    World::Enter in(*b);
    WebRequest::get("ftp://b.example/", {}, [&](const WebResponse&) { ++answersB; });
    LocalStore::setDirectory("/saves/b");
    EXPECT_EQ(LocalStore("record").path(), "/saves/b/record.json");
    EXPECT_TRUE(Links::opened().empty());
    EXPECT_TRUE(Analytics::client().views().empty());
  }
  b->deliverWebRequests();
  EXPECT_EQ(answersA, 0);
  EXPECT_EQ(answersB, 1);
  a->deliverWebRequests();
  EXPECT_EQ(answersA, 1);

  World::Enter in(*a);
  EXPECT_EQ(Links::opened(), std::vector<std::string>{"https://a.example/"});
  EXPECT_EQ(Analytics::client().views(), std::vector<std::string>{"menu"});
  LocalStore store("record");
  {
    // A store keeps the folder of the world it was made in.
    World::Enter other(*b);
    EXPECT_EQ(store.path(), "/saves/a/record.json");
  }
}

// The clip and the timer each keep the world alive on their own, so they are dropped one at a
// time. The world must go with the last of them: if it in turn owned the running timer, the two
// would hold each other and the final check would fail.
TEST_F(Worlds, AWorldLastsWhileAnythingMadeInItDoes) {
  std::weak_ptr<World> gone = a;
  MovieClipPtr clip;
  std::shared_ptr<Timer> timer;
  {
    World::Enter in(*a);
    clip = make("Spin");
    clip->addEventListener(EventType::EnterFrame, [](Event&) {});
    timer = std::make_shared<Timer>(10);
    timer->start();
  }
  a.reset();
  ASSERT_FALSE(gone.expired());
  clip->world().runTickSteps(true);
  EXPECT_EQ(clip->currentFrame(), 2);
  clip.reset();
  ASSERT_FALSE(gone.expired());
  timer.reset();
  EXPECT_TRUE(gone.expired());
}

// Leaving the inner scope must bring back a, not the process's world, so each Enter has to
// remember what was in force before it.
TEST(World, EnterNestsAndPutsBackWhatItFound) {
  auto a = World::make(), b = World::make();
  EXPECT_EQ(&World::current(), &World::process());
  {
    World::Enter inA(*a);
    EXPECT_EQ(&World::current(), a.get());
    {
      World::Enter inB(*b);
      EXPECT_EQ(&World::current(), b.get());
    }
    EXPECT_EQ(&World::current(), a.get());
  }
  EXPECT_EQ(&World::current(), &World::process());
}

}  // namespace
}  // namespace rt::test
