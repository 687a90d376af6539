/*
 * Drives the static key tracking in Key through events sent by a real Stage, so the handlers that
 * Key::initialize registers are tested along with the state they change. Each test initializes Key
 * on the fixture's own stage, sends key or activation events, and reads the result back through
 * isDown, keysDown and lastKeyPressed. That state is static, so every test counts on starting with
 * no held key.
 */
#include <gtest/gtest.h>

#include "general/Key.h"
#include "platform/display/Stage.h"
#include "support/FreshGame.h"

namespace {

class KeyStageTest : public testgame::FreshGame {
 protected:
  rt::Stage stage;
};

TEST_F(KeyStageTest, TracksTheStagesKeyEvents) {
  Key::initialize(stage);
  EXPECT_TRUE(Key::isReady());
  stage.keyDown(Key::SPACE);
  stage.keyDown(Key::RIGHT);
  EXPECT_TRUE(Key::isDown(Key::SPACE));
  EXPECT_TRUE(Key::isDown(Key::RIGHT));
  stage.keyUp(Key::SPACE);
  EXPECT_FALSE(Key::isDown(Key::SPACE));
  EXPECT_TRUE(Key::isDown(Key::RIGHT));
}

TEST_F(KeyStageTest, KeyPressedAndReleasedBetweenTwoReadsIsNotSeen) {
  Key::initialize(stage);
  stage.keyDown(Key::SPACE);
  stage.keyUp(Key::SPACE);
  EXPECT_FALSE(Key::isDown(Key::SPACE));
  EXPECT_EQ(Key::lastKeyPressed, int(Key::SPACE));
}

TEST_F(KeyStageTest, DeactivationReleasesHeldKeysUntilPressedAgain) {
  Key::initialize(stage);
  stage.keyDown(Key::LEFT);
  // LEFT gets no keyUp here, so only the deactivation can release it.
  stage.setActive(false);
  stage.setActive(true);
  EXPECT_FALSE(Key::isDown(Key::LEFT));
  stage.keyDown(Key::LEFT);
  EXPECT_TRUE(Key::isDown(Key::LEFT));
}

TEST_F(KeyStageTest, SecondInitializeRegistersNothingMore) {
  Key::initialize(stage);
  Key::initialize(stage);
  Key::terminate(stage);
  EXPECT_FALSE(Key::isReady());
  // Were a second set of handlers left behind, this would record the key again.
  stage.keyDown(Key::SPACE);
  EXPECT_TRUE(Key::keysDown.empty());
  EXPECT_EQ(Key::lastKeyPressed, -1);
}

TEST_F(KeyStageTest, TerminateForgetsHeldKeys) {
  Key::initialize(stage);
  stage.keyDown(Key::UP);
  Key::terminate(stage);
  EXPECT_TRUE(Key::keysDown.empty());
  EXPECT_FALSE(Key::isDown(Key::UP));
  Key::terminate(stage);  // a second call does nothing
  Key::initialize(stage);
  stage.keyDown(Key::DOWN);
  EXPECT_TRUE(Key::isDown(Key::DOWN));
}

TEST_F(KeyStageTest, LaterKeyListenersSeeTheKeyAlreadyDown) {
  Key::initialize(stage);
  bool seenDown = false;
  // Added after Key::initialize, so Key's own handler has already recorded SPACE when this one
  // asks.
  stage.addEventListener(rt::EventType::KeyDown, [&](rt::Event&) { seenDown = Key::isDown(Key::SPACE); });
  stage.keyDown(Key::SPACE);
  EXPECT_TRUE(seenDown);
}

}  // namespace
