#include <gtest/gtest.h>

#include <string>

#include "platform/display/Keys.h"

namespace {

struct Named {
  const char* name;
  uint32_t code;
};

// Spot checks across every group of the table: the ends of each run and the odd ones out.
TEST(KeyTable, NamesGiveTheirCodes) {
  const Named cases[] = {{"A", 65},          {"Z", 90},           {"NUMBER_0", 48},      {"NUMBER_9", 57},
                         {"F1", 112},        {"F15", 126},        {"NUMPAD_0", 96},      {"NUMPAD_9", 105},
                         {"NUMPAD_ENTER", 108}, {"NUMPAD_DIVIDE", 111}, {"BACKSPACE", 8}, {"SPACE", 32},
                         {"LEFT", 37},       {"DOWN", 40},        {"QUOTE", 222},        {"BACK", 0x01000016}};
  for (const Named& c : cases) EXPECT_EQ(rt::keys::codeByName(c.name), c.code) << c.name;
}

TEST(KeyTable, UnknownNamesAreZero) {
  for (const char* name : {"", "space", "F16", "NUMBER_10", "LEFT ", "KEY_A"})
    EXPECT_EQ(rt::keys::codeByName(name), 0u) << '"' << name << '"';
}

}  // namespace
