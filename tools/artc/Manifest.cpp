/*
 * Turns the JSON clip files of an art directory into a Manifest of compiled clips, adding each
 * fault it finds to the Diagnostics. Texts are parsed strictly, clips and their nested children
 * are collected under path-like names, and each one goes through a ClipCompiler that expands
 * sparse keys into a placement list per frame. Only then are references between clips checked,
 * drawings numbered and cycles refused, because a clip may place one from a later file. The parsed
 * documents must outlive the collected clips, which point into them. A faulty clip is left out
 * while the others carry on.
 */
#include "Manifest.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/json/Json.h"

namespace artc {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Bounds that keep a typo from turning into gigabytes of frames.
constexpr int kMaxFrames = 10000;

// Keys starting with "//" are notes in the JSON and are skipped wherever names or fields are read;
// rfind from position 0 tests only the start of the string.
bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

std::string qt(const std::string& s) { return "\"" + s + "\""; }

// Stream formatting drops trailing zeros, so 150.5 prints as 150.5 where std::to_string would give
// 150.500000.
std::string fmt(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// Parses JSON and rejects duplicate keys in any object (nlohmann would silently keep one of them).
bool parseJsonStrict(const std::string& text, json& out, std::string& err) {
  // The common reader first: it bounds the nesting, which the second pass below relies on.
  rt::JsonLimits firstPass;
  // Duplicates have to get through this pass, since the second one words the error by where the
  // key stands.
  firstPass.rejectDuplicateKeys = false;
  if (!rt::parseJson(text, out, &err, firstPass)) {
    err = "malformed JSON: " + err;
    return false;
  }
  // One set of seen keys per open object, innermost last, so the same key in two sibling or nested
  // objects is not a duplicate.
  std::vector<std::set<std::string>> keys;
  std::string dup;
  bool dupTop = false;
  auto cb = [&](int, json::parse_event_t ev, json& parsed) -> bool {
    switch (ev) {
      case json::parse_event_t::object_start: keys.emplace_back(); break;
      case json::parse_event_t::object_end: if (!keys.empty()) keys.pop_back(); break;
      case json::parse_event_t::key:
        // A failed insert means the key was already seen in the innermost open object. Only the
        // first duplicate is kept for the message.
        if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second && dup.empty()) {
          dup = parsed.get<std::string>();
          // With a single object open, the key is a clip name. In {"a":{"x":1,"x":2}} two objects
          // are open at the second x, so that one is reported as a repeated key instead.
          dupTop = keys.size() == 1;
        }
        break;
      default: break;
    }
    // Returning true keeps every parsed value; the callback only watches.
    return true;
  };
  try {
    out = json::parse(text, cb);
  } catch (const json::parse_error& e) {
    // nlohmann puts a bracketed exception id before its message; the text after "] " is what a
    // reader needs.
    std::string what = e.what();
    auto pos = what.find("] ");
    err = "malformed JSON: " + (pos == std::string::npos ? what : what.substr(pos + 2));
    return false;
  }
  if (!dup.empty()) {
    err = dupTop ? "clip " + qt(dup) + " defined twice" : "malformed JSON: key " + qt(dup) + " given twice in one object";
    return false;
  }
  return true;
}

// One placement as written on a key: def holds what the instance is made from and decides its
// identity, props holds what may change from key to key without making a new instance.
struct PlaceSrc {
  rt::InstanceDef def;
  rt::Placement props;
};

// A layer's state from this frame until its next key. The ids run parallel to place and stay empty
// until ClipCompiler::resolveInstances fills them.
struct KeySrc {
  int frame = 0;
  bool tween = false;
  std::vector<PlaceSrc> place;
  std::vector<int> ids;  // instance of each placement, once resolved
};

// Exact comparison is enough here, because equal numbers in the JSON parse to equal doubles. Any
// difference, however small, makes a new instance.
bool sameRect(const rt::Rect& a, const rt::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
// A format field left out of this list would let two placements that differ only in that field
// share one instance, and the second setting would be lost.
bool sameFormat(const rt::TextFormatDef& a, const rt::TextFormatDef& b) {
  return a.font == b.font && a.size == b.size && a.color == b.color && a.align == b.align && a.bold == b.bold &&
         a.wordWrap == b.wordWrap && a.multiline == b.multiline;
}
// Two placements come from the same source when everything the instance is made from matches.
bool sameSource(const rt::InstanceDef& a, const rt::InstanceDef& b) {
  // The id is not compared, because it is assigned from the outcome of this test.
  return a.kind == b.kind && a.name == b.name && a.symbol == b.symbol && sameRect(a.box, b.box) &&
         sameFormat(a.format, b.format) && a.text == b.text && a.mouseEnabled == b.mouseEnabled;
}

// Accepts 12 and 12.0 but not 12.5, 0 or a string. The upper bound of 1e9 keeps the cast to int in
// range, and *out is left alone on failure.
bool parsePositiveInt(const json& v, int* out) {
  if (!v.is_number_integer() && !(v.is_number_float() && std::floor(v.get<double>()) == v.get<double>())) return false;
  double d = v.get<double>();
  if (d < 1 || d > 1e9) return false;
  *out = int(d);
  return true;
}

// Nine digits at most, so the largest value, 999999999, fits an int and stoi cannot throw. "0" is
// refused, though *out is then already 0.
bool parseFrameKey(const std::string& s, int* out) {
  if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), ::isdigit)) return false;
  *out = std::stoi(s);
  return *out >= 1;
}

