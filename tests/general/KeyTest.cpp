/*
 * Checks the key tracker without a stage, then the table of held keys by itself. The fixture
 * builds key events and hands them straight to the tracker's handlers, so tests that expect a key
 * to be down first set the initialized flag by hand. The name and code tests use only static data.
 * The last test works on the table directly and pins what insert and erase return, including when
 * the table is full.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "general/Key.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "support/FreshGame.h"

namespace {

// GoogleTest builds a new fixture for each test, so held keys and lastKeyPressed never carry over
// from one test to the next.
class KeyTest : public testgame::FreshGame {
 protected:

  static rt::Event keyEvent(rt::EventType type, uint32_t code) {
    rt::Event e{type};
    e.keyCode = code;
    return e;
  }
  void press(uint32_t code) { key.keyPressed(keyEvent(rt::EventType::KeyDown, code)); }
  void release(uint32_t code) { key.keyReleased(keyEvent(rt::EventType::KeyUp, code)); }
  Key key;
};

TEST_F(KeyTest, KeyStringsHaveEightySevenEntriesWithUniqueCodes) {
  ASSERT_EQ(Key::KEYSTRINGS.size(), 87u);
  std::set<uint32_t> codes;
  for (const auto& k : Key::KEYSTRINGS) {
    // For a set, insert reports false in second when the value is already there, so a duplicate
    // code fails at its second entry and is named in the message.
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
      {Key::ESCAPE, ""},         {Key::NUMPAD_ENTER, "NPADENT"}, {Key::SHIFT, "SHFT"},
      {Key::COMMAND, "CMD"},     {Key::CONTROL, "CTRL"},         {Key::BACKQUOTE, "`"},
      {Key::BACKSLASH, "\\"},    {Key::QUOTE, "'"},              {Key::EQUAL, "="},
      {Key::MINUS, "-"},         {Key::COMMA, ","},              {Key::PERIOD, "."},
      {Key::SLASH, "/"},         {Key::SEMICOLON, ";"},          {Key::LEFTBRACKET, "["},
      {Key::RIGHTBRACKET, "]"},  {Key::NUMPAD_ADD, "NPAD+"},     {Key::NUMPAD_DECIMAL, "NPAD."},
      {Key::NUMPAD_DIVIDE, "NPAD/"}, {Key::NUMPAD_MULTIPLY, "NPAD*"},
      {Key::NUMPAD_SUBTRACT, "NPAD-"}, {Key::SPACE, "SPACE"},    {Key::LEFT, "LEFT"},
      {Key::RIGHT, "RIGHT"},     {Key::UP, "UP"},                {Key::DOWN, "DOWN"},
      {Key::ENTER, "ENTER"},     {Key::A, "A"},                  {Key::Z, "Z"},
      {Key::NUMBER_0, "0"},      {Key::NUMBER_9, "9"},           {Key::F1, "F1"},
      {Key::F15, "F15"},         {Key::NUMPAD_0, "NPAD0"},       {Key::NUMPAD_9, "NPAD9"},
      // Keys without a name.
      {Key::ALTERNATE, ""},      {Key::BACKSPACE, ""},           {Key::CAPS_LOCK, ""},
      {Key::DELETE, ""},         {Key::END, ""},                 {Key::HOME, ""},
      {Key::INSERT, ""},         {Key::NUMPAD, ""},              {Key::PAGE_DOWN, ""},
      {Key::PAGE_UP, ""},        {Key::TAB, ""},                 {999u, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Key::getKeyString(c.code), c.name) << "code " << c.code;
}

TEST_F(KeyTest, EveryLetterDigitFunctionAndPadKeyIsNamed) {
  // Letter codes equal the ASCII capitals, so the code itself gives the expected name: 65 must
  // yield "A".
  for (uint32_t c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(Key::getKeyString(c), std::string(1, char(c)));
  // Both digit rows use consecutive codes from their 0 key, so d serves as code offset and as the
  // digit in the name.
  for (uint32_t d = 0; d <= 9; ++d) {
    EXPECT_EQ(Key::getKeyString(Key::NUMBER_0 + d), std::to_string(d));
    EXPECT_EQ(Key::getKeyString(Key::NUMPAD_0 + d), std::string("NPAD").append(std::to_string(d)));
  }
  // f counts from 1 but the offset from F1 counts from 0: f = 15 looks up F1 + 14, which must be
  // named "F15".
  for (uint32_t f = 1; f <= 15; ++f)
    EXPECT_EQ(Key::getKeyString(Key::F1 + f - 1), std::string("F").append(std::to_string(f)));
}

TEST_F(KeyTest, CodesOfTheKeysTheGameReads) {
  // Comparing with plain numbers catches a changed constant, which a test using the constant on
  // both sides would miss.
  EXPECT_EQ(Key::SPACE, 32u);
  EXPECT_EQ(Key::LEFT, 37u);
  EXPECT_EQ(Key::RIGHT, 39u);
  EXPECT_EQ(Key::NUMPAD_DIVIDE, 111u);
  EXPECT_EQ(Key::F15, 126u);
  EXPECT_EQ(Key::QUOTE, 222u);
}

TEST_F(KeyTest, NothingCountsAsDownBeforeTracking) {
  EXPECT_FALSE(key.isReady());
  // The handler is called although tracking has not begun; isDown must still answer false.
  press(Key::SPACE);
  EXPECT_FALSE(key.isDown(Key::SPACE));
}

TEST_F(KeyTest, DownUpAndRepeatWhileTracking) {
  // Takes the place of initialize, which needs a stage.
  key.initialized = true;
  EXPECT_EQ(key.lastKeyPressed, -1);
  press(Key::SPACE);
  press(Key::SPACE);  // auto-repeat of a held key
  press(Key::LEFT);
  EXPECT_TRUE(key.isDown(Key::SPACE));
  EXPECT_TRUE(key.isDown(Key::LEFT));
  EXPECT_FALSE(key.isDown(Key::RIGHT));
  EXPECT_EQ(key.lastKeyPressed, int(Key::LEFT));
  release(Key::SPACE);
  EXPECT_FALSE(key.isDown(Key::SPACE));
  EXPECT_TRUE(key.isDown(Key::LEFT));
  release(Key::RIGHT);  // never pressed
  EXPECT_TRUE(key.isDown(Key::LEFT));
  // Two presses of SPACE made one entry, so after its release only LEFT remains; the stray release
  // of RIGHT removed nothing.
  EXPECT_EQ(key.keysDown.size(), 1u);
}

TEST_F(KeyTest, ClearingReleasesEveryHeldKey) {
  key.initialized = true;
  press(Key::SPACE);
  press(Key::RIGHT);
  key.clearKeys();
  EXPECT_FALSE(key.isDown(Key::SPACE));
  EXPECT_FALSE(key.isDown(Key::RIGHT));
  // Clearing empties the held keys but leaves the last pressed code as it was.
  EXPECT_EQ(key.lastKeyPressed, int(Key::RIGHT));
}

}  // namespace

namespace {

// The held-key table: presses, repeats, releases in any order, codes past one byte, and a full
// table that keeps what it has.
TEST(HeldKeysTest, PressRepeatReleaseAndAFullTable) {
  HeldKeys held;
  EXPECT_TRUE(held.empty());
  EXPECT_TRUE(held.insert(Key::SPACE));
  EXPECT_FALSE(held.insert(Key::SPACE));  // a repeat is one entry
  EXPECT_TRUE(held.insert(rt::keys::BACK));
  EXPECT_TRUE(held.insert(Key::LEFT));
  EXPECT_EQ(held.size(), 3u);
  // erase returns the number of entries removed: 0 for a key that is not held, otherwise 1.
  EXPECT_EQ(held.erase(Key::RIGHT), 0u);
  EXPECT_EQ(held.erase(Key::SPACE), 1u);  // from the front: the others stay
  EXPECT_FALSE(held.contains(Key::SPACE));
  EXPECT_TRUE(held.contains(rt::keys::BACK));
  EXPECT_TRUE(held.contains(Key::LEFT));
  EXPECT_EQ(held.erase(Key::SPACE), 0u);
  held.clear();
  EXPECT_TRUE(held.empty());
  EXPECT_FALSE(held.contains(Key::LEFT));

  // Codes from 1000 up cannot match SPACE, which is 32, so each insert adds an entry and the loop
  // fills the table exactly.
  for (uint32_t c = 0; c < HeldKeys::CAPACITY; ++c) EXPECT_TRUE(held.insert(1000 + c));
  // insert returns false both for a repeat and for a full table; contains tells them apart, since
  // after a repeat the key is held and here it is not.
  EXPECT_FALSE(held.insert(Key::SPACE));
  EXPECT_FALSE(held.contains(Key::SPACE));
  EXPECT_EQ(held.size(), size_t(HeldKeys::CAPACITY));
  EXPECT_EQ(held.erase(1000 + 5), 1u);  // room again
  EXPECT_TRUE(held.insert(Key::SPACE));
  // Only 1005 was removed, so the other codes must have survived both the erase and the insert
  // that followed.
  for (uint32_t c = 0; c < HeldKeys::CAPACITY; ++c) EXPECT_EQ(held.contains(1000 + c), c != 5) << c;
}

}  // namespace
