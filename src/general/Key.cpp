/*
 * Stage key events feed a small set of held codes, which isDown then answers from. Listening runs
 * from initialize to terminate; outside that span isDown reports false for every code. Losing
 * activation empties the set.
 */
#include "general/Key.h"

#include <stdexcept>

#include "platform/display/Stage.h"

// Fills exactly KEYSTRINGCOUNT entries, skipping empty labels; a mismatch either way throws during
// static initialization, which ends the program.
const std::array<Key::KeyString, Key::KEYSTRINGCOUNT> Key::KEYSTRINGS = [] {
  std::array<KeyString, KEYSTRINGCOUNT> a{};
  size_t n = 0;
  for (const rt::keys::KeyInfo& k : rt::keys::table()) {
    if (!*k.label) continue;
    if (n == a.size()) throw std::logic_error("the key table has more labelled keys than KEYSTRINGCOUNT");
    a[n++] = {k.code, k.label};
  }
  if (n != a.size()) throw std::logic_error("the key table has fewer labelled keys than KEYSTRINGCOUNT");
  return a;
}();

// A repeated key-down adds no second entry, so one erase is enough to release the key.
bool HeldKeys::insert(uint32_t code) {
  if (find(code) < n_ || n_ == codes_.size()) return false;
  codes_[n_++] = code;
  return true;
}

size_t HeldKeys::erase(uint32_t code) {
  const size_t i = find(code);
  if (i == n_) return 0;
  // The last entry fills the gap: erasing 5 from {5, 8, 9} leaves {9, 8}.
  codes_[i] = codes_[--n_];  // order does not matter
  return 1;
}

// The listeners capture this, so they must not outlive the tracker.
Key::~Key() {
  if (auto s = stage_.lock()) terminate(static_cast<rt::Stage&>(*s));
}

void Key::initialize(rt::Stage& stage) {
  if (initialized) return;
  stage_ = stage.weak_from_this();
  downId = stage.addEventListener(rt::EventType::KeyDown, [this](rt::Event& e) { keyPressed(e); });
  upId = stage.addEventListener(rt::EventType::KeyUp, [this](rt::Event& e) { keyReleased(e); });
  deactivateId = stage.addEventListener(rt::EventType::Deactivate, [this](rt::Event&) { clearKeys(); });
  initialized = true;
}

void Key::terminate(rt::Stage& stage) {
  if (!initialized) return;
  stage.removeEventListener(downId);
  stage.removeEventListener(upId);
  stage.removeEventListener(deactivateId);
  downId = upId = deactivateId = 0;
  stage_.reset();
  initialized = false;
  // No key-up will arrive once the listeners are gone, so held keys would otherwise stick.
  keysDown.clear();
}

bool Key::isDown(uint32_t code) const {
  if (!initialized) return false;
  // The pad's A steers as Space does.
  if (code == SPACE && keysDown.count(PAD_A)) return true;
  return keysDown.count(code) != 0;
}

void Key::keyPressed(const rt::Event& e) {
  keysDown.insert(e.keyCode);
  lastKeyPressed = int(e.keyCode);
}

void Key::keyReleased(const rt::Event& e) { keysDown.erase(e.keyCode); }

void Key::clearKeys() { keysDown.clear(); }

std::string Key::getKeyString(uint32_t code) {
  const rt::keys::KeyInfo* k = rt::keys::byCode(code);
  return k ? k->label : "";
}
