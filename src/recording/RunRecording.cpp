/*
 * Turns a RunRecording into one checksummed block of bytes and back. Writing runs check first,
 * then lays out a header, the start values and outcome as JSON, the events in a compact binary
 * form, and a CRC-32 over all the bytes before it. Reading tests the sizes and the checksum before
 * it parses either section, fills a fresh RunRecording and runs the same check on it. The caller's
 * output is set only once everything has passed. The first problem found ends the work with false
 * and one line of text.
 */
#include "recording/RunRecording.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "platform/Keys.h"
#include "platform/json/Json.h"

namespace recording {

namespace {

using nlohmann::ordered_json;

// Exactly eight characters with no terminating zero, so it is copied and compared by sizeof, never
// as a C string.
constexpr char kMagic[8] = {'\x89', 'D', 'R', 'U', 'B', 'R', 'U', 'N'};
// magic, version, start size | event count, events size | checksum
constexpr size_t kHeadBytes = 8 + 2 + 4;
// These two fields follow the start section, so their place is known only once the start size has
// been read.
constexpr size_t kMiddleBytes = 4 + 4;
constexpr size_t kTailBytes = 4;
// 14 + 8 + 4 = 26 bytes: the part of MAXBYTES that the two sections can never use.
constexpr size_t kFixedBytes = kHeadBytes + kMiddleBytes + kTailBytes;
// The start section: an object, the statistics and shop objects in it, the lists in those.
constexpr int kStartDepth = 3;
// The fewest bytes an event takes: its tick step and its kind.
constexpr size_t kMinEventBytes = 2;
// One more than Gamepad, the last Event::Kind (8). A kind added to the enum needs this raised, or
// check and readEvents refuse it. Kinds are stored by number, so reordering the enum would change
// what existing recordings say.
constexpr uint8_t kKinds = 9;

// The result is false whatever the arguments, so a caller can report and leave in one return
// statement. With a null error the text is dropped.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// CRC-32 (the one of zlib and PNG: reflected 0xEDB88320).
uint32_t crc32(const uint8_t* p, size_t n) {
  // Built once, on the first call: entry i is what the byte i leaves after its eight bits are
  // shifted out, lowest bit first.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // Starting from all ones makes leading zero bytes count. Inverted again at the end, so no bytes
  // at all give 0.
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Lowest byte first by shifting, so the host's byte order does not matter: 0x0102 in two bytes is
// 02 01. Bits above the given width are dropped, so the value must fit.
void putLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
// Does not test the length: the caller must know that the bytes are there, and ask for at most 8.
// Each byte is widened before its shift, as an int could not take shifts of 32 and more.
uint64_t getLe(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}
// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02. A
// 32-bit value takes one to five bytes.
void putVarint(std::string& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(char((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(char(v));
}

// Filled from the last digit back, so leading zeros stay and the text has the 16 digits parseHex64
// insists on: 255 gives fourteen zeros and then ff.
std::string hex64(uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[size_t(i)] = digits[v & 15];
  return s;
}

// These two tests decide which payload an event carries. check, writeEvents and readEvents all use
// them, which keeps the three in agreement.
bool isKey(Event::Kind k) { return k == Event::Kind::KeyDown || k == Event::Kind::KeyUp; }
bool isPointer(Event::Kind k) {
  return k == Event::Kind::PointerDown || k == Event::Kind::PointerUp || k == Event::Kind::PointerMove;
}

// The rules a recording holds to, written or read.
bool check(const RunRecording& rec, std::string* error) {
  const Start& s = rec.start;
  // xoshiro256** can never leave an all-zero state: it would draw the same number for ever.
  if (s.random == std::array<uint64_t, 4>{}) return fail(error, "bad value: the random state is all zero");
  if (s.controlMethod != 0 && s.controlMethod != 1)
    return fail(error, "bad value: controlMethod " + std::to_string(s.controlMethod) + " (0 or 1)");
  if (s.keysHeld.size() > MAXKEYSHELD)
    return fail(error, "bad value: " + std::to_string(s.keysHeld.size()) + " keys held (at most " +
                           std::to_string(MAXKEYSHELD) + ")");
  for (size_t i = 0; i < s.keysHeld.size(); ++i) {
    if (!rt::keys::byCode(s.keysHeld[i])) return fail(error, "bad value: key held " + std::to_string(s.keysHeld[i]) + " is no key");
    // Compares with the keys before it only. The cap above keeps this to 496 comparisons at most
    // (32 * 31 / 2).
    for (size_t j = 0; j < i; ++j)
      if (s.keysHeld[j] == s.keysHeld[i])
        return fail(error, "bad value: key held " + std::to_string(s.keysHeld[i]) + " is given twice");
  }
  // Only the first entry spells out the pair type; the rest of the list takes it from there.
  for (auto [name, v] : {std::pair<const char*, int32_t>{"totalCoins", s.stats.totalCoins},
                         {"totalDistance", s.stats.totalDistance}, {"bestCoins", s.stats.bestCoins},
                         {"bestDistance", s.stats.bestDistance}, {"lastCoins", s.stats.lastCoins},
                         {"lastDistance", s.stats.lastDistance}, {"coinsToSpend", s.shop.coinsToSpend},
                         {"outcome distance", rec.outcome.distance}, {"outcome coins", rec.outcome.coins}})
    if (v < 0) return fail(error, std::string("bad value: ") + name + " " + std::to_string(v) + " is below zero");
  auto within = [&](const char* name, int v, int lo, int hi) {
    if (v >= lo && v <= hi) return true;
    return fail(error, std::string("bad value: ") + name + " " + std::to_string(v) + " (" + std::to_string(lo) + " to " +
                           std::to_string(hi) + ")");
  };
  // 0 stands for nothing worn in the first two. The third has no such value and starts at 1.
  if (!within("equippedAddOn", s.shop.equippedAddOn, 0, 5) || !within("equippedAwesome", s.shop.equippedAwesome, 0, 5) ||
      !within("equippedPlib", s.shop.equippedPlib, 1, 6))
    return false;
  // Empty means a normal run, so only a filled one has to be a date. The message quotes at most 20
  // characters, since a text read from a recording can be far longer.
  if (!s.daily.empty() && !isRealDate(s.daily))
    return fail(error, "bad value: daily \"" + (s.daily.size() > 20 ? s.daily.substr(0, 20) + "..." : s.daily) +
                           "\" is not a real date (YYYY-MM-DD)");
  // Tested before the events, because the loop below uses the run's length as their upper limit.
  if (rec.outcome.ticks < 1 || rec.outcome.ticks > MAXTICKS)
    return fail(error, "bad value: the run's " + std::to_string(rec.outcome.ticks) + " ticks (1 to " +
                           std::to_string(MAXTICKS) + ")");
  // Starting at 1 refuses tick 0. Equal ticks pass and keep their order in the list: 1, 1, 5 is
  // fine, 5, 4 is not. writeEvents relies on this order for its subtraction.
  uint32_t last = 1;
  for (size_t i = 0; i < rec.events.size(); ++i) {
    const Event& e = rec.events[i];
    const std::string at = "event " + std::to_string(i + 1) + ": ";
    if (uint8_t(e.kind) >= kKinds) return fail(error, at + "bad value: kind " + std::to_string(int(e.kind)));
    if (e.tick < last) return fail(error, at + "bad value: tick " + std::to_string(e.tick) + " comes before tick " + std::to_string(last));
    if (e.tick > rec.outcome.ticks)
      return fail(error, at + "bad value: tick " + std::to_string(e.tick) + " comes after the run's last tick, " +
                             std::to_string(rec.outcome.ticks));
    last = e.tick;
    if (isKey(e.kind) && !rt::keys::byCode(e.code)) return fail(error, at + "bad value: " + std::to_string(e.code) + " is no key");
    // Besides having no place on the view, a NaN differs from itself, so a recording holding one
    // would not even equal its own copy.
    if (isPointer(e.kind) && (!std::isfinite(e.x) || !std::isfinite(e.y)))
      return fail(error, at + "bad value: a pointer position that is not a finite number");
    // The limit also makes the code fit the single byte writeEvents gives it.
    if (e.kind == Event::Kind::Gamepad && e.code > 1) return fail(error, at + "bad value: gamepad " + std::to_string(e.code) + " (0 or 1)");
  }
  return true;
}

template <size_t N>
ordered_json flags(const std::array<bool, N>& a) {
  ordered_json j = ordered_json::array();
  for (bool b : a) j.push_back(b);
  return j;
}

// ordered_json keeps keys in the order they are added, so the same recording gives the same text.
// The keys must match the lists in readStart: one added only here would be refused there as
// unknown.
ordered_json startJson(const RunRecording& rec) {
  const Start& s = rec.start;
  ordered_json j = ordered_json::object();
  j["random"] = ordered_json::array();
  for (uint64_t w : s.random) j["random"].push_back(hex64(w));
  j["controlMethod"] = s.controlMethod;
  j["keysHeld"] = ordered_json::array();
  for (uint32_t k : s.keysHeld) j["keysHeld"].push_back(k);
  j["soundOn"] = s.soundOn;
  j["musicOn"] = s.musicOn;
  // ordered_json holds its members in a vector, so adding a key to j may move them and leave st
  // dangling. Finish with st before the next key goes into j; the same holds for sh.
  ordered_json& st = j["stats"] = ordered_json::object();
  st["totalCoins"] = s.stats.totalCoins;
  st["totalDistance"] = s.stats.totalDistance;
  st["bestCoins"] = s.stats.bestCoins;
  st["bestDistance"] = s.stats.bestDistance;
  st["lastCoins"] = s.stats.lastCoins;
  st["lastDistance"] = s.stats.lastDistance;
  st["missionsAccomplished"] = flags(s.stats.missionsAccomplished);
  ordered_json& sh = j["shop"] = ordered_json::object();
  sh["ownedAddOns"] = flags(s.shop.ownedAddOns);
  sh["equippedAddOn"] = s.shop.equippedAddOn;
  sh["ownedBlastUpgrades"] = flags(s.shop.ownedBlastUpgrades);
  sh["boughtBlastUpgrades"] = flags(s.shop.boughtBlastUpgrades);
  sh["ownedAwesomeUpgrades"] = flags(s.shop.ownedAwesomeUpgrades);
  sh["equippedAwesome"] = s.shop.equippedAwesome;
  sh["ownedPlib"] = flags(s.shop.ownedPlib);
  sh["equippedPlib"] = s.shop.equippedPlib;
  sh["coinsToSpend"] = s.shop.coinsToSpend;
  // A normal run has no such key at all; readStart refuses an empty one, which leaves one way to
  // write it.
  if (!s.daily.empty()) j["daily"] = s.daily;
  ordered_json& o = j["outcome"] = ordered_json::object();
  o["ticks"] = rec.outcome.ticks;
  o["distance"] = rec.outcome.distance;
  o["coins"] = rec.outcome.coins;
  return j;
}

// Reads the fields of one object of the start section: each known key once, no other key.
class Fields {
 public:
  Fields(const ordered_json& obj, std::string where, std::string* error) : obj_(obj), where_(std::move(where)), error_(error) {}

  // Every key of the object is one of these; the required ones are all there.
  bool keys(std::initializer_list<const char*> known, std::initializer_list<const char*> optional = {}) {
    // Call this before the readers below: they look keys up with at, which throws when the key is
    // missing.
    for (auto it = obj_.begin(); it != obj_.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      for (const char* k : optional) ok = ok || it.key() == k;
      if (!ok) {
        const std::string& key = it.key();
        return bad("has an unknown field \"" + (key.size() > 40 ? key.substr(0, 40) + "..." : key) + "\"");
      }
    }
    for (const char* k : known)
      if (!obj_.contains(k)) return bad(std::string("has no field \"") + k + "\"");
    return true;
  }
  bool integer(const char* key, int64_t lo, int64_t hi, int64_t& out) {
    const ordered_json& v = obj_.at(key);
    // A number written with a fraction is refused even when it is whole: 1.0 fails, 1 passes.
    if (!v.is_number_integer()) return bad(std::string("\"") + key + "\" is not a whole number");
    // An unsigned value is compared with hi before it is cast. 2^63 would turn negative as
    // int64_t, but it is already above hi, so the cast is reached only by values that fit. This
    // needs hi to be zero or more.
    const bool outside = v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(hi) || int64_t(v.get<uint64_t>()) < lo
                                            : v.get<int64_t>() < lo || v.get<int64_t>() > hi;
    if (outside)
      return bad(std::string("\"") + key + "\" is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    out = v.get<int64_t>();
    return true;
  }
  bool int32(const char* key, int32_t& out) {
    int64_t v = 0;
    if (!integer(key, 0, INT32_MAX, v)) return false;
    out = int32_t(v);
    return true;
  }
  // For plain int fields. It keeps out only negative values and those past 32 bits; narrower
  // ranges, such as 0 to 5 for equippedAddOn, are left to check.
  bool small(const char* key, int& out) {
    int64_t v = 0;
    if (!integer(key, 0, INT32_MAX, v)) return false;
    out = int(v);
    return true;
  }
  bool boolean(const char* key, bool& out) {
    const ordered_json& v = obj_.at(key);
    if (!v.is_boolean()) return bad(std::string("\"") + key + "\" is not true or false");
    out = v.get<bool>();
    return true;
  }
  // The length must be exactly N, which comes from the field being filled. A failure part way
  // leaves the earlier elements set; readRunRecording then drops the whole recording it was
  // filling.
  template <size_t N>
  bool flags(const char* key, std::array<bool, N>& out) {
    const ordered_json& v = obj_.at(key);
    if (!v.is_array() || v.size() != N)
      return bad(std::string("\"") + key + "\" is not a list of " + std::to_string(N) + " booleans");
    for (size_t i = 0; i < N; ++i) {
      if (!v[i].is_boolean()) return bad(std::string("\"") + key + "\" is not a list of " + std::to_string(N) + " booleans");
      out[i] = v[i].get<bool>();
    }
    return true;
  }
  const ordered_json& at(const char* key) const { return obj_.at(key); }
  bool bad(const std::string& why) { return fail(error_, "bad value: " + where_ + " " + why); }

 private:
  // Refers into the parsed document, which has to outlive this reader.
  const ordered_json& obj_;
  std::string where_;
  std::string* error_;
};

// Takes just what hex64 writes: 16 digits, lower case only, so a word has a single spelling.
// Sixteen digits of four bits fill the 64 exactly and nothing is shifted out.
bool parseHex64(const ordered_json& v, uint64_t& out) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  if (s.size() != 16) return false;
  out = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    out = out << 4 | uint64_t(d);
  }
  return true;
}

// Fills everything but the events. Expects a fresh rec, since held keys are appended to its list.
// Types and broad ranges are settled here; the finer rules wait for check.
bool readStart(std::string_view text, RunRecording& rec, std::string* error) {
  ordered_json j;
  std::string why;
  rt::JsonLimits limits;
  limits.maxDepth = kStartDepth;
  if (!rt::parseJson(text, j, &why, limits)) return fail(error, "bad start section: " + why);
  if (!j.is_object()) return fail(error, "bad start section: not a JSON object");
  Start& s = rec.start;
  Fields top(j, "the start section", error);
  if (!top.keys({"random", "controlMethod", "keysHeld", "soundOn", "musicOn", "stats", "shop", "outcome"}, {"daily"}))
    return false;
  const ordered_json& random = top.at("random");
  if (!random.is_array() || random.size() != 4) return top.bad("\"random\" is not a list of 4 words");
  for (size_t i = 0; i < 4; ++i)
    if (!parseHex64(random[i], s.random[i])) return top.bad("\"random\" is not a list of 4 words of 16 hex digits");
  if (!top.small("controlMethod", s.controlMethod) || !top.boolean("soundOn", s.soundOn) ||
      !top.boolean("musicOn", s.musicOn))
    return false;
  const ordered_json& keys = top.at("keysHeld");
  if (!keys.is_array() || keys.size() > MAXKEYSHELD)
    return top.bad("\"keysHeld\" is not a list of at most " + std::to_string(MAXKEYSHELD) + " key codes");
  for (const auto& k : keys) {
    // Tested before narrowing: 4294967296 would otherwise become key code 0. Whether a code is in
    // the key table, or is given twice, is for check to say.
    if (!k.is_number_unsigned() || k.get<uint64_t>() > UINT32_MAX) return top.bad("\"keysHeld\" holds something that is no key code");
    s.keysHeld.push_back(k.get<uint32_t>());
  }
  if (j.contains("daily")) {
    if (!j["daily"].is_string()) return top.bad("\"daily\" is not a date");
    s.daily = j["daily"].get<std::string>();
    if (s.daily.empty()) return top.bad("\"daily\" is empty");
  }
  const ordered_json& stats = top.at("stats");
  if (!stats.is_object()) return top.bad("\"stats\" is not an object");
  Fields st(stats, "the statistics", error);
  // The chain stops at its first failure, and keys stands first so that each lookup after it finds
  // its field.
  if (!st.keys({"totalCoins", "totalDistance", "bestCoins", "bestDistance", "lastCoins", "lastDistance",
                "missionsAccomplished"}) ||
      !st.int32("totalCoins", s.stats.totalCoins) || !st.int32("totalDistance", s.stats.totalDistance) ||
      !st.int32("bestCoins", s.stats.bestCoins) || !st.int32("bestDistance", s.stats.bestDistance) ||
      !st.int32("lastCoins", s.stats.lastCoins) || !st.int32("lastDistance", s.stats.lastDistance) ||
      !st.flags("missionsAccomplished", s.stats.missionsAccomplished))
    return false;
  const ordered_json& shop = top.at("shop");
  if (!shop.is_object()) return top.bad("\"shop\" is not an object");
  Fields sh(shop, "the shop", error);
  if (!sh.keys({"ownedAddOns", "equippedAddOn", "ownedBlastUpgrades", "boughtBlastUpgrades", "ownedAwesomeUpgrades",
                "equippedAwesome", "ownedPlib", "equippedPlib", "coinsToSpend"}) ||
      !sh.flags("ownedAddOns", s.shop.ownedAddOns) || !sh.small("equippedAddOn", s.shop.equippedAddOn) ||
      !sh.flags("ownedBlastUpgrades", s.shop.ownedBlastUpgrades) ||
      !sh.flags("boughtBlastUpgrades", s.shop.boughtBlastUpgrades) ||
      !sh.flags("ownedAwesomeUpgrades", s.shop.ownedAwesomeUpgrades) ||
      !sh.small("equippedAwesome", s.shop.equippedAwesome) || !sh.flags("ownedPlib", s.shop.ownedPlib) ||
      !sh.small("equippedPlib", s.shop.equippedPlib) || !sh.int32("coinsToSpend", s.shop.coinsToSpend))
    return false;
  const ordered_json& outcome = top.at("outcome");
  if (!outcome.is_object()) return top.bad("\"outcome\" is not an object");
  Fields oc(outcome, "the outcome", error);
  // Read as 64 bits because integer works in those. The limits 1 to MAXTICKS (2,592,000) make the
  // cast below exact.
  int64_t ticks = 0;
  if (!oc.keys({"ticks", "distance", "coins"}) || !oc.integer("ticks", 1, MAXTICKS, ticks) ||
      !oc.int32("distance", rec.outcome.distance) || !oc.int32("coins", rec.outcome.coins))
    return false;
  rec.outcome.ticks = uint32_t(ticks);
  return true;
}

// Each event is its tick step, its kind and what that kind needs; Back, Deactivate and Activate
// have nothing more. A field the kind does not use is not written and reads back as its default.
void writeEvents(const std::vector<Event>& events, std::string& out) {
  uint32_t last = 0;
  for (const Event& e : events) {
    // The distance from the event before, the first one counted from 0: ticks 1, 1, 40 are stored
    // as 1, 0, 39. Needs the order check has made sure of, or the subtraction would wrap.
    putVarint(out, e.tick - last);
    last = e.tick;
    out.push_back(char(e.kind));
    if (isKey(e.kind)) {
      putVarint(out, e.code);
    } else if (isPointer(e.kind)) {
      uint64_t bits = 0;
      // The double's bits are copied as they are, so the position comes back to the last bit,
      // which decimal text might not give.
      std::memcpy(&bits, &e.x, 8);
      putLe(out, bits, 8);
      std::memcpy(&bits, &e.y, 8);
      putLe(out, bits, 8);
    } else if (e.kind == Event::Kind::Gamepad) {
      out.push_back(char(e.code));
    }
  }
}

// The reverse of writeEvents, for exactly count events in exactly size bytes. On failure out keeps
// the events read so far.
bool readEvents(const uint8_t* p, size_t size, uint32_t count, std::vector<Event>& out, std::string* error) {
  size_t at = 0;
  auto truncated = [&](uint32_t i) {
    return fail(error, "bad events: event " + std::to_string(i + 1) + " of " + std::to_string(count) +
                           " runs past the events' " + std::to_string(size) + " bytes");
  };
  auto varint = [&](uint32_t& v) {
    v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (at >= size) return false;
      const uint8_t b = p[at++];
      // The fifth byte has room for bits 28 to 31 only. FF FF FF FF 0F is the largest value; a
      // last byte of 1F is refused. The mask covers the continuation bit too, so there is no sixth
      // byte.
      if (shift == 28 && (b & 0xF0)) return false;  // past 32 bits
      v |= uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  };
  // The caller has held count to half the events' bytes, so this asks for at most 32,755 events,
  // whatever the recording claims.
  out.reserve(count);
  // Wider than a tick so that a huge step cannot wrap round: 10 plus 4294967295 would be 9 in 32
  // bits and look like a valid tick.
  uint64_t tick = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Event e;
    uint32_t step = 0;
    if (!varint(step))
      return at >= size ? truncated(i) : fail(error, "bad events: event " + std::to_string(i + 1) + " has a broken tick step");
    tick += step;
    if (tick > MAXTICKS) return fail(error, "bad value: event " + std::to_string(i + 1) + " comes after tick " + std::to_string(MAXTICKS));
    e.tick = uint32_t(tick);
    if (at >= size) return truncated(i);
    const uint8_t kind = p[at++];
    // Has to come before the cast, so that e.kind only ever holds a named kind.
    if (kind >= kKinds) return fail(error, "bad value: event " + std::to_string(i + 1) + " is of no kind (" + std::to_string(kind) + ")");
    e.kind = Event::Kind(kind);
    if (isKey(e.kind)) {
      if (!varint(e.code)) return at >= size ? truncated(i) : fail(error, "bad events: event " + std::to_string(i + 1) + " has a broken key code");
    } else if (isPointer(e.kind)) {
      // at never passes size, so this subtraction cannot wrap.
      if (size - at < 16) return truncated(i);
      uint64_t bits = getLe(p + at, 8);
      std::memcpy(&e.x, &bits, 8);
      bits = getLe(p + at + 8, 8);
      std::memcpy(&e.y, &bits, 8);
      at += 16;
    } else if (e.kind == Event::Kind::Gamepad) {
      if (at >= size) return truncated(i);
      // Any byte is taken here; check then demands 0 or 1.
      e.code = p[at++];
    }
    out.push_back(e);
  }
  // The count and the byte size must agree: bytes left over mean that one of them is wrong.
  if (at != size)
    return fail(error, "bad events: " + std::to_string(size - at) + " bytes after the last of " + std::to_string(count) + " events");
  return true;
}

}  // namespace

bool isRealDate(std::string_view d) {
  // The length comes first, so every index used below is inside the text.
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  // Plain digits only: a sign or a space, which the library's number readers may accept, fails
  // here.
  auto num = [&](size_t from, size_t n, int& out) {
    out = 0;
    for (size_t i = from; i < from + n; ++i) {
      if (d[i] < '0' || d[i] > '9') return false;
      out = out * 10 + (d[i] - '0');
    }
    return true;
  };
  int y = 0, m = 0, day = 0;
  if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, day)) return false;
  if (y < 2000 || m < 1 || m > 12 || day < 1) return false;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 and 2024 are leap years, 2100 is not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month is known to be 1 to 12 by now, so the index holds. 2024-02-29 passes with 28 + 1
  // days, 2023-02-29 does not.
  return day <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool writeRunRecording(const RunRecording& rec, std::string& out, std::string* error) {
  // First, because writeEvents counts on ordered ticks and codes that fit. out is not touched
  // until the very end, so a failure leaves it as it was.
  if (!check(rec, error)) return false;
  const std::string start = startJson(rec).dump();
  std::string events;
  writeEvents(rec.events, events);
  // Both sections are built before the header, which needs their sizes, and the cap is tested
  // before the whole is put together.
  const size_t total = kFixedBytes + start.size() + events.size();
  if (total > MAXBYTES)
    return fail(error, "the recording would be " + std::to_string(total) + " bytes, more than " + std::to_string(MAXBYTES));
  std::string bytes(kMagic, sizeof kMagic);
  bytes.reserve(total);
  putLe(bytes, VERSION, 2);
  putLe(bytes, start.size(), 4);
  bytes += start;
  putLe(bytes, rec.events.size(), 4);
  putLe(bytes, events.size(), 4);
  bytes += events;
  // The sum is worked out before putLe appends anything, so it covers everything from the first
  // magic byte to the last event and not itself.
  putLe(bytes, crc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 4);
  out = std::move(bytes);
  return true;
}

bool readRunRecording(std::string_view bytes, RunRecording& out, std::string* error) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  auto truncated = [&](const char* part, size_t needed) {
    return fail(error, std::string("truncated: ") + std::to_string(n) + " bytes end in the " + part + " (" +
                           std::to_string(needed) + " needed)");
  };
  if (n > MAXBYTES)
    return fail(error, std::to_string(n) + " bytes: larger than any recording (at most " + std::to_string(MAXBYTES) + ")");
  // Too short for the magic: a matching beginning counts as a cut-off recording, anything else as
  // a foreign file. Empty input is put with the foreign ones.
  if (n < sizeof kMagic) {
    if (n > 0 && std::memcmp(p, kMagic, n) == 0) return truncated("header", kFixedBytes);
    return fail(error, "not a run recording (no recording header)");
  }
  if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return fail(error, "not a run recording (no recording header)");
  // Ten bytes are the magic and the version. The version is judged before anything after it, as a
  // newer format may lay out the rest differently.
  if (n < 10) return truncated("header", kFixedBytes);
  const auto version = uint16_t(getLe(p + 8, 2));
  if (version == 0) return fail(error, "not a run recording (version 0)");
  if (version > VERSION)
    return fail(error, "made by a newer version of the game (recording version " + std::to_string(version) +
                           "; this one reads version " + std::to_string(VERSION) + ")");
  if (n < kHeadBytes) return truncated("header", kFixedBytes);
  const uint64_t startSize = getLe(p + 10, 4);
  // At most 65,536 - 26 = 65,510 bytes. With this settled, the subtraction for the events' size
  // below cannot wrap.
  if (startSize > MAXBYTES - kFixedBytes)
    return fail(error, "forged size: a start section of " + std::to_string(startSize) + " bytes, more than a recording holds");
  if (n < kHeadBytes + startSize + kMiddleBytes) return truncated("start section", kHeadBytes + startSize + kMiddleBytes);
  const uint8_t* mid = p + kHeadBytes + startSize;
  const uint64_t count = getLe(mid, 4), eventBytes = getLe(mid + 4, 4);
  if (eventBytes > MAXBYTES - kFixedBytes - startSize)
    return fail(error, "forged size: " + std::to_string(eventBytes) + " bytes of events, more than a recording holds");
  // Rounded down, so 5 bytes hold at most 2 events. This is also what bounds the reserve in
  // readEvents.
  if (count > eventBytes / kMinEventBytes)
    return fail(error, "forged size: " + std::to_string(count) + " events cannot fit in " + std::to_string(eventBytes) + " bytes");
  const size_t total = kFixedBytes + size_t(startSize) + size_t(eventBytes);
  // The last four bytes are the checksum, so being short by one to four of them is reported as
  // ending there, and by more as ending in the events.
  if (n < total) return truncated(n < total - kTailBytes ? "events" : "checksum", total);
  if (n > total) return fail(error, std::to_string(n - total) + " bytes after the end of the recording");
  // Before any parsing, so that a damaged recording is reported as damaged and not as some odd
  // value inside it.
  if (crc32(p, total - kTailBytes) != getLe(p + total - kTailBytes, 4))
    return fail(error, "damaged: the recording's checksum does not match");
  RunRecording rec;
  if (!readStart(bytes.substr(kHeadBytes, size_t(startSize)), rec, error)) return false;
  if (!readEvents(mid + kMiddleBytes, size_t(eventBytes), uint32_t(count), rec.events, error)) return false;
  // Catches what the two section readers let through: unknown or repeated keys, unreal dates, worn
  // items out of range, and events at tick 0 or after the run's end.
  if (!check(rec, error)) return false;
  out = std::move(rec);
  return true;
}

}  // namespace recording
