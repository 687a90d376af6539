#include <gtest/gtest.h>

#include <set>
#include <string>

#include "general/Key.h"
#include "platform/display/Event.h"

namespace {

class KeyTest : public ::testing::Test {
 protected:
  void SetUp() override { Key::reset(); }
  void TearDown() override { Key::reset(); }

  static rt::Event keyEvent(rt::EventType type, uint32_t code) {
    rt::Event e{type};
    e.keyCode = code;
    return e;
  }
  static void press(uint32_t code) { Key::keyPressed(keyEvent(rt::EventType::KeyDown, code)); }
  static void release(uint32_t code) { Key::keyReleased(keyEvent(rt::EventType::KeyUp, code)); }
};

TEST_F(KeyTest, KeyStringsHaveEightySevenEntriesWithUniqueCodes) {
  ASSERT_EQ(Key::KEYSTRINGS.size(), 87u);
  std::set<uint32_t> codes;
  for (const auto& k : Key::KEYSTRINGS) {
    EXPECT_TRUE(codes.insert(k.code).second) << "code " << k.code << " listed twice";
    EXPECT_NE(std::string(k.name), "") << "code " << k.code;
  }
}

TEST_F(KeyTest, KeyNamesOfSpecialKeys) {
  struct Case {
    uint32_t code;
    const char* name;
  };
  const Case cases[] = {
      {rt::keys::ESCAPE, ""},         {rt::keys::NUMPAD_ENTER, "NPADENT"}, {rt::keys::SHIFT, "SHFT"},
      {rt::keys::COMMAND, "CMD"},     {rt::keys::CONTROL, "CTRL"},         {rt::keys::BACKQUOTE, "`"},
      {rt::keys::BACKSLASH, "\\"},    {rt::keys::QUOTE, "'"},              {rt::keys::EQUAL, "="},
      {rt::keys::MINUS, "-"},         {rt::keys::COMMA, ","},              {rt::keys::PERIOD, "."},
      {rt::keys::SLASH, "/"},         {rt::keys::SEMICOLON, ";"},          {rt::keys::LEFTBRACKET, "["},
      {rt::keys::RIGHTBRACKET, "]"},  {rt::keys::NUMPAD_ADD, "NPAD+"},     {rt::keys::NUMPAD_DECIMAL, "NPAD."},
      {rt::keys::NUMPAD_DIVIDE, "NPAD/"}, {rt::keys::NUMPAD_MULTIPLY, "NPAD*"},
      {rt::keys::NUMPAD_SUBTRACT, "NPAD-"}, {rt::keys::SPACE, "SPACE"},    {rt::keys::LEFT, "LEFT"},
      {rt::keys::RIGHT, "RIGHT"},     {rt::keys::UP, "UP"},                {rt::keys::DOWN, "DOWN"},
      {rt::keys::ENTER, "ENTER"},     {rt::keys::A, "A"},                  {rt::keys::Z, "Z"},
      {rt::keys::NUMBER_0, "0"},      {rt::keys::NUMBER_9, "9"},           {rt::keys::F1, "F1"},
      {rt::keys::F15, "F15"},         {rt::keys::NUMPAD_0, "NPAD0"},       {rt::keys::NUMPAD_9, "NPAD9"},
      // Keys without a name.
      {rt::keys::ALTERNATE, ""},      {rt::keys::BACKSPACE, ""},           {rt::keys::CAPS_LOCK, ""},
      {rt::keys::DELETE, ""},         {rt::keys::END, ""},                 {rt::keys::HOME, ""},
      {rt::keys::INSERT, ""},         {rt::keys::NUMPAD, ""},              {rt::keys::PAGE_DOWN, ""},
      {rt::keys::PAGE_UP, ""},        {rt::keys::TAB, ""},                 {999u, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Key::getKeyString(c.code), c.name) << "code " << c.code;
}

TEST_F(KeyTest, EveryLetterDigitFunctionAndPadKeyIsNamed) {
  for (uint32_t c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(Key::getKeyString(c), std::string(1, char(c)));
  for (uint32_t d = 0; d <= 9; ++d) {
    EXPECT_EQ(Key::getKeyString(rt::keys::NUMBER_0 + d), std::to_string(d));
    EXPECT_EQ(Key::getKeyString(rt::keys::NUMPAD_0 + d), std::string("NPAD").append(std::to_string(d)));
  }
  for (uint32_t f = 1; f <= 15; ++f)
    EXPECT_EQ(Key::getKeyString(rt::keys::F1 + f - 1), std::string("F").append(std::to_string(f)));
}

TEST_F(KeyTest, CodesOfTheKeysTheGameReads) {
  EXPECT_EQ(rt::keys::SPACE, 32u);
  EXPECT_EQ(rt::keys::LEFT, 37u);
  EXPECT_EQ(rt::keys::RIGHT, 39u);
  EXPECT_EQ(rt::keys::NUMPAD_DIVIDE, 111u);
  EXPECT_EQ(rt::keys::F15, 126u);
  EXPECT_EQ(rt::keys::QUOTE, 222u);
}

TEST_F(KeyTest, NothingCountsAsDownBeforeTracking) {
  EXPECT_FALSE(Key::isReady());
  press(rt::keys::SPACE);
  EXPECT_FALSE(Key::isDown(rt::keys::SPACE));
}

TEST_F(KeyTest, DownUpAndRepeatWhileTracking) {
  Key::initialized = true;
  EXPECT_EQ(Key::lastKeyPressed, -1);
  press(rt::keys::SPACE);
  press(rt::keys::SPACE);  // auto-repeat of a held key
  press(rt::keys::LEFT);
  EXPECT_TRUE(Key::isDown(rt::keys::SPACE));
  EXPECT_TRUE(Key::isDown(rt::keys::LEFT));
  EXPECT_FALSE(Key::isDown(rt::keys::RIGHT));
  EXPECT_EQ(Key::lastKeyPressed, int(rt::keys::LEFT));
  release(rt::keys::SPACE);
  EXPECT_FALSE(Key::isDown(rt::keys::SPACE));
  EXPECT_TRUE(Key::isDown(rt::keys::LEFT));
  release(rt::keys::RIGHT);  // never pressed
  EXPECT_TRUE(Key::isDown(rt::keys::LEFT));
  EXPECT_EQ(Key::keysDown.size(), 1u);
}

TEST_F(KeyTest, ClearingReleasesEveryHeldKey) {
  Key::initialized = true;
  press(rt::keys::SPACE);
  press(rt::keys::RIGHT);
  Key::clearKeys();
  EXPECT_FALSE(Key::isDown(rt::keys::SPACE));
  EXPECT_FALSE(Key::isDown(rt::keys::RIGHT));
  EXPECT_EQ(Key::lastKeyPressed, int(rt::keys::RIGHT));
}

}  // namespace
