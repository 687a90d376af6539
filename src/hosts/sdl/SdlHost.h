#pragma once
#include <cstdint>

#include "hosts/common/App.h"

namespace host {

// The desktop host: a resizable window with the 620 x 410 view stretched over all of it, a fixed
// 30 ticks a second, audio through the mixer, mouse and touch as the pointer.
class SdlHost {
 public:
  explicit SdlHost(App& app) : app_(app) {}
  int run();

  // SDL key code -> the game's virtual-key code (0 when the game has no code for it).
  static uint32_t virtualKey(int32_t sdlKey);

 private:
  App& app_;
};

}  // namespace host
