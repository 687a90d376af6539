/*
 * Exercises the binary form of a recording from both sides. Good recordings are written, read and
 * written again; then one table spoils a recording before the writer sees it, and another hands
 * the reader spoiled bytes. Most spoiled bytes are laid out again by assemble with a fresh CRC-32,
 * so that the rule under test answers and not the checksum. Both refusal tests look for a piece of
 * the message and require the output argument to keep its earlier value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "recording/RecordingFixtures.h"
#include "recording/RunRecording.h"

namespace {

using nlohmann::ordered_json;
using recfix::assemble;
using recfix::varint;
using recording::Event;
using recording::RunRecording;

// A refused write is recorded as a failure but does not stop the caller, since ASSERT cannot be
// used where a value is returned.
std::string bytesOf(const RunRecording& r) {
  std::string b, why;
  EXPECT_TRUE(recording::writeRunRecording(r, b, &why)) << why;
  return b;
}

// Sets just what the rules demand beyond the defaults: a random state that is not all zero and a
// run of at least one tick. It has no events.
RunRecording minimal() {
  RunRecording r;
  r.start.random = {1, 0, 0, 0};
  r.outcome.ticks = 1;
  return r;
}

struct RoundTrip {
  const char* name;
  // Holds plain fixture functions and lambdas alike, and builds the recording when the test runs.
  std::function<RunRecording()> make;
};

const RoundTrip kRoundTrips[] = {
    {"every field and every kind of event", recfix::sample},
    {"the least a recording holds", minimal},
    {"a five-minute session", recfix::fiveMinutes},
    {"32 keys held", [] {
       // Takes codes from the key table until the limit is reached. They must differ from one
       // another, as a key held twice is refused.
       RunRecording r = minimal();
       for (const auto& k : rt::keys::table())
         if (r.start.keysHeld.size() < recording::MAXKEYSHELD) r.start.keysHeld.push_back(k.code);
       return r;
     }},
    {"the longest run and the largest counts", [] {
       RunRecording r = recfix::sample();
       // MAXTICKS is 2592000, a day at 30 ticks a second. The outcome has to be raised before the
       // added event is valid, because an event may fall on the run's last tick but not after it.
       r.outcome = {recording::MAXTICKS, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
       r.start.shop.coinsToSpend = std::numeric_limits<int32_t>::max();
       r.events.push_back({recording::MAXTICKS, Event::Kind::KeyUp, rt::keys::BACK, 0, 0});
       return r;
     }},
};

class RunRecordingRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RunRecordingRoundTrip, ReadsBackWhatWasWritten) {
  const RunRecording r = GetParam().make();
  const std::string b = bytesOf(r);
  RunRecording back;
  std::string why;
  ASSERT_TRUE(recording::readRunRecording(b, back, &why)) << why;
  EXPECT_TRUE(back == r);
  // Pointer positions to the bit, the sign of zero included.
  ASSERT_EQ(back.events.size(), r.events.size());
  // A plain == calls 0.0 and -0.0 equal, so comparing values could miss a lost sign. The sample's
  // pointer event at tick 30 has y = -0.0 to bring this out.
  for (size_t i = 0; i < r.events.size(); ++i) {
    EXPECT_EQ(std::memcmp(&back.events[i].x, &r.events[i].x, sizeof(double)), 0) << i;
    EXPECT_EQ(std::memcmp(&back.events[i].y, &r.events[i].y, sizeof(double)), 0) << i;
  }
  // Writing what was read must give the same bytes again, so a recording has one encoding however
  // often it is passed on.
  EXPECT_EQ(bytesOf(back), b);
}

INSTANTIATE_TEST_SUITE_P(Recordings, RunRecordingRoundTrip, ::testing::ValuesIn(kRoundTrips));

TEST(RunRecording, FieldsAnEventKindDoesNotUseAreNotKept) {
  RunRecording r = minimal();
  // The writer accepts stray values and drops them: Back loses 77, 3 and 4, while KeyDown keeps
  // its code and loses 5 and 6. Such a recording does not read back equal to itself, which is why
  // the round-trip recordings leave unused fields at zero.
  r.events = {{1, Event::Kind::Back, 77, 3, 4}, {1, Event::Kind::KeyDown, rt::KeyCode::A, 5, 6}};
  RunRecording back;
  ASSERT_TRUE(recording::readRunRecording(bytesOf(r), back, nullptr));
  EXPECT_EQ(back.events[0], (Event{1, Event::Kind::Back, 0, 0, 0}));
  EXPECT_EQ(back.events[1], (Event{1, Event::Kind::KeyDown, rt::KeyCode::A, 0, 0}));
}

// What the writer refuses: the reader would refuse it too, so no such run is ever kept.
struct Refused {
  const char* name;
  // Changes a fresh copy of the sample, so the cases do not affect one another.
  std::function<void(RunRecording&)> spoil;
  const char* says;
};

// The event cases index into the sample's list, so they depend on its order: 2 and 3 are pointer
// events, 8 is a gamepad event and the last is at tick 600. Messages count events from 1, so
// events[4] is "event 5", and its tick of 2 falls behind the 31 before it. The 33 held keys are
// all the same key, yet the message must speak of the count, so the count is judged before
// repeats.
const Refused kRefusedByTheWriter[] = {
    {"an all-zero random state", [](RunRecording& r) { r.start.random = {}; }, "random state is all zero"},
    {"a third control method", [](RunRecording& r) { r.start.controlMethod = 2; }, "controlMethod 2"},
    {"a key held that is no key", [](RunRecording& r) { r.start.keysHeld = {9999}; }, "key held 9999 is no key"},
    {"a key held twice", [](RunRecording& r) { r.start.keysHeld = {32, 37, 32}; }, "key held 32 is given twice"},
    {"33 keys held", [](RunRecording& r) { r.start.keysHeld.assign(33, 32); }, "33 keys held"},
    {"a seventh skin", [](RunRecording& r) { r.start.shop.equippedPlib = 7; }, "equippedPlib 7 (1 to 6)"},
    {"no skin", [](RunRecording& r) { r.start.shop.equippedPlib = 0; }, "equippedPlib 0"},
    {"a sixth add-on", [](RunRecording& r) { r.start.shop.equippedAddOn = 6; }, "equippedAddOn 6"},
    {"coins below zero", [](RunRecording& r) { r.start.stats.totalCoins = -1; }, "totalCoins -1 is below zero"},
    {"a day that is not", [](RunRecording& r) { r.start.daily = "2027-02-29"; }, "not a real date"},
    {"a run of no ticks", [](RunRecording& r) { r.outcome.ticks = 0; }, "the run's 0 ticks"},
    {"an event at tick 0", [](RunRecording& r) { r.events[0].tick = 0; }, "event 1: bad value: tick 0"},
    {"events out of order", [](RunRecording& r) { r.events[4].tick = 2; }, "event 5: bad value: tick 2 comes before tick 31"},
    {"an event after the run", [](RunRecording& r) { r.events.back().tick = 601; }, "after the run's last tick, 600"},
    {"a key that is no key", [](RunRecording& r) { r.events[0].code = 0; }, "event 1: bad value: 0 is no key"},
    {"a pointer nowhere", [](RunRecording& r) { r.events[2].y = std::nan(""); }, "not a finite number"},
    {"a pointer at infinity", [](RunRecording& r) { r.events[3].x = INFINITY; }, "not a finite number"},
    {"a third gamepad state", [](RunRecording& r) { r.events[8].code = 2; }, "gamepad 2"},
    {"more than 64 KB", [](RunRecording& r) {
       // The run is lengthened so that the added ticks are allowed and size is the rule broken.
       // Each event takes at least 18 bytes (tick step, kind and two 8-byte doubles), so 4000 of
       // them need 72000.
       r.outcome.ticks = 100000;
       for (uint32_t t = 1000; t < 5000; ++t) r.events.push_back({t, Event::Kind::PointerMove, 0, t * 0.1, t * 0.3});
     }, "more than 65536"},
};

class RunRecordingWriter : public ::testing::TestWithParam<Refused> {};

TEST_P(RunRecordingWriter, RefusesWhatBreaksTheRules) {
  RunRecording r = recfix::sample();
  GetParam().spoil(r);
  std::string out = "untouched", why;
  EXPECT_FALSE(recording::writeRunRecording(r, out, &why));
  EXPECT_NE(why.find(GetParam().says), std::string::npos) << why;
  // The writer must not leave part of a recording behind when it refuses.
  EXPECT_EQ(out, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Refused, RunRecordingWriter, ::testing::ValuesIn(kRefusedByTheWriter));

// The good recording's parts, one of them spoiled, laid out again with a right checksum.
std::string withStart(const std::function<void(ordered_json&)>& edit) {
  const std::string good = bytesOf(recfix::sample());
  recfix::Parts p = recfix::split(good);
  // ordered_json keeps the fields in the order they were written, so the text dumped below differs
  // from the good one by the edit alone.
  ordered_json j = ordered_json::parse(p.start);
  edit(j);
  return assemble(1, j.dump(), p.count, p.events);
}
// The count is given apart from the bytes, so a case can make the two disagree. The start section
// stays the sample's, so events are judged against a run of 600 ticks.
std::string withEvents(uint64_t count, const std::string& events) {
  const recfix::Parts p = recfix::split(bytesOf(recfix::sample()));
  return assemble(1, p.start, count, events);
}
std::string good() { return bytesOf(recfix::sample()); }
// Unlike withStart and withEvents, this leaves the old checksum in place. The offset must lie
// within the recording.
std::string patched(size_t at, char v) {
  std::string b = good();
  b[at] = v;
  return b;
}
// Gives an object holding that many lists, one inside another, so the total is depth + 1 levels:
// nested(2) is {"random":[[]]}, three levels deep.
std::string nested(int depth) {
  std::string s = R"({"random":)";
  for (int i = 0; i < depth; ++i) s += '[';
  for (int i = 0; i < depth; ++i) s += ']';
  return s + "}";
}
// An event's bytes after its tick step. A whole event is varint(1) + key(32), which is step 1, the
// KeyDown kind and code 32.
std::string key(uint32_t code) { return std::string(1, char(Event::Kind::KeyDown)) + varint(code); }

// One spoiled recording and a piece of the message it must bring. The bytes come from a function,
// so they are made inside the test that uses them.
struct Damaged {
  const char* name;
  std::function<std::string()> bytes;
  const char* says;
};

// Several cases also fix the order of the reader's checks. The version cases carry "{}", which
// lacks the required fields, so the version is judged before the start section. The oversized case
// also has bytes after its end, so total size is judged before that. The PNG begins with the same
// byte, 89, as a recording, so one byte is not enough to recognise the format.
const Damaged kDamaged[] = {
    {"nothing", [] { return std::string(); }, "not a run recording"},
    {"a PNG", [] { return std::string("\x89PNG\r\n\x1a\n" "abcdefghijklmnopqrstuvwxyz", 34); }, "not a run recording"},
    {"a text recording", [] { return std::string(R"({"drubble":"recording","version":1,"seed":7})" "\n"); },
     "not a run recording"},
    {"cut in the magic", [] { return good().substr(0, 5); }, "truncated: 5 bytes end in the header"},
    {"cut in the header", [] { return good().substr(0, 12); }, "truncated: 12 bytes end in the header"},
    {"cut in the start section", [] { return good().substr(0, 100); }, "truncated: 100 bytes end in the start section"},
    {"cut in the events", [] { return good().substr(0, good().size() - 10); }, "end in the events"},
    {"cut in the checksum", [] { return good().substr(0, good().size() - 1); }, "end in the checksum"},
    {"version 0", [] { return assemble(0, "{}", 0, ""); }, "version 0"},
    {"a newer version", [] { return assemble(2, "{}", 0, ""); },
     "made by a newer version of the game (recording version 2; this one reads version 1)"},
    {"a forged start size", [] {
       std::string b = good();
       // Bytes 10 to 13 hold the start section's size, after 8 bytes of magic and 2 of version.
       // The checksum is now wrong too, so the size must be refused first.
       b[10] = b[11] = b[12] = b[13] = '\xff';
       return b;
     }, "forged size: a start section of 4294967295 bytes"},
    {"a forged event count", [] { return withEvents(1000000, recfix::split(good()).events); },
     "forged size: 1000000 events cannot fit in"},
    {"a forged events size", [] {
       const recfix::Parts p = recfix::split(good());
       std::string b = good();
       // The events' size follows the 14 bytes before the start section, the section itself and
       // the 4-byte count. Its top byte is already zero, so filling the lower three gives
       // 0x00FFFFFF, or 16777215.
       b[18 + p.start.size()] = b[19 + p.start.size()] = b[20 + p.start.size()] = '\xff';
       return b;
     }, "forged size: 16777215 bytes of events"},
    {"a byte after the end", [] { return good() + "x"; }, "1 bytes after the end of the recording"},
    {"a byte changed", [] { return patched(40, char(good()[40] ^ 1)); }, "checksum does not match"},
    {"past 64 KB", [] { return good() + std::string(70000, '\0'); }, "larger than any recording (at most 65536)"},
    {"nested deep", [] { return assemble(1, nested(1000), 0, ""); }, "nested deeper than 3 levels"},
    {"nested one level too deep", [] {
       // The outer object, "stats" and the missions list make the three levels allowed; the list
       // put inside makes a fourth.
       return withStart([](ordered_json& j) { j["stats"]["missionsAccomplished"][0] = ordered_json::array(); });
     }, "nested deeper than 3 levels"},
    {"a start that is not JSON", [] { return assemble(1, "{\"random\":", 0, ""); }, "bad start section"},
    {"a start that is a list", [] { return assemble(1, "[]", 0, ""); }, "bad start section: not a JSON object"},
    {"a key given twice", [] {
       std::string s = recfix::split(good()).start;
       // The repeat is put into the text just after the opening brace, because a parsed object
       // holds one value for a name and could not express it.
       s.insert(1, R"("soundOn":true,)");
       return assemble(1, s, recfix::split(good()).count, recfix::split(good()).events);
     }, "\"soundOn\" is given twice"},
    {"no shop", [] { return withStart([](ordered_json& j) { j.erase("shop"); }); }, "has no field \"shop\""},
    {"a field of another version", [] { return withStart([](ordered_json& j) { j["address"] = "https://x"; }); },
     "unknown field \"address\""},
    {"an unknown statistic", [] { return withStart([](ordered_json& j) { j["stats"]["x"] = 1; }); },
     "the statistics has an unknown field \"x\""},
    {"a control method as a fraction", [] { return withStart([](ordered_json& j) { j["controlMethod"] = 1.0; }); },
     "\"controlMethod\" is not a whole number"},
    {"a third control method", [] { return withStart([](ordered_json& j) { j["controlMethod"] = 2; }); },
     "controlMethod 2"},
    {"a random word that is not hex", [] { return withStart([](ordered_json& j) { j["random"][2] = "0123456789abcdeg"; }); },
     "16 hex digits"},
    {"a random state of three words", [] { return withStart([](ordered_json& j) { j["random"].erase(0); }); },
     "list of 4 words"},
    {"an all-zero random state", [] {
       return withStart([](ordered_json& j) { j["random"] = {"0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000"}; });
     }, "random state is all zero"},
    {"48 missions", [] { return withStart([](ordered_json& j) { j["stats"]["missionsAccomplished"].erase(0); }); },
     "\"missionsAccomplished\" is not a list of 49 booleans"},
    {"a mission that is a number", [] { return withStart([](ordered_json& j) { j["stats"]["missionsAccomplished"][3] = 1; }); },
     "list of 49 booleans"},
    {"sound that is text", [] { return withStart([](ordered_json& j) { j["soundOn"] = "yes"; }); }, "not true or false"},
    {"a key held that is no key", [] { return withStart([](ordered_json& j) { j["keysHeld"] = {9999}; }); },
     "key held 9999 is no key"},
    {"a key held that is negative", [] { return withStart([](ordered_json& j) { j["keysHeld"] = {-32}; }); },
     "no key code"},
    {"coins below zero", [] { return withStart([](ordered_json& j) { j["shop"]["coinsToSpend"] = -5; }); },
     "\"coinsToSpend\" is out of range"},
    {"coins past 32 bits", [] { return withStart([](ordered_json& j) { j["stats"]["totalCoins"] = 1ll << 40; }); },
     "\"totalCoins\" is out of range"},
    {"a huge skin number", [] { return withStart([](ordered_json& j) { j["shop"]["equippedPlib"] = 1ull << 63; }); },
     "\"equippedPlib\" is out of range"},
    {"a seventh skin", [] { return withStart([](ordered_json& j) { j["shop"]["equippedPlib"] = 7; }); }, "equippedPlib 7"},
    {"a day that is not", [] { return withStart([](ordered_json& j) { j["daily"] = "2027-02-30"; }); }, "not a real date"},
    {"an empty day", [] { return withStart([](ordered_json& j) { j["daily"] = ""; }); }, "\"daily\" is empty"},
    {"a run of no ticks", [] { return withStart([](ordered_json& j) { j["outcome"]["ticks"] = 0; }); },
     "\"ticks\" is out of range"},
    {"an event of no kind", [] { return withEvents(1, varint(1) + "\x09"); }, "event 1 is of no kind (9)"},
    {"an event after the run", [] { return withEvents(1, varint(601) + key(32)); }, "after the run's last tick, 600"},
    {"an event past a day", [] { return withEvents(1, varint(0xFFFFFFFFu) + key(32)); }, "comes after tick 2592000"},
    {"a tick step past 32 bits", [] { return withEvents(1, "\xff\xff\xff\xff\x7f" + key(32)); }, "broken tick step"},
    {"a tick step that never ends", [] { return withEvents(1, std::string("\x81\x81\x81\x81\x81\x81\x01", 7)); },
     "broken tick step"},
    {"a key that is no key", [] { return withEvents(1, varint(1) + key(12345)); }, "12345 is no key"},
    {"a pointer nowhere", [] {
       std::string e = varint(1) + char(Event::Kind::PointerMove);
       // The bits of a double that is not a number, laid down as x in little-endian order; the
       // zero after it is a valid y, so x alone is at fault.
       recfix::le(e, 0x7ff8000000000000ull, 8);
       recfix::le(e, 0, 8);
       return withEvents(1, e);
     }, "not a finite number"},
    {"a pointer cut short", [] { return withEvents(1, varint(1) + char(Event::Kind::PointerDown) + std::string(8, '\0')); },
     "event 1 of 1 runs past the events' 10 bytes"},
    {"a third gamepad state", [] { return withEvents(1, varint(1) + char(Event::Kind::Gamepad) + '\x02'); }, "gamepad 2"},
    {"bytes after the last event", [] { return withEvents(1, varint(1) + key(32) + "zz"); },
     "2 bytes after the last of 1 events"},
};

class RunRecordingReader : public ::testing::TestWithParam<Damaged> {};

TEST_P(RunRecordingReader, RefusesWithOneLine) {
  // Starts from a recording that is not the default, so a reader that cleared or partly filled its
  // output before refusing would be caught.
  RunRecording out = minimal();
  std::string why;
  EXPECT_FALSE(recording::readRunRecording(GetParam().bytes(), out, &why));
  EXPECT_NE(why.find(GetParam().says), std::string::npos) << why;
  // A message must be one short line, even when the bytes it describes are long or unprintable.
  EXPECT_EQ(why.find('\n'), std::string::npos) << why;
  EXPECT_LT(why.size(), 200u) << why;
  EXPECT_TRUE(out == minimal());
}

INSTANTIATE_TEST_SUITE_P(Damaged, RunRecordingReader, ::testing::ValuesIn(kDamaged));

TEST(RunRecording, HandLaidBytesOfTheDocumentedFormatRead) {
  // The layout and checksum as documented, made without the writer.
  const recfix::Parts p = recfix::split(good());
  RunRecording back;
  std::string why;
  ASSERT_TRUE(recording::readRunRecording(assemble(1, p.start, p.count, p.events), back, &why)) << why;
  EXPECT_TRUE(back == recfix::sample());
  // Compares the magic, version, sizes, order of parts and checksum with the writer's. The start
  // text and events are the writer's own, taken apart by split, so their contents are not checked
  // independently here.
  EXPECT_EQ(assemble(1, p.start, p.count, p.events), good());
}

TEST(RunRecording, RealDates) {
  // 2000 is a leap year because 400 divides it; 2100 in the list below is not, as 100 divides it
  // and 400 does not.
  for (const char* d : {"2027-01-04", "2024-02-29", "2000-02-29", "2027-12-31", "9999-12-31"})
    EXPECT_TRUE(recording::isRealDate(d)) << d;
  // 1999-12-31 is a day of the calendar but is refused as too early. The misshapen ones show that
  // the length, the dashes and the two-digit fields must be exact, with no trailing space.
  for (const char* d : {"2100-02-29", "2027-02-29", "2027-04-31", "2027-13-01", "2027-00-10", "2027-01-00", "2027-1-04",
                        "2027/01/04", "1999-12-31", "2027-01-04 ", "20270104", "", "2027-01-0x"})
    EXPECT_FALSE(recording::isRealDate(d)) << d;
}

}  // namespace
