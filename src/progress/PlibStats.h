#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

// Lifetime numbers, best and last run, and the 49 missions: one per game (GameParts::stats).
class PlibStats {
 public:
  static constexpr int TRAVEL1K = 1;
  static constexpr int TRAVEL2_5K = 2;
  static constexpr int TRAVEL5K = 3;
  static constexpr int TRAVEL10K = 4;
  static constexpr int TRAVEL15K = 5;
  static constexpr int COLLECT100COINS = 6;
  static constexpr int COLLECT200COINS = 7;
  static constexpr int COLLECT300COINS = 8;
  static constexpr int COLLECT400COINS = 9;
  static constexpr int COLLECT500COINS = 10;
  static constexpr int TRAVEL1KWHOLE = 11;
  static constexpr int TRAVEL2_5KWHOLE = 12;
  static constexpr int TRAVEL5KWHOLE = 13;
  static constexpr int TRAVEL1KHALF = 14;
  static constexpr int TRAVEL2_5KHALF = 15;
  static constexpr int TRAVEL5KHALF = 16;
  static constexpr int TRAVEL1KEYE = 17;
  static constexpr int TRAVEL2_5KEYE = 18;
  static constexpr int TRAVEL5KEYE = 19;
  static constexpr int TENSECSOUTOFWATER = 20;
  static constexpr int SCARE5GROUPERS = 21;
  static constexpr int EAT5STARFISH = 22;
  static constexpr int EVADE3ANGLERS = 23;
  static constexpr int EVADE3TENTIES = 24;
  static constexpr int GET1000COINS = 25;
  static constexpr int GET2500COINS = 26;
  static constexpr int GET5000COINS = 27;
  static constexpr int GET10000COINS = 28;
  static constexpr int GET25000COINS = 29;
  static constexpr int TRAVEL10KTOTAL = 30;
  static constexpr int TRAVEL25KTOTAL = 31;
  static constexpr int TRAVEL50KTOTAL = 32;
  static constexpr int TRAVEL100KTOTAL = 33;
  static constexpr int TRAVEL250KTOTAL = 34;
  static constexpr int KILLEDBYMINE = 35;
  static constexpr int KILLEDBYGROUPER = 36;
  static constexpr int KILLEDBYSTARFISH = 37;
  static constexpr int KILLEDBYANGLER = 38;
  static constexpr int KILLEDBYTENTIE = 39;
  static constexpr int STARTWITHJAW = 40;
  static constexpr int STARTWITHOIL = 41;
  static constexpr int STARTWITHSHARKFIN = 42;
  static constexpr int STARTWITHMAGNET = 43;
  static constexpr int STARTWITHHELMET = 44;
  static constexpr int KILLANANGLER = 45;
  static constexpr int STEALAPEARL = 46;
  static constexpr int BUYEVERYTHING = 47;
  static constexpr int SOMERSAULT = 48;
  static constexpr int TRIPLESOMERSAULT = 49;

  static constexpr int MISSIONCOUNT = 49;
  static constexpr int FLAGCOUNT = 50;  // one more than there are missions; the last is never set

  int32_t totalCoins = 0;
  int32_t totalDistance = 0;
  int32_t bestCoins = 0;
  int32_t bestDistance = 0;
  int32_t lastCoins = 0;
  int32_t lastDistance = 0;
  int32_t lastMission = 0;  // 0: none since launch; not stored
  static const std::array<const char*, MISSIONCOUNT> missionTexts;
  std::array<bool, FLAGCOUNT> missionsAccomplished{};

  // Banks a finished run: its coins and its distance in whole metres.
  void updateStats(int coins, int distance);
  int getMissionCount() const;
  // The count followed by "/49 Complete".
  std::string getMissionCountText() const;
  // Marks the mission accomplished; true only the first time. Award sites go through
  // game::awardMission, which also queues the pop-up.
  bool awardMission(int missionID);

  // The statistics' part of the saved record (see game::savedStats), built fresh each time.
  nlohmann::ordered_json getStatsSaveObject() const;
  // A field of the wrong type or range takes its new-record value, a list is repaired entry by
  // entry; the good fields are kept, and so are fields this version does not know (written back
  // after the known ones).
  void restoreStats(const nlohmann::ordered_json& stats);
  // The statistics record's fields this version does not know, as stored.
  nlohmann::ordered_json otherStoredFields = nlohmann::ordered_json::object();
};

// Reading fields of a stored record that may have been damaged.
namespace game::storedField {

// A whole number within [lo, hi]; a fraction is dropped. Anything else gives fallback.
int32_t readIntValue(const nlohmann::ordered_json& v, int32_t fallback,
                     int64_t lo = std::numeric_limits<int32_t>::min(),
                     int64_t hi = std::numeric_limits<int32_t>::max());
// The same for the field `key` of a record.
int32_t readInt(const nlohmann::ordered_json& record, const char* key, int32_t fallback,
                int64_t lo = std::numeric_limits<int32_t>::min(),
                int64_t hi = std::numeric_limits<int32_t>::max());

// A list of N booleans read entry by entry: an entry that is not a boolean, or one the list is
// short of, takes its fallback; entries past N are dropped. Not a list: all fallback.
template <size_t N>
void readFlags(const nlohmann::ordered_json& record, const char* key, std::array<bool, N>& out,
               const std::array<bool, N>& fallback) {
  out = fallback;
  if (!record.is_object()) return;
  auto it = record.find(key);
  if (it == record.end() || !it->is_array()) return;
  for (size_t i = 0; i < N && i < it->size(); ++i) {
    const auto& v = (*it)[i];
    if (v.is_boolean()) out[i] = v.get<bool>();
  }
}

// The fields of a stored record whose keys are not among `known` (fields of a later version),
// in their order, to be written back as they were.
nlohmann::ordered_json otherFields(const nlohmann::ordered_json& record, std::initializer_list<const char*> known);

// Appends every field of `fields` to the object `to`, whose keys are none of them (the known
// fields next to what otherFields left). No key is searched for, so a record of many fields of a
// later version is rebuilt in linear time.
void appendFields(nlohmann::ordered_json& to, const nlohmann::ordered_json& fields);

}  // namespace game::storedField
