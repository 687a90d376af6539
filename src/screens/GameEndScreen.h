#pragma once
#include <string>

#include "general/GameParts.h"
#include "platform/display/MovieClip.h"

struct GameParts;

// The results screen: the last run's distance and coins, the mission count, the latest mission.
// Built afresh from the statistics each time it is shown.
class GameEndScreen : public rt::MovieClip {
 public:
  explicit GameEndScreen(GameParts& parts) : parts_(parts) {}
  void constructed() override;
  void showResults();
  // The newspaper's headline for a run that ended by a hazard of the section kind `endedBy`
  // (GameSection's types, -1: none known) after `metres`; `anyRun`: a run was played this launch.
  static std::string headline(int endedBy, int metres, bool anyRun);
  // A run of this many metres or more makes the bigger story.
  static constexpr int LONGRUN = 1000;
  // Without house ads their column is left out and the rest moves right by this, to the middle.
  static constexpr double NOADSSHIFT = 66;

 private:
  GameParts& parts_;
};

namespace game::screens {
// Links the classes of the results, shop and missions screens to their art; those that reach
// the game are made with its parts.
void registerClasses(GameParts& parts);
}  // namespace game::screens
