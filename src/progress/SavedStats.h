#pragma once
#include <nlohmann/json.hpp>

namespace game {

// The record's "savedStats": [statistics record, shop record], built fresh each time.
nlohmann::ordered_json savedStats();
// Restores both records. A field of the wrong type, length or range takes its new-record value;
// the good fields are kept.
void restoreSavedStats(const nlohmann::ordered_json& statsArray);

}  // namespace game