// Compiles a single clip and is then finished with: the fault flag is never reset. It holds
// references to the name, JSON, origin and diagnostics, so all four must outlive it.
class ClipCompiler {
 public:
  ClipCompiler(const std::string& name, const json& j, const Origin& o, Diagnostics& d) : name_(name), j_(j), o_(o), d_(d) {}

  // False when the clip has faults (already reported).
  bool compile(rt::ClipDef& out, std::map<FaceKey, DrawingUse>& faces);

 private:
  const std::string& name_;
  const json& j_;
  const Origin& o_;
  Diagnostics& d_;
  // Cleared by the first fault and never set again, so a step that reports and goes on still makes
  // compile return false.
  bool ok_ = true;

  // Reporting does not stop anything by itself; the caller must return or skip the item. Frame 0
  // is passed for faults not tied to one frame.
  void fail(int frame, const std::string& msg) {
    d_.add(o_.at(frame) + ": " + msg);
    ok_ = false;
  }
  bool parsePlacement(const json& p, int frame, PlaceSrc& out);
  bool parseText(const json& t, int frame, rt::InstanceDef& def);
  bool number(const json& obj, const char* key, int frame, double* out, const char* what);
  bool boolean(const json& obj, const char* key, int frame, bool* out, const char* what);
  bool parseAction(const std::string& s, int frame, const rt::ClipDef& clip, rt::FrameAction& a);

  // The steps of compile, in order. A step returning false has found a fault the clip cannot be
  // read past; the others report theirs and go on, so one run says as much as it can.
  using Layers = std::vector<std::vector<KeySrc>>;
  using Labels = std::vector<std::pair<std::string, int>>;
  using Actions = std::vector<std::pair<int, std::vector<std::string>>>;
  bool readFields(rt::ClipDef& clip);
  bool readLayers(Layers& layers, int& lastFrame);
  void readKey(const json& key, int layerNo, std::vector<KeySrc>& ks, int& lastFrame);
  bool readLabels(Labels& labels, int& lastFrame);
  bool readActions(Actions& actions, int& lastFrame);
  void readFrameCount(int& frames, const Labels& labels, const Actions& actions, const Layers& layers);
  void placeLabelsAndActions(rt::ClipDef& clip, Labels& labels, const Actions& actions, int frames);
  void resolveInstances(rt::ClipDef& clip, Layers& layers, std::map<FaceKey, DrawingUse>& faces);
  void placeFrames(rt::ClipDef& clip, const Layers& layers, int frames);
  static void tween(rt::Placement& p, const KeySrc& key, const KeySrc& next, int f);
};

// An absent key counts as success and leaves *out untouched, so callers put the default there
// first. After a false return *out may hold a value that was refused.
bool ClipCompiler::number(const json& obj, const char* key, int frame, double* out, const char* what) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_number()) {
    fail(frame, std::string(what) + ": " + qt(key) + " must be a number");
    return false;
  }
  *out = it->get<double>();
  if (!std::isfinite(*out)) {
    fail(frame, std::string(what) + ": " + qt(key) + " must be finite");
    return false;
  }
  return true;
}

// Same contract as number: absent keeps the caller's default. The numbers 0 and 1 are not taken as
// booleans.
bool ClipCompiler::boolean(const json& obj, const char* key, int frame, bool* out, const char* what) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_boolean()) {
    fail(frame, std::string(what) + ": " + qt(key) + " must be true or false");
    return false;
  }
  *out = it->get<bool>();
  return true;
}

// Fills def from either form of a text field: a bare string is short for an object with only
// "text", and both start from the defaults set here.
bool ClipCompiler::parseText(const json& t, int frame, rt::InstanceDef& def) {
  def.kind = rt::InstanceKind::Text;
  def.format.font = "DejaVu Sans";
  def.box = {0, 0, 100, 20};
  if (t.is_string()) {
    def.text = t.get<std::string>();
    return true;
  }
  if (!t.is_object()) {
    fail(frame, "\"text\" must be a string or an object");
    return false;
  }
  static const std::set<std::string> known = {"text", "font", "size", "color", "align", "bold", "box", "wrap", "multiline"};
  for (auto& [k, v] : t.items()) {
    if (!known.count(k) && !isComment(k)) {
      fail(frame, "unknown field " + qt(k) + " in a text field");
      return false;
    }
  }
  if (auto it = t.find("text"); it != t.end()) {
    if (!it->is_string()) { fail(frame, "text field: \"text\" must be a string"); return false; }
    def.text = it->get<std::string>();
  }
  if (auto it = t.find("font"); it != t.end()) {
    if (!it->is_string() || it->get<std::string>().empty()) { fail(frame, "text field: \"font\" must be a family name"); return false; }
    def.format.font = it->get<std::string>();
  }
  // The range test follows the read, so it covers the default as well as a given size. Sizes above
  // 0 up to and including 150 pass.
  if (!number(t, "size", frame, &def.format.size, "text field")) return false;
  if (def.format.size <= 0 || def.format.size > 150) {
    fail(frame, "text field: size " + fmt(def.format.size) + " outside 0..150");
    return false;
  }
  if (auto it = t.find("color"); it != t.end()) {
    if (!it->is_string() || !parseColor(it->get<std::string>(), &def.format.color)) {
      fail(frame, "bad colour " + it->dump() + " (use \"#rrggbb\" or \"#aarrggbb\")");
      return false;
    }
  }
  if (auto it = t.find("align"); it != t.end()) {
    // A value that is not a string becomes empty, matches no alignment and ends in the same error
    // as a misspelt one.
    std::string a = it->is_string() ? it->get<std::string>() : "";
    if (a == "left") def.format.align = rt::TextAlign::Left;
    else if (a == "center") def.format.align = rt::TextAlign::Center;
    else if (a == "right") def.format.align = rt::TextAlign::Right;
    else { fail(frame, "text field: bad align " + it->dump() + " (left, center or right)"); return false; }
  }
  if (!boolean(t, "bold", frame, &def.format.bold, "text field") ||
      !boolean(t, "wrap", frame, &def.format.wordWrap, "text field") ||
      !boolean(t, "multiline", frame, &def.format.multiline, "text field"))
    return false;
  if (auto it = t.find("box"); it != t.end()) {
    // The order of the tests matters: the array shape and the element types must be known before
    // the width and height are read as numbers, since get<double> throws on other types.
    if (!it->is_array() || it->size() != 4 || !std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_number(); }) ||
        (*it)[2].get<double>() < 0 || (*it)[3].get<double>() < 0) {
      fail(frame, "text field: \"box\" must be [x, y, width, height] with a size of 0 or more");
      return false;
    }
    def.box = {(*it)[0].get<double>(), (*it)[1].get<double>(), (*it)[2].get<double>(), (*it)[3].get<double>()};
  }
  return true;
}

