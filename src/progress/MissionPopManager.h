#pragma once
#include <deque>
#include <memory>

#include "platform/display/Event.h"

namespace rt {
class MovieClip;
}
struct GameParts;

// Shows mission pop-ups one at a time, oldest first, over whatever screen is up: one per game
// (GameParts::missionPops).
class MissionPopManager {
 public:
  explicit MissionPopManager(GameParts& parts) : parts_(parts) {}
  // Detaches from the clip, which may outlive the game.
  ~MissionPopManager();
  MissionPopManager(const MissionPopManager&) = delete;
  MissionPopManager& operator=(const MissionPopManager&) = delete;

  std::weak_ptr<rt::MovieClip> popClip;
  std::deque<int> missionPopQueue;

  // Keeps the pop-up clip and runs update on its ticks; calling again with the same clip adds
  // nothing.
  void init(const std::shared_ptr<rt::MovieClip>& missionPopClip);
  void newMissionPop(int missionID);
  // Starts the next pop-up once the clip is idle on frame 1.
  void update();

 private:
  GameParts& parts_;
  rt::ListenerId tickListener = 0;
};
