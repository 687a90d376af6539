/*
 * Checks the rules a daily run rests on: which UTC calendar day a moment falls in, which random
 * seeds that day yields and which single best distance the record keeps for it. Text, date and
 * milliseconds are all tied to one day count that starts at 1970-01-01, so each can be turned into
 * the others and back. The record functions work on the dailyBest field of a JSON object, which
 * pairs the day as ISO text with whole metres. They have to cope with a record that lacks the
 * field or holds a damaged one.
 */
#include <gtest/gtest.h>

#include <set>

#include "run/DailyBest.h"
#include "run/DailySea.h"

namespace {

using game::daily::Date;
using nlohmann::ordered_json;

TEST(DailyDate, ReadsOnlyRealDatesFrom2000WrittenYYYYMMDD) {
  struct Row {
    const char* text;
    bool ok;
  };
  // 2000 is a leap year because 400 divides it and 2100 is not, so a plain test by 4 would wrongly
  // accept 2100-02-29. The signed year has the right length, so a length check alone cannot turn
  // it away.
  const Row rows[] = {{"2027-01-04", true},  {"2028-02-29", true},  {"2000-02-29", true},  {"2000-01-01", true},
                      {"9999-12-31", true},  {"2027-02-29", false}, {"2100-02-29", false}, {"2027-04-31", false},
                      {"2027-13-01", false}, {"2027-00-10", false}, {"2027-01-00", false}, {"1999-12-31", false},
                      {"2027-1-04", false},  {"27-01-04", false},   {"2027/01/04", false}, {"2027-01-04 ", false},
                      {" 2027-01-04", false}, {"2027-01-4x", false}, {"", false},          {"+027-01-04", false},
                      {"２027-01-04", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto d = game::daily::parseDate(r.text);
    EXPECT_EQ(d.has_value(), r.ok);
    if (d) {
      EXPECT_EQ(game::daily::isoText(*d), r.text);
    }
  }
}

TEST(DailyDate, DaysAndMomentsAgreeWithTheCalendar) {
  EXPECT_EQ(game::daily::dayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(game::daily::dayNumber({2027, 1, 4}), 20822);
  EXPECT_EQ(game::daily::dayNumber({1969, 12, 31}), -1);
  // 2027-01-04 00:00 UTC, the last millisecond of the day before and of the day.
  EXPECT_EQ(game::daily::dateAt(1799020800000.0), (Date{2027, 1, 4}));
  // 20822 days of 86400000 ms make 1799020800000, so one millisecond less must fall back to 3
  // January: the division has to round down.
  EXPECT_EQ(game::daily::dateAt(1799020799999.0), (Date{2027, 1, 3}));
  EXPECT_EQ(game::daily::dateAt(1799020800000.0 + 86399999.0), (Date{2027, 1, 4}));
  // Every day of four centuries round trips, and days follow each other.
  Date last = game::daily::dateAt(game::daily::midnightMs({1999, 12, 31}));
  for (int64_t n = game::daily::dayNumber({2000, 1, 1}); n <= game::daily::dayNumber({2400, 12, 31}); ++n) {
    // Noon lies twelve hours from either midnight, so this loop tests the day count itself; the
    // edges of a day are tested above.
    const Date d = game::daily::dateAt(double(n) * 86400000.0 + 43200000.0);
    ASSERT_EQ(game::daily::dayNumber(d), n);
    ASSERT_TRUE(game::daily::parseDate(game::daily::isoText(d))) << game::daily::isoText(d);
    ASSERT_TRUE(d.day == last.day + 1 || d.day == 1) << game::daily::isoText(d);
    last = d;
  }
  EXPECT_EQ(game::daily::longText({2027, 1, 4}), "4 January 2027");
  EXPECT_EQ(game::daily::longText({2027, 9, 30}), "30 September 2027");
}

TEST(DailyDate, EachDayAndEachBatchHasAStreamOfItsOwn) {
  std::set<uint64_t> seeds;
  for (int day = 0; day < 400; ++day) {
    const Date d = game::daily::dateAt(double(game::daily::dayNumber({2027, 1, 1}) + day) * 86400000.0);
    seeds.insert(game::daily::runSeed(d));
    for (int b = 0; b < 50; ++b) seeds.insert(game::daily::batchSeed(d, b));
  }
  // Each day adds one run seed and 50 batch seeds, so 400 days must fill the set with 400 * 51 =
  // 20400 values. One clash, within a day or between two, would leave it smaller.
  EXPECT_EQ(seeds.size(), 400u * 51u);
  EXPECT_EQ(game::daily::runSeed({2027, 1, 4}), game::daily::runSeed({2027, 1, 4}));
}

// The record's day best, row by row: what a daily run leaves in it.
TEST(DailyBestRecord, OnlyALongerRunOnTheSameDayOrANewDayReplacesIt) {
  const Date day{2027, 1, 4}, next{2027, 1, 5};
  auto best = [](const char* date, int m) { return ordered_json({{"date", date}, {"distance", m}}); };
  struct Row {
    const char* name;
    ordered_json before;  // the field, or null for none
    Date played;
    int metres;
    ordered_json after;
    bool changed;
  };
  const Row rows[] = {
      {"a first daily run writes it", nullptr, day, 300, best("2027-01-04", 300), true},
      {"a longer run on the day replaces it", best("2027-01-04", 300), day, 301, best("2027-01-04", 301), true},
      {"a shorter run on the day keeps it", best("2027-01-04", 300), day, 299, best("2027-01-04", 300), false},
      {"as long a run keeps it", best("2027-01-04", 300), day, 300, best("2027-01-04", 300), false},
      {"a new day replaces a longer best", best("2027-01-04", 900), next, 12, best("2027-01-05", 12), true},
      {"a damaged field is replaced", ordered_json("x"), day, 7, best("2027-01-04", 7), true},
      {"a damaged distance on the day is mended", best("2027-01-04", -3), day, 0, best("2027-01-04", 0), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ordered_json rec = {{"soundOn", true}, {"savedStats", ordered_json::array()}};
    // A null row leaves the key out altogether, so the first case meets a record without the field
    // rather than one holding null.
    if (!r.before.is_null()) rec["dailyBest"] = r.before;
    // With -3 stored, even a run of 0 m has to count as a change, because the damaged number must
    // not stay in the record.
    EXPECT_EQ(game::dailybest::recordRun(rec, r.played, r.metres), r.changed);
    EXPECT_EQ(rec["dailyBest"], r.after);
    EXPECT_EQ(game::dailybest::bestOn(rec, r.played), r.after["distance"].get<int>());
    EXPECT_EQ(rec["soundOn"], true);
  }
  // Another day's best is not this day's.
  ordered_json rec = {{"dailyBest", best("2027-01-04", 300)}};
  EXPECT_EQ(game::dailybest::bestOn(rec, next), 0);
  EXPECT_EQ(game::dailybest::bestOn(ordered_json::object(), day), 0);
}

TEST(DailyBestRecord, RepairKeepsARealDateAndAWholeDistance) {
  // The fraction is cut off, not rounded, so 12.9 gives 12. A distance that is missing or far
  // beyond an int, like 1e300, becomes 0 while the date survives.
  EXPECT_EQ(game::dailybest::repaired({{"date", "2027-01-04"}, {"distance", 12.9}}),
            ordered_json({{"date", "2027-01-04"}, {"distance", 12}}));
  EXPECT_EQ(game::dailybest::repaired({{"date", "2027-01-04"}}), ordered_json({{"date", "2027-01-04"}, {"distance", 0}}));
  EXPECT_EQ(game::dailybest::repaired({{"date", "2027-01-04"}, {"distance", 1e300}}),
            ordered_json({{"date", "2027-01-04"}, {"distance", 0}}));
  // A distance without a real date in text form belongs to no day, so the whole field is given up
  // and null comes back.
  for (const ordered_json& bad : {ordered_json(nullptr), ordered_json(5), ordered_json::array({"2027-01-04", 5}),
                                  ordered_json({{"date", "2027-02-30"}, {"distance", 5}}),
                                  ordered_json({{"date", 20270104}, {"distance", 5}}),
                                  ordered_json({{"distance", 5}})})
    EXPECT_TRUE(game::dailybest::repaired(bad).is_null()) << bad.dump();
}

}  // namespace