// Reads one placement, which must hold exactly one of the four kind keys. On false the fault is
// reported and out may be half filled, so the caller must drop it.
bool ClipCompiler::parsePlacement(const json& p, int frame, PlaceSrc& out) {
  if (!p.is_object()) {
    fail(frame, "a placement must be an object");
    return false;
  }
  static const std::set<std::string> kinds = {"draw", "clip", "rect", "text"};
  static const std::set<std::string> fields = {"name", "x", "y", "scale", "scaleX", "scaleY", "rotation", "alpha", "visible", "mouse"};
  // All keys are sorted before any is judged, so the message can fit the case:
  // {"sprite":"a","x":1} has an unknown kind, while {"draw":"a.svg","colour":1} has an unknown
  // field.
  std::vector<std::string> found, unknown;
  for (auto& [k, v] : p.items()) {
    if (kinds.count(k)) found.push_back(k);
    else if (!fields.count(k) && !isComment(k)) unknown.push_back(k);
  }
  if (found.empty()) {
    fail(frame, unknown.empty() ? "a placement with no \"draw\", \"clip\", \"rect\" or \"text\""
                                : "unknown placement kind " + qt(unknown[0]));
    return false;
  }
  if (!unknown.empty()) {
    fail(frame, "unknown field " + qt(unknown[0]) + " in a placement");
    return false;
  }
  if (found.size() > 1) {
    fail(frame, "a placement with both " + qt(found[0]) + " and " + qt(found[1]));
    return false;
  }
  rt::InstanceDef& def = out.def;
  const std::string& kind = found[0];
  const json& v = p[kind];
  if (kind == "draw") {
    def.kind = rt::InstanceKind::Drawing;
    auto [file, id] = v.is_string() ? splitDrawingId(v.get<std::string>()) : std::pair<std::string, std::string>{};
    // Five characters is the shortest name, as in "a.svg", and makes the substr valid. A value
    // that is not a string gives an empty file and fails here, before the get below could throw.
    // "a.svg#" is refused because the '#' promises an id.
    if (file.size() < 5 || file.substr(file.size() - 4) != ".svg" || file.find('/') != std::string::npos ||
        (v.get<std::string>().find('#') != std::string::npos && id.empty())) {
      fail(frame, "bad drawing " + v.dump() + " (use \"file.svg#id\" or \"file.svg\")");
      return false;
    }
    // The whole string is kept, id included, so "a.svg#x" and "a.svg#y" count as different
    // drawings.
    def.symbol = v.get<std::string>();
  } else if (kind == "clip") {
    // Only the form is checked here. Whether the clip exists is settled once all files have been
    // collected, since it may be defined later.
    if (!v.is_string() || v.get<std::string>().empty()) {
      fail(frame, "\"clip\" must be a clip name");
      return false;
    }
    def.kind = rt::InstanceKind::Clip;
    def.symbol = v.get<std::string>();
  } else if (kind == "rect") {
    if (!v.is_array() || v.size() != 4 || !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); }) ||
        v[2].get<double>() < 0 || v[3].get<double>() < 0) {
      fail(frame, "\"rect\" must be [x, y, width, height] with a size of 0 or more");
      return false;
    }
    def.kind = rt::InstanceKind::Rect;
    def.box = {v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>()};
  } else {
    if (!parseText(v, frame, def)) return false;
  }
  if (auto it = p.find("name"); it != p.end()) {
    if (!it->is_string() || it->get<std::string>().empty()) {
      fail(frame, "a placement's \"name\" must be a non-empty string");
      return false;
    }
    def.name = it->get<std::string>();
  }
  rt::Placement& pl = out.props;
  double scale = 1;
  if (!number(p, "x", frame, &pl.x, "placement") || !number(p, "y", frame, &pl.y, "placement") ||
      !number(p, "scale", frame, &scale, "placement"))
    return false;
  // "scale" sets both axes and must come before the single-axis reads, which override it: scale 2
  // with scaleY 3 gives 2 across and 3 down.
  pl.scaleX = pl.scaleY = scale;
  // "mouse" goes into the instance, not the placement, so changing it from one key to the next
  // starts a new instance instead of altering the old one.
  if (!number(p, "scaleX", frame, &pl.scaleX, "placement") || !number(p, "scaleY", frame, &pl.scaleY, "placement") ||
      !number(p, "rotation", frame, &pl.rotation, "placement") || !number(p, "alpha", frame, &pl.alpha, "placement") ||
      !boolean(p, "visible", frame, &pl.visible, "placement") || !boolean(p, "mouse", frame, &def.mouseEnabled, "placement"))
    return false;
  if (pl.alpha < 0 || pl.alpha > 1) {
    fail(frame, "placement: alpha " + p["alpha"].dump() + " outside 0..1");
    return false;
  }
  return true;
}

