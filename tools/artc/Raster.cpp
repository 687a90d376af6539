/*
 * Turns the manifest's drawings and font glyphs into premultiplied images cropped to their ink,
 * and finds places for such images on pages. Drawings are shared out among threads, each with its
 * own SvgCache, and pass through a check, a loop that renders and grows the area, and trimSurface.
 * Glyphs are drawn face by face on the calling thread and cropped by the same trimSurface. Drawing
 * results are stored by manifest index and their faults are handed to Diagnostics after the
 * threads have joined, so thread timing changes neither. Packing works on finished images and
 * needs no cairo or SVG state.
 */
#include "Raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

namespace artc {
namespace fs = std::filesystem;

// The first pass finds the box of pixels with non-zero alpha, the second copies that box plus the
// margin. The caller passes the surface's own position in left and top and gets back the image's:
// ink from x 10 to 19 with margin 2 gives cx = 8, a width of 14, and *left grows by 8. Without
// ink, left and top stay as they were.
Image trimSurface(cairo_surface_t* s, int margin, int* left, int* top) {
  // Cairo may hold drawing back; the flush brings it into memory before the pixels are read
  // directly.
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // The box starts inside out, so the first ink pixel sets all four sides, and x1 still at -1
  // means there was no ink.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    auto row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < w; ++x)
      if (row[x] >> 24) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  }
  Image img;
  if (x1 < 0) return img;
  // These go negative when ink lies nearer to the surface's edge than the margin. The copy skips
  // such rows and columns, which stay transparent, instead of reading outside the surface.
  int cx = x0 - margin, cy = y0 - margin;
  img.w = x1 - x0 + 1 + 2 * margin;
  img.h = y1 - y0 + 1 + 2 * margin;
  img.px.assign(size_t(img.w) * size_t(img.h), 0);
  for (int y = 0; y < img.h; ++y) {
    int sy = cy + y;
    if (sy < 0 || sy >= h) continue;
    auto row = reinterpret_cast<const uint32_t*>(data + size_t(sy) * size_t(stride));
    for (int x = 0; x < img.w; ++x) {
      int sx = cx + x;
      if (sx >= 0 && sx < w) img.px[size_t(y) * size_t(img.w) + size_t(x)] = row[sx];
    }
  }
  *left += cx;
  *top += cy;
  return img;
}

