#include <gtest/gtest.h>

#include "general/Key.h"
#include "platform/display/Stage.h"

namespace {

class KeyStageTest : public ::testing::Test {
 protected:
  void SetUp() override { Key::reset(); }
  void TearDown() override { Key::reset(); }
  rt::Stage stage;
};

TEST_F(KeyStageTest, TracksTheStagesKeyEvents) {
  Key::initialize(stage);
  EXPECT_TRUE(Key::isReady());
  stage.keyDown(rt::keys::SPACE);
  stage.keyDown(rt::keys::RIGHT);
  EXPECT_TRUE(Key::isDown(rt::keys::SPACE));
  EXPECT_TRUE(Key::isDown(rt::keys::RIGHT));
  stage.keyUp(rt::keys::SPACE);
  EXPECT_FALSE(Key::isDown(rt::keys::SPACE));
  EXPECT_TRUE(Key::isDown(rt::keys::RIGHT));
}

TEST_F(KeyStageTest, KeyPressedAndReleasedBetweenTwoReadsIsNotSeen) {
  Key::initialize(stage);
  stage.keyDown(rt::keys::SPACE);
  stage.keyUp(rt::keys::SPACE);
  EXPECT_FALSE(Key::isDown(rt::keys::SPACE));
  EXPECT_EQ(Key::lastKeyPressed, int(rt::keys::SPACE));
}

TEST_F(KeyStageTest, DeactivationReleasesHeldKeysUntilPressedAgain) {
  Key::initialize(stage);
  stage.keyDown(rt::keys::LEFT);
  stage.setActive(false);
  stage.setActive(true);
  EXPECT_FALSE(Key::isDown(rt::keys::LEFT));
  stage.keyDown(rt::keys::LEFT);
  EXPECT_TRUE(Key::isDown(rt::keys::LEFT));
}

TEST_F(KeyStageTest, SecondInitializeRegistersNothingMore) {
  Key::initialize(stage);
  Key::initialize(stage);
  Key::terminate(stage);
  EXPECT_FALSE(Key::isReady());
  // Were a second set of handlers left behind, this would record the key again.
  stage.keyDown(rt::keys::SPACE);
  EXPECT_TRUE(Key::keysDown.empty());
  EXPECT_EQ(Key::lastKeyPressed, -1);
}

TEST_F(KeyStageTest, TerminateForgetsHeldKeys) {
  Key::initialize(stage);
  stage.keyDown(rt::keys::UP);
  Key::terminate(stage);
  EXPECT_TRUE(Key::keysDown.empty());
  EXPECT_FALSE(Key::isDown(rt::keys::UP));
  Key::terminate(stage);  // a second call does nothing
  Key::initialize(stage);
  stage.keyDown(rt::keys::DOWN);
  EXPECT_TRUE(Key::isDown(rt::keys::DOWN));
}

TEST_F(KeyStageTest, LaterKeyListenersSeeTheKeyAlreadyDown) {
  Key::initialize(stage);
  bool seenDown = false;
  stage.addEventListener(rt::EventType::KeyDown, [&](rt::Event&) { seenDown = Key::isDown(rt::keys::SPACE); });
  stage.keyDown(rt::keys::SPACE);
  EXPECT_TRUE(seenDown);
}

}  // namespace
