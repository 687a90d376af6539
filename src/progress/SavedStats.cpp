/*
 * Joins the statistics and shop records into one array and restores them by position, so entry 0
 * must stay the statistics.
 */
#include "progress/SavedStats.h"

#include "progress/PlibShop.h"
#include "progress/PlibStats.h"

namespace game {

nlohmann::ordered_json savedStats() {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  out.push_back(PlibStats::getStatsSaveObject());
  out.push_back(PlibShop::getShopSaveObject());
  return out;
}

void restoreSavedStats(const nlohmann::ordered_json& statsArray) {
  // Stays null: for a missing entry restoreStats then finds no object and falls back to zeros and
  // cleared flags.
  static const nlohmann::ordered_json none;
  const bool isList = statsArray.is_array();
  PlibStats::restoreStats(isList && statsArray.size() > 0 ? statsArray[0] : none);
  PlibShop::restoreShopStats(isList && statsArray.size() > 1 ? statsArray[1] : none);
}

}  // namespace game