namespace {

// Takes over the error: the message is copied before the GError is freed, so the caller must not
// use e afterwards. Null is accepted.
std::string gerrorText(GError* e) {
  std::string s = e && e->message ? e->message : "unknown error";
  if (e) g_error_free(e);
  return s;
}

// Rasterises one drawing at `density`; the image's top-left is (left, top) device pixels from the
// document's user-space origin.
//
// librsvg 2.54's ink rectangle is only a hint: for content under group opacity it comes back shifted
// by the viewBox origin. So the drawing is rendered into the hinted area (and the area the shift
// would give), the real ink is found in the pixels, and the area grows while ink touches its edge.
bool rasterOne(RsvgHandle* h, const std::string& element, int density, RasterDrawing& out, std::string* error) {
  // The unit limit in device pixels: 4096 units at density 2 allow 8192 pixels on a side.
  const int maxPx = kMaxDrawingUnits * density;
  RsvgRectangle vp;
  documentViewport(h, &vp.x, &vp.y, &vp.width, &vp.height);
  // librsvg wants "#id" for an element and null for the whole document. idp points into id, so id
  // has to live as long as the calls below.
  std::string id = element.empty() ? "" : "#" + element;
  const char* idp = element.empty() ? nullptr : id.c_str();
  RsvgRectangle ink, logical;
  GError* err = nullptr;
  if (!rsvg_handle_get_geometry_for_layer(h, idp, &vp, &ink, &logical, &err)) {
    *error = "cannot measure: " + gerrorText(err);
    return false;
  }
  if (ink.width <= 0 || ink.height <= 0) return true;  // nothing visible: an empty drawing
  // Device pixel area to render: the hint, the hint moved by the viewBox origin, and a little room.
  double ux0 = std::min(ink.x, ink.x + vp.x), uy0 = std::min(ink.y, ink.y + vp.y);
  // The box covers both candidate positions: with ink.x 10, width 30 and a viewBox starting at x =
  // -50, it runs from -40 to 40.
  double ux1 = std::max(ink.x, ink.x + vp.x) + ink.width, uy1 = std::max(ink.y, ink.y + vp.y) + ink.height;
  // Rounding goes outwards, and the 4 spare pixels keep soft edges off the area's border, where
  // they would count as ink touching it and cost another render.
  int l = int(std::floor(ux0 * density)) - 4, t = int(std::floor(uy0 * density)) - 4;
  int r = int(std::ceil(ux1 * density)) + 4, b = int(std::ceil(uy1 * density)) + 4;
  // At most nine renders. Each growth at least doubles the area along the direction in which ink
  // touched an edge.
  for (int attempt = 0;; ++attempt) {
    // Tested before the surface is made, so an oversized area is refused rather than allocated.
    // The extra 16 leaves space for the spare pixels around a drawing of just the permitted size.
    if (r - l > maxPx + 16 || b - t > maxPx + 16) {
      *error = "drawing is more than " + std::to_string(kMaxDrawingUnits) + " units on a side";
      return false;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r - l, b - t);
    cairo_t* cr = cairo_create(s);
    // Translating before scaling keeps the shift in device pixels: user coordinate u lands on
    // column u * density - l.
    cairo_translate(cr, -l, -t);
    cairo_scale(cr, density, density);
    bool ok = rsvg_handle_render_layer(h, cr, idp, &vp, &err);
    cairo_destroy(cr);
    if (!ok) {
      cairo_surface_destroy(s);
      *error = "cannot render: " + gerrorText(err);
      return false;
    }
    int left = l, top = t;
    Image img = trimSurface(s, kMargin, &left, &top);
    cairo_surface_destroy(s);
    // The measured box had a size but no pixel was painted. That is still a success, and
    // rasterDrawings turns the empty image into a warning.
    if (img.empty()) return true;
    // Ink on an edge may go on beyond it: grow that side and render again.
    bool atL = left + kMargin == l, atT = top + kMargin == t;
    // Without the margin, left + img.w - kMargin is the column just past the last ink, the same
    // exclusive form as r, so equality means the ink reaches the edge.
    bool atR = left + img.w - kMargin == r, atB = top + img.h - kMargin == b;
    if (!(atL || atT || atR || atB) || attempt == 8) {
      // Attempt 8 takes the image even if ink still touches an edge. The size is tested again on
      // the ink alone, since the rendered area was allowed to be a little larger than the limit.
      if (img.w - 2 * kMargin > maxPx || img.h - 2 * kMargin > maxPx) {
        *error = "drawing is " + std::to_string((img.w - 2 * kMargin) / density) + " x " +
                 std::to_string((img.h - 2 * kMargin) / density) + " units, more than " +
                 std::to_string(kMaxDrawingUnits) + " on a side";
        return false;
      }
      out.img = std::move(img);
      out.left = left;
      out.top = top;
      return true;
    }
    // Growing by the longer side, and by at least 64, catches up with a hint that is far off in
    // few rounds: a 100 x 40 area touched on the left becomes 200 x 40.
    int grow = std::max({r - l, b - t, 64});
    if (atL) l -= grow;
    if (atT) t -= grow;
    if (atR) r += grow;
    if (atB) b += grow;
  }
}

}  // namespace

// Files are read from dir_; shownDir_ serves only to word messages.
SvgCache::SvgCache(fs::path svgDir, std::string shownSvgDir) : dir_(std::move(svgDir)), shownDir_(std::move(shownSvgDir)) {}

// Handles given out by open are borrowed and end here. Entries for files that failed have none to
// release.
SvgCache::~SvgCache() {
  for (auto& [f, e] : open_)
    if (e.h) g_object_unref(e.h);
}

// Searches the entries by name and loads on a miss. Failures are stored too, so a bad file is
// tried once and gives the same reason to each drawing that uses it. Callers must not unref the
// result. Since open_ changes without a lock, a cache must stay with one thread.
RsvgHandle* SvgCache::open(const std::string& file, std::string* error) {
  for (auto& [f, e] : open_)
    if (f == file) {
      if (!e.h) *error = e.error;
      return e.h;
    }
  Entry e;
  fs::path p = dir_ / file;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) {
    e.error = "no SVG file " + shown(file);
  } else {
    GError* err = nullptr;
    e.h = rsvg_handle_new_from_file(p.c_str(), &err);
    if (!e.h) e.error = shown(file) + ": not readable as SVG: " + gerrorText(err);
    else rsvg_handle_set_dpi(e.h, 96);
  }
  // The stored copy shares the handle with the local Entry. Entry has no destructor, so the handle
  // is released once, by the cache.
  open_.push_back({file, e});
  if (!e.h) *error = e.error;
  return e.h;
}

