/*
 * Keeps run totals, bests and mission flags, and defines the JSON field helpers that the shop's
 * record uses too. updateStats folds in a finished run, awardMission sets a flag once, and
 * getStatsSaveObject and restoreStats turn the state into a record and back. Numbers are read
 * field by field, so a damaged one falls back alone, while unknown fields are set aside on restore
 * and appended again on save.
 */
#include "progress/PlibStats.h"

#include <cmath>


// Mission n has its text at index n - 1: BUYEVERYTHING is 47, so index 46 holds "Buy All Shop
// Items". An entry inserted midway would shift every later text away from its constant.
const std::array<const char*, PlibStats::MISSIONCOUNT> PlibStats::missionTexts = {
    "Travel 1K",
    "Travel 2.5K",
    "Travel 5K",
    "Travel 10K",
    "Travel 15K",
    "Collect 100 Coins",
    "Collect 200 Coins",
    "Collect 300 Coins",
    "Collect 400 Coins",
    "Collect 500 Coins",
    "Travel 1K as a Whole Plib",
    "Travel 2.5K as a Whole Plib",
    "Travel 5K as a Whole Plib",
    "Travel 1K as a Half Plib",
    "Travel 2.5K as a Half Plib",
    "Travel 5K as a Half Plib",
    "Travel 1K as an Eyeball",
    "Travel 2.5K as a n Eyeball",
    "Travel 5K as an Eyeball",
    "Spend 10 secs out of water",
    "Scare 5 Groupers",
    "Eat 5 Startfish",
    "Evade 3 Anglers",
    "Evade 3 Anemones",
    "Get 1000 Coins",
    "Get 2500 Coins",
    "Get 5000 Coins",
    "Get 10000 Coins",
    "Get 25000 Coins",
    "Travel 10K",
    "Travel 25K",
    "Travel 50K",
    "Travel 100K",
    "Travel 250K",
    "A Mine",
    "A Grouper",
    "A Starfish",
    "Angler Fish",
    "Sea Anemones",
    "Metal Jaw",
    "Plib Oil",
    "Shark Fin",
    "Magnet",
    "Helmet",
    "Kill an Angler Fish",
    "Steal a Pearl",
    "Buy All Shop Items",
    "Do a Somersault",
    "Do a Triple Somersault",
};

namespace {

// Totals grow without end over a long life; they stop at the largest value the record can hold.
int32_t addClamped(int32_t a, int64_t b) {
  // Summed in 64 bits so it cannot wrap before the comparison: 2147483647 + 1 is 2147483648 here
  // and comes back as 2147483647.
  int64_t s = int64_t(a) + b;
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(s);
}

}  // namespace

// After a best of 200 coins, a run of 120 adds 120 to the total, leaves the best at 200 and sets
// the last run to 120.
void PlibStats::updateStats(int coins, int distance) {
  totalCoins = addClamped(totalCoins, coins);
  totalDistance = addClamped(totalDistance, distance);
  if (coins > bestCoins) bestCoins = coins;
  if (distance > bestDistance) bestDistance = distance;
  lastCoins = coins;
  lastDistance = distance;
}

// Walks all 50 flags; awardMission refuses number 50 and restoreStats clears the last flag, so it
// adds nothing.
int PlibStats::getMissionCount() const {
  int n = 0;
  for (bool f : missionsAccomplished) n += f ? 1 : 0;
  return n;
}

std::string PlibStats::getMissionCountText() const {
  // The 49 is spelled out in the text and has to change together with MISSIONCOUNT.
  return std::to_string(getMissionCount()) + "/49 Complete";
}

bool PlibStats::awardMission(int missionID) {
  // Number 0 would index before the array, and 50 would set the spare last flag.
  if (missionID < 1 || missionID > MISSIONCOUNT) return false;
  bool& flag = missionsAccomplished[size_t(missionID - 1)];
  if (flag) return false;
  flag = true;
  lastMission = missionID;
  return true;
}

nlohmann::ordered_json PlibStats::getStatsSaveObject() const {
  nlohmann::ordered_json stats = nlohmann::ordered_json::object();
  stats["totalCoins"] = totalCoins;
  stats["totalDistance"] = totalDistance;
  stats["bestCoins"] = bestCoins;
  stats["bestDistance"] = bestDistance;
  stats["lastCoins"] = lastCoins;
  stats["lastDistance"] = lastDistance;
  nlohmann::ordered_json flags = nlohmann::ordered_json::array();
  for (bool f : missionsAccomplished) flags.push_back(f);
  stats["missionsAccomplished"] = std::move(flags);
  game::storedField::appendFields(stats, otherStoredFields);
  return stats;
}

