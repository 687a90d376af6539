#pragma once
// Recordings the recording and link tests share, and the format's bytes laid out by hand (as
// docs/run-recordings.md gives them, with zlib's CRC-32) to damage them one field at a time.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "platform/Keys.h"
#include "recording/RunRecording.h"

namespace recfix {

using recording::Event;
using recording::RunRecording;

// Every field away from its default, every kind of event.
inline RunRecording sample() {
  RunRecording r;
  r.start.random = {0x0123456789abcdefull, 0xfedcba9876543210ull, 1, 0xffffffffffffffffull};
  r.start.controlMethod = 0;
  r.start.keysHeld = {rt::KeyCode::SPACE, rt::KeyCode::LEFT};
  r.start.soundOn = false;
  r.start.musicOn = true;
  r.start.stats = {12345, 67890, 321, 4567, 12, 345, {}};
  r.start.stats.missionsAccomplished[0] = true;
  r.start.stats.missionsAccomplished[48] = true;
  r.start.shop.ownedAddOns = {false, true, false, true, false};
  r.start.shop.equippedAddOn = 2;
  r.start.shop.ownedBlastUpgrades = {true, false, false, false, true};
  r.start.shop.boughtBlastUpgrades = {true, true, false, false, true};
  r.start.shop.ownedAwesomeUpgrades = {false, false, true, false, false};
  r.start.shop.equippedAwesome = 3;
  r.start.shop.ownedPlib = {true, false, false, false, false, true};
  r.start.shop.equippedPlib = 6;
  r.start.shop.coinsToSpend = 999;
  r.start.daily = "2027-01-04";
  r.outcome = {600, 1234, 56};
  r.events = {
      {1, Event::Kind::KeyDown, rt::KeyCode::SPACE, 0, 0},
      {1, Event::Kind::KeyUp, rt::KeyCode::SPACE, 0, 0},
      {30, Event::Kind::PointerDown, 0, 310.25, -0.0},
      {31, Event::Kind::PointerMove, 0, 1e-310, 1.7976931348623157e308},
      {32, Event::Kind::PointerUp, 0, -12.000000000000002, 409.99},
      {40, Event::Kind::Back, 0, 0, 0},
      {41, Event::Kind::Deactivate, 0, 0, 0},
      {41, Event::Kind::Activate, 0, 0, 0},
      {50, Event::Kind::Gamepad, 1, 0, 0},
      {51, Event::Kind::Gamepad, 0, 0, 0},
      {600, Event::Kind::KeyDown, rt::keys::BACK, 0, 0},
  };
  return r;
}

// A scripted session of 9000 ticks (five minutes) pressing Space every 30 ticks for 12 of them.
inline RunRecording fiveMinutes() {
  RunRecording r;
  r.start.random = {0x9e3779b97f4a7c15ull, 0xbf58476d1ce4e5b9ull, 0x94d049bb133111ebull, 0x2545f4914f6cdd1dull};
  r.start.stats = {48211, 130877, 402, 3120, 377, 2890, {}};
  for (size_t i = 0; i < 49; i += 3) r.start.stats.missionsAccomplished[i] = true;
  r.start.shop.ownedAddOns = {true, true, false, false, false};
  r.start.shop.equippedAddOn = 1;
  r.start.shop.coinsToSpend = 5120;
  r.outcome = {9000, 2941, 388};
  for (uint32_t t = 30; t <= 9000; t += 30) {
    r.events.push_back({t, Event::Kind::KeyDown, rt::KeyCode::SPACE, 0, 0});
    if (t + 12 <= 9000) r.events.push_back({t + 12, Event::Kind::KeyUp, rt::KeyCode::SPACE, 0, 0});
  }
  return r;
}

inline void le(std::string& s, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

inline std::string varint(uint64_t v) {
  std::string s;
  while (v >= 0x80) {
    s.push_back(char((v & 0x7F) | 0x80));
    v >>= 7;
  }
  s.push_back(char(v));
  return s;
}

// The bytes of a recording from its parts, its checksum made by zlib.
inline std::string assemble(uint16_t version, const std::string& start, uint64_t count, const std::string& events) {
  std::string b("\x89" "DRUBRUN", 8);
  le(b, version, 2);
  le(b, start.size(), 4);
  b += start;
  le(b, count, 4);
  le(b, events.size(), 4);
  b += events;
  le(b, crc32(0, reinterpret_cast<const Bytef*>(b.data()), uInt(b.size())), 4);
  return b;
}

// The parts of written bytes.
struct Parts {
  std::string start;
  uint32_t count = 0;
  std::string events;
};
inline Parts split(const std::string& b) {
  auto get = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
    return v;
  };
  Parts p;
  const uint32_t s = get(10);
  p.start = b.substr(14, s);
  p.count = get(14 + s);
  p.events = b.substr(22 + s, get(18 + s));
  return p;
}

}  // namespace recfix
