#pragma once
#include <deque>
#include <memory>

#include "platform/display/Event.h"

namespace rt {
class MovieClip;
}

// Shows mission pop-ups one at a time, oldest first, over whatever screen is up.
class MissionPopManager {
 public:
  static std::weak_ptr<rt::MovieClip> popClip;
  static std::deque<int> missionPopQueue;

  // Keeps the pop-up clip and runs update on its ticks; calling again with the same clip adds
  // nothing.
  static void init(const std::shared_ptr<rt::MovieClip>& missionPopClip);
  static void newMissionPop(int missionID);
  // Starts the next pop-up once the clip is idle on frame 1.
  static void update();

  // Back to the process-start state (detaches from the clip).
  static void reset();

 private:
  static rt::ListenerId tickListener;
};
