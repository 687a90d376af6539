/*
 * Reads and updates the daily best held inside the game record. Both bestOn and recordRun put the
 * stored value through repaired first, so a malformed one counts as no best. Values to be written
 * come from field, which fixes the order of the keys.
 */
#include "run/DailyBest.h"

#include <limits>

#include "progress/PlibStats.h"

using nlohmann::ordered_json;

namespace game::dailybest {

namespace {

ordered_json field(const daily::Date& date, int metres) {
  ordered_json f = ordered_json::object();
  f["date"] = daily::isoText(date);
  f["distance"] = metres;
  return f;
}

}  // namespace

ordered_json repaired(const ordered_json& stored) {
  if (!stored.is_object()) return nullptr;
  auto date = stored.find("date");
  if (date == stored.end() || !date->is_string()) return nullptr;
  const auto day = daily::parseDate(date->get_ref<const std::string&>());
  if (!day) return nullptr;
  auto distance = stored.find("distance");
  const int metres = distance == stored.end()
                         ? 0
                         : storedField::readIntValue(*distance, 0, 0, std::numeric_limits<int32_t>::max());
  return field(*day, metres);
}

int bestOn(const ordered_json& record, const daily::Date& date) {
  if (!record.is_object()) return 0;
  auto it = record.find(FIELD);
  if (it == record.end()) return 0;
  const ordered_json kept = repaired(*it);
  if (kept.is_null() || kept["date"] != daily::isoText(date)) return 0;
  return kept["distance"].get<int>();
}

bool recordRun(ordered_json& record, const daily::Date& date, int metres) {
  if (!record.is_object()) return false;
  if (metres < 0) metres = 0;
  auto it = record.find(FIELD);
  // A field that cannot be repaired counts as another day's, so the run replaces it, even with 0
  // metres.
  const bool sameDay = it != record.end() && !repaired(*it).is_null() && repaired(*it)["date"] == daily::isoText(date);
  if (sameDay && bestOn(record, date) >= metres) {
    // Kept as the game writes it, should it have been stored otherwise.
    const ordered_json kept = field(date, bestOn(record, date));
    // The older best stands, say 300 against a run of 250, but a stored field with an extra key,
    // for example, is still rewritten and reported as a change.
    if (*it == kept) return false;
    *it = kept;
    return true;
  }
  record[FIELD] = field(date, metres);
  return true;
}

}  // namespace game::dailybest
