#include "hosts/headless/HeadlessHost.h"

#include <iostream>

#include "hosts/common/Signals.h"
#include "platform/audio/Mixer.h"
#include "platform/services/Printable.h"
#include "platform/services/Timer.h"
#include "run/DailySea.h"

namespace host {

double HeadlessHost::nowMs() { return app_.world().clockMs(); }

double HeadlessHost::utcNowMs() {
  const auto& day = app_.options().daily;
  return day ? game::daily::midnightMs(*day) + nowMs() : DesktopHost::utcNowMs();
}

bool HeadlessHost::step(std::string* error) {
  const std::string& wav = app_.options().audioOut;
  auto audioFault = [&] {
    if (error) *error = "--audio-out " + wav + ": cannot write it";
    return false;
  };
  if (!wav.empty() && !audio_.isOpen() && !audio_.open(wav, 2, rt::SoundBuffer::RATE, nullptr)) return audioFault();
  if (!player_.step(error)) return false;
  if (wav.empty()) return true;
  // What the tick started sounds from the start of its share: 1470 frames at 30 ticks a second.
  constexpr int FRAMES = rt::SoundBuffer::RATE / 30;
  mix_.resize(2 * FRAMES);
  rt::Mixer::instance().mix(mix_.data(), FRAMES);
  return audio_.write(mix_.data(), FRAMES, nullptr) || audioFault();
}

int HeadlessHost::run() {
  std::string error;
  while (!player_.limitReached() && signals::leaving() == 0) {
    // Nothing reads the mixer's log in a whole run; keep it from growing for hours.
    rt::Mixer::instance().clearLog();
    if (!step(&error)) {
      std::cerr << "drubble: " << rt::printable(error) << "\n";
      return 1;
    }
  }
  if (!audio_.close(&error)) {
    std::cerr << "drubble: --audio-out " << rt::printable(app_.options().audioOut) << ": cannot write it\n";
    return 1;
  }
  return 0;
}

}  // namespace host
