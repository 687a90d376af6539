/*
 * Writes the mission count from the statistics into the missionCount text when the first frame's
 * script runs.
 */
#include "screens/MissionsScreen.h"

#include "general/GameParts.h"
#include "platform/display/TextField.h"
#include "progress/PlibStats.h"

void MissionsScreen::constructed() {
  addFrameScript(1, [this] { showCount(); });
}

void MissionsScreen::showCount() {
  if (auto count = child<rt::TextField>("missionCount")) count->setText(parts_.stats->getMissionCountText());
}
