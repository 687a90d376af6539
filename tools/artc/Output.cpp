#include "Output.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include <cairo.h>

namespace artc {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

struct PageImage {
  std::string prefix;  // "atlas" or "glyphs"
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // premultiplied
  std::vector<unsigned char> png;
  std::string file;
};

// Pages are whole logical units wide and high.
PageSize evenPage(PageSize s) { return {(s.w + kDensity - 1) / kDensity * kDensity, (s.h + kDensity - 1) / kDensity * kDensity}; }

void blit(PageImage& page, const Image& img, int x, int y) {
  for (int row = 0; row < img.h; ++row)
    std::copy_n(img.px.begin() + ptrdiff_t(row) * img.w, img.w, page.px.begin() + ptrdiff_t(y + row) * page.w + x);
}

// cairo's PNG writer (libpng and zlib) un-premultiplies into straight alpha, as PNG holds it;
// the loader premultiplies again. It is several times faster than stb's encoder on a full page.
void encode(PageImage& page) {
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(page.px.data()), CAIRO_FORMAT_ARGB32,
                                                           page.w, page.h, page.w * 4);
  cairo_surface_write_to_png_stream(
      s,
      [](void* ctx, const unsigned char* data, unsigned int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(ctx);
        out->insert(out->end(), data, data + size);
        return CAIRO_STATUS_SUCCESS;
      },
      &page.png);
  cairo_surface_destroy(s);
}

std::string hashHex(const std::vector<unsigned char>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)h);
  return std::string(buf, 8);
}

bool writeFile(const fs::path& path, const std::string& bytes, std::string* error) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      *error = "cannot write " + tmp.string();
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    *error = "cannot rename " + tmp.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

const char* kindName(rt::InstanceKind k) {
  switch (k) {
    case rt::InstanceKind::Drawing: return "drawing";
    case rt::InstanceKind::Clip: return "clip";
    case rt::InstanceKind::Text: return "text";
    case rt::InstanceKind::Rect: return "rect";
  }
  return "?";
}

const char* actionName(rt::FrameAction::Kind k) {
  using K = rt::FrameAction::Kind;
  switch (k) {
    case K::Stop: return "stop";
    case K::Play: return "play";
    case K::Sound: return "sound";
    case K::Music: return "music";
    case K::GotoAndPlay: return "gotoAndPlay";
    case K::GotoAndStop: return "gotoAndStop";
    case K::Detach: return "detach";
  }
  return "?";
}

json clipJson(const rt::ClipDef& c) {
  json j;
  if (!c.className.empty()) j["class"] = c.className;
  json labels = json::array();
  for (auto& [l, f] : c.labels) labels.push_back({l, f});
  j["labels"] = labels;
  json insts = json::array();
  for (auto& in : c.instances) {
    json i;
    i["kind"] = kindName(in.kind);
    if (!in.name.empty()) i["name"] = in.name;
    if (in.kind == rt::InstanceKind::Drawing || in.kind == rt::InstanceKind::Clip) i["symbol"] = in.symbol;
    if (in.kind == rt::InstanceKind::Drawing) i["drawing"] = in.drawing;
    if (in.kind == rt::InstanceKind::Text || in.kind == rt::InstanceKind::Rect)
      i["box"] = {in.box.x, in.box.y, in.box.width, in.box.height};
    if (in.kind == rt::InstanceKind::Text) {
      i["text"] = in.text;
      const auto& f = in.format;
      i["format"] = {{"font", f.font}, {"size", f.size}, {"color", f.color},
                     {"align", f.align == rt::TextAlign::Left ? "left" : f.align == rt::TextAlign::Center ? "center" : "right"},
                     {"bold", f.bold}, {"wrap", f.wordWrap}, {"multiline", f.multiline}};
    }
    if (!in.mouseEnabled) i["mouse"] = false;
    insts.push_back(std::move(i));
  }
  j["instances"] = insts;
  json frames = json::array();
  for (auto& fr : c.frames) {
    json f;
    json place = json::array();
    for (auto& p : fr.placements) {
      json q = {{"i", p.instance}};
      if (p.x != 0) q["x"] = p.x;
      if (p.y != 0) q["y"] = p.y;
      if (p.scaleX != 1) q["scaleX"] = p.scaleX;
      if (p.scaleY != 1) q["scaleY"] = p.scaleY;
      if (p.rotation != 0) q["rotation"] = p.rotation;
      if (p.alpha != 1) q["alpha"] = p.alpha;
      if (!p.visible) q["visible"] = false;
      place.push_back(std::move(q));
    }
    f["place"] = place;
    if (!fr.actions.empty()) {
      json acts = json::array();
      for (auto& a : fr.actions) {
        json q = {{"do", actionName(a.kind)}};
        if (!a.arg.empty()) q["arg"] = a.arg;
        if (a.frame) q["frame"] = a.frame;
        acts.push_back(std::move(q));
      }
      f["actions"] = acts;
    }
    frames.push_back(std::move(f));
  }
  j["frames"] = frames;
  return j;
}

}  // namespace

