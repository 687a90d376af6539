#pragma once
#include <nlohmann/json.hpp>

#include "run/DailySea.h"

// The record's "dailyBest": the longest distance swum on the latest day's sea played,
// {"date": "YYYY-MM-DD", "distance": N}. A record gets it with its first daily run only, so a
// fresh record is what it always was.
namespace game::dailybest {

constexpr const char* FIELD = "dailyBest";

// The stored field as the game keeps it: the date and a whole distance of 0 or more (a bad
// distance counts 0), or null when there is no real date to keep (nothing, then, is written).
nlohmann::ordered_json repaired(const nlohmann::ordered_json& stored);
// The best distance of the record on that date's sea; 0 when it holds another date or none.
int bestOn(const nlohmann::ordered_json& record, const daily::Date& date);
// A daily run of `metres` on `date` ended: a new date replaces the old one's best, a longer
// distance on the same date replaces a shorter one. True when the record changed.
bool recordRun(nlohmann::ordered_json& record, const daily::Date& date, int metres);

}  // namespace game::dailybest
