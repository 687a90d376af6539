#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hosts/sdl/Gamepads.h"
#include "platform/Keys.h"

namespace padtest {

using Kind = host::InputEvent::Kind;
using K = rt::KeyCode;

struct Sent {
  Kind kind;
  uint32_t code;
  bool operator==(const Sent&) const = default;
};

inline std::string describe(const std::vector<Sent>& v) {
  std::string s;
  for (const Sent& e : v) s += std::to_string(int(e.kind)) + ":" + std::to_string(e.code) + " ";
  return s;
}

// SDL's virtual game controller: 15 buttons and 6 axes in the order of SDL's controller enums.
class VirtualPad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    pump();  // whatever SDL had to say at start
  }
  void TearDown() override {
    unplug();
    pads.closeAll();
    SDL_Quit();
  }

  void plug() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    index_ = index;
    joystick_ = SDL_JoystickOpen(index);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    pump();
  }
  void unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(index_);
    pump();
  }
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    pump();
  }
  void axis(SDL_GameControllerAxis a, int16_t value) {
    SDL_JoystickSetVirtualAxis(joystick_, a, value);
    pump();
  }
  // Feeds SDL's events to the pads; what they send is collected (and passed on, when a game is on).
  void pump() {
    SDL_PumpEvents();
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      pads.handle(ev, [this](Kind k, uint32_t code) {
        sent.push_back({k, code});
        if (onSend) onSend(k, code);
      });
  }
  std::vector<Sent> take() {
    std::vector<Sent> out;
    out.swap(sent);
    return out;
  }

  host::Gamepads pads;
  std::vector<Sent> sent;
  std::function<void(Kind, uint32_t)> onSend;
  SDL_Joystick* joystick_ = nullptr;
  int index_ = -1;
};

}  // namespace padtest
