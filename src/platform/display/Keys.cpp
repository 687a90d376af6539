/*
 * Turns a key's name into its numeric code by scanning a table built at compile time.
 */
#include "platform/display/Keys.h"

#include <array>

namespace rt::keys {

namespace {

struct Named {
  std::string_view name;
  uint32_t code;
};

// Uses one identifier as both text and value, so a name cannot drift from its constant: KEY(TAB)
// becomes Named{"TAB", TAB}.
#define KEY(k) Named{#k, k}
// The array's length is deduced from the entries, so a new key needs only another KEY item here,
// with its constant visible from this namespace.
constexpr std::array kTable = {
    KEY(A), KEY(B), KEY(C), KEY(D), KEY(E), KEY(F), KEY(G), KEY(H), KEY(I), KEY(J), KEY(K), KEY(L), KEY(M),
    KEY(N), KEY(O), KEY(P), KEY(Q), KEY(R), KEY(S), KEY(T), KEY(U), KEY(V), KEY(W), KEY(X), KEY(Y), KEY(Z),
    KEY(NUMBER_0), KEY(NUMBER_1), KEY(NUMBER_2), KEY(NUMBER_3), KEY(NUMBER_4), KEY(NUMBER_5), KEY(NUMBER_6),
    KEY(NUMBER_7), KEY(NUMBER_8), KEY(NUMBER_9),
    KEY(F1), KEY(F2), KEY(F3), KEY(F4), KEY(F5), KEY(F6), KEY(F7), KEY(F8), KEY(F9), KEY(F10), KEY(F11),
    KEY(F12), KEY(F13), KEY(F14), KEY(F15),
    KEY(NUMPAD_0), KEY(NUMPAD_1), KEY(NUMPAD_2), KEY(NUMPAD_3), KEY(NUMPAD_4), KEY(NUMPAD_5), KEY(NUMPAD_6),
    KEY(NUMPAD_7), KEY(NUMPAD_8), KEY(NUMPAD_9),
    KEY(NUMPAD_MULTIPLY), KEY(NUMPAD_ADD), KEY(NUMPAD_ENTER), KEY(NUMPAD_SUBTRACT), KEY(NUMPAD_DECIMAL),
    KEY(NUMPAD_DIVIDE),
    KEY(BACKSPACE), KEY(TAB), KEY(ENTER), KEY(COMMAND), KEY(SHIFT), KEY(CONTROL), KEY(ALTERNATE),
    KEY(CAPS_LOCK), KEY(NUMPAD), KEY(ESCAPE), KEY(SPACE), KEY(PAGE_UP), KEY(PAGE_DOWN), KEY(END), KEY(HOME),
    KEY(LEFT), KEY(UP), KEY(RIGHT), KEY(DOWN), KEY(INSERT), KEY(DELETE), KEY(SEMICOLON), KEY(EQUAL),
    KEY(COMMA), KEY(MINUS), KEY(PERIOD), KEY(SLASH), KEY(BACKQUOTE), KEY(LEFTBRACKET), KEY(BACKSLASH),
    KEY(RIGHTBRACKET), KEY(QUOTE), KEY(BACK),
};
#undef KEY

}  // namespace

// The match is exact and case-sensitive: "ENTER" finds its entry, while "Enter" runs through the
// whole table and gives 0, the result for an unknown name.
uint32_t codeByName(std::string_view name) {
  for (const Named& k : kTable)
    if (k.name == name) return k.code;
  return 0;
}

}  // namespace rt::keys
