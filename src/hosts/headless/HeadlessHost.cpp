#include "hosts/headless/HeadlessHost.h"

#include <iostream>

#include "platform/audio/Mixer.h"
#include "platform/services/Timer.h"

namespace host {

double HeadlessHost::nowMs() { return rt::Clock::now(); }

bool HeadlessHost::step(std::string* error) { return app_.runTick(rt::Clock::now() + App::TICK_MS, error); }

int HeadlessHost::run() {
  const long long limit = app_.options().ticks;
  std::string error;
  while (limit < 0 || app_.tickNumber() < limit) {
    // Nothing reads the mixer's log in a whole run; keep it from growing for hours.
    rt::Mixer::instance().clearLog();
    if (!step(&error)) {
      std::cerr << "drubble: " << error << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace host