// An id without an element means the whole file, so opening it is enough. After a true result the
// file is in the cache, and open returns the same non-null handle.
bool SvgCache::check(const std::string& drawingId, std::string* error) {
  auto [file, element] = splitDrawingId(drawingId);
  RsvgHandle* h = open(file, error);
  if (!h) return false;
  if (!element.empty() && !rsvg_handle_has_sub(h, ("#" + element).c_str())) {
    *error = "no element \"" + element + "\" in " + shown(file);
    return false;
  }
  return true;
}

// A viewBox with a positive size wins and keeps its origin, so "-50 -50 100 100" gives x = -50 and
// w = 100. Otherwise the origin is 0.
void documentViewport(RsvgHandle* h, double* x, double* y, double* w, double* hh) {
  gboolean hasW = false, hasH = false, hasVB = false;
  RsvgLength lw, lh;
  RsvgRectangle vb;
  rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasVB, &vb);
  if (hasVB && vb.width > 0 && vb.height > 0) {
    *x = vb.x, *y = vb.y, *w = vb.width, *hh = vb.height;
    return;
  }
  // Physical units become pixels at the handle's dpi, which SvgCache sets to 96, so a width of 1in
  // gives 96. Where no positive pixel size can be worked out, 1000 x 1000 stands in.
  double pw = 0, ph = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &pw, &ph) || pw <= 0 || ph <= 0) pw = ph = 1000;
  *x = 0, *y = 0, *w = pw, *hh = ph;
}

// Each worker takes the next position from a shared counter and writes only out[i] and errors[i]
// of the drawing it took, so the vectors need no lock. A drawing that fails leaves an empty image
// at its index and the others carry on.
std::vector<RasterDrawing> rasterDrawings(const Manifest& m, const fs::path& artDir, const std::string& shownDir,
                                          Diagnostics& diag, int threads, int density) {
  size_t n = m.drawings.size();
  std::vector<RasterDrawing> out(n);
  std::vector<std::string> errors(n);
  // Same-file drawings next to each other, so each thread opens few documents.
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Indexes are sorted, not drawings, so results keep the manifest's numbering.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return splitDrawingId(m.drawings[a]).first < splitDrawingId(m.drawings[b]).first;
  });
  std::atomic<size_t> next{0};
  auto work = [&] {
    SvgCache cache(artDir / "svg", (fs::path(shownDir) / "svg").string());
    // fetch_add hands each position to one worker; a worker stops at its first value of n or more.
    for (size_t k; (k = next.fetch_add(1)) < n;) {
      size_t i = order[k];
      std::string err;
      if (!cache.check(m.drawings[i], &err)) {
        errors[i] = err;
        continue;
      }
      auto [file, element] = splitDrawingId(m.drawings[i]);
      // check has just loaded this file into the same cache, so the handle is not null.
      if (!rasterOne(cache.open(file, &err), element, density, out[i], &err)) errors[i] = m.drawings[i] + ": " + err;
    }
  };
  // The calling thread works too, so t - 1 threads are started. With no drawings t is 1 and the
  // single worker finishes at once.
  int t = std::max(1, std::min(threads, int(n)));
  std::vector<std::thread> pool;
  for (int i = 1; i < t; ++i) pool.emplace_back(work);
  work();
  for (auto& th : pool) th.join();
  for (size_t i = 0; i < n; ++i)
    if (!errors[i].empty()) diag.add(m.drawingUses[i].origin.at(m.drawingUses[i].frame) + ": " + errors[i]);
    else if (out[i].img.empty())
      diag.warn(m.drawingUses[i].origin.at(m.drawingUses[i].frame) + ": drawing \"" + m.drawings[i] +
                "\" has no ink (nothing inside <defs> or <symbol>, or hidden, is drawn)");
  return out;
}

// Tests existence only: a drawing that passes may still have no ink or be too big, which takes a
// render to find out.
void checkDrawings(const Manifest& m, const fs::path& artDir, const std::string& shownDir, Diagnostics& diag) {
  SvgCache cache(artDir / "svg", (fs::path(shownDir) / "svg").string());
  for (size_t i = 0; i < m.drawings.size(); ++i) {
    std::string err;
    if (!cache.check(m.drawings[i], &err)) diag.add(m.drawingUses[i].origin.at(m.drawingUses[i].frame) + ": " + err);
  }
}

