#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bitmap/BitmapData.h"
#include "platform/library/AtlasPage.h"

namespace rt {

// A drawing rasterised by artc: a region of an atlas page (at the density the library was loaded
// at) and where it sits relative to the drawing's own origin.
struct DrawingDef {
  std::string id;                        // "file.svg#element"
  std::shared_ptr<AtlasPage> page;       // the atlas page holding it; null: nothing to draw
  PixelRect region;                      // device pixels in the page
  double offsetX = 0, offsetY = 0;       // logical position of the region's top-left from the origin
  double width = 0, height = 0;          // logical size of the region
  // The drawing's bounds from its origin: its ink, without the transparent margin the region keeps
  // around it for filtering; the same at every density. Empty: the whole region.
  Rect ink;
  Rect bounds() const { return ink.isEmpty() ? Rect{offsetX, offsetY, width, height} : ink; }
};

enum class TextAlign : uint8_t { Left, Center, Right };

struct TextFormatDef {
  std::string font;  // a font family known to the glyph atlas
  double size = 12;
  uint32_t color = 0xFF000000;  // straight ARGB
  TextAlign align = TextAlign::Left;
  bool bold = false;
  bool wordWrap = false;
  bool multiline = false;
};

// Everything one timeline instance is made from. Its kind decides which fields matter.
enum class InstanceKind : uint8_t { Drawing, Clip, Text, Rect };

struct InstanceDef {
  int id = 0;              // unique within its clip; the same id on two frames is the same object
  InstanceKind kind = InstanceKind::Drawing;
  std::string name;        // instance name, may be empty
  std::string symbol;      // library clip name (Clip) or drawing id (Drawing)
  int drawing = -1;        // index into Library drawings (Drawing)
  // Text: the box (local x, y, width, height), format and initial text.
  Rect box;
  TextFormatDef format;
  std::string text;
  bool mouseEnabled = true;
};

// Where an instance stands on one frame (tweens already resolved by artc).
struct Placement {
  int instance = 0;  // index into ClipDef::instances
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
  bool visible = true;
  bool operator==(const Placement&) const = default;
};

// The art's own frame actions; they run before actions added by code. Detach takes the clip out of
// its parent (a sparkle or a health bar that ends by removing itself).
struct FrameAction {
  enum class Kind : uint8_t { Stop, Play, Sound, Music, GotoAndPlay, GotoAndStop, Detach };
  Kind kind = Kind::Stop;
  std::string arg;  // sound or music name, or goto label
  int frame = 0;    // goto target frame when arg is empty
};

struct FrameDef {
  std::vector<Placement> placements;  // bottom to top
  std::vector<FrameAction> actions;
};

struct ClipDef {
  std::string name;
  std::string className;  // empty: a plain MovieClip
  std::vector<InstanceDef> instances;
  std::vector<FrameDef> frames;  // frames[0] is frame 1
  std::vector<std::pair<std::string, int>> labels;  // in frame order
  int totalFrames() const { return int(frames.size()); }
  int frameOfLabel(const std::string& label) const {
    for (auto& [l, f] : labels) if (l == label) return f;
    return 0;
  }
  // The label of the given frame itself, or empty.
  const std::string* labelOn(int frame) const {
    for (auto& [l, f] : labels) if (f == frame) return &l;
    return nullptr;
  }
};

// One rasterised glyph of a font at one size, white and premultiplied in the glyph page.
struct GlyphDef {
  PixelRect region;
  double offsetX = 0, offsetY = 0;  // logical offset of the region from the pen position on the baseline
  double advance = 0;               // logical advance, the same at every density
};

struct FontFaceDef {
  std::string family;
  bool bold = false;
  double size = 12;  // logical size it was rasterised for
  double ascent = 0, descent = 0, lineHeight = 0;
  std::shared_ptr<AtlasPage> page;
  std::unordered_map<uint32_t, GlyphDef> glyphs;  // by code point
};

}  // namespace rt
