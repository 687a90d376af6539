/*
 * The command line is read in one pass into an Options value, and the rules between options are
 * checked after that pass, so the order in which they were typed doesn't matter. A fault ends
 * parsing at once with a single message; whatever was read before it is still in the result, so
 * the caller has to look at `ok` first. Help and version merely set flags here, and their texts
 * come from separate functions for the caller to print.
 */
#include "hosts/common/Options.h"

#include <charconv>
#include <cstring>

#ifndef DRUBBLE_VERSION
// Used when the build defines no version of its own.
#define DRUBBLE_VERSION "0.1.0"
#endif

namespace host {
namespace {

// The whole text has to be the number. "12x", an empty value, a leading space or plus sign, and a
// number too large for T are all refused, as is a minus sign when T is unsigned.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Options that make no sense together, or in this kind of run: the reason, or empty.
std::string refusedCombination(const Options& o) {
  // A negative count means that no last tick was given, so there is nothing to compare. The last
  // tick itself still counts: with --ticks 100 a screenshot at 100 passes and one at 101 is
  // refused.
  if (o.ticks >= 0)
    for (auto& [t, file] : o.screenshots)
      if (t > o.ticks)
        return "--screenshot " + std::to_string(t) + ":" + file + ": tick " + std::to_string(t) +
               " comes after the last tick (--ticks " + std::to_string(o.ticks) + "), so it would never be taken";
  // The first rule broken is the one reported. Options without a rule here, such as --bot and
  // --trace on their own, are accepted both with a window and without.
  if (!o.inputFile.empty() && !o.headless) return "--input only applies to --headless runs";
  if (o.play && !o.headless) return "--play only applies to --headless runs";
  if (o.daily && !o.headless) return "--daily only applies to --headless runs (a window plays today's sea from the menu)";
  if (o.daily && !o.record.empty()) return "--daily and --record cannot be combined: a recording does not carry the date";
  if (o.fullscreen && o.headless) return "--fullscreen only applies to runs with a window";
  if (o.frameStats && o.headless) return "--frame-stats only applies to runs with a window";
  if (!o.audioOut.empty() && !o.headless) return "--audio-out only applies to --headless runs";
  // The headless test comes first, so a replay asked for in a window is told about that before any
  // clash with other options.
  if (!o.replay.empty()) {
    if (!o.headless) return "--replay only applies to --headless runs";
    if (o.seed || !o.inputFile.empty() || o.play || o.bot || o.daily)
      return "--replay brings its own seed and input: drop --seed, --input, --play, --bot and --daily";
    if (!o.record.empty()) return "--replay and --record cannot be combined";
  }
  return {};
}

}  // namespace

std::string versionText() { return std::string("drubble ") + DRUBBLE_VERSION + "\n"; }

// This text is kept by hand beside the parser: an option added or changed there has to be changed
// here too. Its figures are derived ones: the view is 620 x 410 units, so density 2 gives 1240 x
// 820, and 1470 frames at 44.1 kHz last a thirtieth of a second.
std::string usageText() {
  return "Usage: drubble [options]\n"
         "\n"
         "  --headless            run without a window or audio device (simulated clock)\n"
         "  --ticks N             stop after N ticks and exit 0\n"
         "  --seed N              seed the game's random source (default: from the clock)\n"
         "  --save-dir DIR        keep progress in DIR instead of the default folder\n"
         "  --settings FILE       read the settings from FILE instead of the user's settings\n"
         "  --screenshot T:FILE   save the view as drawn at the end of tick T as a PNG, at the density\n"
         "                        in force (620 x 410 at 1, 1240 x 820 at 2, 1860 x 1230 at 3; may be\n"
         "                        given more than once)\n"
         "  --density 1|2|3       draw the view at 1, 2 or 3 pixels per unit (default: the least that the\n"
         "                        window never shows enlarged past 1.25 times; headless: 1)\n"
         "  --fullscreen          start in full screen (F11 toggles it)\n"
         "  --frame-stats         print how long the frames took at exit: the game's work per tick,\n"
         "                        drawing the view and presenting it, each whole frame and the time\n"
         "                        between frames (with how many took over 50 ms), and when the first\n"
         "                        frame was shown, counted from the process's start\n"
         "  --input FILE          headless: scripted input, one event per line: <tick> <event> [args]\n"
         "                        (keydown NAME|CODE, keyup NAME|CODE, pointerdown X Y, pointerup X Y,\n"
         "                        pointermove X Y, back, deactivate, activate, gamepad on|off;\n"
         "                        # starts a comment)\n"
         "  --events-out FILE     write one JSON object per line for what the game does outwardly\n"
         "  --play                headless: press play as soon as the menu is up\n"
         "  --daily YYYY-MM-DD    headless: the calendar stands at that date (UTC) and the menu's\n"
         "                        \"Today's Sea\" is pressed as soon as it is up: that day's sea,\n"
         "                        the same whatever --seed says (with --bot, every run is one)\n"
         "  --bot                 an autopilot plays: presses play, steers clear of hazards, takes\n"
         "                        coins and plays again after every run\n"
         "  --trace FILE          write one JSON object per update of the run (hero, camera, counters)\n"
         "  --audio-out FILE      headless: write what the mixer plays, tick by tick, as a WAV file\n"
         "                        (44.1 kHz, 16-bit stereo, 1470 frames a tick)\n"
         "  --record FILE         record the seed, the saved progress at start and every input event\n"
         "  --replay FILE         headless: play a recording back (in a fresh save folder unless\n"
         "                        --save-dir names one that holds no saved progress yet)\n"
         "  --link FILE           print the link that plays the run recording FILE in the page (the\n"
         "                        page's address is the setting pageUrl); plays nothing\n"
         "  --help                show this text\n"
         "  --version             show the version\n";
}

ParseResult parseCommandLine(int argc, const char* const* argv) {
  ParseResult r;
  Options& o = r.options;
  // This only fills in the result and returns a copy; a branch that calls it must return what it
  // gives, or parsing would go on.
  auto fail = [&](std::string msg) {
    r.ok = false;
    r.error = std::move(msg);
    return r;
  };
  std::string played;  // the first option that plays the game (--link plays nothing)
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // This looks at option words alone, since values are consumed further down: the file name
    // after --link is never mistaken for an option. The options left out are those that may stand
    // beside --link or play nothing themselves.
    if (played.empty() && a != "--link" && a != "--settings" && a != "--help" && a != "-h" && a != "--version")
      played = a;
    // Advancing `i` here is what keeps the loop from reading the value as the next option. With no
    // argument left it returns false and changes nothing, and the branch reports what was needed.
    // The next word is taken as it stands, whatever it starts with.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this flag, so an unknown option later on the line is still an error.
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--ticks") {
      // Zero is a valid count. The sign has to be tested because the count is a signed number, and
      // a negative one would read as no limit in the checks on combinations.
      if (!value(v) || !parseNumber(v, o.ticks) || o.ticks < 0) return fail("--ticks needs a whole number of ticks, 0 or more");
    } else if (a == "--seed") {
      // An unsigned 64-bit number takes seeds up to 18446744073709551615; anything larger, or
      // negative, fails to parse.
      uint64_t s = 0;
      if (!value(v) || !parseNumber(v, s)) return fail("--seed needs a whole number, 0 or more");
      o.seed = s;
    } else if (a == "--save-dir") {
      if (!value(o.saveDir) || o.saveDir.empty()) return fail("--save-dir needs a folder");
    } else if (a == "--settings") {
      if (!value(o.settingsFile) || o.settingsFile.empty()) return fail("--settings needs a file");
    } else if (a == "--screenshot") {
      if (!value(v)) return fail("--screenshot needs TICK:FILE");
      // The split is at the first colon, so a file name may hold more of them: "30:out:1.png" is
      // tick 30 and file "out:1.png".
      auto colon = v.find(':');
      long long t = 0;
      // The missing colon is tested first because the later tests use its position. ":a.png" fails
      // on its empty tick and "30:" on its empty file name.
      if (colon == std::string::npos || !parseNumber(v.substr(0, colon), t) || t < 1 || colon + 1 >= v.size())
        return fail("--screenshot needs TICK:FILE with a tick of 1 or more, got '" + v + "'");
      // Screenshots add up, whereas for the other options that take a value the last one given
      // wins.
      o.screenshots.emplace_back(t, v.substr(colon + 1));
    } else if (a == "--input") {
      if (!value(o.inputFile) || o.inputFile.empty()) return fail("--input needs a file");
    } else if (a == "--play") {
      o.play = true;
    } else if (a == "--daily") {
      if (!value(v)) return fail("--daily needs a date, YYYY-MM-DD");
      // An empty result is the refusal, so a date that can't be used never gets past this branch.
      o.daily = game::daily::parseDate(v);
      if (!o.daily) return fail("--daily needs a real calendar date from 2000-01-01 to 9999-12-31, written YYYY-MM-DD, not '" + v + "'");
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--trace") {
      if (!value(o.trace) || o.trace.empty()) return fail("--trace needs a file");
    } else if (a == "--record") {
      if (!value(o.record) || o.record.empty()) return fail("--record needs a file");
    } else if (a == "--replay") {
      if (!value(o.replay) || o.replay.empty()) return fail("--replay needs a file");
    } else if (a == "--density") {
      if (!value(v) || (v != "1" && v != "2" && v != "3")) return fail("--density needs 1, 2 or 3");
      // The check above leaves a single digit, so subtracting '0' gives its value: "2" becomes 2.
      // Spellings such as "02" were already refused.
      o.density = v[0] - '0';
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--frame-stats") {
      o.frameStats = true;
    } else if (a == "--audio-out") {
      if (!value(o.audioOut) || o.audioOut.empty()) return fail("--audio-out needs a file");
    } else if (a == "--events-out") {
      if (!value(o.eventsOut) || o.eventsOut.empty()) return fail("--events-out needs a file");
    } else if (a == "--link") {
      if (!value(o.link) || o.link.empty()) return fail("--link needs a run recording file");
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  // Tested after the loop so that --link is refused on either side of the other option. The
  // message names the first one typed: "--link a --headless --bot" complains of --headless.
  if (!o.link.empty() && !played.empty())
    return fail("--link prints a link and plays nothing: " + played + " cannot go with it (only --settings can)");
  // Single values have all been checked by now, so these rules can compare options without testing
  // again whether each is well formed.
  if (std::string why = refusedCombination(o); !why.empty()) return fail(why);
  return r;
}

}  // namespace host
