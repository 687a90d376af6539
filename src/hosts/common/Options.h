#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/DailySea.h"

namespace host {

// Everything the command line can say. Both hosts read the same options.
struct Options {
  bool headless = false;
  long long ticks = -1;  // headless: stop after this many ticks (-1: run until told to stop)
  std::optional<uint64_t> seed;
  std::string saveDir;
  std::string settingsFile;
  std::vector<std::pair<long long, std::string>> screenshots;  // tick, PNG path
  std::string inputFile;   // headless: scripted input
  std::string eventsOut;   // one JSON object per line for what the game did outwardly
  bool play = false;       // headless: press play as soon as the menu is up
  // headless: the calendar stands at this date and "Today's Sea" is pressed as the menu is up
  std::optional<game::daily::Date> daily;
  std::string record;      // write the seed, the record at start and every input event
  std::string replay;      // headless: play a recording back
  std::string trace;       // one JSON line per update of the run
  bool bot = false;        // an autopilot plays, run after run
  int density = 0;         // view pixels per unit, 1 to 3, and the art pages loaded; 0: from the
                           // window (headless: 1)
  bool fullscreen = false; // desktop: start in full screen
  bool frameStats = false; // desktop: print how long frames took at exit
  std::string audioOut;    // headless: the mixer's output of every tick, as a WAV file
  std::string link;        // print the page's link for this run recording, and play nothing
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  bool ok = true;
  std::string error;  // what was wrong, for stderr
};

ParseResult parseCommandLine(int argc, const char* const* argv);
std::string usageText();
std::string versionText();

}  // namespace host
