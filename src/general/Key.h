#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/Keys.h"
#include "platform/display/Event.h"

namespace rt {
class DisplayObject;
class Stage;
}

// The keys held down: a flat table of at most CAPACITY codes, so pressing and releasing never
// allocates. A press while the table is full is not recorded (no keyboard reports that many).
class HeldKeys {
 public:
  static constexpr int CAPACITY = 32;
  // False when the key was already held or the table is full.
  bool insert(uint32_t code);
  // Number of entries removed (0 or 1).
  size_t erase(uint32_t code);
  size_t count(uint32_t code) const { return find(code) < n_ ? 1 : 0; }
  bool contains(uint32_t code) const { return count(code) != 0; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  void clear() { n_ = 0; }
  const uint32_t* begin() const { return codes_.data(); }
  const uint32_t* end() const { return codes_.data() + n_; }

 private:
  size_t find(uint32_t code) const {
    size_t i = 0;
    while (i < n_ && codes_[i] != code) ++i;
    return i;
  }
  std::array<uint32_t, CAPACITY> codes_{};
  size_t n_ = 0;
};

// Which keys are held right now, one tracker per game (GameParts::key). The stage's key events
// keep the set; the run's steering and the key-activated buttons ask isDown.
class Key : public rt::KeyCode {
 public:
  // The key constants (Key::SPACE, Key::LEFT, ...) are the runtime's (rt::KeyCode).
  struct KeyString {
    uint32_t code;
    const char* name;
  };
  static constexpr int KEYSTRINGCOUNT = 87;
  // Display names of keys, in the order of their constants' names (the runtime's key table's
  // labelled keys).
  static const std::array<KeyString, KEYSTRINGCOUNT> KEYSTRINGS;

  Key() = default;
  // Takes its handlers off the stage it was listening on, if that is still there.
  ~Key();
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  bool initialized = false;
  HeldKeys keysDown;
  int lastKeyPressed = -1;

  // Registers the handlers on the stage once; later calls do nothing. Must come before any other
  // key listener: key-activated buttons read isDown from their own key-down handler.
  void initialize(rt::Stage& stage);
  void terminate(rt::Stage& stage);
  bool isReady() const { return initialized; }
  bool isDown(uint32_t code) const;

  void keyPressed(const rt::Event& e);
  void keyReleased(const rt::Event& e);
  // Every key counts as released when the application loses activation.
  void clearKeys();

  // Name of the key, or "" when it has none.
  static std::string getKeyString(uint32_t code);

 private:
  rt::ListenerId downId = 0, upId = 0, deactivateId = 0;
  std::weak_ptr<rt::DisplayObject> stage_;
};
