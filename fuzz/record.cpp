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
#include "game/Game.h"
#include "platform/display/Stage.h"
#include "platform/services/LocalStore.h"
#include "general/GameParts.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "progress/SavedStats.h"

namespace {

// Everything after this mark is the last-good copy's text.
const std::string kLastGoodMark = std::string("\0LASTGOOD\0", 10);

// A fresh launch: a new game (its controller without a record, its progress and switches as at
// a first start).
std::unique_ptr<game::Game> freshGame(rt::Stage& stage) {
  return std::make_unique<game::Game>(stage);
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

  auto stage = std::make_shared<rt::Stage>();
  auto launch = freshGame(*stage);
  launch->parts().controller->loadGameRecord();
  FUZZ_CHECK(launch->parts().controller->gameRecord && launch->parts().controller->gameRecord->is_object());
  FUZZ_CHECK(launch->parts().stats->totalCoins >= 0 && launch->parts().shop->totalCoins >= 0);
  FUZZ_CHECK(launch->parts().stats->getMissionCount() <= PlibStats::MISSIONCOUNT);
  FUZZ_CHECK(host.files.count(main));  // a record is always left behind
  const std::string written = host.files[main];
  const nlohmann::ordered_json first = *launch->parts().controller->gameRecord;
  const std::string firstStats = game::savedStats(launch->parts()).dump();

  launch = freshGame(*stage);
  const int writesBefore = host.writes;
  launch->parts().controller->loadGameRecord();
  FUZZ_CHECK(host.writes == writesBefore);      // nothing to repair the second time
  FUZZ_CHECK(host.files[main] == written);      // the file stays as the first start left it
  FUZZ_CHECK(*launch->parts().controller->gameRecord == first); // and reads as the same record
  FUZZ_CHECK(game::savedStats(launch->parts()).dump() == firstStats);
  launch.reset();
  return 0;
}
