/*
 * Takes scripted input through the recording format and back, checking that the events survive
 * unchanged. Script ticks are converted to run ticks, written to bytes, read again and converted
 * back with the same first tick.
 */
#include <gtest/gtest.h>

#include "hosts/common/RecordedInput.h"

namespace {

using host::InputEvent;

TEST(RecordedInput, EveryKindCrossesBothWaysWithTheRunsTicks) {
  std::vector<InputEvent> script;
  std::string why;
  ASSERT_TRUE(host::parseInputScript("100 keydown SPACE\n100 keyup SPACE\n101 pointerdown 10.25 -3\n102 pointerup 1 2\n"
                                     "103 pointermove 5 6\n104 back\n105 deactivate\n106 activate\n107 gamepad on\n",
                                     script, &why))
      << why;
  recording::RunRecording rec;
  rec.start.random = {1, 2, 3, 4};
  rec.outcome.ticks = 10;
  for (const InputEvent& e : script) {
    recording::Event r;
    // The run's first tick is 100 here and counts as 1 in the recording, so script tick 107 is
    // stored as 8.
    ASSERT_TRUE(host::toRecorded(e, 100, r));
    rec.events.push_back(r);
  }
  // What the recording keeps is a valid recording, and reads back as the script's events.
  std::string bytes;
  ASSERT_TRUE(recording::writeRunRecording(rec, bytes, &why)) << why;
  recording::RunRecording back;
  ASSERT_TRUE(recording::readRunRecording(bytes, back, &why)) << why;
  EXPECT_EQ(back.events.front().tick, 1u);
  EXPECT_EQ(back.events.back().tick, 8u);
  ASSERT_EQ(back.events.size(), script.size());
  for (size_t i = 0; i < script.size(); ++i) {
    const InputEvent again = host::fromRecorded(back.events[i], 100);
    // Comparing the formatted text covers kind, tick and operands at once.
    EXPECT_EQ(host::formatInputEvent(again), host::formatInputEvent(script[i])) << i;
  }
  recording::Event before;
  EXPECT_FALSE(host::toRecorded(script[0], 101, before)) << "an event before the run's first tick";
}

}  // namespace