void PlibStats::restoreStats(const nlohmann::ordered_json& stats) {
  // Counts of coins and metres: never below zero.
  constexpr int64_t top = std::numeric_limits<int32_t>::max();
  totalCoins = game::storedField::readInt(stats, "totalCoins", 0, 0, top);
  totalDistance = game::storedField::readInt(stats, "totalDistance", 0, 0, top);
  bestCoins = game::storedField::readInt(stats, "bestCoins", 0, 0, top);
  bestDistance = game::storedField::readInt(stats, "bestDistance", 0, 0, top);
  lastCoins = game::storedField::readInt(stats, "lastCoins", 0, 0, top);
  lastDistance = game::storedField::readInt(stats, "lastDistance", 0, 0, top);
  // Has to name every key getStatsSaveObject writes itself, or that field would be appended a
  // second time on the next save.
  otherStoredFields = game::storedField::otherFields(stats, {"totalCoins", "totalDistance", "bestCoins", "bestDistance",
                                                             "lastCoins", "lastDistance", "missionsAccomplished"});
  game::storedField::readFlags(stats, "missionsAccomplished", missionsAccomplished,
                         std::array<bool, FLAGCOUNT>{});
  // No mission owns the last flag, so a stored true there is damage; the count stays within 49.
  missionsAccomplished[FLAGCOUNT - 1] = false;
}

nlohmann::ordered_json game::storedField::otherFields(const nlohmann::ordered_json& record,
                                                std::initializer_list<const char*> known) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // A record that is not an object leaves an empty object, for which appendFields adds nothing.
  if (!record.is_object()) return out;
  // The record's keys are unique already: appended, not inserted one search at a time.
  auto& items = static_cast<nlohmann::ordered_json::object_t::Container&>(out.get_ref<nlohmann::ordered_json::object_t&>());
  for (auto it = record.begin(); it != record.end(); ++it) {
    bool isKnown = false;
    // Compares text, not pointers, because key() gives a std::string.
    for (const char* k : known) isKnown = isKnown || it.key() == k;
    if (!isKnown) items.emplace_back(it.key(), it.value());
  }
  return out;
}

// The target must already be an object, since get_ref throws for another type. Keys are not
// compared, so one present on both sides would stand in the record twice.
void game::storedField::appendFields(nlohmann::ordered_json& to, const nlohmann::ordered_json& fields) {
  if (!fields.is_object() || fields.empty()) return;
  auto& items = static_cast<nlohmann::ordered_json::object_t::Container&>(to.get_ref<nlohmann::ordered_json::object_t&>());
  items.reserve(items.size() + fields.size());
  for (auto it = fields.begin(); it != fields.end(); ++it) items.emplace_back(it.key(), it.value());
}

// The fallback is returned as given, without being checked against the bounds.
int32_t game::storedField::readInt(const nlohmann::ordered_json& record, const char* key,
                             int32_t fallback, int64_t lo, int64_t hi) {
  if (!record.is_object()) return fallback;
  auto it = record.find(key);
  if (it == record.end()) return fallback;
  return readIntValue(*it, fallback, lo, hi);
}

// The bounds must lie within int32_t, because the narrowing casts rely on the range checks alone.
int32_t game::storedField::readIntValue(const nlohmann::ordered_json& v, int32_t fallback, int64_t lo, int64_t hi) {
  if (v.is_number_integer()) {
    // Unsigned values get their own path: 18446744073709551615 read as int64_t would turn into -1.
    if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      // A negative hi is ruled out first, as its cast to uint64_t would become a huge limit. Once
      // u is at most hi, it also fits the int64_t cast.
      if (hi < 0 || u > uint64_t(hi) || int64_t(u) < lo) return fallback;
      return int32_t(u);
    }
    int64_t i = v.get<int64_t>();
    if (i < lo || i > hi) return fallback;
    return int32_t(i);
  }
  if (v.is_number_float()) {
    // Truncated toward zero before the range check, so with bounds from 0 upward 7.9 gives 7 and
    // -0.5 gives 0.
    double d = std::trunc(v.get<double>());
    // NaN would slip through both comparisons, so finiteness is tested as well; casting it to an
    // integer is undefined.
    if (!std::isfinite(d) || d < double(lo) || d > double(hi)) return fallback;
    return int32_t(d);
  }
  return fallback;
}
