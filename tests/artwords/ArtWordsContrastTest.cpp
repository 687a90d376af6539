// Words drawn into the art (button words, badges, the title, the controls hint), not text fields:
// each word's colour against the worst pixel behind its ink, by the rule the screens' texts keep
// (4.5:1; 3:1 from 24 px, or 19 px bold), measured on the drawings rasterised from their sources.
// gcc 12 at -O1 misreads std::regex's own state as maybe uninitialised (inside <regex>, which
// gtest brings in first).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Contrast.h"
#include "support/TestPaths.h"

// librsvg sets text through fontconfig, whose caches live as long as the process: the sanitizer
// build would read them as leaks of this program (the art compiler stays unsanitized for that).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace fs = std::filesystem;

using contrast::ratio;

uint32_t hexColour(const std::string& s) { return 0xFF000000u | uint32_t(std::stoul(s.substr(1), nullptr, 16)); }

std::string attr(const std::string& element, const std::string& name) {
  std::smatch m;
  const std::regex re("\\s" + name + "=\"([^\"]*)\"");
  return std::regex_search(element, m, re) ? m[1].str() : "";
}

// What a drawing is seen over where it is clear: the plate the controls hint is laid on.
uint32_t backdropOf(const std::string& id) { return id.rfind("ctl-", 0) == 0 ? hexColour("#0b2740") : 0; }

struct Raster {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // straight ARGB over the backdrop, opaque where the backdrop is
};

constexpr double kDensity = 2;

// The element `id` of an SVG document, at kDensity over `box` (user units), laid over `backdrop`.
bool render(const std::string& svg, const std::string& id, const RsvgRectangle& box, uint32_t backdrop, Raster* out,
            std::string* why) {
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (!h) {
    *why = err ? err->message : "not SVG";
    return false;
  }
  out->w = int(std::ceil(box.width * kDensity));
  out->h = int(std::ceil(box.height * kDensity));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out->w, out->h);
  cairo_t* cr = cairo_create(s);
  if (backdrop) {
    cairo_set_source_rgb(cr, ((backdrop >> 16) & 255) / 255.0, ((backdrop >> 8) & 255) / 255.0, (backdrop & 255) / 255.0);
    cairo_paint(cr);
  }
  cairo_scale(cr, kDensity, kDensity);
  cairo_translate(cr, -box.x, -box.y);
  // The document's viewBox maps onto itself, as the art compiler renders it.
  RsvgRectangle vp;
  gboolean hasW, hasH, hasVb;
  RsvgLength lw, lh;
  rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasVb, &vp);
  const std::string ref = "#" + id;
  const bool ok = rsvg_handle_render_layer(h, cr, ref.c_str(), &vp, &err);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const int stride = cairo_image_surface_get_stride(s);
  const uint8_t* data = cairo_image_surface_get_data(s);
  out->px.resize(size_t(out->w) * size_t(out->h));
  for (int y = 0; y < out->h; ++y)
    for (int x = 0; x < out->w; ++x) {
      uint32_t p;
      std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      out->px[size_t(y) * size_t(out->w) + size_t(x)] = p;  // premultiplied; opaque ones are as seen
    }
  cairo_surface_destroy(s);
  g_object_unref(h);
  if (!ok) *why = err ? err->message : "cannot render";
  return ok;
}

bool geometry(const std::string& svg, const std::string& id, RsvgRectangle* ink) {
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
  if (!h) return false;
  RsvgRectangle vp, logical;
  gboolean hasW, hasH, hasVb;
  RsvgLength lw, lh;
  rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasVb, &vp);
  const std::string ref = "#" + id;
  const bool ok = rsvg_handle_get_geometry_for_layer(h, ref.c_str(), &vp, ink, &logical, nullptr);
  g_object_unref(h);
  return ok;
}

struct Word {
  std::string file, drawing, text;
  double worst = 0, needed = 0, size = 0;
  bool outlined = false;
};

