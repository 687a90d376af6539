// artc: compiles art/ (SVG drawings and the clip manifest) into the runtime's art library.
//   artc --in art --out DIR            compile (library.json and its atlas pages)
//   artc --in art --check              validate only, write nothing
//   artc --in art --preview CLIP[@FRAME] --preview-out FILE.png [--preview-scale S]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Manifest.h"
#include "Output.h"
#include "Preview.h"
#include "Raster.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr,
               "artc: %s\n"
               "usage: artc --in ART_DIR (--out DIR | --check | --preview CLIP[@FRAME] --preview-out FILE.png"
               " [--preview-scale S]) [--threads N]\n",
               why);
  return 2;
}

void warnings(const artc::Diagnostics& d) {
  for (auto& w : d.warnings) std::fprintf(stderr, "%s\n", w.c_str());
}

int report(const artc::Diagnostics& d) {
  warnings(d);
  for (auto& e : d.errors) std::fprintf(stderr, "%s\n", e.c_str());
  return 1;
}

struct Options {
  std::string in, out, preview, previewOut;
  double scale = 2;
  bool check = false;
  int threads = int(std::max(1u, std::thread::hardware_concurrency()));
};

// Reads the command line into `o`; returns the exit status of a refusal, or -1 to go on.
int parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& dst) {
      if (i + 1 >= argc) return false;
      dst = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--in") { if (!value(o.in)) return usage("--in needs a folder"); }
    else if (a == "--out") { if (!value(o.out)) return usage("--out needs a folder"); }
    else if (a == "--check") o.check = true;
    else if (a == "--preview") { if (!value(o.preview)) return usage("--preview needs a clip"); }
    else if (a == "--preview-out") { if (!value(o.previewOut)) return usage("--preview-out needs a file"); }
    else if (a == "--preview-scale") {
      if (!value(v)) return usage("--preview-scale needs a number");
      char* end = nullptr;
      o.scale = std::strtod(v.c_str(), &end);
      if (!end || *end) return usage("--preview-scale needs a number");
    } else if (a == "--threads") {
      if (!value(v) || (o.threads = std::atoi(v.c_str())) < 1) return usage("--threads needs a whole number from 1");
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  if (o.in.empty()) return usage("--in is required");
  int modes = int(!o.out.empty()) + int(o.check) + int(!o.preview.empty());
  if (modes != 1) return usage("give exactly one of --out, --check, --preview");
  if (!o.preview.empty() && o.previewOut.empty()) return usage("--preview needs --preview-out FILE.png");
  return -1;
}

int writePreview(const Options& o, const artc::Manifest& m, artc::Diagnostics& diag) {
  artc::checkFonts(m, diag);
  artc::checkDrawings(m, o.in, o.in, diag);
  if (!diag.ok()) return report(diag);
  std::string err;
  if (!artc::renderPreview(m, o.in, o.in, o.preview, o.previewOut, o.scale, &err)) {
    std::fprintf(stderr, "artc: %s\n", err.c_str());
    return 1;
  }
  return 0;
}

// The drawings and glyphs at every density. The measuring density first: its faults and
// warnings are the art's. The others add only faults of their own (a warning about a drawing
// would repeat).
std::vector<artc::DensityRaster> rasterAll(const Options& o, const artc::Manifest& m, artc::Diagnostics& diag) {
  std::vector<artc::DensityRaster> rasters;
  rasters.push_back({artc::kMeasureDensity, artc::rasterDrawings(m, o.in, o.in, diag, o.threads, artc::kMeasureDensity),
                     artc::rasterGlyphs(m, diag, artc::kMeasureDensity)});
  if (!diag.ok()) return rasters;
  for (int density : artc::kDensities) {
    if (density == artc::kMeasureDensity) continue;
    artc::Diagnostics more;
    rasters.push_back({density, artc::rasterDrawings(m, o.in, o.in, more, o.threads, density),
                       artc::rasterGlyphs(m, more, density)});
    for (auto& e : more.errors) diag.errors.push_back(e);
  }
  return rasters;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int refused = parseOptions(argc, argv, o); refused >= 0) return refused;

  auto start = std::chrono::steady_clock::now();
  artc::Diagnostics diag;
  artc::Manifest m = artc::readManifest(o.in, o.in, diag);
  if (!o.preview.empty()) return writePreview(o, m, diag);
  if (!diag.ok()) {
    // Still look at drawings and fonts, so one run lists every fault.
    artc::checkFonts(m, diag);
    artc::checkDrawings(m, o.in, o.in, diag);
    return report(diag);
  }
  std::vector<artc::DensityRaster> rasters = rasterAll(o, m, diag);
  if (!diag.ok()) return report(diag);
  warnings(diag);
  size_t faces = rasters[0].faces.size();
  if (o.check) {
    std::printf("artc: %s is valid: %zu clips, %zu drawings, %zu font faces (%.2f s)\n", o.in.c_str(), m.clips.size(),
                m.drawings.size(), faces, secondsSince(start));
    return 0;
  }
  std::string err;
  if (!artc::writeLibrary(o.out, m, rasters, o.threads, &err)) {
    std::fprintf(stderr, "artc: %s\n", err.c_str());
    return 1;
  }
  std::printf("artc: %zu clips, %zu drawings, %zu font faces -> %s (%.2f s)\n", m.clips.size(), m.drawings.size(),
              faces, o.out.c_str(), secondsSince(start));
  return 0;
}
