#pragma once
#include <functional>
#include <string>

namespace rt {

// The fixed 30 ticks a second of the hosts that run on real time. After a stall (a busy machine, a
// hidden page) it catches up a few ticks at most and then starts the schedule afresh, rather than
// racing through every tick that was missed.
class TickPacer {
 public:
  static constexpr double TICK_MS = 1000.0 / 30.0;
  static constexpr int MAX_CATCH_UP = 3;

  // How many ticks to run at `nowMs`; the schedule moves on as if they ran.
  int due(double nowMs) {
    int n = 0;
    while (nowMs >= next_ && n < MAX_CATCH_UP) {
      next_ += TICK_MS;
      ++n;
    }
    if (nowMs >= next_) next_ = nowMs + TICK_MS;
    return n;
  }
  // When the next tick is due.
  double nextMs() const { return next_; }

 private:
  double next_ = 0;
};

// What a player plays: one game behind whoever drives it (host::App), seen as ticks and pictures.
class Playable {
 public:
  virtual ~Playable() = default;
  // One tick with the clock at clockMs; false with a reason stops the play.
  virtual bool runTick(double clockMs, std::string* error) = 0;
  // Between frames with no tick due: timers whose time has come fire at their own pace.
  virtual void idle(double clockMs) = 0;
  // Draws the view and hands it to the host.
  virtual void present() = 0;
  virtual long long tickNumber() const = 0;
  // The game's clock (what the last tick was given).
  virtual double clockMs() const = 0;
  // The view is to be drawn at this density from now on (the one in force: nothing happens).
  virtual void switchDensityTo(int density) = 0;
};

// The frame, written once for every host: the ticks a frame owes (paced with catch-up on real
// time, one tick a step on the simulated clock), the tick limit, a failed tick, then the picture
// when anything ticked and otherwise idle time. A host supplies the time, the events (delivered
// to the game before a frame), the place the picture goes (Host::present) and what it does
// around a tick (hooks); it keeps no loop of its own but the one that waits for the next frame.
class Player {
 public:
  static constexpr double TICK_MS = TickPacer::TICK_MS;

  struct Setup {
    // The host's real clock, for the frame's pace and its measurements.
    std::function<double()> now;
    // Stop after this many ticks (negative: never).
    long long tickLimit = -1;
    // Each tick on the game's own clock, a tick's time after the last, at the pace of real time
    // (a watched replay); no idle time then.
    bool simulatedClock = false;
    // The first frame runs one tick however late it is: the first picture is the first tick's.
    bool firstPictureFirstTick = false;
    // The view's density asked for (--density; 0: chosen by the view's size), and the most the
    // host ships.
    int density = 0;
    int maxDensity = 3;
  };

  // What a frame did.
  struct Frame {
    int ticks = 0;
    double tickMs = 0;     // spent ticking
    double presentMs = 0;  // spent drawing and presenting
    bool presented = false;
    // Play is over: the tick limit is reached, or a tick failed.
    bool ended = false;
    bool failed = false;
    std::string error;  // why it failed
  };

  Player(Playable& game, Setup setup) : game_(game), setup_(std::move(setup)) {}

  // Around every tick: before (the host's per-tick chores) and after (its share of the sound).
  std::function<void()> beforeTick, afterTick;
  // Between a frame's ticks and its picture (work ahead of what the next screens draw).
  std::function<void()> beforePresent;

  // One frame at the real time nowMs.
  Frame frame(double nowMs);
  // One tick on the simulated clock, without a picture (the headless host's and a test mode's
  // step); false with a reason when the tick failed.
  bool step(std::string* error);
  // The game holds still this frame: the schedule moves on, no rush of ticks after.
  void hold(double nowMs) { pacer_.due(nowMs); }
  // Draws the picture now, outside the frame (the last one of a run that ends without frames).
  void present() { game_.present(); }

  // The view's density for a picture area of these device pixels, the one rule of every host: the
  // density asked for, else the least whose picture the area never scales up past
  // rt::density::MAX_UPSCALE (up to maxDensity).
  int densityFor(int pixelW, int pixelH) const;
  // The picture area now has these device pixels (a window resized, a phone turned): the density
  // is chosen again by the same rule, and the game switches to it between ticks.
  void viewResized(int pixelW, int pixelH) { game_.switchDensityTo(densityFor(pixelW, pixelH)); }

  bool limitReached() const { return setup_.tickLimit >= 0 && game_.tickNumber() >= setup_.tickLimit; }
  // When the next tick is due on real time.
  double nextTickMs() const { return pacer_.nextMs(); }

 private:
  bool tick(double clockMs, std::string* error);

  Playable& game_;
  Setup setup_;
  TickPacer pacer_;
  bool shown_ = false;
};

}  // namespace rt