// Splits the action at whitespace into a verb and at most one argument. The clip must already have
// its labels and frames, because goto targets are resolved against them. The caller drops a when
// this returns false.
bool ClipCompiler::parseAction(const std::string& s, int frame, const rt::ClipDef& clip, rt::FrameAction& a) {
  using K = rt::FrameAction::Kind;
  std::istringstream in(s);
  std::string verb, arg, extra;
  in >> verb >> arg >> extra;
  auto bad = [&] {
    fail(frame, "unknown action " + qt(s));
    return false;
  };
  // A third word is refused, so a label containing a space cannot be a goto target.
  if (!extra.empty()) return bad();
  if (verb == "stop" || verb == "play" || verb == "detach") {
    if (!arg.empty()) return bad();
    a.kind = verb == "stop" ? K::Stop : verb == "play" ? K::Play : K::Detach;
    return true;
  }
  if (verb == "sound" || verb == "music") {
    if (arg.empty()) {
      fail(frame, "action " + qt(s) + " names no " + verb);
      return false;
    }
    a.kind = verb == "sound" ? K::Sound : K::Music;
    a.arg = arg;
    return true;
  }
  if (verb == "gotoAndPlay" || verb == "gotoAndStop") {
    a.kind = verb == "gotoAndPlay" ? K::GotoAndPlay : K::GotoAndStop;
    int f = 0;
    if (arg.empty()) {
      fail(frame, "action " + qt(s) + " names no frame");
      return false;
    }
    // Digits are tried as a frame number first, so "gotoAndPlay 12" goes to frame 12 even if a
    // label is called "12".
    if (parseFrameKey(arg, &f)) {
      if (f > clip.totalFrames()) {
        fail(frame, "action " + qt(s) + ": frame " + arg + " beyond the clip's " + std::to_string(clip.totalFrames()) + " frames");
        return false;
      }
      a.frame = f;
      return true;
    }
    f = clip.frameOfLabel(arg);
    if (f == 0) {
      fail(frame, "action " + qt(s) + ": no label " + qt(arg) + " in this clip");
      return false;
    }
    // A label target keeps both the name and the frame it resolved to; a numeric target leaves arg
    // empty.
    a.arg = arg;
    a.frame = f;
    return true;
  }
  return bad();
}

// Runs the steps in the order their data needs. On false, clip may be partly filled and must be
// discarded.
bool ClipCompiler::compile(rt::ClipDef& clip, std::map<FaceKey, DrawingUse>& faces) {
  clip.name = name_;
  if (!readFields(clip)) return false;
  // Layers and keys first: they decide the frame count when "frames" is absent.
  Layers layers;
  // Starts at 1 so that a clip without keys, labels or actions still has one frame. The readers
  // below raise it to the highest frame they accept.
  int lastFrame = 1;
  if (!readLayers(layers, lastFrame)) return false;
  // Labels and actions: parsed now, checked against the frame count below.
  Labels labels;
  Actions actions;
  if (!readLabels(labels, lastFrame) || !readActions(actions, lastFrame)) return false;
  int frames = lastFrame;
  readFrameCount(frames, labels, actions, layers);
  // Nothing may be placed past a fault: from here on every key, label and action frame lies within
  // 1..frames, which the indexing by f - 1 relies on.
  if (!ok_) return false;
  placeLabelsAndActions(clip, labels, actions, frames);
  resolveInstances(clip, layers, faces);
  placeFrames(clip, layers, frames);
  // The placing steps can still find faults, such as an unknown action or two children of one
  // name, so the flag is read again.
  return ok_;
}

bool ClipCompiler::readFields(rt::ClipDef& clip) {
  if (!j_.is_object()) {
    fail(0, "a clip must be a JSON object");
    return false;
  }
  static const std::set<std::string> known = {"class", "frames", "labels", "actions", "layers", "children", "drawnOnce"};
  for (auto& [k, v] : j_.items())
    if (!known.count(k) && !isComment(k)) fail(0, "unknown field " + qt(k));
  // The type is settled here because compileClips later reads the field with value(), which throws
  // on a wrong type.
  if (auto it = j_.find("drawnOnce"); it != j_.end() && !it->is_boolean()) fail(0, "\"drawnOnce\" must be true or false");
  // Waits until the loop has named each unknown field, not just the first.
  if (!ok_) return false;
  if (auto it = j_.find("class"); it != j_.end()) {
    if (!it->is_string()) { fail(0, "\"class\" must be a string"); return false; }
    clip.className = it->get<std::string>();
  }
  return true;
}

