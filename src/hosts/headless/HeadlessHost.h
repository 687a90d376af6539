#pragma once
#include "hosts/common/App.h"
#include "hosts/common/DesktopHost.h"
#include "platform/Player.h"
#include "platform/audio/Wav.h"

namespace host {

// Runs the game with no window and no audio device on a simulated clock: every tick advances the
// clock by exactly 1000/30 ms, so a run with the same seed and input is the same run. Links are
// recorded, never opened; fetches and files are the desktop's.
class HeadlessHost : public DesktopHost {
 public:
  explicit HeadlessHost(App& app)
      : app_(app), player_(app, {[this] { return nowMs(); }, app.options().ticks, true, false, app.options().density}) {}
  // Runs until the tick limit (or forever without one). Returns the process exit status.
  int run();
  // One tick on the simulated clock (and, with --audio-out, the tick's share of the mix written).
  bool step(std::string* error);

  double nowMs() override;
  // With --daily, the calendar stands at that date's midnight and moves on with the simulated
  // clock, so a session's sea is the same whenever it runs; else the system's clock.
  double utcNowMs() override;
  // Headless runs on when the game asks to leave: its sessions end at their tick count, so a
  // trace does not change with where Back was pressed. The request is remembered for tests.
  void quit() override { quitRequests_++; }
  int quitRequests() const { return quitRequests_; }

 private:
  App& app_;
  rt::Player player_;  // the ticks, each on the simulated clock
  int quitRequests_ = 0;
  rt::WavWriter audio_;
  std::vector<float> mix_;
};

}  // namespace host