// Fontconfig offers a nearest font even for a family it lacks, so the match's own family names are
// compared with the request, ignoring case. The caller owns the returned face and must destroy it.
cairo_font_face_t* openFontFace(const std::string& family, bool bold, std::string* error) {
  // One lock for the whole process, so lookups from several threads run one at a time.
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  // Both substitutions come before the match, because they apply the configured rules and fill in
  // the defaults that FcFontMatch relies on.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  bool known = false;
  if (match) {
    FcChar8* fam = nullptr;
    // A font can carry several family names, and a match with one of them is enough. The index
    // runs on until fontconfig has no more.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
      if (strcasecmp(reinterpret_cast<const char*>(fam), family.c_str()) == 0) known = true;
  }
  if (!known) {
    if (match) FcPatternDestroy(match);
    *error = "unknown font \"" + family + "\" (installed: \"DejaVu Sans\", \"Comic Neue\")";
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  return face;
}

// Opens and drops each face, so a missing family is reported without drawing a glyph.
void checkFonts(const Manifest& m, Diagnostics& diag) {
  for (auto& [key, use] : m.faces) {
    std::string err;
    cairo_font_face_t* f = openFontFace(key.family, key.bold, &err);
    if (!f) diag.add(use.origin.at(use.frame) + ": " + err);
    else cairo_font_face_destroy(f);
  }
}

// Built on the first call and shared afterwards. The list is ascending, 95 + 96 + 10 = 201 code
// points, and rasterGlyphs keeps that order.
const std::vector<uint32_t>& glyphCodepoints() {
  static const std::vector<uint32_t> cps = [] {
    std::vector<uint32_t> v;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) v.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) v.push_back(c);  // Latin-1: é, ×, ©, £ ...
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u}) v.push_back(c);
    return v;
  }();
  return cps;
}

namespace {
// Spreads the bits over one to four bytes: 0xE9 takes the second form, 0xC0 | 3 and 0x80 | 0x29,
// which is C3 A9. The argument must be a valid code point.
std::string utf8(uint32_t c) {
  std::string s;
  if (c < 0x80) s += char(c);
  else if (c < 0x800) { s += char(0xC0 | (c >> 6)); s += char(0x80 | (c & 0x3F)); }
  else if (c < 0x10000) { s += char(0xE0 | (c >> 12)); s += char(0x80 | ((c >> 6) & 0x3F)); s += char(0x80 | (c & 0x3F)); }
  else { s += char(0xF0 | (c >> 18)); s += char(0x80 | ((c >> 12) & 0x3F)); s += char(0x80 | ((c >> 6) & 0x3F)); s += char(0x80 | (c & 0x3F)); }
  return s;
}
}  // namespace

