/*
 * Turns SDL controller events into the game's key events. Each pad keeps a bit mask of the
 * controls it holds, and every change to a mask goes through set(), which compares the key's state
 * over all pads before and after and sends only a difference. Unplugging a pad takes the same
 * path, so its keys come up before it is dropped.
 */
#include "hosts/sdl/Gamepads.h"

#include "platform/Keys.h"

namespace host {

using K = rt::KeyCode;

uint32_t Gamepads::keyOf(uint32_t source) {
  switch (source) {
    case BUTTON_A: return K::PAD_A;
    case TRIGGER: return K::SPACE;
    case BUTTON_B: case BUTTON_BACK: return K::BACK;
    case BUTTON_START: return K::PAUSE;
    case DPAD_LEFT: case STICK_LEFT: return K::LEFT;
    case DPAD_RIGHT: case STICK_RIGHT: return K::RIGHT;
    case DPAD_UP: case STICK_UP: return K::UP;
    case DPAD_DOWN: case STICK_DOWN: return K::DOWN;
    default: return 0;
  }
}

Gamepads::Pad* Gamepads::find(SDL_JoystickID id) {
  for (Pad& p : pads_)
    if (p.id == id) return &p;
  return nullptr;
}

bool Gamepads::keyHeld(uint32_t key) const {
  // Walks the single-bit sources up to LAST_SOURCE, as release() does; a source added beyond that
  // bound would be missed by both.
  for (const Pad& p : pads_)
    for (uint32_t s = 1; s <= LAST_SOURCE; s <<= 1)
      if ((p.held & s) && keyOf(s) == key) return true;
  return false;
}

void Gamepads::set(Pad& pad, Source source, bool down, const Send& send) {
  if (bool(pad.held & source) == down) return;
  const uint32_t key = keyOf(source);
  // With d-pad Left held, pushing the stick left finds the key held both before and after, so
  // nothing is sent. Letting go of the d-pad is silent too, and the stick's return then sends the
  // one KeyUp.
  const bool before = keyHeld(key);
  pad.held = down ? pad.held | source : pad.held & ~uint32_t(source);
  const bool after = keyHeld(key);
  if (before != after) send(after ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key);
}

void Gamepads::release(Pad& pad, const Send& send) {
  for (uint32_t s = 1; s <= LAST_SOURCE; s <<= 1) set(pad, Source(s), false, send);
}

bool Gamepads::handle(const SDL_Event& ev, const Send& send) {
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // ev.cdevice.which is a device index here, an instance id everywhere else.
      SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
      // A controller that cannot be opened is passed over, but its event still counts as taken.
      if (!c) return true;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (find(id)) {
        SDL_GameControllerClose(c);  // already open: SDL reports pads present at start twice
        return true;
      }
      pads_.push_back({id, c, 0});
      if (pads_.size() == 1) send(InputEvent::Kind::Gamepad, 1);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      Pad* p = find(ev.cdevice.which);
      if (!p) return true;
      // Must run while the pad is still in pads_, since keyHeld() looks there to tell whether
      // another control or pad keeps the key down.
      release(*p, send);
      SDL_GameControllerClose(p->controller);
      // The pointer's distance from the start of the vector is the pad's index. Erasing may shift
      // later pads, so no Pad pointer is kept from one event to the next.
      pads_.erase(pads_.begin() + (p - pads_.data()));
      if (pads_.empty()) send(InputEvent::Kind::Gamepad, 0);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* p = find(ev.cbutton.which);
      if (!p) return true;
      const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      switch (ev.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: set(*p, BUTTON_A, down, send); break;
        case SDL_CONTROLLER_BUTTON_B: set(*p, BUTTON_B, down, send); break;
        case SDL_CONTROLLER_BUTTON_BACK: set(*p, BUTTON_BACK, down, send); break;
        case SDL_CONTROLLER_BUTTON_START: set(*p, BUTTON_START, down, send); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: set(*p, DPAD_LEFT, down, send); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: set(*p, DPAD_RIGHT, down, send); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: set(*p, DPAD_UP, down, send); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: set(*p, DPAD_DOWN, down, send); break;
        default: break;
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* p = find(ev.caxis.which);
      if (!p) return true;
      // Widened to int so that the negations below cannot overflow: -32768 becomes 32768.
      const int v = ev.caxis.value;
      // Past PRESS presses, back inside RELEASE lets go; in between nothing changes, so a stick
      // resting near the line does not chatter.
      auto edge = [&](Source s, int amount) {
        // A rise to 12000 does not press, 16000 does, a fall back to 12000 keeps the key held, and
        // 10000 releases it.
        if (amount >= PRESS) set(*p, s, true, send);
        else if (amount <= RELEASE) set(*p, s, false, send);
      };
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        edge(TRIGGER, v);
      } else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        // One axis feeds two sources: at -20000 the left one sees 20000 and presses, while the
        // right one sees -20000 and releases.
        edge(STICK_LEFT, -v);
        edge(STICK_RIGHT, v);
      } else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // SDL's y grows downwards.
        edge(STICK_UP, -v);
        edge(STICK_DOWN, v);
      }
      return true;
    }
    default: return false;
  }
}

// Sends no key or Gamepad events. Emptying the list lets the destructor call this again after an
// explicit call without closing a controller twice.
void Gamepads::closeAll() {
  for (Pad& p : pads_) SDL_GameControllerClose(p.controller);
  pads_.clear();
}

}  // namespace host
