/*
 * Draws one frame of a clip to a PNG with cairo and librsvg. renderPreview paints the frame twice
 * through the same Painter: onto a recording surface to learn its extent, then onto an image of
 * that size, which is cropped to its pixels and saved. Painter walks the placements recursively,
 * passing the transform and the multiplied alpha down to nested clips. A failure comes back up as
 * false, with the reason in its error field.
 */
#include "Preview.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "Raster.h"

namespace artc {
namespace fs = std::filesystem;

namespace {

// Lives through both passes, so font faces loaded while measuring are reused for the picture.
struct Painter {
  const Manifest& m;
  SvgCache svgs;
  std::map<std::pair<std::string, bool>, cairo_font_face_t*> fonts;
  std::string error;
  bool measuring = false;  // groups on an unbounded recording surface lose their ink extents

  Painter(const Manifest& man, const fs::path& artDir, const std::string& shownDir)
      : m(man), svgs(artDir / "svg", (fs::path(shownDir) / "svg").string()) {}
  ~Painter() {
    for (auto& [k, f] : fonts) cairo_font_face_destroy(f);
  }

  // The map owns the faces until the Painter is destroyed, so callers must not release them. A
  // failed load returns null and is not remembered.
  cairo_font_face_t* font(const std::string& family, bool bold) {
    auto key = std::make_pair(family, bold);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    cairo_font_face_t* f = openFontFace(family, bold, &error);
    if (f) fonts[key] = f;
    return f;
  }

  // Thin lines stay one device pixel wide whatever the scale.
  static void hairline(cairo_t* cr) {
    // Converts one device pixel to user units: at scale 4 the line width is 0.25. When the axes
    // are scaled differently, the larger width is used.
    double w = 1, h = 1;
    cairo_device_to_user_distance(cr, &w, &h);
    cairo_set_line_width(cr, std::max(std::fabs(w), std::fabs(h)));
  }

  bool drawing(cairo_t* cr, const std::string& id, double alpha) {
    std::string err;
    if (!svgs.check(id, &err)) {
      error = err;
      return false;
    }
    auto [file, element] = splitDrawingId(id);
    RsvgHandle* h = svgs.open(file, &err);
    RsvgRectangle vp;
    // Rendering against the viewport of the whole document leaves an element where it sits there,
    // rather than moving it to the origin.
    documentViewport(h, &vp.x, &vp.y, &vp.width, &vp.height);
    std::string sub = "#" + element;
    GError* gerr = nullptr;
    // The group lets alpha apply to the finished drawing, so overlapping shapes do not show
    // through each other. The pop below runs even after a failed render, because each push needs
    // its pop.
    if (!measuring) cairo_push_group(cr);
    bool ok = rsvg_handle_render_layer(h, cr, element.empty() ? nullptr : sub.c_str(), &vp, &gerr);
    if (!measuring) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, alpha);
    }
    if (!ok) {
      error = id + ": cannot render: " + (gerr ? gerr->message : "");
      if (gerr) g_error_free(gerr);
    }
    return ok;
  }