// A layer is either a plain list of keys or an object with "keys" and an optional "name". The
// layer order is kept, and it becomes the order of placements within a frame.
bool ClipCompiler::readLayers(Layers& layers, int& lastFrame) {
  auto it = j_.find("layers");
  if (it == j_.end()) return true;
  if (!it->is_array()) { fail(0, "\"layers\" must be a list"); return false; }
  int layerNo = 0;
  for (auto& layer : *it) {
    // Counted before any check, so the number in a message is the layer's position in the file
    // even after a faulty layer.
    ++layerNo;
    const json* keys = &layer;
    if (layer.is_object()) {
      for (auto& [k, v] : layer.items())
        if (k != "keys" && k != "name" && !isComment(k)) fail(0, "layer " + std::to_string(layerNo) + ": unknown field " + qt(k));
      auto kt = layer.find("keys");
      if (kt == layer.end()) { fail(0, "layer " + std::to_string(layerNo) + " has no \"keys\""); continue; }
      keys = &*kt;
    }
    if (!keys->is_array()) { fail(0, "layer " + std::to_string(layerNo) + ": keys must be a list"); continue; }
    std::vector<KeySrc> ks;
    for (auto& key : *keys) readKey(key, layerNo, ks, lastFrame);
    layers.push_back(std::move(ks));
  }
  return true;
}

// Appends the key to ks only when all of it is sound, but reads on after most faults so that
// several can be reported in one run.
void ClipCompiler::readKey(const json& key, int layerNo, std::vector<KeySrc>& ks, int& lastFrame) {
  KeySrc k;
  // contains must come before the lookup, since operator[] on a const json object requires the key
  // to exist.
  if (!key.is_object() || !key.contains("frame") || !parsePositiveInt(key["frame"], &k.frame)) {
    fail(0, "layer " + std::to_string(layerNo) + ": every key needs a \"frame\" (a whole number from 1)");
    return;
  }
  if (k.frame > kMaxFrames) { fail(k.frame, "more than " + std::to_string(kMaxFrames) + " frames"); return; }
  bool keyOk = true;
  for (auto& [f, v] : key.items())
    if (f != "frame" && f != "place" && f != "tween" && !isComment(f)) { fail(k.frame, "unknown field " + qt(f) + " in a key"); keyOk = false; }
  if (!boolean(key, "tween", k.frame, &k.tween, "key")) keyOk = false;
  // Compared with the last accepted key. Strictly rising frames are what lets placeFrames take the
  // last match, and what keeps the division in tween from being by zero.
  if (!ks.empty() && k.frame <= ks.back().frame) {
    fail(k.frame, k.frame == ks.back().frame ? "two keys on one frame of layer " + std::to_string(layerNo)
                                             : "layer " + std::to_string(layerNo) + ": keys out of frame order");
    keyOk = false;
  }
  // A key without "place" is valid and holds nothing, which empties the layer from that frame on.
  if (auto pt = key.find("place"); pt != key.end()) {
    if (!pt->is_array()) { fail(k.frame, "\"place\" must be a list"); keyOk = false; }
    else for (auto& p : *pt) {
      PlaceSrc ps;
      if (parsePlacement(p, k.frame, ps)) k.place.push_back(std::move(ps));
      else keyOk = false;
    }
  }
  if (keyOk) {
    lastFrame = std::max(lastFrame, k.frame);
    ks.push_back(std::move(k));
  }
}

// Bad labels are reported and skipped. The cap applies to each label because lastFrame may become
// the clip's length, and so the number of frames allocated.
bool ClipCompiler::readLabels(Labels& labels, int& lastFrame) {
  auto it = j_.find("labels");
  if (it == j_.end()) return true;
  if (!it->is_object()) { fail(0, "\"labels\" must be an object of label: frame"); return false; }
  for (auto& [l, v] : it->items()) {
    if (isComment(l)) continue;
    int f = 0;
    if (!parsePositiveInt(v, &f)) { fail(0, "label " + qt(l) + " on frame " + v.dump() + ": frames count from 1"); continue; }
    if (f > kMaxFrames) { fail(0, "label " + qt(l) + ": more than " + std::to_string(kMaxFrames) + " frames"); continue; }
    labels.push_back({l, f});
    lastFrame = std::max(lastFrame, f);
  }
  return true;
}

// Collects the action texts by frame without parsing them, since a goto may name a label or frame
// not yet known. Keys "5" and "05" both mean frame 5, and both lists are kept.
bool ClipCompiler::readActions(Actions& actions, int& lastFrame) {
  auto it = j_.find("actions");
  if (it == j_.end()) return true;
  if (!it->is_object()) { fail(0, "\"actions\" must be an object of frame: action"); return false; }
  for (auto& [k, v] : it->items()) {
    if (isComment(k)) continue;
    int f = 0;
    if (!parseFrameKey(k, &f) || f > kMaxFrames) { fail(0, "actions on " + qt(k) + ": not a frame number"); continue; }
    std::vector<std::string> list;
    if (v.is_string()) list.push_back(v.get<std::string>());
    else if (v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); }))
      for (auto& e : v) list.push_back(e.get<std::string>());
    else { fail(f, "an action must be a string or a list of strings"); continue; }
    actions.push_back({f, list});
    lastFrame = std::max(lastFrame, f);
  }
  return true;
}

// Without "frames" the count passed in stands. A larger number lengthens the clip: with a last key
// on 10 and "frames" 30, that key holds for the last 20 frames. A smaller one is a fault for each
// item it cuts off.
void ClipCompiler::readFrameCount(int& frames, const Labels& labels, const Actions& actions, const Layers& layers) {
  auto it = j_.find("frames");
  if (it == j_.end()) return;
  if (!parsePositiveInt(*it, &frames) || frames > kMaxFrames) {
    fail(0, "\"frames\" must be a whole number from 1 to " + std::to_string(kMaxFrames));
    return;
  }
  std::string beyond = " beyond the clip's " + std::to_string(frames) + " frames";
  for (auto& [l, f] : labels)
    if (f > frames) fail(0, "label " + qt(l) + " on frame " + std::to_string(f) + "," + beyond);
  for (auto& [f, l] : actions)
    if (f > frames) fail(0, "actions on frame " + std::to_string(f) + "," + beyond);
  for (auto& ks : layers)
    for (auto& k : ks)
      if (k.frame > frames) fail(0, "a key on frame " + std::to_string(k.frame) + "," + beyond);
}

