/*
 * Checks how buttons answer pointer and keys, first alone and then in a running game. The
 * ButtonArt tests place one button from the built art on a bare stage, send it input and read its
 * frame label or press count. The Buttons tests boot a whole game through the harness, tick it to
 * a screen, click by path and read the run's state. Buttons find their code through the library's
 * class registry, so a test that registers its own class under a clip's name puts the game's
 * classes back at the end.
 */
#include <gtest/gtest.h>

#include "buttons/GameButtons.h"
#include "game/Controller.h"
#include "game/Main.h"
#include "general/Key.h"
#include "panels/GamePanel.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "run/DrubbleMain.h"
#include "support/GameHarness.h"
#include "support/TestGame.h"
#include "support/TestArt.h"
#include "support/TestGame.h"

namespace {

// The real button art on a stage of its own.
class ButtonArt : public ::testing::Test {
 protected:
  // The order matters: the reset clears what an earlier test left, then the art is loaded, then
  // the button classes are tied to this fixture's parts. A button made before the last step would
  // not get them.
  void SetUp() override {
    testgame::GameHarness::resetEverything();
    std::string why;
    ASSERT_TRUE(testart::useBuiltArt(&why)) << why;
    game::buttons::registerClasses(parts());
  }
  void TearDown() override {
    stage->removeChildren();
    testgame::GameHarness::resetEverything();
  }
  GameParts& parts() { return tg.parts(); }
  // Gives null when the clip cannot be made as a T, so callers assert on the result. At (300, 200)
  // the button is well away from the corner points (5, 5) and (1, 1) that the tests use as
  // "outside".
  template <class T>
  std::shared_ptr<T> place(const char* clip) {
    auto b = rt::Library::instance().create<T>(clip);
    EXPECT_TRUE(b) << clip;
    if (!b) return nullptr;
    b->setX(300);
    b->setY(200);
    stage->addChild(b);
    return b;
  }
  rt::Point centre(const rt::DisplayObject& o) {
    // Aims at the hitbox when there is one, since the visible art may reach further, and otherwise
    // at the whole object. The bounds are in stage coordinates, as the pointer calls need. The
    // reference cast throws if the object holds no children.
    auto hit = dynamic_cast<const rt::DisplayObjectContainer&>(o).getChildByName("hitbox");
    rt::Rect r = (hit ? *hit : o).getBounds(nullptr);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // A game of its own, not booted: the buttons' parts.
  testgame::TestGame tg;
  // Must stay declared after `tg`: members are initialised in order of declaration, and this one
  // takes its address from `tg`.
  rt::Stage* stage = &tg.stage();
};

// Replaces the button's action with a counter, so a press can be counted without a game to act on.
struct CountingButton : SimpleButton {
  using SimpleButton::SimpleButton;
  int presses = 0;
  void buttonAction() override { ++presses; }
};

TEST_F(ButtonArt, LooksFollowThePointerAndUpShowsOver) {
  auto b = place<PauseButton>("PauseButton");
  ASSERT_TRUE(b);
  rt::Point c = centre(*b);
  stage->pointerMove(c.x, c.y);
  EXPECT_EQ(b->currentFrameLabel(), "over");
  stage->pointerDown(c.x, c.y);
  EXPECT_EQ(b->currentFrameLabel(), "down");
  // The pointer is still on the button after the release, so the look goes back to "over" and not
  // to "out".
  stage->pointerUp(c.x, c.y);
  EXPECT_EQ(b->currentFrameLabel(), "over");
  stage->pointerMove(5, 5);
  EXPECT_EQ(b->currentFrameLabel(), "out");
}

TEST_F(ButtonArt, ALockedButtonShowsNoOverOrDownAndIgnoresClicksButStillGoesOut) {
  // Creating the clip "PauseButton" now yields the counting class with the real button's art. The
  // factory holds `this`, so it must not outlive the test; registering the game's classes at the
  // end replaces it.
  rt::Library::registerClass("PauseButton", [this] { return std::make_shared<CountingButton>(parts()); });
  auto b = place<CountingButton>("PauseButton");
  ASSERT_TRUE(b);
  rt::Point c = centre(*b);
  stage->pointerMove(c.x, c.y);
  stage->pointerDown(c.x, c.y);
  stage->pointerUp(c.x, c.y);
  EXPECT_EQ(b->presses, 1);
  // The lock falls while the pointer is still over the button, so the next move checks that
  // leaving still works when locked.
  b->disable();
  EXPECT_FALSE(b->useHandCursor());
  stage->pointerMove(5, 5);
  EXPECT_EQ(b->currentFrameLabel(), "out");
  stage->pointerMove(c.x, c.y);
  EXPECT_EQ(b->currentFrameLabel(), "out");
  stage->pointerDown(c.x, c.y);
  EXPECT_EQ(b->currentFrameLabel(), "out");
  stage->pointerUp(c.x, c.y);
  EXPECT_EQ(b->presses, 1);
  // A locked button does not reach "over" by itself, so the frame is set by hand to see that
  // leaving clears it.
  b->gotoAndStop("over");  // as if it had been over before the lock
  stage->pointerMove(5, 5);
  EXPECT_EQ(b->currentFrameLabel(), "out");
  b->enable();
  stage->pointerMove(c.x, c.y);
  stage->pointerDown(c.x, c.y);
  stage->pointerUp(c.x, c.y);
  EXPECT_EQ(b->presses, 2);
  game::buttons::registerClasses(parts());
}

TEST_F(ButtonArt, KeyActivationFollowsTheStage) {
  struct KeyButton : CountingButton {
    using CountingButton::CountingButton;
    // The flag is set ahead of the base init so that it already holds while that runs.
    void init() override {
      allowKeyActivation = true;
      SimpleButton::init();
    }
  };
  rt::Library::registerClass("PlayButton", [this] { return std::make_shared<KeyButton>(parts()); });
  parts().key->initialize(*stage);  // the tracker is registered first, as the game does
  auto b = place<KeyButton>("PlayButton");
  ASSERT_TRUE(b);
  stage->keyDown(Key::SPACE);
  stage->keyUp(Key::SPACE);
  EXPECT_EQ(b->presses, 1);
  stage->keyDown(Key::A);  // another key does nothing
  stage->keyUp(Key::A);
  EXPECT_EQ(b->presses, 1);
  // Off the stage the button must not hear the key, so the count stays at 1; once added again it
  // must listen again.
  stage->removeChild(b.get());
  stage->keyDown(Key::SPACE);
  stage->keyUp(Key::SPACE);
  EXPECT_EQ(b->presses, 1);
  stage->addChild(b);
  stage->keyDown(Key::SPACE);
  // No key release has been sent yet, so the press is counted on key down. A count of 3 would mean
  // the button was listening twice after being added again.
  EXPECT_EQ(b->presses, 2);
  game::buttons::registerClasses(parts());
}

TEST_F(ButtonArt, ButtonButtonsSwitchTheirOwnLooks) {
  auto b = place<GenericButton>("GenericBackButton");
  ASSERT_TRUE(b);
  rt::Point c = centre(*b);
  stage->pointerMove(c.x, c.y);
  EXPECT_EQ(b->currentFrameLabel(), "over");
  stage->pointerDown(c.x, c.y);
  EXPECT_EQ(b->currentFrameLabel(), "down");
  stage->pointerUp(c.x, c.y);
  EXPECT_EQ(b->currentFrameLabel(), "over");
  stage->pointerMove(1, 1);
  // This family rests on "up", where the simple buttons rest on "out".
  EXPECT_EQ(b->currentFrameLabel(), "up");
}

TEST(Buttons, TheControlsSwitchTogglesBetweenTheTwoMethodsAndStartsOnPressToRise) {
  testgame::GameHarness g;
  ASSERT_TRUE(g.tickUntilScreen("menu"));
  EXPECT_EQ(g.run().controlMethod, DrubbleMain::JEPACKCONTROLS);
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  auto indicator = std::dynamic_pointer_cast<rt::MovieClip>(g.find("controlType"));
  ASSERT_TRUE(indicator);
  // The hint's frame is the method plus one: the press-to-rise method shows frame 2, the other
  // frame 1.
  EXPECT_EQ(indicator->currentFrame(), DrubbleMain::JEPACKCONTROLS + 1);
  g.ticks(20);
  ASSERT_TRUE(g.click("switchControlsButton"));
  EXPECT_EQ(g.run().controlMethod, DrubbleMain::PLANELOOPYCONTROLS);
  EXPECT_EQ(indicator->currentFrame(), 1);
  ASSERT_TRUE(g.click("switchControlsButton"));
  EXPECT_EQ(g.run().controlMethod, DrubbleMain::JEPACKCONTROLS);
  EXPECT_EQ(indicator->currentFrame(), 2);
}

// The hint shows what the player used last: keys, a pad, or a finger, in either method.
TEST(Buttons, TheControlsHintFollowsTheLastInputsLooks) {
  testgame::GameHarness g;
  ASSERT_TRUE(g.tickUntilScreen("menu"));
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  auto indicator = std::dynamic_pointer_cast<rt::MovieClip>(g.find("controlType"));
  ASSERT_TRUE(indicator);
  using Hands = rt::Stage::Hands;
  constexpr int ARROWS = DrubbleMain::PLANELOOPYCONTROLS, RISE = DrubbleMain::JEPACKCONTROLS;
  struct Case {
    int method;
    bool padPlugged;
    Hands hands;
    int frame;
  };
  // Keys use frames 1 and 2, a pad 3 and 4, a finger 5 and 6, with the rise method second in each
  // pair. Rise with a finger is therefore 5 + 1 = 6.
  const Case cases[] = {
      {ARROWS, false, Hands::Keys, 1},  {RISE, false, Hands::Keys, 2},
      {ARROWS, true, Hands::Pad, 3},    {RISE, true, Hands::Pad, 4},
      {ARROWS, false, Hands::Touch, 5}, {RISE, false, Hands::Touch, 6},
      // A pad plugged in but put down: the keys or the finger used since.
      {RISE, true, Hands::Keys, 2},     {ARROWS, true, Hands::Touch, 5},
  };
  for (const Case& c : cases) {
    g.run().controlMethod = c.method;
    // The pad is set before the hands because plugging one in changes the hands by itself; the
    // other way round it would overwrite the case's value.
    g.stage().setGamepad(c.padPlugged);
    g.stage().setHands(c.hands);
    // The method is written straight into the field, so the hint has to be asked to redraw.
    g.run().showControlType();
    EXPECT_EQ(indicator->currentFrame(), c.frame)
        << "method " << c.method << " pad " << c.padPlugged << " hands " << int(c.hands);
  }
  // Each change redraws the hint by itself.
  g.run().controlMethod = RISE;
  g.stage().setGamepad(false);
  g.stage().setHands(Hands::Keys);
  g.run().showControlType();
  // From here on showControlType is not called: the change of hands alone must move the frame.
  g.stage().setHands(Hands::Touch);
  EXPECT_EQ(indicator->currentFrame(), 6);
  g.stage().setHands(Hands::Keys);
  EXPECT_EQ(indicator->currentFrame(), 2);
  // Plugging a pad in puts it in the player's hands; unplugging it gives the keys back.
  g.stage().setGamepad(true);
  EXPECT_EQ(indicator->currentFrame(), 4);
  g.stage().setGamepad(false);
  EXPECT_EQ(indicator->currentFrame(), 2);
  // The switch keeps the finger's looks.
  g.stage().setHands(Hands::Touch);
  g.ticks(20);
  ASSERT_TRUE(g.click("switchControlsButton"));
  // The method goes from rise to arrows while the hands stay on touch, so the frame drops from 6
  // to 5 and not to 1.
  EXPECT_EQ(indicator->currentFrame(), 5);
}

TEST(Buttons, BackOnThePanelsMissionsPageReturnsToPausedAndStaysPaused) {
  testgame::GameHarness g;
  ASSERT_TRUE(g.tickUntilScreen("menu"));
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.ticks(20);
  ASSERT_TRUE(g.click("pauseButton"));
  g.ticks(12);
  auto panel = g.run().inGamePanel.lock();
  ASSERT_TRUE(panel);
  ASSERT_TRUE(g.click("inGamePanel/panelContent/missionsBut"));
  EXPECT_EQ(panel->panelContent()->currentFrameLabel(), "missions");
  g.ticks(2);
  ASSERT_TRUE(g.click("inGamePanel/panelContent/back"));
  EXPECT_EQ(panel->panelContent()->currentFrameLabel(), "paused");
  g.ticks(10);
  // Back leaves the page, not the panel: ten ticks later the game is still paused, the panel open
  // and the screen unchanged.
  EXPECT_TRUE(g.run().gamePaused);
  EXPECT_TRUE(g.run().panelOpen);
  EXPECT_EQ(g.screen(), "theGame");
}

TEST(Buttons, TheInGameMenuButtonQuitsToTheMenuAfterThePanelCloses) {
  testgame::GameHarness g;
  ASSERT_TRUE(g.tickUntilScreen("menu"));
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.ticks(20);
  ASSERT_TRUE(g.click("pauseButton"));
  g.ticks(12);
  ASSERT_TRUE(g.click("inGamePanel/panelContent/menuButton"));
  // Read straight after the click with no tick between, so the click itself must clear both flags.
  // The menu may then take up to 60 ticks to appear, and by that time the run must be detached.
  EXPECT_FALSE(g.run().gamePaused);  // at once: the run ticks while the panel closes
  EXPECT_FALSE(g.run().panelOpen);
  EXPECT_TRUE(g.tickUntilScreen("menu", 60));
  EXPECT_FALSE(g.run().gameAttached());
}

}  // namespace
