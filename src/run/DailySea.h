#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The sea of the day: a run whose draws all come from one calendar date (UTC), so that everyone
// who plays it on that date swims the same sea. Every batch of sections has a stream of its own,
// seeded by the date and the batch's number, so a player who dies early and one who swims far
// still meet the same batches wherever the difficulty and the add-ons let them.
namespace game::daily {

struct Date {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the month's last
  bool operator==(const Date&) const = default;
};

// "YYYY-MM-DD" exactly (four, two and two digits), a real date from 2000-01-01 to 9999-12-31 (the
// days a run recording can carry); else none.
std::optional<Date> parseDate(std::string_view text);
// The UTC date of a moment given in milliseconds since 1970-01-01 00:00 UTC.
Date dateAt(double unixMs);
// Days since 1970-01-01 (negative before it).
int64_t dayNumber(const Date& d);
// Milliseconds since 1970-01-01 00:00 UTC at the date's midnight.
double midnightMs(const Date& d);
// "2027-01-04"
std::string isoText(const Date& d);
// "4 January 2027"
std::string longText(const Date& d);

// The run's own stream (every draw that is not a batch's) and batch n's stream (n from 0).
uint64_t runSeed(const Date& d);
uint64_t batchSeed(const Date& d, int batch);

}  // namespace game::daily
