#pragma once
#include <filesystem>
#include <string>

#include "Manifest.h"

namespace artc {

// Renders one frame of a clip, with its nested clips on their frame 1, straight from the SVGs:
// drawings at their placements, alpha and visibility, invisible rectangles as thin magenta
// outlines, text fields as text, and a small grey cross on the clip's origin. `clipAtFrame` is "Clip",
// "Clip@frame" or "Clip@label". False with a reason.
bool renderPreview(const Manifest& m, const std::filesystem::path& artDir, const std::string& shownDir,
                   const std::string& clipAtFrame, const std::filesystem::path& outPng, double scale, std::string* error);

}  // namespace artc