void ClipCompiler::placeLabelsAndActions(rt::ClipDef& clip, Labels& labels, const Actions& actions, int frames) {
  // Sorting by frame puts labels that share a frame side by side, so comparing neighbours finds
  // them all.
  std::sort(labels.begin(), labels.end(), [](auto& a, auto& b) { return a.second < b.second; });
  for (size_t i = 1; i < labels.size(); ++i)
    if (labels[i].second == labels[i - 1].second)
      fail(labels[i].second, "two labels, " + qt(labels[i - 1].first) + " and " + qt(labels[i].first) + ", on one frame");
  clip.labels = labels;
  // Frames and labels must both be in the clip before the loop below, because parseAction checks
  // its targets against them.
  clip.frames.assign(size_t(frames), {});
  for (auto& [f, list] : actions)
    for (auto& s : list) {
      rt::FrameAction a;
      // Frames count from 1 and the vector from 0, so frame 5 is element 4. Actions on one frame
      // keep their written order.
      if (parseAction(s, f, clip, a)) clip.frames[size_t(f - 1)].actions.push_back(a);
    }
}

// Identity: a placement continues the instance of the layer's previous key when it has the same
// name and source (unnamed: the same position and source); otherwise it is a new instance.
void ClipCompiler::resolveInstances(rt::ClipDef& clip, Layers& layers, std::map<FaceKey, DrawingUse>& faces) {
  for (auto& ks : layers) {
    for (size_t k = 0; k < ks.size(); ++k) {
      // Only the key directly before is searched, so an instance missing from one key and back on
      // the next gets a new id.
      KeySrc* prev = k > 0 ? &ks[k - 1] : nullptr;
      // Marks which earlier placements are taken, so two identical placements cannot both continue
      // the same instance.
      std::vector<bool> used(prev ? prev->place.size() : 0, false);
      ks[k].ids.assign(ks[k].place.size(), -1);
      for (size_t i = 0; i < ks[k].place.size(); ++i) {
        rt::InstanceDef& def = ks[k].place[i].def;
        if (prev) {
          for (size_t j = 0; j < prev->place.size(); ++j) {
            if (used[j] || !sameSource(prev->place[j].def, def)) continue;
            // Named placements may change position: a key [a, b] followed by [b, a] keeps both
            // instances with their ids swapped round. Unnamed ones have only their position to go
            // by.
            if (def.name.empty() && j != i) continue;
            ks[k].ids[i] = prev->ids[j];
            used[j] = true;
            break;
          }
        }
        if (ks[k].ids[i] < 0) {
          // The id is the index into clip.instances, which placeFrames and later steps use to look
          // the instance up.
          def.id = int(clip.instances.size());
          ks[k].ids[i] = def.id;
          clip.instances.push_back(def);
          // The map is shared by all clips, and try_emplace leaves an existing entry alone, so
          // each face remembers the first place that needed it.
          if (def.kind == rt::InstanceKind::Text)
            faces.try_emplace(FaceKey{def.format.font, def.format.bold, def.format.size}, DrawingUse{o_, ks[k].frame});
        }
      }
    }
  }
}

// Per-frame placements, tweens resolved; two children of one name on a frame are a fault, said once
// per name.
void ClipCompiler::placeFrames(rt::ClipDef& clip, const Layers& layers, int frames) {
  std::set<std::string> reportedNames;
  for (int f = 1; f <= frames; ++f) {
    auto& out = clip.frames[size_t(f - 1)].placements;
    for (auto& ks : layers) {
      // ks.size() stands for no key reached yet. With keys on 5 and 10, frame 3 shows nothing,
      // frame 7 uses the first key and frame 12 the second.
      size_t k = ks.size();
      for (size_t i = 0; i < ks.size(); ++i)
        if (ks[i].frame <= f) k = i;
      if (k == ks.size()) continue;
      const KeySrc& key = ks[k];
      const KeySrc* next = k + 1 < ks.size() ? &ks[k + 1] : nullptr;
      for (size_t i = 0; i < key.place.size(); ++i) {
        rt::Placement p = key.place[i].props;
        p.instance = key.ids[i];
        // On the key's own frame the placement is used as written, and the last key has nothing to
        // move toward, so it simply holds.
        if (key.tween && next && f > key.frame) tween(p, key, *next, f);
        out.push_back(p);
      }
    }
    // Gathered over all layers of the frame, so names clash even when the two children sit on
    // different layers.
    std::set<std::string> names;
    for (auto& p : out) {
      const std::string& n = clip.instances[size_t(p.instance)].name;
      if (n.empty()) continue;
      // The second insert runs only for a clash, and succeeds only the first time, which limits
      // the report to one per name.
      if (!names.insert(n).second && reportedNames.insert(n).second) fail(f, "two children named " + qt(n));
    }
  }
}

