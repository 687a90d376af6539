/*
 * Packs rasterised drawings and glyphs into PNG pages and describes them, together with the
 * manifest's clips, in library.json. writeLibrary packs one density after another into a shared
 * page list, encodes the pages on several threads, names them by their contents, builds the JSON
 * and then writes to disk. The JSON refers to pages by their index in that list, which runs on
 * across densities, so the order must not change once packing has begun. Drawings, faces and
 * glyphs are matched between densities by position.
 */
#include "Output.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include <cairo.h>

namespace artc {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// One page on its way to disk: blit fills px, which holds w * h pixels with no padding between
// rows, and encode fills png. file comes last because the name contains a hash of png. Pages are
// built with positional braces, so a field added or moved here must be followed there.
struct PageImage {
  std::string prefix;  // "atlas" or "glyphs"
  int density = 1;
  bool drawnOnce = false;
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // premultiplied
  std::vector<unsigned char> png;
  std::string file;
};

// Pages are whole logical units wide and high.
PageSize evenPage(PageSize s, int density) {
  // Adding density - 1 before the integer division rounds up: at density 2 a width of 301 becomes
  // 302, or 151 units, while 300 stays 300.
  return {(s.w + density - 1) / density * density, (s.h + density - 1) / density * density};
}

// Overwrites what is there without blending or clipping, so the image must fit the page at x, y.
void blit(PageImage& page, const Image& img, int x, int y) {
  for (int row = 0; row < img.h; ++row)
    std::copy_n(img.px.begin() + ptrdiff_t(row) * img.w, img.w, page.px.begin() + ptrdiff_t(y + row) * page.w + x);
}

// cairo's PNG writer (libpng and zlib) un-premultiplies into straight alpha, as PNG holds it;
// the loader premultiplies again. It is several times faster than stb's encoder on a full page.
void encode(PageImage& page) {
  // The surface borrows page.px instead of copying it, so the vector must not be resized before
  // the destroy below. ARGB32 takes 4 bytes a pixel, which gives the unpadded rows their stride.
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

// Folds the bytes into 64 bits by xor and multiply, with overflow wrapping, and returns the first
// 8 of 16 hex digits. Zero padding keeps small values at full length, as the cleanup pattern in
// writeLibrary expects.
std::string hashHex(const std::vector<unsigned char>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)h);
  return std::string(buf, 8);
}

// Writes beside the target and then renames, so a failed write leaves a file already at path as it
// was. On failure it fills error and tries to delete the temporary.
bool writeFile(const fs::path& path, const std::string& bytes, std::string* error) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // A full disk may show up only when buffered bytes are flushed, so the stream is tested after
    // this. The enclosing block closes the file before the rename.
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

// Values equal to their default (position 0, scale 1, alpha 1, visible, mouse enabled) are left
// out, so a reader has to assume the same ones. Lists start as json::array() so that an empty one
// is written as [] and not null. Instances keep their order because placements refer to them by
// index.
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

