#pragma once
// A run's recording: what one run starts from and every input event it was given, so the run can
// be played again exactly (docs/run-recordings.md gives the bytes). Plain values in and out: the
// game fills a RunRecording from its own state and sets its state from one read back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace recording {

// The format this build writes and the newest it reads.
constexpr uint16_t VERSION = 1;
// The largest recording written or read, whole (a kept recording, a link's inflated bytes).
constexpr size_t MAXBYTES = 64 * 1024;
// The recordings the game keeps in its save folder: the run just played and the longest so far.
constexpr const char* LASTRUNFILE = "drubble-last-run.rec";
constexpr const char* BESTRUNFILE = "drubble-best-run.rec";
// Keys held as a run starts: the key tracker holds no more.
constexpr size_t MAXKEYSHELD = 32;
// The longest run a recording can say it lasted: a day at 30 ticks a second.
constexpr uint32_t MAXTICKS = 30u * 60 * 60 * 24;

// One input event, of the kinds the --input script has. It is delivered just before the run's
// tick of that number (the run's first tick is 1).
struct Event {
  enum class Kind : uint8_t { KeyDown, KeyUp, PointerDown, PointerUp, PointerMove, Back, Deactivate, Activate, Gamepad };
  uint32_t tick = 1;
  Kind kind = Kind::KeyDown;
  uint32_t code = 0;    // keys: a code of the runtime's key table; Gamepad: 1 connected, 0 none
  double x = 0, y = 0;  // pointer events: view units, kept to the last bit
  bool operator==(const Event&) const = default;
};

// The statistics as the run starts (the saved record's "savedStats" first record).
struct Stats {
  int32_t totalCoins = 0, totalDistance = 0, bestCoins = 0, bestDistance = 0, lastCoins = 0, lastDistance = 0;
  std::array<bool, 49> missionsAccomplished{};  // mission N at N - 1
  bool operator==(const Stats&) const = default;
};

// The shop as the run starts (the saved record's second record): owned, worn and waiting items.
struct Shop {
  std::array<bool, 5> ownedAddOns{};
  int equippedAddOn = 0;                     // 0 none, 1..5
  std::array<bool, 5> ownedBlastUpgrades{};  // boosts bought and waiting for this run
  std::array<bool, 5> boughtBlastUpgrades{};
  std::array<bool, 5> ownedAwesomeUpgrades{};
  int equippedAwesome = 0;                   // 0 none, 1..5
  std::array<bool, 6> ownedPlib{true, false, false, false, false, false};
  int equippedPlib = 1;                      // 1..6
  int32_t coinsToSpend = 0;
  bool operator==(const Shop&) const = default;
};

// Everything the run starts from; nothing from outside the game (no address, path or setting).
struct Start {
  // The random source's state (xoshiro256**'s four words) at the run's start; never all zero.
  std::array<uint64_t, 4> random{};
  int controlMethod = 1;             // 0 the plane-loopy method, 1 the jetpack method
  std::vector<uint32_t> keysHeld;    // distinct codes of the runtime's key table
  bool soundOn = true, musicOn = true;
  Stats stats;
  Shop shop;
  std::string daily;                 // a day's sea, "YYYY-MM-DD"; empty for a normal run
  bool operator==(const Start&) const = default;
};

// How the run went: shown before it is played, compared to keep the best one.
struct Outcome {
  uint32_t ticks = 0;     // the run's length; no event comes after its last tick
  int32_t distance = 0;   // whole metres
  int32_t coins = 0;
  bool operator==(const Outcome&) const = default;
};

struct RunRecording {
  Start start;
  Outcome outcome;
  std::vector<Event> events;  // in tick order
  bool operator==(const RunRecording&) const = default;
};

// The recording's bytes. False with one line when it breaks a rule the reader holds to (a value
// out of range, events out of order) or would be larger than MAXBYTES: such a run is not kept.
bool writeRunRecording(const RunRecording& rec, std::string& out, std::string* error = nullptr);
// Reads a recording of at most MAXBYTES. False with one line (truncated, not a recording, of a
// newer version, a size that cannot be, nested too deep, a bad value) and `out` untouched.
bool readRunRecording(std::string_view bytes, RunRecording& out, std::string* error = nullptr);

// Whether `date` is "YYYY-MM-DD" naming a real day (years 2000 to 9999).
bool isRealDate(std::string_view date);

}  // namespace recording
