#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "Manifest.h"
#include "Raster.h"

namespace artc {

// Atlas pages are at most this many device pixels square (a bigger drawing gets its own page).
constexpr int kPageSize = 2048;

// Packs drawings and glyphs, then writes <outDir>/library.json and its pages. Every file is written
// under a temporary name first and renamed into place, library.json last, so a failure leaves the
// previous library whole. False with a reason on an I/O failure.
bool writeLibrary(const std::filesystem::path& outDir, const Manifest& m, const std::vector<RasterDrawing>& drawings,
                  const std::vector<RasterFace>& faces, int threads, std::string* error);

}  // namespace artc
