// Reading artc's output (library.json and its pages). The format is described in docs/art-format.md.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Host.h"
#include "platform/audio/Wav.h"
#include "platform/bitmap/PagePng.h"
#include "platform/json/Json.h"
#include "platform/library/Library.h"

namespace rt {

namespace {

using json = nlohmann::json;

// A fault in the file: thrown while reading, turned into load()'s reason.
struct Bad {
  // Names the spot inside the JSON, not the file: load, readDensity and meets put the path of
  // library.json in front when they catch it.
  std::string what;
};

// Being [[noreturn]], it lets kindOf and actionOf end in a call to it without a return value. Call
// it only beneath a try that catches Bad, as load, readDensity and meets have.
[[noreturn]] void bad(const std::string& what) { throw Bad{what}; }

// The result is a reference into obj, so the parsed document must outlive it. The object check
// comes first so that a value of the wrong type gets its own reason, not "has no key".
const json& field(const json& obj, const char* key, const std::string& where) {
  if (!obj.is_object()) bad(where + " is not an object");
  auto it = obj.find(key);
  if (it == obj.end()) bad(where + " has no \"" + key + "\"");
  return *it;
}

double num(const json& v, const std::string& where) {
  // True for whole and fractional numbers alike, so 3 and 3.0 both pass here, unlike in integer().
  if (!v.is_number()) bad(where + " is not a number");
  return v.get<double>();
}

// A number within [lo, hi]: what the compositor and the layout handle.
double within(const json& v, double lo, double hi, const std::string& where) {
  const double d = num(v, where);
  auto shown = [](double x) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", x);
    return std::string(b);
  };
  // Both ends are allowed. The test is a negated "inside", so a NaN, which fails every comparison,
  // is refused too; "d < lo || d > hi" would let it through.
  if (!(d >= lo && d <= hi)) bad(where + " is " + shown(d) + ", outside " + shown(lo) + " to " + shown(hi));
  return d;
}
double coord(const json& v, const std::string& where) { return within(v, -kMaxArtUnits, kMaxArtUnits, where); }

// The default is returned without a range check. obj must already be known to be an object: find()
// on anything else finds nothing, and the default would hide the fault. For placements, field()
// has made sure of that.
double numOr(const json& obj, const char* key, double def, double lo, double hi, const std::string& where) {
  auto it = obj.find(key);
  return it == obj.end() ? def : within(*it, lo, hi, where + "." + key);
}

// A scale: 0 (drawn as nothing) or a size from kMinArtScale to kMaxArtScale, either way round.
double scaleOr(const json& obj, const char* key, const std::string& where) {
  const double s = numOr(obj, key, 1, -kMaxArtScale, kMaxArtScale, where);
  // For example -0.0005 is inside the range above but is refused here, while 0, 0.001 and -1
  // (mirrored) pass. obj.at(key) can't throw: without the key s is 1 and this branch isn't
  // reached. The substr cuts "0.001000" to "0.001".
  if (s != 0 && std::abs(s) < kMinArtScale) bad(where + "." + key + " is " + obj.at(key).dump() + ", too near 0 (a scale is 0, or " + std::to_string(kMinArtScale).substr(0, 5) + " or more either way)");
  return s;
}

int integer(const json& v, const std::string& where) {
  // Refuses 3.0 as well, since the JSON library keeps it as a floating-point number.
  if (!v.is_number_integer()) bad(where + " is not a whole number");
  // Read as 64 bits first, so that a value such as 2147483648 is seen to be too large for an int
  // and not cut down to one.
  auto i = v.get<int64_t>();
  if (i < INT32_MIN || i > INT32_MAX) bad(where + " is out of range");
  return int(i);
}

std::string str(const json& v, const std::string& where) {
  if (!v.is_string()) bad(where + " is not a string");
  return v.get<std::string>();
}

bool boolean(const json& v, const std::string& where) {
  if (!v.is_boolean()) bad(where + " is not true or false");
  return v.get<bool>();
}

// A size of 0 means any length, so it can't be used to demand an empty list. The elements are left
// for the caller to check. Returning v lets a caller check and loop in one expression.
const json& array(const json& v, const std::string& where, size_t size = 0) {
  if (!v.is_array()) bad(where + " is not a list");
  if (size && v.size() != size) bad(where + " does not hold " + std::to_string(size) + " values");
  return v;
}

PixelRect region(const json& v, const AtlasPage* page, const std::string& where) {
  array(v, where, 4);
  PixelRect r{integer(v[0], where), integer(v[1], where), integer(v[2], where), integer(v[3], where)};
  if (r.w < 0 || r.h < 0) bad(where + " has a negative size");
  // An empty rectangle passes with any position and without a page: that is how a glyph with
  // nothing to draw is given.
  if (r.w > 0 && r.h > 0) {
    if (!page) bad(where + " lies on no page");
    // The sum is made in 64 bits, because x and w may each be near the largest int. On a page 1024
    // pixels wide, x 1000 with w 24 just fits and w 25 is refused.
    if (r.x < 0 || r.y < 0 || int64_t(r.x) + r.w > page->pixelWidth() || int64_t(r.y) + r.h > page->pixelHeight())
      bad(where + " lies outside its page");
  }
  return r;
}

// The entry of an "at" list (a drawing's or a face's places, one per density) for `density`.
const json* placeAt(const json& at, int density, const std::string& where) {
  // The whole list is scanned even after a match, so that a second place at the same density is
  // noticed. The pointer leads into `at` and is never null on return, so callers dereference it at
  // once.
  const json* found = nullptr;
  for (auto& e : array(at, where)) {
    if (integer(field(e, "density", where), where + " density") != density) continue;
    if (found) bad(where + " has two places at density " + std::to_string(density));
    found = &e;
  }
  if (!found) bad(where + " has no place at density " + std::to_string(density));
  return found;
}

// Pages are indexed over every density; a place names one of the density being loaded, or -1.
std::shared_ptr<AtlasPage> pageAt(const json& v, const std::vector<std::shared_ptr<AtlasPage>>& pages,
                                  const std::string& where) {
  int i = integer(v, where);
  if (i == -1) return nullptr;
  if (i < 0 || size_t(i) >= pages.size()) bad(where + " names no page");
  // Indices count the pages of all densities together, which is why readPages leaves nulls in the
  // list. With pages of density 1 and 2 in that order and 2 being loaded, index 0 stops here and
  // index 1 is found.
  if (!pages[size_t(i)]) bad(where + " names a page of another density");
  return pages[size_t(i)];
}

InstanceKind kindOf(const std::string& s, const std::string& where) {
  if (s == "drawing") return InstanceKind::Drawing;
  if (s == "clip") return InstanceKind::Clip;
  if (s == "text") return InstanceKind::Text;
  if (s == "rect") return InstanceKind::Rect;
  bad(where + ": unknown kind \"" + s + "\"");
}

// An unknown word ends the load instead of being skipped. Whether the action's argument makes
// sense is checked elsewhere: goto frames in readClip, sound names in checkSounds.
FrameAction::Kind actionOf(const std::string& s, const std::string& where) {
  using K = FrameAction::Kind;
  if (s == "stop") return K::Stop;
  if (s == "play") return K::Play;
  if (s == "sound") return K::Sound;
  if (s == "music") return K::Music;
  if (s == "gotoAndPlay") return K::GotoAndPlay;
  if (s == "gotoAndStop") return K::GotoAndStop;
  if (s == "detach") return K::Detach;
  bad(where + ": unknown action \"" + s + "\"");
}

// Reads one clip without looking at the others: the symbol of a nested clip is only stored here,
// and readClips checks it once all clips are known. The drawings must be complete by now, since
// instances are checked against their count.
ClipDef readClip(const std::string& name, const json& j, const std::deque<DrawingDef>& drawings) {
  std::string where = "clip \"" + name + "\"";
  ClipDef c;
  c.name = name;
  if (!j.is_object()) bad(where + " is not an object");
  if (auto it = j.find("class"); it != j.end()) c.className = str(*it, where + ".class");

  for (auto& l : array(field(j, "labels", where), where + ".labels")) {
    array(l, where + " label", 2);
    // The frame number is stored as given and checked at the end of this function, when the number
    // of frames is known.
    c.labels.push_back({str(l[0], where + " label"), integer(l[1], where + " label")});
  }

  const json& insts = array(field(j, "instances", where), where + ".instances");
  for (size_t i = 0; i < insts.size(); ++i) {
    std::string w = where + " instance " + std::to_string(i);
    const json& in = insts[i];
    InstanceDef d;
    // The id is the position in the clip's instance list, the same number a placement's "i" refers
    // to.
    d.id = int(i);
    d.kind = kindOf(str(field(in, "kind", w), w + ".kind"), w);
    if (auto it = in.find("name"); it != in.end()) d.name = str(*it, w + ".name");
    if (auto it = in.find("mouse"); it != in.end()) d.mouseEnabled = boolean(*it, w + ".mouse");
    switch (d.kind) {
      case InstanceKind::Drawing: {
        d.symbol = str(field(in, "symbol", w), w + ".symbol");
        d.drawing = integer(field(in, "drawing", w), w + ".drawing");
        // The index counts drawings in the library's order: with 10 drawings, 0 to 9 pass.
        if (d.drawing < 0 || size_t(d.drawing) >= drawings.size()) bad(w + " names no drawing");
        break;
      }
      case InstanceKind::Clip: d.symbol = str(field(in, "symbol", w), w + ".symbol"); break;
      case InstanceKind::Text:
      case InstanceKind::Rect: {
        const json& b = array(field(in, "box", w), w + ".box", 4);
        d.box = {coord(b[0], w + ".box"), coord(b[1], w + ".box"), coord(b[2], w + ".box"), coord(b[3], w + ".box")};
        // A rectangle has only its box, so it leaves the switch here; the rest is read for text
        // fields alone, and there every format key is required.
        if (d.kind == InstanceKind::Rect) break;
        d.text = str(field(in, "text", w), w + ".text");
        const json& f = field(in, "format", w);
        std::string fw = w + ".format";
        d.format.font = str(field(f, "font", fw), fw + ".font");
        d.format.size = within(field(f, "size", fw), 0, kMaxFontSize, fw + ".size");
        const json& color = field(f, "color", fw);
        // integer() would not do here: opaque black, 0xFF000000, is 4278190080 and more than an
        // int holds. The unsigned test also refuses negative and fractional numbers, and the
        // 64-bit read shows a value above 32 bits before the cast below could cut it.
        if (!color.is_number_unsigned() || color.get<uint64_t>() > 0xFFFFFFFFull) bad(fw + ".color is not an ARGB number");
        d.format.color = uint32_t(color.get<uint64_t>());
        std::string align = str(field(f, "align", fw), fw + ".align");
        if (align == "left") d.format.align = TextAlign::Left;
        else if (align == "center") d.format.align = TextAlign::Center;
        else if (align == "right") d.format.align = TextAlign::Right;
        else bad(fw + ": unknown align \"" + align + "\"");
        d.format.bold = boolean(field(f, "bold", fw), fw + ".bold");
        d.format.wordWrap = boolean(field(f, "wrap", fw), fw + ".wrap");
        d.format.multiline = boolean(field(f, "multiline", fw), fw + ".multiline");
        break;
      }
    }
    c.instances.push_back(std::move(d));
  }

  const json& frames = array(field(j, "frames", where), where + ".frames");
  // Frames are numbered from 1 and a new clip starts on frame 1, so there must be at least one.
  if (frames.empty()) bad(where + " has no frames");
  for (size_t f = 0; f < frames.size(); ++f) {
    // f counts from 0, but reasons name frames from 1, as labels and gotos do.
    std::string w = where + " frame " + std::to_string(f + 1);
    FrameDef fd;
    const json& places = array(field(frames[f], "place", w), w + ".place");
    for (size_t k = 0; k < places.size(); ++k) {
      const json& p = places[k];
      const std::string w = where + " frame " + std::to_string(f + 1) + " placement " + std::to_string(k);
      Placement pl;
      pl.instance = integer(field(p, "i", w), w + ".i");
      // Library::meets indexes the instance list with this number without testing it again, so the
      // check must stay.
      if (pl.instance < 0 || size_t(pl.instance) >= c.instances.size()) bad(w + " places no instance");
      // Keys left out mean an unchanged placement: {"i": 0} puts instance 0 at the origin at scale
      // 1, unrotated and opaque.
      pl.x = numOr(p, "x", 0, -kMaxArtUnits, kMaxArtUnits, w);
      pl.y = numOr(p, "y", 0, -kMaxArtUnits, kMaxArtUnits, w);
      pl.scaleX = scaleOr(p, "scaleX", w);
      pl.scaleY = scaleOr(p, "scaleY", w);
      pl.rotation = numOr(p, "rotation", 0, -kMaxArtRotation, kMaxArtRotation, w);
      pl.alpha = numOr(p, "alpha", 1, 0, 1, w);
      if (auto it = p.find("visible"); it != p.end()) pl.visible = boolean(*it, w + ".visible");
      fd.placements.push_back(pl);
    }
    if (auto it = frames[f].find("actions"); it != frames[f].end()) {
      for (auto& a : array(*it, w + ".actions")) {
        FrameAction fa;
        fa.kind = actionOf(str(field(a, "do", w), w + ".do"), w);
        if (auto at = a.find("arg"); at != a.end()) fa.arg = str(*at, w + ".arg");
        if (auto ft = a.find("frame"); ft != a.end()) fa.frame = integer(*ft, w + ".frame");
        bool isGoto = fa.kind == FrameAction::Kind::GotoAndPlay || fa.kind == FrameAction::Kind::GotoAndStop;
        // Compared with the file's frame list, not c.frames, which is still being filled: an
        // action on frame 1 may go forward to frame 5.
        if (isGoto && (fa.frame < 1 || size_t(fa.frame) > frames.size())) bad(w + ": a goto to no frame");
        fd.actions.push_back(std::move(fa));
      }
    }
    c.frames.push_back(std::move(fd));
  }
  // Has to wait until all frames are in. In a clip of 10 frames a label may stand on 1 to 10.
  // Frame 0 must stay impossible, because meets takes 0 from frameOfLabel to mean that there is no
  // such label.
  for (auto& [l, f] : c.labels)
    if (f < 1 || f > c.totalFrames()) bad(where + ": label \"" + l + "\" on no frame");
  return c;
}

// What one load reads, built aside and swapped in at the end, so a failed load leaves the
// library as it was.
struct Contents {
  std::vector<std::shared_ptr<AtlasPage>> pages;  // null for pages of other densities
  // Kept in the file's order: instances name drawings by position, and drawingIndex maps an id to
  // that same position.
  std::deque<DrawingDef> drawings;
  std::unordered_map<std::string, int> drawingIndex;
  std::deque<FontFaceDef> fonts;
  std::unordered_map<std::string, ClipDef> clips;
};

// Runs before the other readers, so that a library of another format or density gets a plain
// reason instead of a complaint about some missing field.
void checkHeader(const json& j, int density) {
  if (!j.is_object()) bad("not an object");
  if (density < 1 || density > 4) bad("density " + std::to_string(density) + " asked for (1 to 4)");
  if (integer(field(j, "format", "library"), "format") != 2) bad("an unknown format (rebuild the art)");
  bool offered = false;
  std::string densities;
  for (auto& d : array(field(j, "densities", "library"), "densities")) {
    int v = integer(d, "a density");
    // The loop goes on after a match to collect the full list for the reason, such as "no pages at
    // density 3 (the art has 1, 2)".
    offered = offered || v == density;
    densities += (densities.empty() ? "" : ", ") + std::to_string(v);
  }
  if (!offered) bad("no pages at density " + std::to_string(density) + " (the art has " + densities + ")");
}

// Only this density's pages are looked at; the others stay null in the list. Each page's PNG
// header must give the size the library gives.
void readPages(const json& j, const std::filesystem::path& base, int density, Contents& out) {
  for (auto& p : array(field(j, "pages", "library"), "pages")) {
    std::string name = str(field(p, "file", "a page"), "a page's file");
    // The name is joined to the library's folder below, so one that is empty or holds a slash or
    // ".." is refused. This covers pages of other densities too, as it comes before they are
    // passed over.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
      bad("page name \"" + name + "\" is not a file in this folder");
    std::string w = "page " + name;
    if (integer(field(p, "density", w), w + ".density") != density) {
      // The null keeps the page's number taken; without it each later index in the file would
      // point at the wrong page.
      out.pages.push_back(nullptr);
      continue;
    }
    const json& size = array(field(p, "size", w), w + ".size", 2);
    int pw = integer(size[0], w + ".size"), ph = integer(size[1], w + ".size");
    if (pw < 1 || ph < 1) bad(w + " has no pixels");
    // Widened before multiplying: even two of the largest ints times 4 stay below 2^64. A page of
    // 4096 x 4096 makes exactly 64 MB and passes; one more row is refused.
    if (uint64_t(pw) * uint64_t(ph) * 4 > kMaxPageBytes)
      bad(w + " is " + std::to_string(pw) + " x " + std::to_string(ph) + " pixels, more than " +
          std::to_string(kMaxPageBytes >> 20) + " MB decoded");
    bool once = false;
    if (auto it = p.find("drawnOnce"); it != p.end()) once = boolean(*it, w + ".drawnOnce");
    std::string path = (base / name).string(), why;
    int fw = 0, fh = 0;
    if (!readPngSize(path, &fw, &fh, &why)) bad(w + ": " + why);
    // Regions are checked against the size in the library, so a file of another size could make a
    // region that passed reach outside the real picture.
    if (fw != pw || fh != ph)
      bad(w + " is " + std::to_string(fw) + " x " + std::to_string(fh) + " pixels, not " + std::to_string(pw) + " x " +
          std::to_string(ph));
    out.pages.push_back(std::make_shared<AtlasPage>(path, pw, ph, density, once));
  }
}

// Needs out.pages complete, nulls included, because places name pages by index.
void readDrawings(const json& j, int density, Contents& out) {
  const json& ds = array(field(j, "drawings", "library"), "drawings");
  for (size_t i = 0; i < ds.size(); ++i) {
    std::string w = "drawing " + std::to_string(i);
    DrawingDef d;
    d.id = str(field(ds[i], "id", w), w + ".id");
    // From here on reasons name the drawing by its id, which is easier to find in the art than its
    // number.
    w = "drawing \"" + d.id + "\"";
    const json& at = array(field(ds[i], "at", w), w + ".at");
    // An empty list is a drawing without a picture: it keeps no page. A list with entries must
    // have one for this density, though that one may still name page -1, with the same result.
    if (!at.empty()) {
      const json& place = *placeAt(at, density, w + ".at");
      d.page = pageAt(field(place, "page", w), out.pages, w + ".page");
      if (d.page) {
        d.region = region(field(place, "region", w), d.page.get(), w + ".region");
        const json& off = array(field(place, "offset", w), w + ".offset", 2);
        d.offsetX = coord(off[0], w + ".offset");
        d.offsetY = coord(off[1], w + ".offset");
        // Region pixels become units: 200 pixels at density 2 and 100 at density 1 both give a
        // width of 100, so layout doesn't change with the density. The offset above is taken as it
        // stands.
        d.width = double(d.region.w) / density;
        d.height = double(d.region.h) / density;
      }
    }
    // Given once for the drawing, beside its places and not inside them, so it holds at each
    // density. Its first two values may be negative, its last two may not.
    if (auto ink = ds[i].find("ink"); ink != ds[i].end()) {
      const json& r = array(*ink, w + ".ink", 4);
      d.ink = {coord(r[0], w + ".ink"), coord(r[1], w + ".ink"), within(r[2], 0, kMaxArtUnits, w + ".ink"),
               within(r[3], 0, kMaxArtUnits, w + ".ink")};
    }
    // emplace leaves an existing entry alone and reports false, which is how a repeated id shows.
    // i equals the position the push_back below gives, because each pass adds exactly one drawing.
    if (!out.drawingIndex.emplace(d.id, int(i)).second) bad(w + " given twice");
    out.drawings.push_back(std::move(d));
  }
}

void readFonts(const json& j, int density, Contents& out) {
  for (auto& f : array(field(j, "fonts", "library"), "fonts")) {
    FontFaceDef face;
    face.family = str(field(f, "family", "a font"), "font family");
    std::string w = "font \"" + face.family + "\"";
    face.bold = boolean(field(f, "bold", w), w + ".bold");
    face.size = within(field(f, "size", w), 0, kMaxFontSize, w + ".size");
    face.ascent = within(field(f, "ascent", w), -kMaxFontSize, kMaxFontSize, w + ".ascent");
    face.descent = within(field(f, "descent", w), -kMaxFontSize, kMaxFontSize, w + ".descent");
    face.lineHeight = within(field(f, "lineHeight", w), 0, kMaxFontSize, w + ".lineHeight");
    const json& glyphs = array(field(f, "glyphs", w), w + ".glyphs");
    // Unlike a drawing, a face can't have an empty list: placeAt then finds no place and throws.
    const json& place = *placeAt(field(f, "at", w), density, w + ".at");
    // Page -1 gives null here, and region() then accepts only glyph boxes without area.
    face.page = pageAt(field(place, "page", w), out.pages, w + ".page");
    const json& boxes = array(field(place, "boxes", w), w + ".boxes", 0);
    // The two lists run in parallel: glyphs[g] holds the character code and advance shared by all
    // densities, boxes[g] this density's x, y, width, height and two offsets. Different lengths
    // would pair glyphs with the wrong boxes.
    if (boxes.size() != glyphs.size()) bad(w + " has " + std::to_string(boxes.size()) + " glyph boxes for " +
                                           std::to_string(glyphs.size()) + " glyphs");
    for (size_t g = 0; g < glyphs.size(); ++g) {
      array(glyphs[g], w + " glyph", 2);
      const json& b = array(boxes[g], w + " glyph box", 6);
      GlyphDef gd;
      uint32_t cp = uint32_t(integer(glyphs[g][0], w + " glyph"));
      gd.advance = coord(glyphs[g][1], w + " glyph");
      // region() wants a list of exactly four values, so the rectangle is copied out of the six.
      json r = {b[0], b[1], b[2], b[3]};
      gd.region = region(r, face.page.get(), w + " glyph " + std::to_string(cp));
      gd.offsetX = coord(b[4], w + " glyph");
      gd.offsetY = coord(b[5], w + " glyph");
      // A code listed twice keeps its later entry.
      face.glyphs[cp] = gd;
    }
    out.fonts.push_back(std::move(face));
  }
}

// Pages that only glyphs are drawn from may keep their pixels as alpha alone.
void markGlyphPages(Contents& out) {
  // The order of the two loops matters: a page used by both a face and a drawing is marked here
  // and unmarked below. The other way round it would stay marked as glyphs only, and its drawings
  // could lose their colours.
  for (auto& f : out.fonts)
    if (f.page) f.page->setGlyphsOnly(true);
  for (auto& d : out.drawings)
    if (d.page) d.page->setGlyphsOnly(false);
}

// Every clip a clip places exists, and none contains itself (it would be built forever).
void readClips(const json& j, Contents& out) {
  // Works in three passes: read each clip, check that nested clips exist, then measure nesting and
  // object counts. The last relies on the second, since it looks up nested clips without testing
  // whether they were found.
  const json& cs = field(j, "clips", "library");
  if (!cs.is_object()) bad("clips is not an object");
  auto& clips = out.clips;
  for (auto& [name, c] : cs.items()) clips.emplace(name, readClip(name, c, out.drawings));
  for (auto& [name, c] : clips)
    for (auto& inst : c.instances)
      if (inst.kind == InstanceKind::Clip && !clips.count(inst.symbol))
        bad("clip \"" + name + "\" places the unknown clip \"" + inst.symbol + "\"");
  // Walked without recursion, so a chain of any length is measured rather than overflowing the
  // stack: each clip's depth (its longest chain of nested clips) and the objects its whole
  // timeline makes, counted over every frame's instances.
  struct Measure {
    // 0, the value of a fresh entry, means not reached yet. A clip in state 1 is still on the
    // stack, so meeting it again means it contains itself.
    int state = 0;  // 1 being walked, 2 done
    // Starts at 1 for the clip alone. If A places B and B places C, C has 1, B 2 and A 3.
    int depth = 1;
    // Starts at 1 for the clip itself. A clip of three drawings makes 4; one that places it twice
    // beside a text field makes 1 + 4 + 4 + 1 = 10. A double, because 10000 instances of a clip
    // near the limit would pass what a 32-bit int holds.
    double objects = 1;
  };
  std::unordered_map<std::string, Measure> measured;
  for (auto& [top, unused] : clips) {
    // A clip already measured inside an earlier one is not walked again, so a clip shared by many
    // is counted only once.
    if (measured[top].state) continue;
    // Each entry is a clip's name and the next of its instances to look at. The pointers lead to
    // keys of `clips`, which isn't changed during the walk.
    std::vector<std::pair<const std::string*, size_t>> stack{{&top, 0}};
    measured[top].state = 1;
    while (!stack.empty()) {
      // Both are references into the top of the vector, and the push_back below may move its
      // storage. So `next` is advanced before the push, and neither is touched after it.
      auto& [name, next] = stack.back();
      const ClipDef& c = clips.at(*name);
      if (next < c.instances.size()) {
        const InstanceDef& inst = c.instances[next++];
        if (inst.kind != InstanceKind::Clip) continue;
        Measure& m = measured[inst.symbol];
        if (m.state == 1) bad("clip \"" + inst.symbol + "\" contains itself");
        if (m.state == 0) {
          m.state = 1;
          stack.push_back({&clips.find(inst.symbol)->first, 0});
        }
        // Back to the top of the loop in either case: it goes down into a clip just pushed, or on
        // to the next instance if the nested clip was already measured.
        continue;
      }
      // Reached once all instances have been passed, so each nested clip is in state 2 and its
      // numbers are final. Each entry of the instance list counts once, however many frames place
      // it.
      Measure& m = measured[*name];
      for (auto& inst : c.instances) {
        m.objects += inst.kind == InstanceKind::Clip ? measured[inst.symbol].objects : 1;
        if (inst.kind == InstanceKind::Clip) m.depth = std::max(m.depth, measured[inst.symbol].depth + 1);
      }
      // A chain of exactly 32 clips passes, one of 33 is refused.
      if (m.depth > kMaxClipNesting)
        bad("clip \"" + *name + "\" nests clips more than " + std::to_string(kMaxClipNesting) + " deep");
      if (m.objects > kMaxClipObjects)
        bad("clip \"" + *name + "\" makes more than " + std::to_string(long(kMaxClipObjects)) + " objects");
      m.state = 2;
      stack.pop_back();
    }
  }
}

// Every sound a frame plays is in the sounds folder, no larger than the mixer takes.
void checkSounds(const std::unordered_map<std::string, ClipDef>& clips, const std::filesystem::path& base) {
  std::vector<std::pair<std::string, std::string>> named;  // sound, clip
  for (auto& [name, c] : clips)
    for (auto& f : c.frames)
      for (auto& a : f.actions)
        if (a.kind == FrameAction::Kind::Sound || a.kind == FrameAction::Kind::Music) named.push_back({a.arg, name});
  // Sorting puts uses of one sound side by side, so each is opened once. It also makes the clip
  // named in a reason the first by name, whatever order the unordered map gives.
  std::sort(named.begin(), named.end());
  for (size_t i = 0; i < named.size(); ++i) {
    if (i && named[i].first == named[i - 1].first) continue;
    const std::string& sound = named[i].first;
    if (sound.empty() || sound.find('/') != std::string::npos || sound.find("..") != std::string::npos)
      bad("clip \"" + named[i].second + "\" plays the sound \"" + sound + "\", which is no file name");
    // The host opens it without reading it: whether it is there, a file, and its size.
    std::string file, why;
    std::unique_ptr<AssetStream> in;
    Host::AssetFault fault = Host::AssetFault::Missing;
    for (const char* ext : {".wav", ".ogg"}) {
      const std::string p = (base / "sounds" / (sound + ext)).string();
      Host::AssetFault f = Host::AssetFault::None;
      std::string w;
      auto s = host().openAsset(p, &w, &f);
      // Only a missing file is passed over. Any other fault counts as found, so that the reason
      // tells what is wrong with the file and not that it is absent.
      if (f == Host::AssetFault::Missing) continue;
      // With both a .wav and an .ogg present the later one replaces the first, so the .ogg is what
      // the checks below look at.
      file = p, why = w, fault = f, in = std::move(s);
    }
    // Still empty only when neither extension was found.
    if (file.empty())
      bad("clip \"" + named[i].second + "\" plays the sound \"" + sound + "\", which sounds/ does not hold");
    const std::string shown = "sounds/" + std::filesystem::path(file).filename().string();
    if (fault == Host::AssetFault::NotAFile || fault == Host::AssetFault::Folder) bad(shown + " is not a file");
    if (!in) bad(shown + ": " + why);
    if (in->size() > kMaxSoundBytes) bad(shown + " is more than " + std::to_string(kMaxSoundBytes >> 20) + " MB");
  }
}

}  // namespace

