/*
 * Checks how the desktop host reads SDL events, through two static functions that need no window.
 * virtualKey turns an SDL key into the game's key code, with 0 for a key the game has no use for,
 * and handsOf tells which kind of device an event came from. The key tests go from a few chosen
 * pairs to a sweep over SDL's whole key range, and then compare the codes found there with those
 * the browser's key names give through the game's key table.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "hosts/sdl/SdlHost.h"
#include "platform/Keys.h"

namespace {

using K = rt::KeyCode;

TEST(SdlKeysTest, DesktopKeysMapToTheGamesCodes) {
  struct Case {
    SDL_Keycode sdl;
    uint32_t code;
  };
  // The pairs sit at the edges of ranges, where a mapping by offset goes wrong: F15 has a code and
  // F16 has none. SDL numbers the keypad 1 to 9 and then 0, so 0 is checked apart from 1 and 9.
  // Both Shift keys share one code, while the keypad's Enter keeps its own.
  const Case cases[] = {
      {SDLK_a, K::A},           {SDLK_z, K::Z},           {SDLK_0, K::NUMBER_0},   {SDLK_9, K::NUMBER_9},
      {SDLK_F1, K::F1},         {SDLK_F12, K::F12},       {SDLK_F13, K::F13},      {SDLK_F15, K::F15},
      {SDLK_KP_0, K::NUMPAD_0}, {SDLK_KP_1, K::NUMPAD_1}, {SDLK_KP_9, K::NUMPAD_9}, {SDLK_KP_ENTER, K::NUMPAD_ENTER},
      {SDLK_SPACE, K::SPACE},   {SDLK_LEFT, K::LEFT},     {SDLK_RIGHT, K::RIGHT},  {SDLK_UP, K::UP},
      {SDLK_DOWN, K::DOWN},     {SDLK_RETURN, K::ENTER},  {SDLK_LSHIFT, K::SHIFT}, {SDLK_RSHIFT, K::SHIFT},
      {SDLK_QUOTE, K::QUOTE},   {SDLK_BACKQUOTE, K::BACKQUOTE},
      // Escape is the system Back key on the desktop, as the Back key of a phone.
      {SDLK_ESCAPE, K::BACK},   {SDLK_AC_BACK, K::BACK},
      // Keys the game has no code for.
      {SDLK_F16, 0},            {SDLK_PRINTSCREEN, 0},    {SDLK_MENU, 0},          {SDLK_UNKNOWN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(host::SdlHost::virtualKey(c.sdl), c.code) << SDL_GetKeyName(c.sdl);
}

// A code that virtualKey gives but the table lacks would make byCode return null. The next test
// reads the name straight from that result when it reports a difference.
TEST(SdlKeysTest, EveryMappedKeyIsInTheGamesKeyTable) {
  // SDL keycodes come in two kinds, so two loops are needed: keys that type a character use the
  // character itself, here below 0x80, and the others are a scancode with a marker bit, starting
  // at Caps Lock.
  for (SDL_Keycode k = 0; k < 0x80; ++k)
    if (uint32_t code = host::SdlHost::virtualKey(k)) {
      EXPECT_NE(rt::keys::byCode(code), nullptr) << k;
    }
  // The cast is needed because C++ has no ++ for a plain enum.
  for (SDL_Scancode s = SDL_SCANCODE_CAPSLOCK; s < SDL_NUM_SCANCODES; s = SDL_Scancode(s + 1)) {
    SDL_Keycode k = SDL_SCANCODE_TO_KEYCODE(s);
    if (uint32_t code = host::SdlHost::virtualKey(k)) {
      EXPECT_NE(rt::keys::byCode(code), nullptr) << SDL_GetKeyName(k);
    }
  }
}

// The page and the desktop take the same keys of the game. The browser's names are every
// KeyboardEvent.code of a full keyboard, most of them no key of the game.
TEST(SdlKeysTest, ThePageTakesTheKeysTheDesktopTakes) {
  // Sets, because several keys may share a code, as the two Shifts do.
  std::set<uint32_t> desktop, page;
  for (SDL_Keycode k = 0; k < 0x80; ++k)
    if (uint32_t code = host::SdlHost::virtualKey(k)) desktop.insert(code);
  for (SDL_Scancode s = SDL_SCANCODE_CAPSLOCK; s < SDL_NUM_SCANCODES; s = SDL_Scancode(s + 1))
    if (uint32_t code = host::SdlHost::virtualKey(SDL_SCANCODE_TO_KEYCODE(s))) desktop.insert(code);
  std::vector<std::string> browser = {
      "Backquote", "Backslash", "Backspace", "BracketLeft", "BracketRight", "Comma", "Equal",
      "IntlBackslash", "IntlRo", "IntlYen", "Minus", "Period", "Quote", "Semicolon", "Slash",
      "AltLeft", "AltRight", "CapsLock", "ContextMenu", "ControlLeft", "ControlRight", "Enter",
      "MetaLeft", "MetaRight", "ShiftLeft", "ShiftRight", "Space", "Tab", "Delete", "End", "Help",
      "Home", "Insert", "PageDown", "PageUp", "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp",
      "NumLock", "NumpadAdd", "NumpadComma", "NumpadDecimal", "NumpadDivide", "NumpadEnter",
      "NumpadEqual", "NumpadMultiply", "NumpadSubtract", "Escape", "Fn", "PrintScreen",
      "ScrollLock", "Pause", "BrowserBack", "AudioVolumeUp", "MediaPlayPause", "Power", "Unidentified"};
  for (char c = 'A'; c <= 'Z'; ++c) browser.push_back(std::string("Key") + c);
  for (int i = 0; i <= 9; ++i) {
    browser.push_back("Digit" + std::to_string(i));
    browser.push_back("Numpad" + std::to_string(i));
  }
  // Goes on past F15, where the desktop stops, so a higher F key taken by the page alone would
  // show up below.
  for (int i = 1; i <= 24; ++i) browser.push_back(std::string("F").append(std::to_string(i)));
  // Names that are no key of the game give null and add nothing.
  for (const std::string& b : browser)
    if (const rt::keys::KeyInfo* k = rt::keys::byBrowserCode(b)) page.insert(k->code);
  // Both directions are needed, as each loop finds only the codes missing from the other side.
  for (uint32_t code : desktop) EXPECT_TRUE(page.count(code)) << rt::keys::byCode(code)->name << " only on the desktop";
  for (uint32_t code : page) EXPECT_TRUE(desktop.count(code)) << rt::keys::byCode(code)->name << " only on the page";
}

}  // namespace

namespace {

// The controls hint follows the device of the last input: keys (and the mouse), a pad, a finger.
TEST(SdlKeysTest, EventsSayWhoseHandsAreOnTheControls) {
  using Hands = rt::Stage::Hands;
  auto key = [](SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
  };
  // SDL also reports touches as mouse events and marks them with SDL_TOUCH_MOUSEID in which, so
  // that field alone separates a finger from a real click here.
  auto mouse = [](uint32_t which) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    return e;
  };
  auto of = [](uint32_t type) {
    SDL_Event e{};
    e.type = type;
    return e;
  };
  auto stick = [](int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.value = value;
    return e;
  };
  struct Case {
    const char* what;
    SDL_Event ev;
    // Empty when the event says nothing about the device in use.
    std::optional<Hands> hands;
  };
  // The stick counts by how far it is pushed: -30000 means a pad, while 3000 means nothing, so a
  // stick resting slightly off centre does not claim the controls. Key releases and pointer
  // movement do not count either, nor does a key without a game code.
  const Case cases[] = {
      {"a game key", key(SDLK_SPACE), Hands::Keys},
      {"a key the game has no code for", key(SDLK_PRINTSCREEN), std::nullopt},
      {"a mouse click", mouse(0), Hands::Keys},
      {"a touch, sent as the mouse", mouse(SDL_TOUCH_MOUSEID), Hands::Touch},
      {"a finger", of(SDL_FINGERDOWN), Hands::Touch},
      {"a pad's button", of(SDL_CONTROLLERBUTTONDOWN), Hands::Pad},
      {"a stick pushed over", stick(-30000), Hands::Pad},
      {"a stick near its middle", stick(3000), std::nullopt},
      {"a key let go", of(SDL_KEYUP), std::nullopt},
      {"the pointer moving", of(SDL_MOUSEMOTION), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(host::SdlHost::handsOf(c.ev), c.hands) << c.what;
}

}  // namespace