// Each glyph is measured, drawn in white on a surface just large enough, then cropped. A font that
// cannot be opened is reported and gets no entry, so the result lines up with m.faces only when no
// fault was added.
std::vector<RasterFace> rasterGlyphs(const Manifest& m, Diagnostics& diag, int density) {
  std::vector<RasterFace> faces;
  for (auto& [key, use] : m.faces) {
    std::string err;
    cairo_font_face_t* face = openFontFace(key.family, key.bold, &err);
    if (!face) {
      diag.add(use.origin.at(use.frame) + ": " + err);
      continue;
    }
    double px = key.size * density;
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, px, px);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    // Hinting would snap outlines and advances to the pixel grid, and the densities would then
    // differ in shape and spacing.
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* sf = cairo_scaled_font_create(face, &fm, &ctm, opts);
    cairo_font_options_destroy(opts);
    RasterFace rf;
    rf.key = key;
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(sf, &fe);
    rf.ascent = fe.ascent;
    rf.descent = fe.descent;
    rf.lineHeight = fe.height;
    for (uint32_t cp : glyphCodepoints()) {
      std::string s = utf8(cp);
      cairo_glyph_t* glyphs = nullptr;
      int num = 0;
      if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, s.c_str(), int(s.size()), &glyphs, &num, nullptr, nullptr, nullptr) !=
              CAIRO_STATUS_SUCCESS || num != 1 || glyphs[0].index == 0) {
        cairo_glyph_free(glyphs);
        continue;  // the font has no such glyph
      }
      cairo_glyph_t g = glyphs[0];
      cairo_glyph_free(glyphs);
      cairo_text_extents_t ext;
      cairo_scaled_font_glyph_extents(sf, &g, 1, &ext);
      RasterGlyph rg;
      rg.codepoint = cp;
      rg.advance = ext.x_advance;
      // A space has an advance but no box. It is kept with an empty image so that its advance is
      // not lost.
      if (ext.width > 0 && ext.height > 0) {
        // Places the pen so that the box starts at least 2 and less than 3 pixels inside the
        // surface: a bearing of -1.5 gives penX = 4, and the ink starts at 2.5.
        int penX = 2 - int(std::floor(ext.x_bearing)), penY = 2 - int(std::floor(ext.y_bearing));
        // The 5 extra pixels cover that space before the box and leave at least 2 after it.
        int w = int(std::ceil(ext.width)) + 5, h = int(std::ceil(ext.height)) + 5;
        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(surf);
        cairo_set_scaled_font(cr, sf);
        cairo_set_source_rgb(cr, 1, 1, 1);
        g.x = penX;
        g.y = penY;
        cairo_show_glyphs(cr, &g, 1);
        cairo_destroy(cr);
        // The surface's corner lies at minus the pen position; trimSurface then adds the offset of
        // its crop.
        rg.left = -penX;
        rg.top = -penY;
        rg.img = trimSurface(surf, 1, &rg.left, &rg.top);
        cairo_surface_destroy(surf);
      }
      rf.glyphs.push_back(std::move(rg));
    }
    cairo_scaled_font_destroy(sf);
    cairo_font_face_destroy(face);
    faces.push_back(std::move(rf));
  }
  return faces;
}

// Slots are filled at each item's own index, and an empty image keeps page -1. With pageSize 100,
// images of 60 x 40, 30 x 30 and 50 x 20 land at (0, 0), (61, 0) and (0, 41): the third no longer
// fits beside the others and opens a shelf. The page then measures 91 x 61, only what is used.
std::vector<PageSize> pack(const std::vector<const Image*>& items, int pageSize, std::vector<PackSlot>& slots) {
  constexpr int gap = 1;
  slots.assign(items.size(), {});
  std::vector<size_t> order;
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i]->empty()) order.push_back(i);
  // Equal heights go by width and then by input order, so the same input always gives the same
  // layout.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return items[a]->h != items[b]->h ? items[a]->h > items[b]->h : items[a]->w > items[b]->w;
  });
  // Tallest first; each goes on the shelf (of any page) it fits best, else on a new shelf, else
  // on a new page.
  struct Shelf { int page, y, h, x; };
  std::vector<Shelf> shelves;
  std::vector<PageSize> pages;
  std::vector<int> usedH;  // per page: bottom of its last shelf
  for (size_t i : order) {
    const Image& im = *items[i];
    if (im.w > pageSize || im.h > pageSize) {
      // An oversized image fills a page of exactly its own size and opens no shelf there.
      slots[i] = {int(pages.size()), 0, 0};
      pages.push_back({im.w, im.h});
      usedH.push_back(pageSize + 1);  // nothing else goes there
      continue;
    }
    Shelf* best = nullptr;
    // The lowest shelf with room wins, as it wastes the least height; between equals the earlier
    // one stays.
    for (auto& sh : shelves)
      if (sh.h >= im.h && sh.x + im.w <= pageSize && (!best || sh.h < best->h)) best = &sh;
    if (!best) {
      int page = -1;
      for (size_t p = 0; p < pages.size() && page < 0; ++p)
        if (usedH[p] + im.h <= pageSize) page = int(p);
      if (page < 0) {
        page = int(pages.size());
        pages.push_back({0, 0});
        // Cancels the gap added below, so a page's first shelf starts at y = 0.
        usedH.push_back(-gap);
      }
      int y = usedH[size_t(page)] + gap;
      usedH[size_t(page)] = y + im.h;
      shelves.push_back({page, y, im.h, 0});
      // Taken after push_back, which may move the shelves and leave older pointers dangling.
      best = &shelves.back();
    }
    slots[i] = {best->page, best->x, best->y};
    // The next image starts past the gap; the page width takes the gap off again, so none is left
    // at the right edge.
    best->x += im.w + gap;
    PageSize& ps = pages[size_t(best->page)];
    ps.w = std::max(ps.w, best->x - gap);
    ps.h = std::max(ps.h, best->y + im.h);
  }
  return pages;
}

}  // namespace artc