namespace {

// A reason is one line: names taken from the file may hold line breaks or terminal escapes.
std::string oneLine(const std::string& why) {
  std::string out;
  // Taken as unsigned char so that the bytes of UTF-8 text, 0x80 and up, aren't negative and pass
  // unchanged. "a", a line break and "b" become "a?b".
  for (unsigned char c : why) out += (c < 0x20 || c == 0x7F) ? '?' : char(c);
  return out;
}

}  // namespace

namespace {

// library.json's text, read through the host: never more than the cap and a byte, whatever the
// file says its size is.
bool readLibraryText(const std::string& file, std::string& text, std::string* why) {
  Host::AssetFault fault = Host::AssetFault::None;
  // No reason is asked of the host: the fault alone picks between the two wordings below.
  auto in = host().openAsset(file, nullptr, &fault);
  if (!in) {
    const bool notAFile = fault == Host::AssetFault::NotAFile || fault == Host::AssetFault::Folder;
    *why = notAFile ? file + ": not a file" : "cannot open " + file;
    return false;
  }
  switch (readAllOf(*in, text, kMaxLibraryBytes)) {
    case Host::ReadResult::Ok: return true;
    case Host::ReadResult::TooLarge:
      *why = file + ": more than " + std::to_string(kMaxLibraryBytes >> 20) + " MB";
      return false;
    default: *why = "cannot read " + file; return false;
  }
}

// Gives readDensity the parsed file. A null `error` is allowed, so the reason goes to a local
// string first and is copied only if wanted.
bool readLibraryJson(const std::string& dir, json& j, std::string* error) {
  const std::filesystem::path file = std::filesystem::path(dir) / "library.json";
  std::string text, why;
  if (!readLibraryText(file.string(), text, &why)) {
    if (error) *error = why;
    return false;
  }
  std::string parseError;
  if (rt::parseJson(text, j, &parseError)) return true;
  if (error) *error = file.string() + ": malformed JSON: " + parseError;
  return false;
}

}  // namespace

