#include "hosts/headless/HeadlessHost.h"

#include <iostream>

#include "platform/audio/Mixer.h"
#include "platform/services/Timer.h"

namespace host {

bool HeadlessHost::step(std::string* error) {
  rt::Clock::advance(App::TICK_MS);
  app_.deliverScriptedInput();
  app_.betweenTicks();
  app_.tick();
  return app_.saveDueScreenshots(error);
}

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
