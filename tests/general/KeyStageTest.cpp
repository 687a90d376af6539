/*
 * Drives the key tracker through a real stage: tests send key and activation events to the stage
 * and read the result back from the tracker. Tracking runs from initialize to terminate, both
 * given the same stage. Held keys are dropped on release, deactivation or terminate, while the
 * last pressed code is kept apart from them.
 */
#include <gtest/gtest.h>

#include "general/Key.h"
#include "platform/display/Stage.h"
#include "support/FreshGame.h"

namespace {

class KeyStageTest : public testgame::FreshGame {
 protected:
  // Declared before key, so it is destroyed after key and is still there while the tracker goes.
  rt::Stage stage;
  Key key;
};

TEST_F(KeyStageTest, TracksTheStagesKeyEvents) {
  key.initialize(stage);
  EXPECT_TRUE(key.isReady());
  stage.keyDown(Key::SPACE);
  stage.keyDown(Key::RIGHT);
  EXPECT_TRUE(key.isDown(Key::SPACE));
  EXPECT_TRUE(key.isDown(Key::RIGHT));
  stage.keyUp(Key::SPACE);
  EXPECT_FALSE(key.isDown(Key::SPACE));
  EXPECT_TRUE(key.isDown(Key::RIGHT));
}

TEST_F(KeyStageTest, KeyPressedAndReleasedBetweenTwoReadsIsNotSeen) {
  key.initialize(stage);
  stage.keyDown(Key::SPACE);
  stage.keyUp(Key::SPACE);
  EXPECT_FALSE(key.isDown(Key::SPACE));
  // A release drops the held entry only, so a quick tap still leaves its code here.
  EXPECT_EQ(key.lastKeyPressed, int(Key::SPACE));
}

TEST_F(KeyStageTest, DeactivationReleasesHeldKeysUntilPressedAgain) {
  key.initialize(stage);
  stage.keyDown(Key::LEFT);
  stage.setActive(false);
  stage.setActive(true);
  EXPECT_FALSE(key.isDown(Key::LEFT));
  stage.keyDown(Key::LEFT);
  EXPECT_TRUE(key.isDown(Key::LEFT));
}

TEST_F(KeyStageTest, SecondInitializeRegistersNothingMore) {
  key.initialize(stage);
  key.initialize(stage);
  key.terminate(stage);
  EXPECT_FALSE(key.isReady());
  // Were a second set of handlers left behind, this would record the key again.
  stage.keyDown(Key::SPACE);
  EXPECT_TRUE(key.keysDown.empty());
  EXPECT_EQ(key.lastKeyPressed, -1);
}

TEST_F(KeyStageTest, TerminateForgetsHeldKeys) {
  key.initialize(stage);
  stage.keyDown(Key::UP);
  key.terminate(stage);
  EXPECT_TRUE(key.keysDown.empty());
  EXPECT_FALSE(key.isDown(Key::UP));
  key.terminate(stage);  // a second call does nothing
  key.initialize(stage);
  stage.keyDown(Key::DOWN);
  EXPECT_TRUE(key.isDown(Key::DOWN));
}

TEST_F(KeyStageTest, LaterKeyListenersSeeTheKeyAlreadyDown) {
  key.initialize(stage);
  bool seenDown = false;
  // Added after the tracker's own handlers; reading isDown during dispatch shows that the tracker
  // ran first.
  stage.addEventListener(rt::EventType::KeyDown, [&](rt::Event&) { seenDown = key.isDown(Key::SPACE); });
  stage.keyDown(Key::SPACE);
  EXPECT_TRUE(seenDown);
}

}  // namespace
