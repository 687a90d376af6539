#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/Stage.h"

namespace host {

// One scripted input event, delivered just before the tick it names (ticks count from 1).
struct InputEvent {
  enum class Kind { KeyDown, KeyUp, PointerDown, PointerUp, PointerMove, Back, Deactivate, Activate, Gamepad };
  long long tick = 0;
  Kind kind = Kind::KeyDown;
  uint32_t code = 0;  // keys; Gamepad: 1 when a pad is connected, 0 when none is
  double x = 0, y = 0;  // pointer, view units
};

// Reads "<tick> <event> [args]" lines: keydown NAME|CODE, keyup NAME|CODE, pointerdown X Y,
// pointerup X Y, pointermove X Y, back, deactivate, activate, gamepad on|off; "#" starts a comment. Ticks must not
// go backwards. False with "line N: reason" on the first bad line.
bool parseInputScript(const std::string& text, std::vector<InputEvent>& out, std::string* error);
bool loadInputScript(const std::string& path, std::vector<InputEvent>& out, std::string* error);
// The text form of one event (what parseInputScript reads back).
std::string formatInputEvent(const InputEvent& e);

// Key names accepted by the script: the names of the runtime's key table (SPACE, LEFT, A,
// NUMBER_1, F5, NUMPAD_ENTER, BACK, ...). 0 when unknown.
uint32_t keyCodeByName(const std::string& name);

void deliver(const InputEvent& e, rt::Stage& stage);

}  // namespace host
