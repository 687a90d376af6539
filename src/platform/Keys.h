#pragma once
// The game's key codes and names: one table that the key tracker, the input-script reader and
// every host read, so a key has the same code and name everywhere.
#include <cstdint>
#include <span>
#include <string_view>

namespace rt {

// Virtual key codes. Letters and digits are their ASCII codes; the rest follow the classic
// browser codes. BACK is the system Back key (Escape on the desktop), which has no such code.
struct KeyCode {
  // Letters.
  static constexpr uint32_t A = 65, B = 66, C = 67, D = 68, E = 69, F = 70, G = 71, H = 72, I = 73,
                            J = 74, K = 75, L = 76, M = 77, N = 78, O = 79, P = 80, Q = 81, R = 82,
                            S = 83, T = 84, U = 85, V = 86, W = 87, X = 88, Y = 89, Z = 90;
  // Digit row.
  static constexpr uint32_t NUMBER_0 = 48, NUMBER_1 = 49, NUMBER_2 = 50, NUMBER_3 = 51,
                            NUMBER_4 = 52, NUMBER_5 = 53, NUMBER_6 = 54, NUMBER_7 = 55,
                            NUMBER_8 = 56, NUMBER_9 = 57;
  // Function keys.
  static constexpr uint32_t F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118,
                            F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123, F13 = 124,
                            F14 = 125, F15 = 126;
  // Numeric pad.
  static constexpr uint32_t NUMPAD_0 = 96, NUMPAD_1 = 97, NUMPAD_2 = 98, NUMPAD_3 = 99,
                            NUMPAD_4 = 100, NUMPAD_5 = 101, NUMPAD_6 = 102, NUMPAD_7 = 103,
                            NUMPAD_8 = 104, NUMPAD_9 = 105;
  static constexpr uint32_t NUMPAD_MULTIPLY = 106, NUMPAD_ADD = 107, NUMPAD_ENTER = 108,
                            NUMPAD_SUBTRACT = 109, NUMPAD_DECIMAL = 110, NUMPAD_DIVIDE = 111;
  // Everything else.
  static constexpr uint32_t BACKSPACE = 8, TAB = 9, ENTER = 13, COMMAND = 15, SHIFT = 16,
                            CONTROL = 17, ALTERNATE = 18, PAUSE = 19, CAPS_LOCK = 20, NUMPAD = 21,
                            ESCAPE = 27, SPACE = 32, PAGE_UP = 33, PAGE_DOWN = 34, END = 35,
                            HOME = 36, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40, INSERT = 45,
                            DELETE = 46, SEMICOLON = 186, EQUAL = 187, COMMA = 188, MINUS = 189,
                            PERIOD = 190, SLASH = 191, BACKQUOTE = 192, LEFTBRACKET = 219,
                            BACKSLASH = 220, RIGHTBRACKET = 221, QUOTE = 222;
  static constexpr uint32_t BACK = 0x01000016;
  // A game pad's A button: Space to the run, but the press of the focus highlight when one shows
  // (where the keyboard's Space keeps its own meaning).
  static constexpr uint32_t PAD_A = 0x01000017;
};

namespace keys {

constexpr uint32_t BACK = KeyCode::BACK;
// Pauses a run (the Pause key, a pad's Start).
constexpr uint32_t PAUSE = KeyCode::PAUSE;

struct KeyInfo {
  uint32_t code;
  const char* name;   // the constant's name: what input scripts write ("SPACE", "NUMPAD_ENTER")
  const char* label;  // what the game shows for it ("SPACE", "NPADENT"); "" when it shows nothing
};

// Every key the game has a code for, ordered by name (digits in number order).
std::span<const KeyInfo> table();
// The key of that name, or null.
const KeyInfo* byName(std::string_view name);
// The key of that code, or null.
const KeyInfo* byCode(uint32_t code);
// The key a browser's KeyboardEvent.code names ("KeyA", "ArrowLeft", "NumpadEnter"), or null: a
// key where it is on the keyboard, whatever the layout, as the desktop reads SDL's keys. Both
// shifts, controls, alts and metas are one key each; Escape is the Back key.
const KeyInfo* byBrowserCode(std::string_view code);

}  // namespace keys
}  // namespace rt
