/*
 * Converts between calendar dates, day counts, milliseconds and text, and derives the daily seeds.
 * Everything numeric rests on dayNumber and its inverse dateAt, which both count years from 1
 * March so that a leap day comes last. No clock is read here: the moment is an argument.
 */
#include "run/DailySea.h"

#include <cmath>

namespace game::daily {

namespace {

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Has no overflow check, so it suits short fields only; parseDate passes at most four characters.
bool digits(std::string_view s, int& out) {
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

std::string pad(int v, int width) {
  std::string s = std::to_string(v);
  return std::string(size_t(width) > s.size() ? size_t(width) - s.size() : 0, '0') + s;
}

// Keeps the daily seeds apart from the small seeds a command line gives and from each other.
constexpr uint64_t RUNSTREAM = 0x5EA0F7DA11000000ull;
constexpr uint64_t BATCHSTREAM = 0xBA7C4E5000000000ull;

// Each step can be undone (the multipliers are odd), so different inputs never give the same seed.
uint64_t mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  return x ^ (x >> 33);
}

}  // namespace

std::optional<Date> parseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  Date d;
  if (!digits(text.substr(0, 4), d.year) || !digits(text.substr(5, 2), d.month) || !digits(text.substr(8, 2), d.day))
    return std::nullopt;
  // The month must be checked before daysInMonth, which uses it as an index.
  if (d.year < 2000 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month))
    return std::nullopt;
  return d;
}

// Days from and to the civil calendar (proleptic Gregorian), counted from 1970-01-01.
int64_t dayNumber(const Date& d) {
  // January and February belong to the year before, as its months 10 and 11.
  const int64_t y = d.year - (d.month <= 2);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (d.month + 9) % 12;
  // (153 * mp + 2) / 5 is the number of days before month mp: 0 for March, 31 for April, 61 for
  // May.
  const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date dateAt(double unixMs) {
  // Rounds down, so a millisecond before 1970 falls on day -1 and not on day 0.
  const int64_t z0 = int64_t(std::floor(unixMs / 86400000.0)) + 719468;
  const int64_t era = (z0 >= 0 ? z0 : z0 - 146096) / 146097;
  const int64_t doe = z0 - era * 146097;
  // The corrections keep a leap day in its own year: day 1460 gives 1459 / 365 = 3, where 1460 /
  // 365 would give 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  Date d;
  d.day = int(doy - (153 * mp + 2) / 5 + 1);
  d.month = int(mp < 10 ? mp + 3 : mp - 9);
  d.year = int(yoe + era * 400 + (d.month <= 2));
  return d;
}

double midnightMs(const Date& d) { return double(dayNumber(d)) * 86400000.0; }

std::string isoText(const Date& d) { return pad(d.year, 4) + "-" + pad(d.month, 2) + "-" + pad(d.day, 2); }

std::string longText(const Date& d) {
  static constexpr const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
  return std::to_string(d.day) + " " + months[d.month - 1] + " " + std::to_string(d.year);
}

uint64_t runSeed(const Date& d) { return mix(RUNSTREAM ^ uint64_t(dayNumber(d))); }

uint64_t batchSeed(const Date& d, int batch) {
  // The day sits above the low 20 bits, so batch numbers below 1048576 cannot run into another
  // date's.
  return mix(BATCHSTREAM ^ (uint64_t(dayNumber(d)) << 20) ^ uint64_t(uint32_t(batch)));
}

}  // namespace game::daily
