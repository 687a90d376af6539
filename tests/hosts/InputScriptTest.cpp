/*
 * Tests the text format for scripted input, where each line gives a tick, an event kind and that
 * kind's arguments. parseInputScript turns the text into InputEvent records and formatInputEvent
 * turns a record back into a line. The tests cover reading every kind, a round trip through both
 * functions, and the refusal of bad lines with an error that says which line is at fault.
 */
#include <gtest/gtest.h>

#include "hosts/common/InputScript.h"

namespace {

using host::InputEvent;

TEST(InputScript, ReadsEveryEventKindInFileOrder) {
  std::vector<InputEvent> ev;
  std::string err;
  ASSERT_TRUE(host::parseInputScript("# a comment line\n"
                                     "3 keydown SPACE\n"
                                     "3 keyup 32   # trailing comment\n"
                                     "\n"
                                     "4 pointerdown 10.5 20\n"
                                     "4 pointermove 11 -2\n"
                                     "5 pointerup 11 21\n"
                                     "6 back\n"
                                     "7 deactivate\n"
                                     "8 activate\n"
                                     "9 keydown NUMPAD_ENTER\n"
                                     "10 gamepad on\n"
                                     "11 gamepad off\n"
                                     "12 keydown PAUSE\n",
                                     ev, &err))
      << err;
  // Fourteen lines give twelve events, as the comment line and the blank one add none. Events that
  // share a tick, such as the two on tick 3, keep their file order.
  ASSERT_EQ(ev.size(), 12u);
  EXPECT_EQ(ev[0].kind, InputEvent::Kind::KeyDown);
  EXPECT_EQ(ev[0].code, 32u);
  EXPECT_EQ(ev[1].kind, InputEvent::Kind::KeyUp);
  EXPECT_EQ(ev[1].code, 32u);
  EXPECT_EQ(ev[2].kind, InputEvent::Kind::PointerDown);
  EXPECT_DOUBLE_EQ(ev[2].x, 10.5);
  EXPECT_DOUBLE_EQ(ev[3].y, -2);
  EXPECT_EQ(ev[5].kind, InputEvent::Kind::Back);
  EXPECT_EQ(ev[6].kind, InputEvent::Kind::Deactivate);
  EXPECT_EQ(ev[7].kind, InputEvent::Kind::Activate);
  EXPECT_EQ(ev[8].code, 108u);
  EXPECT_EQ(ev[8].tick, 9);
  EXPECT_EQ(ev[9].kind, InputEvent::Kind::Gamepad);
  // A gamepad event has no key, so code carries its state: 1 for on, 0 for off.
  EXPECT_EQ(ev[9].code, 1u);
  EXPECT_EQ(ev[10].kind, InputEvent::Kind::Gamepad);
  EXPECT_EQ(ev[10].code, 0u);
  EXPECT_EQ(ev[11].code, rt::keys::PAUSE);
}

TEST(InputScript, FormatReadsBack) {
  std::vector<InputEvent> ev;
  // The error pointer is optional; null is passed where no message is wanted.
  ASSERT_TRUE(host::parseInputScript("2 pointermove 0.1 409.99\n5 keyup LEFT\n6 back\n7 gamepad on\n8 gamepad off\n", ev, nullptr));
  std::string text;
  for (auto& e : ev) text += host::formatInputEvent(e) + "\n";
  std::vector<InputEvent> again;
  ASSERT_TRUE(host::parseInputScript(text, again, nullptr));
  // Must stop the test on a mismatch, since the loop indexes both lists by the first one's size.
  ASSERT_EQ(again.size(), ev.size());
  for (size_t i = 0; i < ev.size(); ++i) {
    EXPECT_EQ(again[i].tick, ev[i].tick);
    EXPECT_EQ(again[i].kind, ev[i].kind);
    EXPECT_EQ(again[i].code, ev[i].code);
    // Compared exactly, with no tolerance: 0.1 and 409.99 have no exact binary form, so the
    // formatter must write enough digits to read back the same double.
    EXPECT_EQ(again[i].x, ev[i].x);
    EXPECT_EQ(again[i].y, ev[i].y);
  }
}

struct Bad {
  const char* text;
  // The start of the expected message, not the whole of it.
  const char* error;
};

class InputScriptRejects : public ::testing::TestWithParam<Bad> {};

TEST_P(InputScriptRejects, NamingTheLine) {
  std::vector<InputEvent> ev;
  std::string err;
  EXPECT_FALSE(host::parseInputScript(GetParam().text, ev, &err));
  // Searching backwards from position 0 can only match at the very start, so this checks for a
  // prefix.
  EXPECT_EQ(err.rfind(GetParam().error, 0), 0u) << err;
}

INSTANTIATE_TEST_SUITE_P(BadLines, InputScriptRejects,
                         ::testing::Values(Bad{"x keydown SPACE", "line 1:"}, Bad{"0 keydown SPACE", "line 1:"},
                                           Bad{"1 keydown\n", "line 1:"}, Bad{"1 keydown SPACE\n2 keydown FOO", "line 2:"},
                                           Bad{"1 pointerdown 3", "line 1:"}, Bad{"1 pointerdown 3 y", "line 1:"},
                                           Bad{"1 jump", "line 1:"}, Bad{"# c\n\n1 back now", "line 3:"},
                                           Bad{"5 back\n4 back", "line 2:"}, Bad{"1", "line 1:"},
                                           Bad{"1 gamepad", "line 1:"}, Bad{"1 gamepad 1", "line 1:"},
                                           Bad{"1 gamepad on off", "line 1:"}));

}  // namespace
