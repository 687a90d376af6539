#include "general/Key.h"

#include "platform/display/Stage.h"

bool Key::initialized = false;
std::set<uint32_t> Key::keysDown;
int Key::lastKeyPressed = -1;
rt::ListenerId Key::downId = 0;
rt::ListenerId Key::upId = 0;
rt::ListenerId Key::deactivateId = 0;

using namespace rt::keys;

const std::array<Key::KeyString, Key::KEYSTRINGCOUNT> Key::KEYSTRINGS = {{
    {A, "A"},
    {B, "B"},
    {BACKQUOTE, "`"},
    {BACKSLASH, "\\"},
    {C, "C"},
    {COMMA, ","},
    {COMMAND, "CMD"},
    {CONTROL, "CTRL"},
    {D, "D"},
    {DOWN, "DOWN"},
    {E, "E"},
    {ENTER, "ENTER"},
    {EQUAL, "="},
    {F, "F"},
    {F1, "F1"},
    {F2, "F2"},
    {F3, "F3"},
    {F4, "F4"},
    {F5, "F5"},
    {F6, "F6"},
    {F7, "F7"},
    {F8, "F8"},
    {F9, "F9"},
    {F10, "F10"},
    {F11, "F11"},
    {F12, "F12"},
    {F13, "F13"},
    {F14, "F14"},
    {F15, "F15"},
    {G, "G"},
    {H, "H"},
    {I, "I"},
    {J, "J"},
    {K, "K"},
    {L, "L"},
    {LEFT, "LEFT"},
    {LEFTBRACKET, "["},
    {M, "M"},
    {MINUS, "-"},
    {N, "N"},
    {NUMBER_0, "0"},
    {NUMBER_1, "1"},
    {NUMBER_2, "2"},
    {NUMBER_3, "3"},
    {NUMBER_4, "4"},
    {NUMBER_5, "5"},
    {NUMBER_6, "6"},
    {NUMBER_7, "7"},
    {NUMBER_8, "8"},
    {NUMBER_9, "9"},
    {NUMPAD_0, "NPAD0"},
    {NUMPAD_1, "NPAD1"},
    {NUMPAD_2, "NPAD2"},
    {NUMPAD_3, "NPAD3"},
    {NUMPAD_4, "NPAD4"},
    {NUMPAD_5, "NPAD5"},
    {NUMPAD_6, "NPAD6"},
    {NUMPAD_7, "NPAD7"},
    {NUMPAD_8, "NPAD8"},
    {NUMPAD_9, "NPAD9"},
    {NUMPAD_ADD, "NPAD+"},
    {NUMPAD_DECIMAL, "NPAD."},
    {NUMPAD_DIVIDE, "NPAD/"},
    {NUMPAD_ENTER, "NPADENT"},
    {NUMPAD_MULTIPLY, "NPAD*"},
    {NUMPAD_SUBTRACT, "NPAD-"},
    {O, "O"},
    {P, "P"},
    {PERIOD, "."},
    {Q, "Q"},
    {QUOTE, "'"},
    {R, "R"},
    {RIGHT, "RIGHT"},
    {RIGHTBRACKET, "]"},
    {S, "S"},
    {SEMICOLON, ";"},
    {SHIFT, "SHFT"},
    {SLASH, "/"},
    {SPACE, "SPACE"},
    {T, "T"},
    {U, "U"},
    {UP, "UP"},
    {V, "V"},
    {W, "W"},
    {X, "X"},
    {Y, "Y"},
    {Z, "Z"},
}};

void Key::initialize(rt::Stage& stage) {
  if (initialized) return;
  downId = stage.addEventListener(rt::EventType::KeyDown, [](rt::Event& e) { keyPressed(e); });
  upId = stage.addEventListener(rt::EventType::KeyUp, [](rt::Event& e) { keyReleased(e); });
  deactivateId = stage.addEventListener(rt::EventType::Deactivate, [](rt::Event&) { clearKeys(); });
  initialized = true;
}

void Key::terminate(rt::Stage& stage) {
  if (!initialized) return;
  stage.removeEventListener(downId);
  stage.removeEventListener(upId);
  stage.removeEventListener(deactivateId);
  downId = upId = deactivateId = 0;
  initialized = false;
  keysDown.clear();
}

bool Key::isDown(uint32_t code) { return initialized && keysDown.count(code) != 0; }

void Key::keyPressed(const rt::Event& e) {
  keysDown.insert(e.keyCode);
  lastKeyPressed = int(e.keyCode);
}

void Key::keyReleased(const rt::Event& e) { keysDown.erase(e.keyCode); }

void Key::clearKeys() { keysDown.clear(); }

std::string Key::getKeyString(uint32_t code) {
  for (const auto& k : KEYSTRINGS)
    if (k.code == code) return k.name;
  return "";
}

void Key::reset() {
  initialized = false;
  keysDown.clear();
  lastKeyPressed = -1;
  downId = upId = deactivateId = 0;
}