// The raster at kMeasureDensity supplies ink boxes and font metrics for the whole library, so it
// must be among rasters. Packing comes before the output folder is touched, so a mismatch found
// there leaves the folder unchanged.
bool writeLibrary(const fs::path& outDir, const Manifest& m, const std::vector<DensityRaster>& rasters, int threads,
                  std::string* error) {
  std::vector<PageImage> pages;
  const DensityRaster* measure = nullptr;
  for (auto& r : rasters)
    if (r.density == kMeasureDensity) measure = &r;
  if (!measure) {
    *error = "no raster at density " + std::to_string(kMeasureDensity) + " to measure the art by";
    return false;
  }
  // Takes the place of a drawing that belongs to the other pass below, so positions in items still
  // equal drawing indexes.
  static const Image none;

  // Where each drawing and glyph went at each density: a global page index and a position.
  struct Placed {
    std::vector<PackSlot> drawings;                   // page is global, -1 for none
    std::vector<std::vector<PackSlot>> glyphs;        // per face, per glyph (page is global)
  };
  std::vector<Placed> placed(rasters.size());

  for (size_t ri = 0; ri < rasters.size(); ++ri) {
    const DensityRaster& r = rasters[ri];
    const int pageSize = kPageUnits * r.density;
    Placed& at = placed[ri];
    at.drawings.assign(r.drawings.size(), {});
    // The JSON part walks faces by index across densities, so the counts must agree; glyph counts
    // are checked for the same reason.
    if (r.faces.size() != measure->faces.size()) {
      *error = "the fonts gave other faces at density " + std::to_string(r.density);
      return false;
    }

    // Drawings; those that only drawn-once clips place go on pages of their own.
    for (bool once : {false, true}) {
      std::vector<const Image*> items;
      for (size_t i = 0; i < r.drawings.size(); ++i)
        items.push_back(m.drawingDrawnOnce.at(i) == once ? &r.drawings[i].img : &none);
      std::vector<PackSlot> slots;
      std::vector<PageSize> sizes = pack(items, pageSize, slots);
      // pack counts pages from 0, so base turns its numbers into positions in the shared list:
      // with 3 pages already there, slot page 1 becomes page 4.
      const int base = int(pages.size());
      for (auto s : sizes) {
        // Rounding comes before the pixels are allocated because it changes the row length; slots
        // stay valid since the page can only grow.
        s = evenPage(s, r.density);
        pages.push_back({"atlas", r.density, once, s.w, s.h, std::vector<uint32_t>(size_t(s.w) * size_t(s.h), 0), {}, {}});
      }
      for (size_t i = 0; i < r.drawings.size(); ++i) {
        // Skipping a drawing without a slot also keeps the second pass from overwriting what the
        // first recorded.
        if (slots[i].page < 0) continue;
        at.drawings[i] = {base + slots[i].page, slots[i].x, slots[i].y};
        blit(pages[size_t(base + slots[i].page)], r.drawings[i].img, slots[i].x, slots[i].y);
      }
    }

    // Glyphs: each face packed into its own block first, so a face stays on one page.
    std::vector<Image> faceBlocks(r.faces.size());
    std::vector<std::vector<PackSlot>> glyphSlots(r.faces.size());
    for (size_t f = 0; f < r.faces.size(); ++f) {
      const RasterFace& face = r.faces[f];
      if (face.glyphs.size() != measure->faces[f].glyphs.size()) {
        *error = "font \"" + face.key.family + "\" at size " + std::to_string(face.key.size) +
                 " gave other glyphs at density " + std::to_string(r.density);
        return false;
      }
      std::vector<const Image*> gi;
      for (auto& g : face.glyphs) gi.push_back(&g.img);
      std::vector<PageSize> blockSize = pack(gi, pageSize, glyphSlots[f]);
      // A large face may take a page of its own.
      if (blockSize.size() > 1) blockSize = pack(gi, kLargeFaceUnits * r.density, glyphSlots[f]);
      // A face at a sane size fits one block; a huge one would spill, so refuse it plainly.
      if (blockSize.size() > 1) {
        *error = "font \"" + face.key.family + "\" at size " + std::to_string(face.key.size) + " is too big for one glyph page";
        return false;
      }
      Image& b = faceBlocks[f];
      if (!blockSize.empty()) {
        b.w = blockSize[0].w;
        b.h = blockSize[0].h;
        b.px.assign(size_t(b.w) * size_t(b.h), 0);
        // blit takes a PageImage, so the block's pixels are moved into a temporary one and back
        // again, without a copy.
        PageImage tmp{"", r.density, false, b.w, b.h, std::move(b.px), {}, {}};
        for (size_t g = 0; g < face.glyphs.size(); ++g)
          if (glyphSlots[f][g].page >= 0) blit(tmp, face.glyphs[g].img, glyphSlots[f][g].x, glyphSlots[f][g].y);
        b.px = std::move(tmp.px);
      }
    }
    std::vector<const Image*> blockItems;
    for (auto& b : faceBlocks) blockItems.push_back(&b);
    std::vector<PackSlot> blockSlots;
    const int glyphBase = int(pages.size());
    for (auto& packed : pack(blockItems, pageSize, blockSlots)) {
      PageSize s = evenPage(packed, r.density);
      pages.push_back({"glyphs", r.density, false, s.w, s.h, std::vector<uint32_t>(size_t(s.w) * size_t(s.h), 0), {}, {}});
    }
    at.glyphs.resize(r.faces.size());
    for (size_t f = 0; f < faceBlocks.size(); ++f) {
      // Glyph slots are relative to their face's block: a block at 100, 0 and a glyph at 12, 30
      // give 112, 30 on the page. Glyphs without pixels still get an entry, so indexes keep
      // matching face.glyphs.
      const PackSlot& bs = blockSlots[f];
      if (bs.page >= 0) blit(pages[size_t(glyphBase + bs.page)], faceBlocks[f], bs.x, bs.y);
      for (auto& gs : glyphSlots[f])
        at.glyphs[f].push_back(bs.page >= 0 && gs.page >= 0 ? PackSlot{glyphBase + bs.page, bs.x + gs.x, bs.y + gs.y}
                                                            : PackSlot{});
    }
  }

  // Encode in parallel; the file name carries a hash of its contents, so the old library.json
  // keeps pointing at its own pages until the new one replaces it.
  std::atomic<size_t> next{0};
  // fetch_add hands each index to one thread, so encoding needs no lock. The page list must not
  // change until the threads are joined.
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < pages.size();) encode(pages[i]);
  };
  std::vector<std::thread> pool;
  // The calling thread works too, so one helper fewer is started: 4 threads and 3 pages give 2
  // helpers. With threads at 1 or below, the caller encodes everything.
  for (int i = 1; i < std::min<int>(threads, int(pages.size())); ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  // Numbers start at 0, giving names such as atlas0-2x- followed by the hash. A change to this
  // format must be made in the cleanup pattern too, or old pages would stay behind.
  std::map<std::pair<std::string, int>, int> numbers;  // per kind and density
  for (auto& p : pages)
    p.file = p.prefix + std::to_string(numbers[{p.prefix, p.density}]++) + "-" + std::to_string(p.density) + "x-" +
             hashHex(p.png) + ".png";

  json lib;
  lib["format"] = 2;
  json dens = json::array();
  for (auto& r : rasters) dens.push_back(r.density);
  lib["densities"] = dens;
  json jp = json::array();
  for (auto& p : pages) {
    json e = {{"file", p.file}, {"density", p.density}, {"size", {p.w, p.h}}};
    if (p.drawnOnce) e["drawnOnce"] = true;
    jp.push_back(std::move(e));
  }
  lib["pages"] = jp;
  json jd = json::array();
  for (size_t i = 0; i < m.drawings.size(); ++i) {
    const RasterDrawing& md = measure->drawings[i];
    json e = {{"id", m.drawings[i]}};
    json at = json::array();
    if (!md.img.empty()) {
      const double k = kMeasureDensity;
      // The image has kMargin pixels on each side of the ink, taken off here before converting to
      // units. If kMargin were 1 and the density 4, left 7 and width 42 would give x 2 and width
      // 10.
      e["ink"] = {(md.left + kMargin) / k, (md.top + kMargin) / k, (md.img.w - 2 * kMargin) / k, (md.img.h - 2 * kMargin) / k};
      for (size_t ri = 0; ri < rasters.size(); ++ri) {
        const RasterDrawing& d = rasters[ri].drawings[i];
        const PackSlot& s = placed[ri].drawings[i];
        // The region is in page pixels and includes the margin, and so does the offset, but that
        // is in units: left -3 at density 2 gives -1.5.
        const double dd = rasters[ri].density;
        // A drawing whose ink is too faint to show at a low density has no pixels there.
        if (d.img.empty() || s.page < 0) at.push_back({{"density", rasters[ri].density}, {"page", -1}});
        else
          at.push_back({{"density", rasters[ri].density}, {"page", s.page}, {"region", {s.x, s.y, d.img.w, d.img.h}},
                        {"offset", {d.left / dd, d.top / dd}}});
      }
    }
    e["at"] = at;
    jd.push_back(std::move(e));
  }
  lib["drawings"] = jd;
  json jf = json::array();
  for (size_t f = 0; f < measure->faces.size(); ++f) {
    const RasterFace& rf = measure->faces[f];
    const double k = kMeasureDensity;
    json e = {{"family", rf.key.family}, {"bold", rf.key.bold}, {"size", rf.key.size},
              {"ascent", rf.ascent / k}, {"descent", rf.descent / k}, {"lineHeight", rf.lineHeight / k}};
    json glyphs = json::array();
    for (auto& g : rf.glyphs) glyphs.push_back({g.codepoint, g.advance / k});
    e["glyphs"] = glyphs;
    json at = json::array();
    for (size_t ri = 0; ri < rasters.size(); ++ri) {
      const RasterFace& face = rasters[ri].faces[f];
      const double dd = rasters[ri].density;
      // One page number serves the whole face because its glyphs were packed as a single block; it
      // stays -1 when none has pixels at this density.
      int page = -1;
      json boxes = json::array();
      for (size_t g = 0; g < face.glyphs.size(); ++g) {
        const RasterGlyph& rg = face.glyphs[g];
        const PackSlot& s = placed[ri].glyphs[f][g];
        if (s.page >= 0) page = s.page;
        // Six zeros keep a glyph without pixels in step with the "glyphs" list. Other boxes hold
        // four pixel values, then the offset in units.
        if (s.page < 0 || rg.img.empty()) boxes.push_back({0, 0, 0, 0, 0, 0});
        else boxes.push_back({s.x, s.y, rg.img.w, rg.img.h, rg.left / dd, rg.top / dd});
      }
      at.push_back({{"density", rasters[ri].density}, {"page", page}, {"boxes", boxes}});
    }
    e["at"] = at;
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
    // Added even when the page is already on disk and not rewritten, since the cleanup below would
    // otherwise delete it.
    keep.insert(p.file);
    if (fs::exists(outDir / p.file, ec)) continue;  // same name, same contents
    if (!writeFile(outDir / p.file, std::string(p.png.begin(), p.png.end()), error)) return false;
  }
  if (!writeFile(outDir / "library.json", lib.dump(1) + "\n", error)) return false;
  // Pages of earlier builds.
  static const std::regex old(R"((atlas|glyphs)\d+(-\dx)?-[0-9a-f]{8}\.png(\.tmp)?|library\.json\.tmp)");
  // By now the new library.json is in place and no longer needs the old pages. regex_match must
  // fit the whole name, so unrelated files stay, and a page that cannot be deleted does not fail
  // the build.
  for (auto& e : fs::directory_iterator(outDir, ec)) {
    std::string n = e.path().filename().string();
    if (!keep.count(n) && std::regex_match(n, old)) fs::remove(e.path(), ec);
  }
  return true;
}

}  // namespace artc
