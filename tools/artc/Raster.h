#pragma once
// Rasterising drawings (librsvg) and glyphs (cairo + fontconfig), and packing them into pages.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Manifest.h"

#include <cairo.h>

typedef struct _RsvgHandle RsvgHandle;

namespace artc {

// Every drawing and glyph is rasterised from its source once per density the library offers
// (device pixels per user unit), so a 1x page is as sharp as a 2x one, not a scaled-down copy.
constexpr int kDensities[] = {1, 2, 3};
// The density whose raster measures the art for every density: a drawing's ink, a face's metrics
// and its glyphs' advances. So layout and bounds are the same whichever pages are loaded.
constexpr int kMeasureDensity = 2;
// Transparent device pixels kept around a drawing's ink.
constexpr int kMargin = 2;
// A drawing bigger than this (units per side) is almost surely a mistake in units.
constexpr int kMaxDrawingUnits = 4096;

// Premultiplied ARGB pixels (cairo's ARGB32, 0xAARRGGBB in native order).
struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  bool empty() const { return w == 0 || h == 0; }
};

// A rasterised drawing: its pixels and where their top-left sits, in device pixels from the origin.
struct RasterDrawing {
  Image img;
  int left = 0, top = 0;
};

struct RasterGlyph {
  uint32_t codepoint = 0;
  Image img;
  int left = 0, top = 0;  // device pixels from the pen position on the baseline
  double advance = 0;     // device pixels
};

struct RasterFace {
  FaceKey key;
  double ascent = 0, descent = 0, lineHeight = 0;  // device pixels
  std::vector<RasterGlyph> glyphs;
};

// Crops an ARGB32 image surface to its ink plus `margin` transparent pixels; `left`/`top` move
// with the crop. Empty when the surface has no ink.
Image trimSurface(cairo_surface_t* s, int margin, int* left, int* top);

// SVG documents opened once and kept for the life of the cache (one per thread).
class SvgCache {
 public:
  SvgCache(std::filesystem::path svgDir, std::string shownSvgDir);
  ~SvgCache();
  SvgCache(const SvgCache&) = delete;
  SvgCache& operator=(const SvgCache&) = delete;
  // Null with a reason when the file is missing or not SVG.
  RsvgHandle* open(const std::string& file, std::string* error);
  // Checks that the drawing exists; the reason names the file and element.
  bool check(const std::string& drawingId, std::string* error);
  std::string shown(const std::string& file) const { return (std::filesystem::path(shownDir_) / file).string(); }

 private:
  std::filesystem::path dir_;
  std::string shownDir_;
  struct Entry { RsvgHandle* h = nullptr; std::string error; };
  std::vector<std::pair<std::string, Entry>> open_;
};

// The rectangle librsvg must be given so that user units map to the document's user space
// (a viewBox maps onto itself; without one the document's own size is used).
void documentViewport(RsvgHandle* h, double* x, double* y, double* w, double* h2);

// Rasterises every drawing of the manifest at `density`, in parallel. Faults are reported at their
// first use.
std::vector<RasterDrawing> rasterDrawings(const Manifest& m, const std::filesystem::path& artDir, const std::string& shownDir,
                                          Diagnostics& diag, int threads, int density);

// Checks that every drawing exists (for --preview, which renders straight from the SVGs).
void checkDrawings(const Manifest& m, const std::filesystem::path& artDir, const std::string& shownDir, Diagnostics& diag);

// Opens a font face by exact family; null with a reason when fontconfig does not know the family.
cairo_font_face_t* openFontFace(const std::string& family, bool bold, std::string* error);
// Checks every face the text placements use.
void checkFonts(const Manifest& m, Diagnostics& diag);
// Code points rasterised for each face.
const std::vector<uint32_t>& glyphCodepoints();
std::vector<RasterFace> rasterGlyphs(const Manifest& m, Diagnostics& diag, int density);

// Everything rasterised at one density.
struct DensityRaster {
  int density = 1;
  std::vector<RasterDrawing> drawings;  // by drawing index
  std::vector<RasterFace> faces;        // in the manifest's face order
};

// A packed rectangle: page index and position (device pixels).
struct PackSlot {
  int page = -1, x = 0, y = 0;
};
struct PageSize {
  int w = 0, h = 0;
};
// Shelf-packs images into pages of at most pageSize square; a bigger image gets a page of its own.
std::vector<PageSize> pack(const std::vector<const Image*>& items, int pageSize, std::vector<PackSlot>& slots);

}  // namespace artc
