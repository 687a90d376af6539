#pragma once
#include "platform/display/MovieClip.h"

struct GameParts;

// The missions screen: the count text over the 49 mission lines (each line shows its own state
// when it is put on the stage).
class MissionsScreen : public rt::MovieClip {
 public:
  explicit MissionsScreen(GameParts& parts) : parts_(parts) {}
  void constructed() override;
  void showCount();

 private:
  GameParts& parts_;
};
