/*
 * Text lines become input events here, events become text again, and an event is turned into calls
 * on the stage. Loading reads a file through the host in force and passes its text to the parser,
 * which checks a line completely before appending its event. The formatter writes key codes as
 * numbers and coordinates with full precision, so the parser gives back the same event. A new kind
 * of event needs a branch in the parser, the formatter and the delivery alike.
 */
#include "hosts/common/InputScript.h"

#include "platform/Host.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// A word of the script as quoted in a message: a line can be megabytes long.
std::string shownWord(const std::string& w) {
  // A word of 40 characters is quoted whole; one of 41 shows its first 40, then "...' (41
  // characters)".
  constexpr size_t kShown = 40;
  std::string out = "'";
  if (w.size() <= kShown) return out.append(w).append("'");
  out.append(w, 0, kShown).append("...' (").append(std::to_string(w.size())).append(" characters)");
  return out;
}

// The whole word must be the number: for "12x" from_chars stops at the x, so the end check refuses
// it. A value too large for T fails through ec, and a minus sign is refused when T is unsigned.
template <class T>
bool number(const std::string& s, T& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// A script of a million events is a few tens of megabytes.
constexpr size_t kMaxScriptBytes = 64u << 20;

uint32_t keyCodeByName(const std::string& name) {
  const rt::keys::KeyInfo* k = rt::keys::byName(name);
  return k ? k->code : 0;
}

// Events are appended to what `out` already holds, and those read before a bad line stay there on
// failure, so a caller must not use `out` after false.
bool parseInputScript(const std::string& text, std::vector<InputEvent>& out, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  long long lastTick = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in a message matches what an editor shows.
    ++lineNo;
    // The comment goes before the line is split: "5 back # quit" leaves two words, and a line that
    // is all comment leaves none and is skipped.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    InputEvent e;
    if (!number(w[0], e.tick) || e.tick < 1) return fail(shownWord(w[0]) + " is not a tick (a whole number from 1)");
    // Equal ticks pass, so several events can share a tick and keep their order in the file.
    if (e.tick < lastTick) return fail("tick " + shownWord(w[0]) + " comes before the previous line's tick");
    if (w.size() < 2) return fail("missing event after the tick");
    // A shortened word starts with a quote mark, so it can match no event name below and ends in
    // the unknown-event branch.
    const std::string ev = w[1].size() > 40 ? shownWord(w[1]) : w[1];
    // The tick and the event name are the two extra words: pointerdown with X and Y has four.
    auto args = [&](size_t n) { return w.size() == n + 2; };
    if (ev == "keydown" || ev == "keyup") {
      if (!args(1)) return fail(ev + " needs one key name or code");
      e.kind = ev == "keydown" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
      uint32_t code = 0;
      // Digits are tried first, so a word of digits is a code and never a name. When the
      // conversion fails, as with an overflowing number, the word is looked up as a name; both an
      // unknown name and a literal 0 end as code 0 and are refused.
      if (!number(w[2], code)) code = keyCodeByName(w[2]);
      if (code == 0) return fail("unknown key " + shownWord(w[2]));
      e.code = code;
    } else if (ev == "pointerdown" || ev == "pointerup" || ev == "pointermove") {
      if (!args(2)) return fail(ev + " needs X and Y");
      try {
        size_t px = 0, py = 0;
        e.x = std::stod(w[2], &px);
        e.y = std::stod(w[3], &py);
        // stod stops quietly at the first character it can't use: "12px" gives 12 with px at 2 of
        // 4 characters. Throwing here sends that case to the same message as a word that is no
        // number or is out of range.
        if (px != w[2].size() || py != w[3].size()) throw std::invalid_argument("trailing");
      } catch (const std::exception&) {
        return fail(ev + " needs numbers for X and Y");
      }
      // stod also accepts "nan" and "inf", which are no positions in the view.
      if (!std::isfinite(e.x) || !std::isfinite(e.y)) return fail(ev + " needs finite numbers for X and Y");
      e.kind = ev == "pointerdown" ? InputEvent::Kind::PointerDown
               : ev == "pointerup" ? InputEvent::Kind::PointerUp
                                   : InputEvent::Kind::PointerMove;
    } else if (ev == "back" || ev == "deactivate" || ev == "activate") {
      if (!args(0)) return fail(ev + " takes no arguments");
      e.kind = ev == "back" ? InputEvent::Kind::Back
               : ev == "deactivate" ? InputEvent::Kind::Deactivate
                                    : InputEvent::Kind::Activate;
    } else if (ev == "gamepad") {
      if (!args(1) || (w[2] != "on" && w[2] != "off")) return fail("gamepad needs on or off");
      e.kind = InputEvent::Kind::Gamepad;
      e.code = w[2] == "on" ? 1 : 0;
    } else {
      // A long word was already quoted and cut in `ev`; quoting it again would wrap it twice.
      return fail("unknown event " + (w[1].size() > 40 ? ev : shownWord(ev)));
    }
    lastTick = e.tick;
    out.push_back(e);
  }
  return true;
}

