#pragma once
#include <string>

#include "general/GameParts.h"
#include "platform/display/MovieClip.h"
#include "run/DailySea.h"

struct GameParts;

// The results screen: the last run's distance and coins, the mission count, the latest mission
// (or, after a daily run, its date and the day's best).
// Built afresh from the statistics each time it is shown.
class GameEndScreen : public rt::MovieClip {
 public:
  explicit GameEndScreen(GameParts& parts) : parts_(parts) {}
  void constructed() override;
  void showResults();
  // The newspaper's headline for a run that ended by a hazard of the section kind `endedBy`
  // (GameSection's types, -1: none known) after `metres`; `anyRun`: a run was played this launch.
  static std::string headline(int endedBy, int metres, bool anyRun);
  // The title of a daily run's results: "Today's Sea, 4 January 2027".
  static std::string dailyTitle(const game::daily::Date& day);
  // A run of this many metres or more makes the bigger story.
  static constexpr int LONGRUN = 1000;
  // Without house ads their column is left out and the rest moves right by this, to the middle.
  static constexpr double NOADSSHIFT = 66;

 private:
  // A daily run's date and the best distance on its sea, in the latest mission's place.
  void showDailySea();
  GameParts& parts_;
};

namespace game::screens {
// Links the classes of the results, shop and missions screens to their art; those that reach
// the game are made with its parts.
void registerClasses(GameParts& parts);
}  // namespace game::screens