  bool text(cairo_t* cr, const rt::InstanceDef& in, double alpha) {
    const auto& f = in.format;
    cairo_font_face_t* face = font(f.font, f.bold);
    if (!face) return false;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, f.size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Lines: hard breaks when multiline, then greedy word wrap inside the box.
    std::vector<std::string> paragraphs, lines;
    if (f.multiline) {
      std::stringstream ss(in.text);
      for (std::string l; std::getline(ss, l);) paragraphs.push_back(l);
    } else {
      paragraphs.push_back(in.text);
    }
    auto width = [&](const std::string& s) {
      cairo_text_extents_t te;
      cairo_text_extents(cr, s.c_str(), &te);
      return te.x_advance;
    };
    for (auto& p : paragraphs) {
      if (!f.wordWrap) {
        lines.push_back(p);
        continue;
      }
      std::istringstream words(p);
      std::string line;
      for (std::string w; words >> w;) {
        std::string tryLine = line.empty() ? w : line + " " + w;
        // A word wider than the box is kept whole on its own line; testing line first avoids an
        // empty line before it.
        if (!line.empty() && width(tryLine) > in.box.width) {
          lines.push_back(line);
          line = w;
        } else {
          line = tryLine;
        }
      }
      // Adds the last line, or an empty one for a blank paragraph, which so keeps its height.
      lines.push_back(line);
    }
    // The colour's top byte is its own alpha, multiplied by that of the placements: 0x80 under 0.5
    // gives about 0.25.
    double a = double(f.color >> 24) / 255.0 * alpha;
    cairo_set_source_rgba(cr, ((f.color >> 16) & 0xFF) / 255.0, ((f.color >> 8) & 0xFF) / 255.0, (f.color & 0xFF) / 255.0, a);
    // cairo places text by its baseline, so the first one lies an ascent below the top of the box.
    double y = in.box.y + fe.ascent;
    for (auto& l : lines) {
      double w = width(l), x = in.box.x;
      if (f.align == rt::TextAlign::Center) x += (in.box.width - w) / 2;
      else if (f.align == rt::TextAlign::Right) x += in.box.width - w;
      cairo_move_to(cr, x, y);
      cairo_show_text(cr, l.c_str());
      y += fe.height;
    }
    return true;
  }

  // Paints placements in order, later ones over earlier ones. frame counts from 1 and must be
  // checked by the caller, as it indexes frames directly. Nested clips are shown at their frame 1.
  bool clip(cairo_t* cr, const rt::ClipDef& c, int frame, double alpha, int depth) {
    if (depth > 64) {
      error = "clips nested more than 64 deep";
      return false;
    }
    for (auto& p : c.frames[size_t(frame - 1)].placements) {
      if (!p.visible) continue;
      const rt::InstanceDef& in = c.instances[size_t(p.instance)];
      cairo_save(cr);
      // Points go through these in reverse: scale, rotate, move. With scale 2, rotation 90, x 10
      // and y 0, the point 1, 0 becomes 2, 0, then 0, 2, then 10, 2.
      cairo_translate(cr, p.x, p.y);
      cairo_rotate(cr, p.rotation * M_PI / 180.0);
      cairo_scale(cr, p.scaleX, p.scaleY);
      double a = alpha * p.alpha;
      bool ok = true;
      switch (in.kind) {
        case rt::InstanceKind::Drawing: ok = drawing(cr, in.symbol, a); break;
        case rt::InstanceKind::Clip: {
          auto it = m.clips.find(in.symbol);
          if (it == m.clips.end()) {
            error = "unknown clip \"" + in.symbol + "\"";
            ok = false;
          } else {
            ok = clip(cr, it->second, 1, a, depth + 1);
          }
          break;
        }
        case rt::InstanceKind::Rect:
          cairo_rectangle(cr, in.box.x, in.box.y, in.box.width, in.box.height);
          cairo_set_source_rgba(cr, 1, 0, 1, 0.9 * a);
          hairline(cr);
          cairo_stroke(cr);
          break;
        case rt::InstanceKind::Text: ok = text(cr, in, a); break;
      }
      // Comes before the early return, so save and restore stay paired on failure too.
      cairo_restore(cr);
      if (!ok) return false;
    }
    return true;
  }
};

}  // namespace

