#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "hosts/common/InputScript.h"

namespace host {

// Game controllers through SDL's game controller support, plugged in and out while the game runs.
// A pad plays as the keyboard: the right trigger is Space, A is the pad's own A (Space to the run,
// the press of a focus highlight on the other screens), B and Back are the Back key, Start
// pauses, the d-pad and the left stick are the arrow keys. Each game key is pressed once however
// many controls hold it (the d-pad and the stick together are one Left), and released when the
// last of them lets go (or its pad is unplugged).
class Gamepads {
 public:
  // Receives the game's input: key downs and ups, and Gamepad (code 1 when the first pad comes,
  // 0 when the last one goes).
  using Send = std::function<void(InputEvent::Kind kind, uint32_t code)>;

  Gamepads() = default;
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  ~Gamepads() { closeAll(); }

  // Takes a controller event (device added or removed, button, axis); false for any other event.
  bool handle(const SDL_Event& ev, const Send& send);
  int connected() const { return int(pads_.size()); }
  void closeAll();

  // How far (of 32767) a stick or trigger must go to press, and come back to release.
  static constexpr int PRESS = 16000, RELEASE = 10000;

 private:
  // The sources a game key can be held by.
  enum Source : uint32_t {
    BUTTON_A = 1 << 0, TRIGGER = 1 << 1, BUTTON_B = 1 << 2, BUTTON_BACK = 1 << 3, BUTTON_START = 1 << 4,
    DPAD_LEFT = 1 << 5, DPAD_RIGHT = 1 << 6, STICK_LEFT = 1 << 7, STICK_RIGHT = 1 << 8,
    DPAD_UP = 1 << 9, DPAD_DOWN = 1 << 10, STICK_UP = 1 << 11, STICK_DOWN = 1 << 12,
    LAST_SOURCE = STICK_DOWN,
  };
  struct Pad {
    SDL_JoystickID id;
    SDL_GameController* controller;
    uint32_t held;  // Sources held down on this pad
  };
  static uint32_t keyOf(uint32_t source);
  Pad* find(SDL_JoystickID id);
  // Sets or clears one source of a pad and sends what changes for the game.
  void set(Pad& pad, Source source, bool down, const Send& send);
  void release(Pad& pad, const Send& send);
  bool keyHeld(uint32_t key) const;

  std::vector<Pad> pads_;
};

}  // namespace host
