#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/library/ClipDef.h"

namespace rt {

class World;

// A timeline from the art library. Frames count from 1. Every live clip, on the stage or not,
// takes part in the tick (see Stage::tick). A class linked in the art derives from MovieClip and
// does its set-up in constructed(), which runs once frame 1's children exist.
class MovieClip : public DisplayObjectContainer {
 public:
  MovieClip();
  ~MovieClip() override;

  // Gives the clip its timeline and builds frame 1 (called by the library on creation).
  void setDefinition(const ClipDef* def);
  const ClipDef* definition() const { return def_; }

  int currentFrame() const { return currentFrame_; }
  int totalFrames() const;
  // Label of the latest labelled frame at or before the current one (empty when none).
  std::string currentLabel() const;
  // Label of exactly the current frame (empty when it has none).
  std::string currentFrameLabel() const;
  bool isPlaying() const { return playing_; }

  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  // A goto changes the frame at once: children are removed and created during the call, then the
  // target frame's scripts run before it returns (also when the target is the current frame).
  // Frame numbers are clamped to 1..totalFrames; an unknown label leaves the clip as it is.
  void gotoAndStop(int frame);
  void gotoAndStop(const std::string& label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(const std::string& label);
  void nextFrame();
  void prevFrame();

  // Starts the clip over as the library makes it, for pools that hand clips out again: placement
  // and name cleared, children code added taken away, frame 1 built and placed as the art places
  // it, nested timeline clips started over the same way, playing, and the clip takes part in the
  // tick as if just made (after every clip made before). Then frame 1's scripts run, the nested
  // clips' first, as on creation. Only for clips without a code class: code keeps its own state.
  void restart();
  // The timeline also keeps the plain clips (no code class) and text fields it takes away, for
  // the instance's return, started over (restart) or set up again instead of made again. For clips whose children no code keeps
  // a reference to, such as pooled ones; set on this clip and every clip it holds or makes.
  void keepTimelineClips();
  // For pools that make clips ahead of use: builds every frame of this clip and of the clips it
  // holds once, so the kept timeline objects all exist (see keepTimelineClips), and ends on frame
  // 1. No script runs meanwhile, not even frame 1's: restart() runs those when the clip is used.
  void prepareEveryFrame();
  // While one exists, no frame script of the current world runs (clips made meanwhile keep their
  // first frame's scripts for restart()).
  struct ScriptHold {
    ScriptHold();
    ~ScriptHold();
    ScriptHold(const ScriptHold&) = delete;
    ScriptHold& operator=(const ScriptHold&) = delete;

   private:
    World& world_;
  };
  // Takes the clip and the clips it holds out of the tick until restart(): a pooled clip at rest.
  void suspend();

  // Runs after the art's own actions each time `frame` is entered. Several may be added.
  void addFrameScript(int frame, std::function<void()> fn);
  void clearFrameScripts(int frame);

  bool buttonMode() const { return buttonMode_; }
  void setButtonMode(bool v) { buttonMode_ = v; }
  bool useHandCursor() const { return useHandCursor_; }
  void setUseHandCursor(bool v) { useHandCursor_ = v; }

  // Class hook: called once after the definition is set and frame 1 is built, before frame 1's
  // scripts run.
  virtual void constructed() {}

  // --- The tick (driven by Stage::tick; exposed for tests), of the clips of one world (the
  // current one where none is named) ---
  // 1. Advance every playing clip; removes children the new frame does not hold.
  static void advanceAll();
  static void advanceAll(World& w);
  // 2. Creates the children the new frames hold.
  static void constructAll();
  static void constructAll(World& w);
  // 4. Runs the frame scripts of every clip whose frame changed in step 1.
  static void runFrameScripts();
  static void runFrameScripts(World& w);
  // Number of live clips in every world (for leak checks in tests).
  static size_t liveClipCount();
  // Sound hook for the art's sound and music actions of the current world's clips (set by the
  // audio layer).
  static void setSoundHandler(std::function<void(const std::string& name, bool music)> fn);

 protected:
  // Runs the art's actions of `frame`, then the scripts code added to it. Stops early when one of
  // them leaves the frame or enters it again (that entry has run them itself).
  void runScriptsOf(int frame);

 private:
  friend class Library;
  struct Slot {
    std::weak_ptr<DisplayObject> obj;  // what the timeline placed (may be gone or moved by code)
    Placement last;                    // the placement last applied
    bool present = false;              // the timeline holds the instance on the current frame
    // The drawing the timeline last took away, kept to stand in for a new one when the instance
    // comes back (see takeSpare).
    std::shared_ptr<DisplayObject> spare;
    bool kept = false;  // restart(): the object was there before frame 1 was rebuilt
  };
  using Script = std::shared_ptr<std::function<void()>>;

  const ClipDef* def_ = nullptr;
  int currentFrame_ = 1;
  bool playing_ = true;
  bool buttonMode_ = false, useHandCursor_ = true;
  bool frameChangedThisTick_ = false;
  bool pendingConstruct_ = false;
  bool initialScriptsPending_ = false;  // created, its first frame's scripts not run yet
  bool keepsClips_ = false;
  friend class World;
  size_t registryIndex_ = 0;  // in the world's clips, SIZE_MAX when out of them
  uint64_t frameEntry_ = 0;  // bumped on every frame change and every script run
  std::vector<Slot> slots_;  // by instance index of the definition
  std::vector<int> scratch_;  // placement index per instance on the frame being entered
  std::map<int, std::vector<Script>> frameScripts_;

  void removeStaleChildren(int frame);
  std::shared_ptr<DisplayObject> takeSpare(Slot& s, const InstanceDef& def);
  void constructChildren(int frame);
  void gotoFrame(int frame, bool andPlay);
  void runInitialScripts();
  void restartTimeline();
  void reRegister();
  void runAction(const FrameAction& a);
  static void compactRegistry(World& w);
};

using MovieClipPtr = std::shared_ptr<MovieClip>;

}  // namespace rt
