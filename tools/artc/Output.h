#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "Manifest.h"
#include "Raster.h"

namespace artc {

// Atlas pages are at most this many units square (a bigger drawing gets its own page): 1024
// device pixels at 1x, 2048 at 2x, so each density has about as many pages to decode apart.
constexpr int kPageUnits = 1024;

// Packs drawings and glyphs at every density, then writes <outDir>/library.json and its pages. Every file is written
// under a temporary name first and renamed into place, library.json last, so a failure leaves the
// previous library whole. False with a reason on an I/O failure.
bool writeLibrary(const std::filesystem::path& outDir, const Manifest& m, const std::vector<DensityRaster>& rasters,
                  int threads, std::string* error);

}  // namespace artc
