#pragma once
// Reading the timeline manifest (art/clips/*.json) into the runtime's clip definitions.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/library/ClipDef.h"

namespace artc {

// Every fault found, each a complete "artc: file: clip "X": frame N: fault" line.
struct Diagnostics {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;  // printed, but the art still compiles
  void add(std::string msg) { errors.push_back("artc: " + std::move(msg)); }
  void warn(std::string msg) { warnings.push_back("artc: warning: " + std::move(msg)); }
  bool ok() const { return errors.empty(); }
};

// Where a clip (or one of its frames) comes from, for messages.
struct Origin {
  std::string file;  // manifest file as shown to the artist
  std::string clip;
  std::string at(int frame = 0) const {
    std::string s = file + ": clip \"" + clip + "\"";
    if (frame > 0) s += ": frame " + std::to_string(frame);
    return s;
  }
};

// A font face the text placements need glyphs for.
struct FaceKey {
  std::string family;
  bool bold = false;
  double size = 12;
  auto operator<=>(const FaceKey&) const = default;
};

// The first place a drawing is used, for messages about it.
struct DrawingUse {
  Origin origin;
  int frame = 0;
};

struct Manifest {
  std::map<std::string, rt::ClipDef> clips;  // ordered: stable output
  std::map<std::string, Origin> origins;
  std::vector<std::string> drawings;         // "file.svg#id", index = drawing index
  std::vector<DrawingUse> drawingUses;
  std::map<FaceKey, DrawingUse> faces;  // each with its first use
  // Clips the code draws into images once and keeps ("drawnOnce"), and per drawing whether only
  // such clips place it: those drawings go on pages of their own, which the game can let go.
  std::set<std::string> drawnOnce;
  std::vector<bool> drawingDrawnOnce;
};

// Splits "file.svg#id" into the file and the element id (empty: the whole document).
std::pair<std::string, std::string> splitDrawingId(const std::string& id);

// Reads every clips/*.json under `artDir` (shown as `shownDir` in messages), resolves layers, keys,
// tweens and identity into per-frame placements, checks clip references and containment cycles.
// Drawings are collected but not looked at (see the rasteriser).
Manifest readManifest(const std::filesystem::path& artDir, const std::string& shownDir, Diagnostics& diag);

// Parses "#rrggbb" / "#aarrggbb" into straight ARGB.
bool parseColor(const std::string& s, uint32_t* argb);

}  // namespace artc
