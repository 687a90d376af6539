#pragma once
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "platform/display/Event.h"
#include "platform/display/Keys.h"

namespace rt {
class Stage;
}

// Which keys are held right now. The stage's key events keep the set; the run's steering and the
// key-activated buttons ask isDown. The codes are rt::keys.
class Key {
 public:
  struct KeyString {
    uint32_t code;
    const char* name;
  };
  static constexpr int KEYSTRINGCOUNT = 87;
  // Display names of keys, in the order of their constants' names.
  static const std::array<KeyString, KEYSTRINGCOUNT> KEYSTRINGS;

  static bool initialized;
  static std::set<uint32_t> keysDown;
  static int lastKeyPressed;

  // Registers the handlers on the stage once; later calls do nothing. Must come before any other
  // key listener: key-activated buttons read isDown from their own key-down handler.
  static void initialize(rt::Stage& stage);
  static void terminate(rt::Stage& stage);
  static bool isReady() { return initialized; }
  static bool isDown(uint32_t code);

  static void keyPressed(const rt::Event& e);
  static void keyReleased(const rt::Event& e);
  // Every key counts as released when the application loses activation.
  static void clearKeys();

  // Name of the key, or "" when it has none.
  static std::string getKeyString(uint32_t code);

  // Back to the process-start state. Forgets the handlers without touching the stage they were on.
  static void reset();

 private:
  static rt::ListenerId downId, upId, deactivateId;
};
