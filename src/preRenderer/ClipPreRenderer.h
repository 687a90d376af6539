#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "preRenderer/ClipDescriptor.h"
#include "preRenderer/OnePreRenderedFrame.h"

namespace rt {
class BitmapData;
class DisplayObject;
class MovieClip;
class Timer;
}  // namespace rt

// Turns the frames of clips into bitmaps ahead of need, one frame per firing of a short one-shot
// timer so the work never holds up a tick. Results are looked up by clip id, state and frame.
// The game owns one.
class ClipPreRenderer {
 public:
  static constexpr double TIMERDELAY = 5;  // milliseconds

  ClipPreRenderer();
  ~ClipPreRenderer();
  ClipPreRenderer(const ClipPreRenderer&) = delete;
  ClipPreRenderer& operator=(const ClipPreRenderer&) = delete;

  std::vector<std::shared_ptr<ClipDescriptor>> originalClipDescriptors;
  std::map<std::string, std::shared_ptr<ClipDescriptor>> preRenderedDescriptors;
  // The cursor: descriptor index, state index (from 0), frame within the state (from 1).
  int currentDescriptor = 0;
  int currentState = 0;
  int currentStateFrame = 1;
  std::string currentStateLabel;
  // Set once every descriptor is finished; never cleared, so the work runs once per game.
  bool preRenderDone = false;

  // Unless the work is done: takes the list, puts the cursor at its start, forgets earlier results
  // and starts the timer. Starting while the work runs begins it again from the new list.
  void startPreRenderer(std::vector<std::shared_ptr<ClipDescriptor>> descriptors);
  // The game's one use: the root clip's particle art, states "particle1", "particle2", ... one per
  // frame, drawn without smoothing. Does nothing when the clip is missing or the work is done.
  void startParticles(std::shared_ptr<rt::MovieClip> particlesClip);

  // One unit of work: converts at most one frame, or closes a state, a descriptor or the work.
  void onePreRenderCycle();
  // Converts the clip's current look (in its own coordinates) into a bitmap with its offsets.
  static std::shared_ptr<OnePreRenderedFrame> preRenderAFrame(rt::DisplayObject& clip, bool smoothing);
  // Frame `frame` (from 1; past the end gives the last) of a state, or null when the clip id or
  // state is unknown, nothing of the state is converted yet, or frame is below 1.
  std::shared_ptr<OnePreRenderedFrame> getPreRenderedFrame(const std::string& clipID, const std::string& state,
                                                           int frame) const;

  // Whether the work is done or was never started (not under way).
  bool atRest() const;
  // Once the work is done: pieces of work that convert every frame again, aside, at the stage's
  // density, going through the states as the work did (so the clips end where they were), one
  // state a piece. Nothing while the work is under way.
  void framesAhead(std::deque<std::function<void()>>& jobs);
  // Puts the frames made aside into the frames already handed out, in place.
  void takeFramesAhead();
  // Whether the timer is waiting to fire (the work is under way or about to stop).
  bool timerRunning() const;
 private:
  // One timer, restarted for each unit of work.
  std::unique_ptr<rt::Timer> timer_;
  void onTimer();
  // Frames made aside for a switch of density, and the frames they replace.
  std::vector<std::pair<std::shared_ptr<OnePreRenderedFrame>, std::shared_ptr<rt::BitmapData>>> framesMade_;
};