// Moves placement p of the instance toward its placement on the next key, by how far frame f is
// between the two keys; an instance the next key does not hold stays as it is.
void ClipCompiler::tween(rt::Placement& p, const KeySrc& key, const KeySrc& next, int f) {
  for (size_t j = 0; j < next.place.size(); ++j) {
    if (next.ids[j] != p.instance) continue;
    const rt::Placement& b = next.place[j].props;
    // Keys on frames 1 and 5 with x 0 and 100 give t = 2/4 on frame 3, so x is 50. As f lies
    // strictly between the keys, t never reaches 0 or 1.
    double t = double(f - key.frame) / double(next.frame - key.frame);
    auto lerp = [t](double a0, double a1) { return a0 + (a1 - a0) * t; };
    p.x = lerp(p.x, b.x);
    p.y = lerp(p.y, b.y);
    p.scaleX = lerp(p.scaleX, b.scaleX);
    p.scaleY = lerp(p.scaleY, b.scaleY);
    // Plain linear steps with no wrap at a full turn: 350 to 10 runs back through 180. Visibility
    // is not blended and keeps the earlier key's value.
    p.rotation = lerp(p.rotation, b.rotation);
    p.alpha = lerp(p.alpha, b.alpha);
    return;
  }
}

}  // namespace

// Cuts at the first '#': "a.svg#b" gives "a.svg" and "b". Both "a.svg" and "a.svg#" give an empty
// id, so a caller that must tell them apart has to look for the '#' itself.
std::pair<std::string, std::string> splitDrawingId(const std::string& id) {
  auto hash = id.find('#');
  if (hash == std::string::npos) return {id, ""};
  return {id.substr(0, hash), id.substr(hash + 1)};
}

// Six digits get full alpha, so "#336699" becomes 0xFF336699, while "#80336699" brings its own
// alpha of 0x80. On failure *argb is left as it was.
bool parseColor(const std::string& s, uint32_t* argb) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  if (!std::all_of(s.begin() + 1, s.end(), ::isxdigit)) return false;
  // At most eight checked hex digits reach stoul, so the value fits 32 bits and the call cannot
  // throw.
  uint32_t v = uint32_t(std::stoul(s.substr(1), nullptr, 16));
  *argb = s.size() == 7 ? (0xFF000000u | v) : v;
  return true;
}

// Loads the *.json files directly under "clips" and leaves the rest to readManifestFiles. A
// missing directory is reported like an empty one, because the error_code overloads do not throw.
Manifest readManifest(const fs::path& artDir, const std::string& shownDir, Diagnostics& diag) {
  fs::path clipsDir = artDir / "clips";
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_directory(clipsDir, ec))
    for (auto& e : fs::directory_iterator(clipsDir, ec))
      if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified. Sorting fixes which of two equal clip names counts as the
  // first, and so the wording of the messages.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    diag.add((fs::path(shownDir) / "clips").string() + ": no clip files (*.json)");
    return Manifest{};
  }
  std::vector<ManifestFile> texts;
  for (auto& f : files) {
    ManifestFile t;
    // Messages carry the path built from shownDir, not the one the file is opened by.
    t.shown = (fs::path(shownDir) / "clips" / f.filename()).string();
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // Tests the file stream, which fails when the file cannot be opened. An empty file sets the
    // failure on ss only, so it goes on as empty text and is reported by the parser.
    t.readable = bool(in);
    t.text = ss.str();
    texts.push_back(std::move(t));
  }
  return readManifestFiles(texts, diag);
}

