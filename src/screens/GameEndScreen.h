#pragma once
#include "platform/display/MovieClip.h"

// The results screen: the last run's distance and coins, the mission count, the latest mission.
// Built afresh from the statistics each time it is shown.
class GameEndScreen : public rt::MovieClip {
 public:
  void constructed() override;
  void showResults();
};

namespace screens {
// Links the classes of the results, shop and missions screens to their art.
void registerClasses();
}  // namespace screens
