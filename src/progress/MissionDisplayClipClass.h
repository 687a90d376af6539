#pragma once
#include "platform/display/MovieClip.h"

struct GameParts;

// One line of a missions list (instances "_1" .. "_49"): each time it is put on the stage it shows
// its mission's text, at full opacity once accomplished; otherwise its art is faded and its text
// stays at full opacity.
class MissionDisplayClipClass : public rt::MovieClip {
 public:
  explicit MissionDisplayClipClass(GameParts& parts) : parts_(parts) {}
  static constexpr double NOT_DONE_ALPHA = 0.3;
  // How wide a line's text may run (from the text's left edge to short of the pill's round end),
  // and the smallest it is set at to fit.
  static constexpr double TEXT_ROOM = 160, MIN_TEXT_SIZE = 11;
  void constructed() override;
  // The mission number of an instance name ("_17" gives 17); 0 when it names none.
  static int missionNumber(const std::string& instanceName);

 private:
  void setUp();
  GameParts& parts_;
};