namespace {

using ClipDocs = std::vector<std::pair<std::string, json>>;  // shown file name, contents

// A clip (inline children included) waiting to be compiled, with where it was written.
struct PendingClip {
  std::string name;
  // Not owned: points into the parsed documents.
  const json* def;
  Origin origin;
};

// Each file parsed; a file that cannot be read or is not an object of clips is reported and left out.
ClipDocs parseClipFiles(const std::vector<ManifestFile>& files, Diagnostics& diag) {
  ClipDocs docs;
  docs.reserve(files.size());
  for (auto& f : files) {
    json doc;
    std::string err;
    if (!f.readable || !parseJsonStrict(f.text, doc, err)) {
      // An unreadable file never reaches the parser, so an empty err means the read failed.
      diag.add(f.shown + ": " + (err.empty() ? "cannot be read" : err));
      continue;
    }
    if (!doc.is_object()) {
      diag.add(f.shown + ": must be a JSON object of clip name: clip");
      continue;
    }
    docs.emplace_back(f.shown, std::move(doc));
  }
  return docs;
}

// Every clip of the files, children named "parent/child", each name once. The pending clips point
// into `docs`, which must not change while they are used.
std::vector<PendingClip> collectClips(const ClipDocs& docs, Manifest& m, Diagnostics& diag) {
  std::vector<PendingClip> pending;
  for (auto& entry : docs) {
    // A named reference, not a structured binding: lambdas capture it on every compiler.
    const std::string& shown = entry.first;
    // A std::function because the lambda calls itself for children. It captures by reference and
    // is used only within this turn of the loop.
    std::function<void(const std::string&, const json&)> add = [&](const std::string& name, const json& def) {
      Origin o{shown, name};
      if (name.empty() || name.find('#') != std::string::npos) {
        diag.add(o.at() + ": a clip name must be non-empty and hold no '#'");
        return;
      }
      // A repeated name is dropped together with its children. A top-level clip "hero/arm" also
      // clashes with a child "arm" of "hero".
      if (auto it = m.origins.find(name); it != m.origins.end()) {
        diag.add(o.at() + ": defined twice (also in " + it->second.file + ")");
        return;
      }
      // Recorded before compiling, so a clip that later fails is still known by name and placing
      // it is not reported as an unknown clip.
      m.origins[name] = o;
      pending.push_back({name, &def, o});
      // A definition that is not an object is still queued, and ClipCompiler::readFields reports
      // it.
      if (def.is_object())
        if (auto c = def.find("children"); c != def.end()) {
          if (!c->is_object()) {
            diag.add(o.at() + ": \"children\" must be an object of name: clip");
            return;
          }
          for (auto& [child, cdef] : c->items()) {
            if (isComment(child)) continue;
            if (child.find('/') != std::string::npos) {
              diag.add(o.at() + ": child clip name " + qt(child) + " holds a '/'");
              continue;
            }
            // Names grow with depth: "arm" inside "hero" and "hand" inside that give
            // "hero/arm/hand".
            add(name + "/" + child, cdef);
          }
        }
    };
    for (auto& [name, def] : entry.second.items()) {
      if (isComment(name)) continue;
      add(name, def);
    }
  }
  return pending;
}

// Keeps only the clips that compile. A failed one stays in m.origins but not in m.clips, and faces
// it had already recorded remain in m.faces.
void compileClips(const std::vector<PendingClip>& pending, Manifest& m, Diagnostics& diag) {
  for (auto& p : pending) {
    rt::ClipDef def;
    ClipCompiler cc(p.name, *p.def, p.origin, diag);
    if (cc.compile(def, m.faces)) {
      if (p.def->value("drawnOnce", false)) m.drawnOnce.insert(p.name);
      m.clips[p.name] = std::move(def);
    }
  }
}

using ClipRefs = std::map<std::string, std::vector<std::string>>;  // clip, the clips it places

// Checks every placed clip exists and numbers the drawings in order of first use; a drawing is
// drawn once only if every clip placing it is. Returns which clips each clip places.
ClipRefs resolveInstances(Manifest& m, Diagnostics& diag) {
  ClipRefs refs;
  for (auto& [name, clip] : m.clips) {
    const Origin& o = m.origins[name];
    // Each instance is handled once. Frames are walked from 1, so f is the first frame on which
    // the instance appears, and that is the one reported.
    std::vector<bool> seen(clip.instances.size(), false);
    for (int f = 1; f <= clip.totalFrames(); ++f) {
      for (auto& p : clip.frames[size_t(f - 1)].placements) {
        auto& inst = clip.instances[size_t(p.instance)];
        if (seen[size_t(p.instance)]) continue;
        seen[size_t(p.instance)] = true;
        if (inst.kind == rt::InstanceKind::Clip) {
          // Looked up among the origins, not the compiled clips, so one broken clip does not cause
          // further errors in those that place it.
          if (!m.origins.count(inst.symbol)) diag.add(o.at(f) + ": unknown clip " + qt(inst.symbol));
          else if (std::find(refs[name].begin(), refs[name].end(), inst.symbol) == refs[name].end())
            refs[name].push_back(inst.symbol);
        } else if (inst.kind == rt::InstanceKind::Drawing) {
          // The position in m.drawings is the drawing's number. The uses and drawn-once flags are
          // parallel vectors, so all three must grow together.
          auto it = std::find(m.drawings.begin(), m.drawings.end(), inst.symbol);
          if (it == m.drawings.end()) {
            m.drawings.push_back(inst.symbol);
            m.drawingUses.push_back({o, f});
            m.drawingDrawnOnce.push_back(true);
            it = m.drawings.end() - 1;
          }
          inst.drawing = int(it - m.drawings.begin());
          // The flag starts true and can only be turned off, so a single clip without "drawnOnce"
          // decides it for good, whatever the order of clips.
          if (!m.drawnOnce.count(name)) m.drawingDrawnOnce[size_t(inst.drawing)] = false;
        }
      }
    }
  }
  return refs;
}

// A clip that contains itself, directly or through others, would build forever.
void refuseSelfContaining(const Manifest& m, ClipRefs& refs, Diagnostics& diag) {
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  // Depth-first walk along the placed clips. Recursion may add entries to refs, but inserting into
  // a std::map does not disturb the list being looped over.
  std::function<void(const std::string&)> visit = [&](const std::string& c) {
    state[c] = 1;
    path.push_back(c);
    for (auto& r : refs[c]) {
      // Reaching a clip still on the path closes a circle. With path a, b, c and c placing b, the
      // chain reads "b > c > b", leaving out a, which only leads to it.
      if (state[r] == 1) {
        std::string chain;
        for (auto it = std::find(path.begin(), path.end(), r); it != path.end(); ++it) chain += *it + " > ";
        diag.add(m.origins.at(r).at() + ": contains itself (" + chain + r + ")");
      } else if (state[r] == 0) {
        visit(r);
      }
    }
    path.pop_back();
    // A finished clip is not entered again, so one placed by many others is walked once.
    state[c] = 2;
  };
  // Every compiled clip is tried as a start, since a circle need not be reachable from the first
  // one.
  for (auto& [name, clip] : m.clips)
    if (state[name] == 0) visit(name);
}

}  // namespace

// Runs the whole pipeline on texts already in memory. docs is a named local so that the pointers
// from collectClips stay valid while compileClips uses them. A manifest is returned even after
// faults, so the caller has to look at diag to tell whether it is complete.
Manifest readManifestFiles(const std::vector<ManifestFile>& files, Diagnostics& diag) {
  Manifest m;
  const ClipDocs docs = parseClipFiles(files, diag);
  compileClips(collectClips(docs, m, diag), m, diag);
  ClipRefs refs = resolveInstances(m, diag);
  refuseSelfContaining(m, refs, diag);
  return m;
}

}  // namespace artc