std::unique_ptr<DensityPages> Library::readDensity(const std::string& dir, int density, const DensityWants& wants,
                                                   std::string* error) {
  json j;
  if (!readLibraryJson(dir, j, error)) return nullptr;
  // Everything is built in locals, with no member of a Library used, which is what lets this run
  // beside the thread that draws. Clips aren't read, since a change of density replaces only pages
  // and places.
  Contents read;
  try {
    checkHeader(j, density);
    readPages(j, std::filesystem::path(dir), density, read);
    readDrawings(j, density, read);
    readFonts(j, density, read);
    markGlyphPages(read);
  } catch (const Bad& b) {
    if (error) *error = (std::filesystem::path(dir) / "library.json").string() + ": " + b.what;
    return nullptr;
  } catch (const json::exception& e) {
    if (error) *error = (std::filesystem::path(dir) / "library.json").string() + ": " + e.what();
    return nullptr;
  }
  auto next = std::make_unique<DensityPages>();
  next->density = density;
  next->dir = dir;
  // Dropping the nulls shifts the page numbers, which no longer matters: drawings and faces
  // already hold pointers to their pages.
  for (auto& p : read.pages)
    if (p) next->pages.push_back(std::move(p));
  next->drawings = std::move(read.drawings);
  next->fonts = std::move(read.fonts);
  // Decoded here, off the thread that draws, so the switch itself decodes nothing.
  std::vector<AtlasPage*> decode;
  // Many drawings share a page, so each page is listed once. The plain pointers stay valid because
  // next->pages owns the pages.
  auto want = [&](const std::shared_ptr<AtlasPage>& p) {
    if (p && std::find(decode.begin(), decode.end(), p.get()) == decode.end()) decode.push_back(p.get());
  };
  // An index outside the list is passed over; whether this is the same art is for switchDensity to
  // decide.
  for (int i : wants.drawings)
    if (i >= 0 && size_t(i) < next->drawings.size()) want(next->drawings[size_t(i)].page);
  for (int i : wants.fonts)
    if (i >= 0 && size_t(i) < next->fonts.size()) want(next->fonts[size_t(i)].page);
  // Must come after markGlyphPages, which settles how a page may keep its pixels. The pages are
  // decoded one after another on the calling thread.
  for (AtlasPage* p : decode) p->decode();
  return next;
}