bool writeLibrary(const fs::path& outDir, const Manifest& m, const std::vector<RasterDrawing>& drawings,
                  const std::vector<RasterFace>& faces, int threads, std::string* error) {
  std::vector<PageImage> pages;

  // Drawings.
  std::vector<const Image*> items;
  for (auto& d : drawings) items.push_back(&d.img);
  std::vector<PackSlot> slots;
  std::vector<PageSize> sizes = pack(items, kPageSize, slots);
  for (auto& s : sizes) s = evenPage(s);
  for (auto& s : sizes) pages.push_back({"atlas", s.w, s.h, std::vector<uint32_t>(size_t(s.w) * size_t(s.h), 0), {}, {}});
  for (size_t i = 0; i < drawings.size(); ++i)
    if (slots[i].page >= 0) blit(pages[size_t(slots[i].page)], drawings[i].img, slots[i].x, slots[i].y);

  // Glyphs: each face packed into its own block first, so a face stays on one page.
  std::vector<Image> faceBlocks(faces.size());
  std::vector<std::vector<PackSlot>> glyphSlots(faces.size());
  for (size_t f = 0; f < faces.size(); ++f) {
    std::vector<const Image*> gi;
    for (auto& g : faces[f].glyphs) gi.push_back(&g.img);
    std::vector<PageSize> blockSize = pack(gi, kPageSize, glyphSlots[f]);
    // A large face may take a page of its own, up to 4096 square (about size 150).
    if (blockSize.size() > 1) blockSize = pack(gi, 2 * kPageSize, glyphSlots[f]);
    // A face at a sane size fits one block; a huge one would spill, so refuse it plainly.
    if (blockSize.size() > 1) {
      *error = "font \"" + faces[f].key.family + "\" at size " + std::to_string(faces[f].key.size) + " is too big for one glyph page";
      return false;
    }
    Image& b = faceBlocks[f];
    if (!blockSize.empty()) {
      b.w = blockSize[0].w;
      b.h = blockSize[0].h;
      b.px.assign(size_t(b.w) * size_t(b.h), 0);
      PageImage tmp{"", b.w, b.h, std::move(b.px), {}, {}};
      for (size_t g = 0; g < faces[f].glyphs.size(); ++g)
        if (glyphSlots[f][g].page >= 0) blit(tmp, faces[f].glyphs[g].img, glyphSlots[f][g].x, glyphSlots[f][g].y);
      b.px = std::move(tmp.px);
    }
  }
  std::vector<const Image*> blockItems;
  for (auto& b : faceBlocks) blockItems.push_back(&b);
  std::vector<PackSlot> blockSlots;
  size_t glyphBase = pages.size();
  for (auto& packed : pack(blockItems, kPageSize, blockSlots)) {
    PageSize s = evenPage(packed);
    pages.push_back({"glyphs", s.w, s.h, std::vector<uint32_t>(size_t(s.w) * size_t(s.h), 0), {}, {}});
  }
  for (size_t f = 0; f < faceBlocks.size(); ++f)
    if (blockSlots[f].page >= 0) blit(pages[glyphBase + size_t(blockSlots[f].page)], faceBlocks[f], blockSlots[f].x, blockSlots[f].y);

  // Encode in parallel; the file name carries a hash of its contents, so the old library.json
  // keeps pointing at its own pages until the new one replaces it.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < pages.size();) encode(pages[i]);
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < std::min<int>(threads, int(pages.size())); ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  int atlasNo = 0, glyphNo = 0;
  for (auto& p : pages)
    p.file = p.prefix + std::to_string(p.prefix == "atlas" ? atlasNo++ : glyphNo++) + "-" + hashHex(p.png) + ".png";

  json lib;
  lib["format"] = 1;
  lib["density"] = kDensity;
  json jp = json::array();
  for (auto& p : pages) jp.push_back(p.file);
  lib["pages"] = jp;
  json jd = json::array();
  for (size_t i = 0; i < drawings.size(); ++i) {
    const RasterDrawing& d = drawings[i];
    int page = slots[i].page;
    json e = {{"id", m.drawings[i]}, {"page", page}};
    if (page >= 0) {
      e["region"] = {slots[i].x, slots[i].y, d.img.w, d.img.h};
      e["offset"] = {double(d.left) / kDensity, double(d.top) / kDensity};
      e["ink"] = {double(d.left + kMargin) / kDensity, double(d.top + kMargin) / kDensity,
                  double(d.img.w - 2 * kMargin) / kDensity, double(d.img.h - 2 * kMargin) / kDensity};
    } else {
      e["region"] = {0, 0, 0, 0};
      e["offset"] = {0, 0};
    }
    jd.push_back(std::move(e));
  }
  lib["drawings"] = jd;
  json jf = json::array();
  for (size_t f = 0; f < faces.size(); ++f) {
    const RasterFace& rf = faces[f];
    json e = {{"family", rf.key.family}, {"bold", rf.key.bold}, {"size", rf.key.size},
              {"ascent", rf.ascent / kDensity}, {"descent", rf.descent / kDensity}, {"lineHeight", rf.lineHeight / kDensity},
              {"page", blockSlots[f].page >= 0 ? int(glyphBase) + blockSlots[f].page : -1}};
    json glyphs = json::array();
    for (size_t g = 0; g < rf.glyphs.size(); ++g) {
      const RasterGlyph& rg = rf.glyphs[g];
      const PackSlot& s = glyphSlots[f][g];
      int x = s.page >= 0 ? blockSlots[f].x + s.x : 0, y = s.page >= 0 ? blockSlots[f].y + s.y : 0;
      glyphs.push_back({rg.codepoint, x, y, rg.img.w, rg.img.h, double(rg.left) / kDensity, double(rg.top) / kDensity,
                        rg.advance / kDensity});
    }
    e["glyphs"] = glyphs;
    jf.push_back(std::move(e));
  }
  lib["fonts"] = jf;
  json jc = json::object();
  for (auto& [name, c] : m.clips) jc[name] = clipJson(c);
  lib["clips"] = jc;

  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (ec) {
    *error = "cannot create " + outDir.string() + ": " + ec.message();
    return false;
  }
  std::set<std::string> keep = {"library.json"};
  for (auto& p : pages) {
    keep.insert(p.file);
    if (fs::exists(outDir / p.file, ec)) continue;  // same name, same contents
    if (!writeFile(outDir / p.file, std::string(p.png.begin(), p.png.end()), error)) return false;
  }
  if (!writeFile(outDir / "library.json", lib.dump(1) + "\n", error)) return false;
  // Pages of earlier builds.
  static const std::regex old(R"((atlas|glyphs)\d+-[0-9a-f]{8}\.png(\.tmp)?|library\.json\.tmp)");
  for (auto& e : fs::directory_iterator(outDir, ec)) {
    std::string n = e.path().filename().string();
    if (!keep.count(n) && std::regex_match(n, old)) fs::remove(e.path(), ec);
  }
  return true;
}

}  // namespace artc
