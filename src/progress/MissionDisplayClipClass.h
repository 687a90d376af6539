#pragma once
#include "platform/display/MovieClip.h"

// One line of a missions list (instances "_1" .. "_49"): each time it is put on the stage it shows
// its mission's text, at full opacity once accomplished; otherwise its art is faded and its text
// stays at full opacity.
class MissionDisplayClipClass : public rt::MovieClip {
 public:
  static constexpr double NOT_DONE_ALPHA = 0.3;
  void constructed() override;
  // The mission number of an instance name ("_17" gives 17); 0 when it names none.
  static int missionNumber(const std::string& instanceName);

 private:
  void setUp();
};