bool Library::load(const std::string& dir, int density, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = oneLine(why);
    return false;
  };
  const std::filesystem::path base(dir);
  const std::filesystem::path file = base / "library.json";
  std::string text, why;
  if (!readLibraryText(file.string(), text, &why)) return fail(why);
  json j;
  std::string parseError;
  if (!rt::parseJson(text, j, &parseError)) return fail(file.string() + ": malformed JSON: " + parseError);
  // Gives back the text, up to 16 MB, before the definitions are built from the parsed tree.
  text = std::string();

  Contents read;
  try {
    // Each step needs the ones before it: drawings and faces look up pages, marking needs both,
    // and clips are checked against the drawings. Sounds aren't checked here but in meets.
    checkHeader(j, density);
    readPages(j, base, density, read);
    readDrawings(j, density, read);
    readFonts(j, density, read);
    markGlyphPages(read);
    readClips(j, read);
  } catch (const Bad& b) {
    return fail(file.string() + ": " + b.what);
  } catch (const json::exception& e) {
    return fail(file.string() + ": " + e.what());
  }

  // Stands after all reading and before the first change to a member, so both a bad file and a
  // refusal leave the library whole. The call fills in `error` itself.
  if (refuseWhileObjectsLive("load " + file.string(), error)) return false;
  // Workers decode pages of the load about to be replaced, so they are stopped before those pages
  // are let go.
  stopWorkers();
  clips_ = std::move(read.clips);
  drawings_ = std::move(read.drawings);
  density_ = density;
  // Holds only this density's pages, so positions in pages_ are not the page numbers of the file.
  pages_.clear();
  for (auto& p : read.pages)
    if (p) pages_.push_back(std::move(p));
  drawingIndex_ = std::move(read.drawingIndex);
  fonts_ = std::move(read.fonts);
  dir_ = dir;
  loaded_ = true;
  return true;
}

}  // namespace rt

