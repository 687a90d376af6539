/*
 * Queues mission numbers and plays them one after another on a single movie clip. init ties update
 * to the clip's enter-frame event, newMissionPop only appends, and update starts the front entry
 * once the clip rests on frame 1.
 */
#include "progress/MissionPopManager.h"

#include "general/GameParts.h"
#include "platform/display/MovieClip.h"
#include "sound/SoundController.h"

MissionPopManager::~MissionPopManager() {
  if (auto clip = popClip.lock(); clip && tickListener != 0) clip->removeEventListener(tickListener);
}

void MissionPopManager::init(const std::shared_ptr<rt::MovieClip>& missionPopClip) {
  auto current = popClip.lock();
  if (current == missionPopClip && tickListener != 0) return;
  // The listener captures this manager, so it leaves the old clip before another takes its place;
  // otherwise both clips would drive update.
  if (current && tickListener != 0) current->removeEventListener(tickListener);
  tickListener = 0;
  popClip = missionPopClip;
  // Its banner and texts come back with every pop-up: the timeline keeps them.
  if (missionPopClip) missionPopClip->keepTimelineClips();
  if (missionPopClip)
    tickListener = missionPopClip->addEventListener(rt::EventType::EnterFrame,
                                                    [this](rt::Event&) { update(); });
}

void MissionPopManager::newMissionPop(int missionID) { missionPopQueue.push_back(missionID); }

void MissionPopManager::update() {
  if (missionPopQueue.empty()) return;
  auto clip = popClip.lock();
  // An earlier pop-up is still playing until its animation returns to frame 1.
  if (!clip || clip->currentFrame() != 1) return;
  const int id = missionPopQueue.front();
  // Mission 1 stops on frame 2 and mission 49 on frame 50.
  if (auto message = clip->child<rt::MovieClip>("message")) message->gotoAndStop(id + 1);
  missionPopQueue.pop_front();
  // Leaving frame 1 makes the following ticks wait at the check above.
  clip->gotoAndPlay(2);
  parts_.sound->playSound("mission");
}
