#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/display/Event.h"

namespace rt {
class Stage;
}

// The keys held down: a flat table of at most CAPACITY codes, so pressing and releasing never
// allocates. A press while the table is full is not recorded (no keyboard reports that many).
class HeldKeys {
 public:
  static constexpr int CAPACITY = 32;
  // False when the key was already held or the table is full.
  bool insert(uint32_t code);
  // Number of entries removed (0 or 1).
  size_t erase(uint32_t code);
  size_t count(uint32_t code) const { return find(code) < n_ ? 1 : 0; }
  bool contains(uint32_t code) const { return count(code) != 0; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  void clear() { n_ = 0; }
  const uint32_t* begin() const { return codes_.data(); }
  const uint32_t* end() const { return codes_.data() + n_; }

 private:
  size_t find(uint32_t code) const {
    size_t i = 0;
    while (i < n_ && codes_[i] != code) ++i;
    return i;
  }
  std::array<uint32_t, CAPACITY> codes_{};
  size_t n_ = 0;
};

// Which keys are held right now. The stage's key events keep the set; the run's steering and the
// key-activated buttons ask isDown.
class Key {
 public:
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
                            CONTROL = 17, ALTERNATE = 18, CAPS_LOCK = 20, NUMPAD = 21,
                            ESCAPE = 27, SPACE = 32, PAGE_UP = 33, PAGE_DOWN = 34, END = 35,
                            HOME = 36, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40, INSERT = 45,
                            DELETE = 46, SEMICOLON = 186, EQUAL = 187, COMMA = 188, MINUS = 189,
                            PERIOD = 190, SLASH = 191, BACKQUOTE = 192, LEFTBRACKET = 219,
                            BACKSLASH = 220, RIGHTBRACKET = 221, QUOTE = 222;

  struct KeyString {
    uint32_t code;
    const char* name;
  };
  static constexpr int KEYSTRINGCOUNT = 87;
  // Display names of keys, in the order of their constants' names.
  static const std::array<KeyString, KEYSTRINGCOUNT> KEYSTRINGS;

  static bool initialized;
  static HeldKeys keysDown;
  static int lastKeyPressed;

  // Registers the handlers on the stage once; later calls do nothing. Must come before any other
  // key listener: key-activated buttons read isDown from their own key-down handler.
  static void initialize(rt::Stage& stage);
  static void terminate(rt::Stage& stage);
  static bool isReady() { return initialized; }
  static bool isDown(uint32_t code);

  static void keyPressed(const rt::Event& e);
  static void keyReleased(const rt::Event& e);
  // Every key counts as released when the application loses activation.
  static void clearKeys();

  // Name of the key, or "" when it has none.
  static std::string getKeyString(uint32_t code);

  // Back to the process-start state. Forgets the handlers without touching the stage they were on.
  static void reset();

 private:
  static rt::ListenerId downId, upId, deactivateId;
};
