/*
 * Describes the game's keys in one constant table and finds a row by name, by key code or by the
 * code string a browser reports. Names are scanned in table order, while codes go through a sorted
 * index of pointers built on first use. A browser string is first turned into a key code and then
 * looked up like any other code. The three lookups return null for a key they do not know, and
 * otherwise a pointer into the table, which lasts as long as the program.
 */
#include "platform/Keys.h"

#include <algorithm>
#include <array>

namespace rt::keys {

namespace {

// Listed by name, which is not the order of the codes: ALTERNATE stands between A and B, whose
// codes are neighbours. A search by code therefore needs the sorted index below. Each code should
// have one row, since byCode returns a single row for it.
constexpr KeyInfo kTable[] = {
    {KeyCode::A, "A", "A"},
    {KeyCode::ALTERNATE, "ALTERNATE", ""},
    {KeyCode::B, "B", "B"},
    {KeyCode::BACK, "BACK", ""},
    {KeyCode::BACKQUOTE, "BACKQUOTE", "`"},
    {KeyCode::BACKSLASH, "BACKSLASH", "\\"},
    {KeyCode::BACKSPACE, "BACKSPACE", ""},
    {KeyCode::C, "C", "C"},
    {KeyCode::CAPS_LOCK, "CAPS_LOCK", ""},
    {KeyCode::COMMA, "COMMA", ","},
    {KeyCode::COMMAND, "COMMAND", "CMD"},
    {KeyCode::CONTROL, "CONTROL", "CTRL"},
    {KeyCode::D, "D", "D"},
    {KeyCode::DELETE, "DELETE", ""},
    {KeyCode::DOWN, "DOWN", "DOWN"},
    {KeyCode::E, "E", "E"},
    {KeyCode::END, "END", ""},
    {KeyCode::ENTER, "ENTER", "ENTER"},
    {KeyCode::EQUAL, "EQUAL", "="},
    {KeyCode::ESCAPE, "ESCAPE", ""},
    {KeyCode::F, "F", "F"},
    {KeyCode::F1, "F1", "F1"},
    {KeyCode::F2, "F2", "F2"},
    {KeyCode::F3, "F3", "F3"},
    {KeyCode::F4, "F4", "F4"},
    {KeyCode::F5, "F5", "F5"},
    {KeyCode::F6, "F6", "F6"},
    {KeyCode::F7, "F7", "F7"},
    {KeyCode::F8, "F8", "F8"},
    {KeyCode::F9, "F9", "F9"},
    {KeyCode::F10, "F10", "F10"},
    {KeyCode::F11, "F11", "F11"},
    {KeyCode::F12, "F12", "F12"},
    {KeyCode::F13, "F13", "F13"},
    {KeyCode::F14, "F14", "F14"},
    {KeyCode::F15, "F15", "F15"},
    {KeyCode::G, "G", "G"},
    {KeyCode::H, "H", "H"},
    {KeyCode::HOME, "HOME", ""},
    {KeyCode::I, "I", "I"},
    {KeyCode::INSERT, "INSERT", ""},
    {KeyCode::J, "J", "J"},
    {KeyCode::K, "K", "K"},
    {KeyCode::L, "L", "L"},
    {KeyCode::LEFT, "LEFT", "LEFT"},
    {KeyCode::LEFTBRACKET, "LEFTBRACKET", "["},
    {KeyCode::M, "M", "M"},
    {KeyCode::MINUS, "MINUS", "-"},
    {KeyCode::N, "N", "N"},
    {KeyCode::NUMBER_0, "NUMBER_0", "0"},
    {KeyCode::NUMBER_1, "NUMBER_1", "1"},
    {KeyCode::NUMBER_2, "NUMBER_2", "2"},
    {KeyCode::NUMBER_3, "NUMBER_3", "3"},
    {KeyCode::NUMBER_4, "NUMBER_4", "4"},
    {KeyCode::NUMBER_5, "NUMBER_5", "5"},
    {KeyCode::NUMBER_6, "NUMBER_6", "6"},
    {KeyCode::NUMBER_7, "NUMBER_7", "7"},
    {KeyCode::NUMBER_8, "NUMBER_8", "8"},
    {KeyCode::NUMBER_9, "NUMBER_9", "9"},
    {KeyCode::NUMPAD, "NUMPAD", ""},
    {KeyCode::NUMPAD_0, "NUMPAD_0", "NPAD0"},
    {KeyCode::NUMPAD_1, "NUMPAD_1", "NPAD1"},
    {KeyCode::NUMPAD_2, "NUMPAD_2", "NPAD2"},
    {KeyCode::NUMPAD_3, "NUMPAD_3", "NPAD3"},
    {KeyCode::NUMPAD_4, "NUMPAD_4", "NPAD4"},
    {KeyCode::NUMPAD_5, "NUMPAD_5", "NPAD5"},
    {KeyCode::NUMPAD_6, "NUMPAD_6", "NPAD6"},
    {KeyCode::NUMPAD_7, "NUMPAD_7", "NPAD7"},
    {KeyCode::NUMPAD_8, "NUMPAD_8", "NPAD8"},
    {KeyCode::NUMPAD_9, "NUMPAD_9", "NPAD9"},
    {KeyCode::NUMPAD_ADD, "NUMPAD_ADD", "NPAD+"},
    {KeyCode::NUMPAD_DECIMAL, "NUMPAD_DECIMAL", "NPAD."},
    {KeyCode::NUMPAD_DIVIDE, "NUMPAD_DIVIDE", "NPAD/"},
    {KeyCode::NUMPAD_ENTER, "NUMPAD_ENTER", "NPADENT"},
    {KeyCode::NUMPAD_MULTIPLY, "NUMPAD_MULTIPLY", "NPAD*"},
    {KeyCode::NUMPAD_SUBTRACT, "NUMPAD_SUBTRACT", "NPAD-"},
    {KeyCode::O, "O", "O"},
    {KeyCode::P, "P", "P"},
    {KeyCode::PAD_A, "PAD_A", ""},
    {KeyCode::PAGE_DOWN, "PAGE_DOWN", ""},
    {KeyCode::PAGE_UP, "PAGE_UP", ""},
    {KeyCode::PAUSE, "PAUSE", ""},
    {KeyCode::PERIOD, "PERIOD", "."},
    {KeyCode::Q, "Q", "Q"},
    {KeyCode::QUOTE, "QUOTE", "'"},
    {KeyCode::R, "R", "R"},
    {KeyCode::RIGHT, "RIGHT", "RIGHT"},
    {KeyCode::RIGHTBRACKET, "RIGHTBRACKET", "]"},
    {KeyCode::S, "S", "S"},
    {KeyCode::SEMICOLON, "SEMICOLON", ";"},
    {KeyCode::SHIFT, "SHIFT", "SHFT"},
    {KeyCode::SLASH, "SLASH", "/"},
    {KeyCode::SPACE, "SPACE", "SPACE"},
    {KeyCode::T, "T", "T"},
    {KeyCode::TAB, "TAB", ""},
    {KeyCode::U, "U", "U"},
    {KeyCode::UP, "UP", "UP"},
    {KeyCode::V, "V", "V"},
    {KeyCode::W, "W", "W"},
    {KeyCode::X, "X", "X"},
    {KeyCode::Y, "Y", "Y"},
    {KeyCode::Z, "Z", "Z"},
};

// Codes in order, for finding a key by its code.
const std::array<const KeyInfo*, std::size(kTable)>& byCodeOrder() {
  // Built once, on the first call, and shared by later ones. It holds pointers into kTable, so no
  // row is copied and byCode hands out the same addresses as byName.
  static const auto sorted = [] {
    std::array<const KeyInfo*, std::size(kTable)> a{};
    for (size_t i = 0; i < a.size(); ++i) a[i] = &kTable[i];
    std::sort(a.begin(), a.end(), [](const KeyInfo* x, const KeyInfo* y) { return x->code < y->code; });
    return a;
  }();
  return sorted;
}

// Browser key codes that are keys of the game. Letters, digits, F1-F15 and the pad's digits come
// in runs and are read by their number.
struct BrowserKey {
  // Compared exactly, case included.
  std::string_view browser;
  uint32_t code;
};
// Left and right modifiers share one code, so the game cannot tell them apart. Escape gives BACK,
// not ESCAPE.
constexpr BrowserKey kBrowserKeys[] = {
    {"Backspace", KeyCode::BACKSPACE},        {"Tab", KeyCode::TAB},
    {"Enter", KeyCode::ENTER},                {"ShiftLeft", KeyCode::SHIFT},
    {"ShiftRight", KeyCode::SHIFT},           {"ControlLeft", KeyCode::CONTROL},
    {"ControlRight", KeyCode::CONTROL},       {"AltLeft", KeyCode::ALTERNATE},
    {"AltRight", KeyCode::ALTERNATE},         {"MetaLeft", KeyCode::COMMAND},
    {"MetaRight", KeyCode::COMMAND},          {"CapsLock", KeyCode::CAPS_LOCK},
    {"Escape", KeyCode::BACK},                {"Space", KeyCode::SPACE},
    {"PageUp", KeyCode::PAGE_UP},             {"PageDown", KeyCode::PAGE_DOWN},
    {"End", KeyCode::END},                    {"Home", KeyCode::HOME},
    {"ArrowLeft", KeyCode::LEFT},             {"ArrowUp", KeyCode::UP},
    {"ArrowRight", KeyCode::RIGHT},           {"ArrowDown", KeyCode::DOWN},
    {"Insert", KeyCode::INSERT},              {"Delete", KeyCode::DELETE},
    {"NumpadMultiply", KeyCode::NUMPAD_MULTIPLY}, {"NumpadAdd", KeyCode::NUMPAD_ADD},
    {"NumpadEnter", KeyCode::NUMPAD_ENTER},   {"NumpadSubtract", KeyCode::NUMPAD_SUBTRACT},
    {"NumpadDecimal", KeyCode::NUMPAD_DECIMAL}, {"NumpadDivide", KeyCode::NUMPAD_DIVIDE},
    {"Semicolon", KeyCode::SEMICOLON},        {"Equal", KeyCode::EQUAL},
    {"Comma", KeyCode::COMMA},                {"Minus", KeyCode::MINUS},
    {"Period", KeyCode::PERIOD},              {"Slash", KeyCode::SLASH},
    {"Backquote", KeyCode::BACKQUOTE},        {"BracketLeft", KeyCode::LEFTBRACKET},
    {"Backslash", KeyCode::BACKSLASH},        {"BracketRight", KeyCode::RIGHTBRACKET},
    {"Quote", KeyCode::QUOTE},
};

// The number after a prefix ("Digit7" -> 7), or -1 when the rest is not one to three digits.
int numberAfter(std::string_view text, std::string_view prefix) {
  // At least one character and at most three must follow the prefix, so "Digit" alone is refused
  // and n cannot pass 999.
  if (text.size() <= prefix.size() || text.size() > prefix.size() + 3 || text.substr(0, prefix.size()) != prefix)
    return -1;
  int n = 0;
  for (char c : text.substr(prefix.size())) {
    // This also turns away named pad keys: "NumpadAdd" has three characters after its prefix but
    // stops at the A, and is found later in kBrowserKeys.
    if (c < '0' || c > '9') return -1;
    // For "F12" n is 1 and then 12.
    n = n * 10 + (c - '0');
  }
  // "F01" is not a key's name.
  return text.size() > prefix.size() + 1 && text[prefix.size()] == '0' ? -1 : n;
}

// Turns a browser's code string into a key code, or 0 when it is no key of the game. The runs are
// tried first and the list of single keys last. A number outside its run is not an error at that
// point; it falls through the remaining tests and ends as 0.
uint32_t browserKeyCode(std::string_view code) {
  // Counts on the codes of A to Z being consecutive: "KeyC" gives A + 2, which is C. The length
  // test comes first, so code[3] exists when it is read.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return KeyCode::A + uint32_t(code[3] - 'A');
  // "Digit7" gives NUMBER_0 + 7. "Digit10" reads as 10, fails the upper bound and matches nothing
  // further down.
  if (int n = numberAfter(code, "Digit"); n >= 0 && n <= 9) return KeyCode::NUMBER_0 + uint32_t(n);
  if (int n = numberAfter(code, "Numpad"); n >= 0 && n <= 9) return KeyCode::NUMPAD_0 + uint32_t(n);
  // F keys count from 1, hence the n - 1: "F1" is F1 + 0 and "F15" is F1 + 14. "F0" and "F16" are
  // out of range.
  if (int n = numberAfter(code, "F"); n >= 1 && n <= 15) return KeyCode::F1 + uint32_t(n - 1);
  for (const BrowserKey& k : kBrowserKeys)
    if (k.browser == code) return k.code;
  // Zero is kept for "no key", and byBrowserCode turns it into null, so no key in the runs or the
  // list may have the code 0.
  return 0;
}

}  // namespace

std::span<const KeyInfo> table() { return kTable; }

// The match is exact, case included, and is made on the row's name, not on its third text:
// "CONTROL" finds a row, "CTRL" does not.
const KeyInfo* byName(std::string_view name) {
  for (const KeyInfo& k : kTable)
    if (name == k.name) return &k;
  return nullptr;
}

const KeyInfo* byCode(uint32_t code) {
  const auto& a = byCodeOrder();
  // Finds the first row whose code is not below the one asked for, which needs the same ascending
  // order the index was sorted in.
  auto it = std::lower_bound(a.begin(), a.end(), code, [](const KeyInfo* k, uint32_t c) { return k->code < c; });
  // For a code without a row the search stops at the next higher one, or at the end when there is
  // none, so both the end and the code itself are checked before the row is returned.
  return it != a.end() && (*it)->code == code ? *it : nullptr;
}

const KeyInfo* byBrowserCode(std::string_view code) {
  // The result still has to have a row in kTable: a key added to kBrowserKeys alone would come
  // back as null here.
  const uint32_t k = browserKeyCode(code);
  return k ? byCode(k) : nullptr;
}

}  // namespace rt::keys
