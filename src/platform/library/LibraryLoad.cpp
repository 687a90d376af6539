// Reading artc's output (library.json and its pages). The format is described in docs/art-format.md.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/bitmap/PagePng.h"
#include "platform/json/Json.h"
#include "platform/library/Library.h"

namespace rt {

namespace {

using json = nlohmann::json;

// A fault in the file: thrown while reading, turned into load()'s reason.
struct Bad {
  std::string what;
};

[[noreturn]] void bad(const std::string& what) { throw Bad{what}; }

const json& field(const json& obj, const char* key, const std::string& where) {
  if (!obj.is_object()) bad(where + " is not an object");
  auto it = obj.find(key);
  if (it == obj.end()) bad(where + " has no \"" + key + "\"");
  return *it;
}

double num(const json& v, const std::string& where) {
  if (!v.is_number()) bad(where + " is not a number");
  return v.get<double>();
}

double numOr(const json& obj, const char* key, double def, const std::string& where) {
  auto it = obj.find(key);
  return it == obj.end() ? def : num(*it, where + "." + key);
}

int integer(const json& v, const std::string& where) {
  if (!v.is_number_integer()) bad(where + " is not a whole number");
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

const json& array(const json& v, const std::string& where, size_t size = 0) {
  if (!v.is_array()) bad(where + " is not a list");
  if (size && v.size() != size) bad(where + " does not hold " + std::to_string(size) + " values");
  return v;
}

PixelRect region(const json& v, const AtlasPage* page, const std::string& where) {
  array(v, where, 4);
  PixelRect r{integer(v[0], where), integer(v[1], where), integer(v[2], where), integer(v[3], where)};
  if (r.w < 0 || r.h < 0) bad(where + " has a negative size");
  if (r.w > 0 && r.h > 0) {
    if (!page) bad(where + " lies on no page");
    if (r.x < 0 || r.y < 0 || int64_t(r.x) + r.w > page->pixelWidth() || int64_t(r.y) + r.h > page->pixelHeight())
      bad(where + " lies outside its page");
  }
  return r;
}

// The entry of an "at" list (a drawing's or a face's places, one per density) for `density`.
const json* placeAt(const json& at, int density, const std::string& where) {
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

ClipDef readClip(const std::string& name, const json& j, const std::deque<DrawingDef>& drawings) {
  std::string where = "clip \"" + name + "\"";
  ClipDef c;
  c.name = name;
  if (!j.is_object()) bad(where + " is not an object");
  if (auto it = j.find("class"); it != j.end()) c.className = str(*it, where + ".class");

  for (auto& l : array(field(j, "labels", where), where + ".labels")) {
    array(l, where + " label", 2);
    c.labels.push_back({str(l[0], where + " label"), integer(l[1], where + " label")});
  }

  const json& insts = array(field(j, "instances", where), where + ".instances");
  for (size_t i = 0; i < insts.size(); ++i) {
    std::string w = where + " instance " + std::to_string(i);
    const json& in = insts[i];
    InstanceDef d;
    d.id = int(i);
    d.kind = kindOf(str(field(in, "kind", w), w + ".kind"), w);
    if (auto it = in.find("name"); it != in.end()) d.name = str(*it, w + ".name");
    if (auto it = in.find("mouse"); it != in.end()) d.mouseEnabled = boolean(*it, w + ".mouse");
    switch (d.kind) {
      case InstanceKind::Drawing: {
        d.symbol = str(field(in, "symbol", w), w + ".symbol");
        d.drawing = integer(field(in, "drawing", w), w + ".drawing");
        if (d.drawing < 0 || size_t(d.drawing) >= drawings.size()) bad(w + " names no drawing");
        break;
      }
      case InstanceKind::Clip: d.symbol = str(field(in, "symbol", w), w + ".symbol"); break;
      case InstanceKind::Text:
      case InstanceKind::Rect: {
        const json& b = array(field(in, "box", w), w + ".box", 4);
        d.box = {num(b[0], w + ".box"), num(b[1], w + ".box"), num(b[2], w + ".box"), num(b[3], w + ".box")};
        if (d.kind == InstanceKind::Rect) break;
        d.text = str(field(in, "text", w), w + ".text");
        const json& f = field(in, "format", w);
        std::string fw = w + ".format";
        d.format.font = str(field(f, "font", fw), fw + ".font");
        d.format.size = num(field(f, "size", fw), fw + ".size");
        const json& color = field(f, "color", fw);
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
  if (frames.empty()) bad(where + " has no frames");
  for (size_t f = 0; f < frames.size(); ++f) {
    std::string w = where + " frame " + std::to_string(f + 1);
    FrameDef fd;
    for (auto& p : array(field(frames[f], "place", w), w + ".place")) {
      Placement pl;
      pl.instance = integer(field(p, "i", w), w + ".i");
      if (pl.instance < 0 || size_t(pl.instance) >= c.instances.size()) bad(w + " places no instance");
      pl.x = numOr(p, "x", 0, w);
      pl.y = numOr(p, "y", 0, w);
      pl.scaleX = numOr(p, "scaleX", 1, w);
      pl.scaleY = numOr(p, "scaleY", 1, w);
      pl.rotation = numOr(p, "rotation", 0, w);
      pl.alpha = numOr(p, "alpha", 1, w);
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
        if (isGoto && (fa.frame < 1 || size_t(fa.frame) > frames.size())) bad(w + ": a goto to no frame");
        fd.actions.push_back(std::move(fa));
      }
    }
    c.frames.push_back(std::move(fd));
  }
  for (auto& [l, f] : c.labels)
    if (f < 1 || f > c.totalFrames()) bad(where + ": label \"" + l + "\" on no frame");
  return c;
}

// What one load reads, built aside and swapped in at the end, so a failed load leaves the
// library as it was.
struct Contents {
  std::vector<std::shared_ptr<AtlasPage>> pages;  // null for pages of other densities
  std::deque<DrawingDef> drawings;
  std::unordered_map<std::string, int> drawingIndex;
  std::deque<FontFaceDef> fonts;
  std::unordered_map<std::string, ClipDef> clips;
};

void checkHeader(const json& j, int density) {
  if (!j.is_object()) bad("not an object");
  if (density < 1 || density > 4) bad("density " + std::to_string(density) + " asked for (1 to 4)");
  if (integer(field(j, "format", "library"), "format") != 2) bad("an unknown format (rebuild the art)");
  bool offered = false;
  std::string densities;
  for (auto& d : array(field(j, "densities", "library"), "densities")) {
    int v = integer(d, "a density");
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
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
      bad("page name \"" + name + "\" is not a file in this folder");
    std::string w = "page " + name;
    if (integer(field(p, "density", w), w + ".density") != density) {
      out.pages.push_back(nullptr);
      continue;
    }
    const json& size = array(field(p, "size", w), w + ".size", 2);
    int pw = integer(size[0], w + ".size"), ph = integer(size[1], w + ".size");
    bool once = false;
    if (auto it = p.find("drawnOnce"); it != p.end()) once = boolean(*it, w + ".drawnOnce");
    std::string path = (base / name).string(), why;
    int fw = 0, fh = 0;
    if (!readPngSize(path, &fw, &fh, &why)) bad(w + ": " + why);
    if (fw != pw || fh != ph)
      bad(w + " is " + std::to_string(fw) + " x " + std::to_string(fh) + " pixels, not " + std::to_string(pw) + " x " +
          std::to_string(ph));
    out.pages.push_back(std::make_shared<AtlasPage>(path, pw, ph, density, once));
  }
}

void readDrawings(const json& j, int density, Contents& out) {
  const json& ds = array(field(j, "drawings", "library"), "drawings");
  for (size_t i = 0; i < ds.size(); ++i) {
    std::string w = "drawing " + std::to_string(i);
    DrawingDef d;
    d.id = str(field(ds[i], "id", w), w + ".id");
    w = "drawing \"" + d.id + "\"";
    const json& at = array(field(ds[i], "at", w), w + ".at");
    if (!at.empty()) {
      const json& place = *placeAt(at, density, w + ".at");
      d.page = pageAt(field(place, "page", w), out.pages, w + ".page");
      if (d.page) {
        d.region = region(field(place, "region", w), d.page.get(), w + ".region");
        const json& off = array(field(place, "offset", w), w + ".offset", 2);
        d.offsetX = num(off[0], w + ".offset");
        d.offsetY = num(off[1], w + ".offset");
        d.width = double(d.region.w) / density;
        d.height = double(d.region.h) / density;
      }
    }
    if (auto ink = ds[i].find("ink"); ink != ds[i].end()) {
      const json& r = array(*ink, w + ".ink", 4);
      d.ink = {num(r[0], w + ".ink"), num(r[1], w + ".ink"), num(r[2], w + ".ink"), num(r[3], w + ".ink")};
    }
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
    face.size = num(field(f, "size", w), w + ".size");
    face.ascent = num(field(f, "ascent", w), w + ".ascent");
    face.descent = num(field(f, "descent", w), w + ".descent");
    face.lineHeight = num(field(f, "lineHeight", w), w + ".lineHeight");
    const json& glyphs = array(field(f, "glyphs", w), w + ".glyphs");
    const json& place = *placeAt(field(f, "at", w), density, w + ".at");
    face.page = pageAt(field(place, "page", w), out.pages, w + ".page");
    const json& boxes = array(field(place, "boxes", w), w + ".boxes", 0);
    if (boxes.size() != glyphs.size()) bad(w + " has " + std::to_string(boxes.size()) + " glyph boxes for " +
                                           std::to_string(glyphs.size()) + " glyphs");
    for (size_t g = 0; g < glyphs.size(); ++g) {
      array(glyphs[g], w + " glyph", 2);
      const json& b = array(boxes[g], w + " glyph box", 6);
      GlyphDef gd;
      uint32_t cp = uint32_t(integer(glyphs[g][0], w + " glyph"));
      gd.advance = num(glyphs[g][1], w + " glyph");
      json r = {b[0], b[1], b[2], b[3]};
      gd.region = region(r, face.page.get(), w + " glyph " + std::to_string(cp));
      gd.offsetX = num(b[4], w + " glyph");
      gd.offsetY = num(b[5], w + " glyph");
      face.glyphs[cp] = gd;
    }
    out.fonts.push_back(std::move(face));
  }
}

// Every clip a clip places exists, and none contains itself (it would be built forever).
void readClips(const json& j, Contents& out) {
  const json& cs = field(j, "clips", "library");
  if (!cs.is_object()) bad("clips is not an object");
  auto& clips = out.clips;
  for (auto& [name, c] : cs.items()) clips.emplace(name, readClip(name, c, out.drawings));
  for (auto& [name, c] : clips)
    for (auto& inst : c.instances)
      if (inst.kind == InstanceKind::Clip && !clips.count(inst.symbol))
        bad("clip \"" + name + "\" places the unknown clip \"" + inst.symbol + "\"");
  std::unordered_map<std::string, int> state;  // 1 being visited, 2 done
  std::function<void(const std::string&)> visit = [&](const std::string& n) {
    state[n] = 1;
    for (auto& inst : clips.at(n).instances) {
      if (inst.kind != InstanceKind::Clip) continue;
      int& s = state[inst.symbol];
      if (s == 1) bad("clip \"" + inst.symbol + "\" contains itself");
      if (s == 0) visit(inst.symbol);
    }
    state[n] = 2;
  };
  for (auto& [name, c] : clips)
    if (state[name] == 0) visit(name);
}

}  // namespace

namespace {

bool readLibraryJson(const std::string& dir, json& j, std::string* error) {
  const std::filesystem::path file = std::filesystem::path(dir) / "library.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file.string();
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string parseError;
  if (rt::parseJson(ss.str(), j, &parseError)) return true;
  if (error) *error = file.string() + ": malformed JSON: " + parseError;
  return false;
}

}  // namespace

std::unique_ptr<DensityPages> Library::readDensity(const std::string& dir, int density, const DensityWants& wants,
                                                   std::string* error) {
  json j;
  if (!readLibraryJson(dir, j, error)) return nullptr;
  Contents read;
  try {
    checkHeader(j, density);
    readPages(j, std::filesystem::path(dir), density, read);
    readDrawings(j, density, read);
    readFonts(j, density, read);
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
  for (auto& p : read.pages)
    if (p) next->pages.push_back(std::move(p));
  next->drawings = std::move(read.drawings);
  next->fonts = std::move(read.fonts);
  // Decoded here, off the thread that draws, so the switch itself decodes nothing.
  std::vector<AtlasPage*> decode;
  auto want = [&](const std::shared_ptr<AtlasPage>& p) {
    if (p && std::find(decode.begin(), decode.end(), p.get()) == decode.end()) decode.push_back(p.get());
  };
  for (int i : wants.drawings)
    if (i >= 0 && size_t(i) < next->drawings.size()) want(next->drawings[size_t(i)].page);
  for (int i : wants.fonts)
    if (i >= 0 && size_t(i) < next->fonts.size()) want(next->fonts[size_t(i)].page);
  for (AtlasPage* p : decode) p->bitmap();
  return next;
}

bool Library::load(const std::string& dir, int density, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const std::filesystem::path base(dir);
  const std::filesystem::path file = base / "library.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot open " + file.string());
  std::stringstream ss;
  ss << in.rdbuf();
  json j;
  std::string parseError;
  if (!rt::parseJson(ss.str(), j, &parseError)) return fail(file.string() + ": malformed JSON: " + parseError);

  Contents read;
  try {
    checkHeader(j, density);
    readPages(j, base, density, read);
    readDrawings(j, density, read);
    readFonts(j, density, read);
    readClips(j, read);
  } catch (const Bad& b) {
    return fail(file.string() + ": " + b.what);
  } catch (const json::exception& e) {
    return fail(file.string() + ": " + e.what());
  }

  if (refuseWhileObjectsLive("load " + file.string(), error)) return false;
  stopWorkers();
  clips_ = std::move(read.clips);
  drawings_ = std::move(read.drawings);
  density_ = density;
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
