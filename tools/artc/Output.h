#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "Manifest.h"
#include "Raster.h"

namespace artc {

// Atlas pages are at most this many units square (a bigger drawing gets its own page): 512
// device pixels at 1x, 1024 at 2x. A page is decoded whole when any of its drawings is first
// drawn, so small pages keep what a screen decodes close to what it draws (at 2x, pages of 1024
// units held a bot session at 137 MB, these at 83 MB).
constexpr int kPageUnits = 512;
// A large font face may take a page of its own up to this many units a side (about size 150).
constexpr int kLargeFaceUnits = 2048;

// Packs drawings and glyphs at every density, then writes <outDir>/library.json and its pages. Every file is written
// under a temporary name first and renamed into place, library.json last, so a failure leaves the
// previous library whole. False with a reason on an I/O failure.
bool writeLibrary(const std::filesystem::path& outDir, const Manifest& m, const std::vector<DensityRaster>& rasters,
                  int threads, std::string* error);

}  // namespace artc
