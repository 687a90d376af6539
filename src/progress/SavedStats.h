#pragma once
#include <nlohmann/json.hpp>

struct GameParts;

namespace game {

// The record's "savedStats": [statistics record, shop record] of the game, built fresh each time.
nlohmann::ordered_json savedStats(const GameParts& parts);
// Restores both records into the game. A field of the wrong type, length or range takes its
// new-record value; the good fields are kept.
void restoreSavedStats(GameParts& parts, const nlohmann::ordered_json& statsArray);

}  // namespace game
