// The saved record: whatever the file holds, loading it never crashes, what a first start
// writes is the game's record, and a second start over it is clean (writes nothing, reads the
// same record).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "MemoryHost.h"
#include "game/Config.h"
#include "game/Controller.h"
#include "platform/services/LocalStore.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "progress/SavedStats.h"
#include "sound/SoundController.h"

namespace {

// Everything after this mark is the last-good copy's text.
const std::string kLastGoodMark = std::string("\0LASTGOOD\0", 10);

void resetGame() {
  PlibStats::reset();
  PlibShop::reset();
  SoundController::soundOn = SoundController::musicOn = true;
}

}  // namespace

// The game tells the player about each damaged file on stderr; here that would be a line per run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::cerr.rdbuf(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  fuzzing::MemoryHost host;
  rt::LocalStore::reset();
  rt::LocalStore::setDirectory("save");
  const std::string main = rt::LocalStore(Config::SONAME).path();
  const std::string lastGood = rt::LocalStore(Config::SONAME).lastGoodPath();
  if (auto at = input.find(kLastGoodMark); at != std::string::npos) {
    host.files[lastGood] = input.substr(at + kLastGoodMark.size());
    input.resize(at);
  }
  host.files[main] = input;

  // Each start is a controller of its own (a game's), on no game's other parts.
  GameParts parts;
  resetGame();
  auto controller = std::make_unique<Controller>(parts);
  controller->loadGameRecord();
  FUZZ_CHECK(controller->gameRecord && controller->gameRecord->is_object());
  FUZZ_CHECK(PlibStats::totalCoins >= 0 && PlibShop::totalCoins >= 0);
  FUZZ_CHECK(PlibStats::getMissionCount() <= PlibStats::MISSIONCOUNT);
  FUZZ_CHECK(host.files.count(main));  // a record is always left behind
  const std::string written = host.files[main];
  const nlohmann::ordered_json first = *controller->gameRecord;
  const std::string firstStats = game::savedStats().dump();

  resetGame();
  const int writesBefore = host.writes;
  controller = std::make_unique<Controller>(parts);
  controller->loadGameRecord();
  FUZZ_CHECK(host.writes == writesBefore);      // nothing to repair the second time
  FUZZ_CHECK(host.files[main] == written);      // the file stays as the first start left it
  FUZZ_CHECK(*controller->gameRecord == first); // and reads as the same record
  FUZZ_CHECK(game::savedStats().dump() == firstStats);
  resetGame();
  return 0;
}