namespace rt {

// Checks sounds first, then the needs in the order given, and stops at the first fault. It reads
// only the loaded definitions and the sound files, and changes nothing in the library.
bool Library::meets(const std::vector<ArtNeed>& needs, std::string* error) const {
  const std::string file = (std::filesystem::path(dir_) / "library.json").string();
  auto fail = [&](const std::string& why) {
    if (error) *error = oneLine(file + ": " + why);
    return false;
  };
  // The instance of that name placed on the frame (0: on any frame).
  auto placed = [](const ClipDef& c, int frame, const std::string& name) -> const InstanceDef* {
    // Goes through frames and then placements in order, so if two instances share the name, the
    // first one placed is returned and a longer path continues through that one.
    for (int f = 1; f <= c.totalFrames(); ++f) {
      if (frame && f != frame) continue;
      for (auto& p : c.frames[size_t(f - 1)].placements)
        if (c.instances[size_t(p.instance)].name == name) return &c.instances[size_t(p.instance)];
    }
    return nullptr;
  };
  try {
    // Sounds still on their way (a page fetching them after its first frame) are checked by the
    // mixer as they come.
    if (!pagesToCome_) checkSounds(clips_, dir_);
  } catch (const Bad& b) {
    return fail(b.what);
  }
  for (const ArtNeed& n : needs) {
    const std::string w = "clip \"" + n.clip + "\"";
    const ClipDef* c = clip(n.clip);
    if (!c) return fail("no " + w);
    if (!n.className.empty() && c->className != n.className)
      return fail(w + " is not of class \"" + n.className + "\"" +
                  (c->className.empty() ? std::string(" (it has none)") : " (it is \"" + c->className + "\")"));
    if (c->totalFrames() < n.frames)
      return fail(w + " has " + std::to_string(c->totalFrames()) + " frames, not the " + std::to_string(n.frames) +
                  " or more it needs");
    for (auto& l : n.labels)
      if (!c->frameOfLabel(l)) return fail(w + " has no label \"" + l + "\"");
    for (auto& ch : n.children) {
      int frame = 0;
      // The assignment inside the condition is meant: it keeps the label's frame for placed().
      // With no label asked for, frame stays 0, which placed() takes as any frame.
      if (!ch.on.empty() && !(frame = c->frameOfLabel(ch.on))) return fail(w + " has no label \"" + ch.on + "\"");
      const ClipDef* at = c;
      const InstanceDef* inst = nullptr;
      std::string sofar;
      // Takes the path one name at a time. For "a/b", start 0 finds the slash at 1 and gives "a";
      // start 2 finds none, so slash becomes 3 and gives "b"; start 4 is past the size and ends
      // the loop.
      for (size_t start = 0; start <= ch.path.size();) {
        size_t slash = ch.path.find('/', start);
        if (slash == std::string::npos) slash = ch.path.size();
        const std::string name = ch.path.substr(start, slash - start);
        if (!at) return fail(w + ": \"" + sofar + "\" is not a clip, so has no \"" + name + "\"");
        sofar += (sofar.empty() ? "" : "/") + name;
        // The frame limits only the first name, looked up in the clip itself; names further down
        // may be on any frame of their clip.
        inst = placed(*at, at == c ? frame : 0, name);
        if (!inst)
          return fail(w + " has no instance \"" + sofar + "\"" + (ch.on.empty() ? "" : " on its frame \"" + ch.on + "\""));
        // Null after a drawing, text field or rectangle: fine if the path ends here, while a
        // further name is refused at the top of the next pass.
        at = inst->kind == InstanceKind::Clip ? clip(inst->symbol) : nullptr;
        start = slash + 1;
      }
      // inst is now the last name of the path, the only one that has to be a text field.
      if (ch.text && inst && inst->kind != InstanceKind::Text) return fail(w + ": \"" + ch.path + "\" is not a text field");
    }
  }
  return true;
}

}  // namespace rt
