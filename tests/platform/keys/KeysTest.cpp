/*
 * Holds the key table against the code that reads it. Each entry of rt::keys::table() must come
 * back from a lookup by name and by code, with the script reader and the key tracker giving
 * matching answers. Fixed lists then check chosen codes, the browser's key names and strings that
 * must find nothing. A miss is a null KeyInfo in rt::keys but the code 0 in the script reader.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "general/Key.h"
#include "hosts/common/InputScript.h"
#include "platform/Keys.h"

namespace {

TEST(KeysTest, EveryKeyHasOneCodeAndOneNameBothWaysRound) {
  std::set<uint32_t> codes;
  std::set<std::string> names;
  for (const rt::keys::KeyInfo& k : rt::keys::table()) {
    EXPECT_TRUE(codes.insert(k.code).second) << k.name << ": code " << k.code << " listed twice";
    EXPECT_TRUE(names.insert(k.name).second) << k.name << " listed twice";
    // ASSERT rather than EXPECT: the next line dereferences the result, so the test has to stop on
    // null.
    ASSERT_NE(rt::keys::byName(k.name), nullptr) << k.name;
    EXPECT_EQ(rt::keys::byName(k.name)->code, k.code) << k.name;
    ASSERT_NE(rt::keys::byCode(k.code), nullptr) << k.name;
    EXPECT_STREQ(rt::keys::byCode(k.code)->name, k.name);
    // The script reader and the key tracker read the same table.
    EXPECT_EQ(host::keyCodeByName(k.name), k.code) << k.name;
    EXPECT_EQ(Key::getKeyString(k.code), std::string(k.label)) << k.name;
  }
}

TEST(KeysTest, UnknownNamesAndCodesFindNothing) {
  // Lookup is exact in case and length: "SPACE " with its trailing blank misses, and F16 lies one
  // past the last F key.
  for (const char* name : {"", "space", "ESC", "NUMBER_10", "F16", "SPACE "}) {
    EXPECT_EQ(rt::keys::byName(name), nullptr) << '"' << name << '"';
    EXPECT_EQ(host::keyCodeByName(name), 0u) << '"' << name << '"';
  }
  // 64 and 91 lie just outside A to Z (65 to 90), and 127 is one past F15 (126).
  for (uint32_t code : {0u, 1u, 64u, 91u, 127u, 999u, rt::KeyCode::PAD_A + 1}) EXPECT_EQ(rt::keys::byCode(code), nullptr) << code;
}

TEST(KeysTest, NamedCodesOfTheClassicLayout) {
  struct Case {
    const char* name;
    uint32_t code;
  };
  // Both ends of a run are listed, so a shifted run shows: F1 at 112 and F15 at 126 leave room for
  // exactly 15 codes.
  const Case cases[] = {{"A", 65},          {"Z", 90},        {"NUMBER_0", 48},  {"NUMBER_9", 57},
                        {"F1", 112},        {"F15", 126},     {"NUMPAD_0", 96},  {"NUMPAD_9", 105},
                        {"NUMPAD_ENTER", 108}, {"SPACE", 32}, {"LEFT", 37},      {"RIGHT", 39},
                        {"ESCAPE", 27},     {"QUOTE", 222},   {"BACK", rt::keys::BACK}};
  for (const Case& c : cases) EXPECT_EQ(host::keyCodeByName(c.name), c.code) << c.name;
}

// The page's keys: a browser names a key by where it is on the keyboard (KeyboardEvent.code).
TEST(KeysTest, BrowserKeyCodesFindTheGamesKeys) {
  struct Case {
    const char* browser;
    const char* name;  // null: not a key of the game
  };
  // The number part is matched strictly: F01 is not F1, and F1000000000000 exceeds 32 bits, so it
  // must not wrap round to a real key.
  const Case cases[] = {
      {"KeyA", "A"}, {"KeyZ", "Z"}, {"Digit0", "NUMBER_0"}, {"Digit9", "NUMBER_9"},
      {"Numpad0", "NUMPAD_0"}, {"Numpad9", "NUMPAD_9"}, {"NumpadEnter", "NUMPAD_ENTER"},
      {"NumpadDecimal", "NUMPAD_DECIMAL"}, {"F1", "F1"}, {"F11", "F11"}, {"F15", "F15"},
      {"Space", "SPACE"}, {"ArrowLeft", "LEFT"}, {"ArrowRight", "RIGHT"}, {"ArrowUp", "UP"},
      {"ArrowDown", "DOWN"}, {"Enter", "ENTER"}, {"ShiftLeft", "SHIFT"}, {"ShiftRight", "SHIFT"},
      {"ControlRight", "CONTROL"}, {"AltLeft", "ALTERNATE"}, {"MetaLeft", "COMMAND"},
      {"Backquote", "BACKQUOTE"}, {"BracketLeft", "LEFTBRACKET"}, {"Quote", "QUOTE"},
      // Escape is the Back key, as on the desktop.
      {"Escape", "BACK"},
      // Keys the game has no code for, and names that are not keys.
      {"F16", nullptr}, {"F0", nullptr}, {"F01", nullptr}, {"Pause", nullptr}, {"PrintScreen", nullptr},
      {"ContextMenu", nullptr}, {"IntlBackslash", nullptr}, {"NumLock", nullptr}, {"Unidentified", nullptr},
      {"", nullptr}, {"Key", nullptr}, {"Keya", nullptr}, {"KeyAA", nullptr}, {"Digit10", nullptr},
      {"Digit", nullptr}, {"Numpad10", nullptr}, {"Numpad-1", nullptr}, {"space", nullptr}, {"Space ", nullptr},
      {"F1000000000000", nullptr},
  };
  for (const Case& c : cases) {
    const rt::keys::KeyInfo* k = rt::keys::byBrowserCode(c.browser);
    if (!c.name) {
      // The message is built only when the check fails, so k is not null where k->name is read.
      EXPECT_EQ(k, nullptr) << '"' << c.browser << "\" is " << k->name;
      continue;
    }
    ASSERT_NE(k, nullptr) << c.browser;
    EXPECT_STREQ(k->name, c.name) << c.browser;
  }
}

}  // namespace
