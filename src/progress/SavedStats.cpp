/*
 * Packs the statistics and shop records into one JSON array and hands them back by position, so
 * the push order and the indexes read must agree.
 */
#include "progress/SavedStats.h"

#include "general/GameParts.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"

namespace game {

nlohmann::ordered_json savedStats(const GameParts& parts) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  out.push_back(parts.stats->getStatsSaveObject());
  out.push_back(parts.shop->getShopSaveObject());
  return out;
}

void restoreSavedStats(GameParts& parts, const nlohmann::ordered_json& statsArray) {
  static const nlohmann::ordered_json none;
  const bool isList = statsArray.is_array();
  // With one entry, the statistics restore from it and the shop gets the null value.
  parts.stats->restoreStats(isList && statsArray.size() > 0 ? statsArray[0] : none);
  parts.shop->restoreShopStats(isList && statsArray.size() > 1 ? statsArray[1] : none);
}

}  // namespace game