// clipAtFrame is a clip name, optionally followed by @ and a frame number or label. The split is
// at the last @, and nothing after it means frame 1.
bool renderPreview(const Manifest& m, const fs::path& artDir, const std::string& shownDir, const std::string& clipAtFrame,
                   const fs::path& outPng, double scale, std::string* error) {
  std::string name = clipAtFrame, frameText;
  if (auto at = clipAtFrame.rfind('@'); at != std::string::npos) {
    name = clipAtFrame.substr(0, at);
    frameText = clipAtFrame.substr(at + 1);
  }
  auto it = m.clips.find(name);
  if (it == m.clips.end()) {
    *error = "no clip \"" + name + "\" to preview";
    return false;
  }
  const rt::ClipDef& c = it->second;
  int frame = 1;
  if (!frameText.empty()) {
    // Fewer than 9 digits keeps std::stoi in range; a longer run of digits is looked up as a
    // label.
    bool digits = frameText.find_first_not_of("0123456789") == std::string::npos && frameText.size() < 9;
    frame = digits ? std::stoi(frameText) : c.frameOfLabel(frameText);
    if (frame < 1 || frame > c.totalFrames()) {
      *error = "clip \"" + name + "\" has no frame \"" + frameText + "\" (frames 1 to " + std::to_string(c.totalFrames()) + ")";
      return false;
    }
  }
  // The negated form refuses NaN as well, since comparisons with it are false.
  if (!(scale > 0 && scale <= 16)) {
    *error = "--preview-scale must be above 0 and at most 16";
    return false;
  }

  // Measure first, so the picture is exactly as big as what the frame shows.
  Painter painter(m, artDir, shownDir);
  // Shared by both passes so that the measured and painted content agree. The cross goes over the
  // art, and its arms are 8 pixels long at any scale: 2 units at scale 4.
  auto paint = [&](cairo_t* cr) {
    cairo_scale(cr, scale, scale);
    bool ok = painter.clip(cr, c, frame, 1.0, 0);
    // The origin.
    cairo_set_source_rgba(cr, 0.4, 0.4, 0.4, 0.8);
    Painter::hairline(cr);
    double arm = 8 / scale;
    cairo_move_to(cr, -arm, 0);
    cairo_line_to(cr, arm, 0);
    cairo_move_to(cr, 0, -arm);
    cairo_line_to(cr, 0, arm);
    cairo_stroke(cr);
    return ok;
  };
  cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(rec);
  painter.measuring = true;
  bool ok = paint(cr);
  cairo_destroy(cr);
  double x, y, w, h;
  cairo_recording_surface_ink_extents(rec, &x, &y, &w, &h);
  cairo_surface_destroy(rec);
  if (!ok) {
    *error = m.origins.at(name).at(frame) + ": " + painter.error;
    return false;
  }
  int margin = 4;
  // The extra pixel covers a fractional start. With x -12.3 and w 100.4 the width is 101 + 8 + 1 =
  // 110; the shift below is 4 + 13 = 17, so the content runs from 4.7 to 105.1.
  int iw = int(std::ceil(w)) + 2 * margin + 1, ih = int(std::ceil(h)) + 2 * margin + 1;
  if (iw > 16384 || ih > 16384) {
    *error = "preview would be " + std::to_string(iw) + " x " + std::to_string(ih) + " pixels; use a smaller --preview-scale";
    return false;
  }
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
  cr = cairo_create(img);
  cairo_translate(cr, margin - std::floor(x), margin - std::floor(y));
  painter.measuring = false;
  paint(cr);
  cairo_destroy(cr);
  // The measure is generous where librsvg draws through groups: crop to the pixels.
  int left = 0, top = 0;
  Image tight = trimSurface(img, margin, &left, &top);
  // If nothing is left after trimming, the uncropped image is saved.
  if (!tight.empty()) {
    cairo_surface_destroy(img);
    img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tight.w, tight.h);
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    // cairo chooses the stride, which may exceed the row's own bytes, so rows are copied one at a
    // time. Direct pixel access belongs between the flush and mark_dirty calls.
    int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < tight.h; ++y)
      std::copy_n(tight.px.begin() + ptrdiff_t(y) * tight.w, tight.w, reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride));
    cairo_surface_mark_dirty(img);
  }
  cairo_status_t st = cairo_surface_write_to_png(img, outPng.c_str());
  cairo_surface_destroy(img);
  if (st != CAIRO_STATUS_SUCCESS) {
    *error = "cannot write " + outPng.string() + ": " + cairo_status_to_string(st);
    return false;
  }
  return true;
}

}  // namespace artc