// Every word in every drawing of the art's sources.
std::vector<Word> measureAll(std::string* fault) {
  std::vector<Word> out;
  const fs::path dir = testpaths::sourceDir() / "art" / "svg";
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".svg") continue;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string doc = ss.str();
    const std::regex group("<g id=\"([^\"]+)\">");
    const std::regex text("<text[^>]*>([^<]*)</text>");
    for (auto g = std::sregex_iterator(doc.begin(), doc.end(), group); g != std::sregex_iterator(); ++g) {
      const std::string id = (*g)[1].str();
      const size_t start = size_t(g->position());
      // A drawing is one line of its file.
      const size_t end = doc.find('\n', start);
      const std::string line = doc.substr(start, end - start);
      RsvgRectangle ink{};
      bool measured = false;
      for (auto t = std::sregex_iterator(line.begin(), line.end(), text); t != std::sregex_iterator(); ++t) {
        const std::string element = (*t)[0].str();
        const std::string fill = attr(element, "fill"), stroke = attr(element, "stroke");
        // The title's drop shadows (the same letter in the outline's colour) are part of its look.
        if (!stroke.empty() && fill == stroke) continue;
        if (!measured && !(measured = geometry(doc, id, &ink))) {
          *fault = id + ": cannot measure";
          return out;
        }
        std::string without = doc;
        without.erase(start + size_t(t->position()), element.size());
        const RsvgRectangle box{ink.x - 4, ink.y - 4, ink.width + 8, ink.height + 8};
        Raster with, under;
        std::string why;
        if (!render(doc, id, box, backdropOf(id), &with, &why) || !render(without, id, box, backdropOf(id), &under, &why)) {
          *fault = id + ": " + why;
          return out;
        }
        Word w;
        w.file = entry.path().filename().string();
        w.drawing = id;
        w.text = (*t)[1].str();
        w.size = std::stod(attr(element, "font-size"));
        const bool bold = attr(element, "font-weight") == "bold";
        w.needed = w.size >= 24 || (bold && w.size >= 19) ? 3.0 : 4.5;
        const uint32_t glyph = hexColour(fill);
        const double strokeWidth = stroke.empty() || stroke == "none" ? 0 : std::stod(attr(element, "stroke-width"));
        w.outlined = strokeWidth >= 2 && attr(element, "paint-order") == "stroke";
        if (w.outlined) {
          // Read against its own outline.
          w.worst = ratio(glyph, hexColour(stroke));
        } else {
          int x0 = with.w, y0 = with.h, x1 = -1, y1 = -1;
          for (int y = 0; y < with.h; ++y)
            for (int x = 0; x < with.w; ++x)
              if (with.px[size_t(y * with.w + x)] != under.px[size_t(y * with.w + x)]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
              }
          if (x1 < 0) {
            *fault = id + ": \"" + w.text + "\" draws nothing";
            return out;
          }
          w.worst = 1e9;
          for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
              const uint32_t p = under.px[size_t(y * with.w + x)];
              // Behind the word there must be something to read it against.
              w.worst = (p >> 24) != 255 ? 0 : std::min(w.worst, ratio(glyph, p));
              if (w.worst == 0) break;
            }
        }
        out.push_back(w);
      }
    }
  }
  return out;
}

TEST(ArtWordsContrast, EveryWordDrawnInTheArtCanBeRead) {
  std::string fault;
  const std::vector<Word> words = measureAll(&fault);
  ASSERT_TRUE(fault.empty()) << fault;
  ASSERT_GE(words.size(), 20u) << "the art's words were not found";
  for (const Word& w : words) {
    std::printf("  %-12s %-18s %-20s %5.1f px %s %6.2f (needs %.1f)\n", w.file.c_str(), w.drawing.c_str(),
                ("\"" + w.text + "\"").c_str(), w.size, w.outlined ? "outlined" : "        ", w.worst, w.needed);
    EXPECT_GE(w.worst, w.needed) << w.file << " " << w.drawing << " \"" << w.text << "\"";
  }
}

}  // namespace