bool loadInputScript(const std::string& path, std::vector<InputEvent>& out, std::string* error) {
  std::string text, why;
  // Nothing is parsed unless the read succeeded, so `out` is untouched by a file that can't be
  // read.
  switch (rt::host().readFile(path, text, &why, kMaxScriptBytes)) {
    case rt::Host::ReadResult::Ok: break;
    case rt::Host::ReadResult::TooLarge:
      if (error) *error = why + ", too large for an input script";
      return false;
    case rt::Host::ReadResult::Missing:
      if (error) *error = "cannot read " + path + ": no such file";
      return false;
    case rt::Host::ReadResult::Failed:
      if (error) *error = why.empty() ? "cannot read " + path : why;
      return false;
  }
  if (!parseInputScript(text, out, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

std::string formatInputEvent(const InputEvent& e) {
  std::ostringstream o;
  // Seventeen significant digits are enough for any double to read back as exactly the same value;
  // the default of six would move recorded pointer positions.
  o.precision(17);
  o << e.tick << ' ';
  switch (e.kind) {
    case InputEvent::Kind::KeyDown: o << "keydown " << e.code; break;
    case InputEvent::Kind::KeyUp: o << "keyup " << e.code; break;
    case InputEvent::Kind::PointerDown: o << "pointerdown " << e.x << ' ' << e.y; break;
    case InputEvent::Kind::PointerUp: o << "pointerup " << e.x << ' ' << e.y; break;
    case InputEvent::Kind::PointerMove: o << "pointermove " << e.x << ' ' << e.y; break;
    case InputEvent::Kind::Back: o << "back"; break;
    case InputEvent::Kind::Deactivate: o << "deactivate"; break;
    case InputEvent::Kind::Activate: o << "activate"; break;
    case InputEvent::Kind::Gamepad: o << "gamepad " << (e.code ? "on" : "off"); break;
  }
  return o.str();
}

// The event's tick isn't looked at here: the caller has to pick the moment.
void deliver(const InputEvent& e, rt::Stage& stage) {
  switch (e.kind) {
    case InputEvent::Kind::KeyDown: stage.keyDown(e.code); break;
    case InputEvent::Kind::KeyUp: stage.keyUp(e.code); break;
    case InputEvent::Kind::PointerDown: stage.pointerDown(e.x, e.y); break;
    case InputEvent::Kind::PointerUp: stage.pointerUp(e.x, e.y); break;
    case InputEvent::Kind::PointerMove: stage.pointerMove(e.x, e.y); break;
    // Back is a complete key press, down then up, so no later event is needed to release it.
    case InputEvent::Kind::Back:
      stage.keyDown(rt::keys::BACK);
      stage.keyUp(rt::keys::BACK);
      break;
    case InputEvent::Kind::Deactivate: stage.setActive(false); break;
    case InputEvent::Kind::Activate: stage.setActive(true); break;
    case InputEvent::Kind::Gamepad: stage.setGamepad(e.code != 0); break;
  }
}

}  // namespace host
