/*
 * Lays out text of one format in a box and draws it glyph by glyph from a font atlas. The setters
 * only store values and clear layoutValid_; the measuring methods and render call ensureLayout,
 * which rebuilds lines and glyph positions when needed. Any new setting that affects the layout
 * must clear the flag too. Positions are kept in the field's own units with the box origin
 * included, while glyph offsets and scale are added on drawing.
 */
#include "platform/display/TextField.h"

#include <algorithm>

#include "platform/display/Stage.h"
#include "platform/library/Library.h"

namespace rt {

namespace {

// Next code point of UTF-8 text at i (advanced past it); a malformed sequence gives U+FFFD for
// its first byte.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
  auto b = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t c = b(i);
  // The lead byte's top bits give the length, and 0 marks a byte that cannot start a sequence. For
  // C3 A9, C3 >> 5 is 6, so two bytes; C3 & 1F leaves 3, and 3 << 6 | 29 gives E9.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 1) { ++i; return c; }
  if (len == 0 || i + size_t(len) > s.size()) { ++i; return 0xFFFD; }
  uint32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    uint8_t cc = b(i + size_t(k));
    // Steps over one byte only, so a good character right after a broken sequence is still read.
    if ((cc >> 6) != 2) { ++i; return 0xFFFD; }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += size_t(len);
  return cp;
}

}  // namespace

TextField::TextField() = default;

void TextField::setText(std::string t) {
  // Setting the same text again each tick costs no new layout.
  if (t == text_) return;
  text_ = std::move(t);
  layoutValid_ = false;
}

void TextField::setFormat(const TextFormatDef& f) {
  format_ = f;
  layoutValid_ = false;
}

void TextField::setBox(double w, double h) {
  boxW_ = w;
  boxH_ = h;
  layoutValid_ = false;
}

void TextField::setBox(const Rect& box) {
  boxX_ = box.x;
  boxY_ = box.y;
  setBox(box.width, box.height);
}

double TextField::textWidth() const {
  ensureLayout();
  return textW_;
}

double TextField::textHeight() const {
  ensureLayout();
  return textH_;
}

int TextField::numLines() const {
  ensureLayout();
  return int(lines_.size());
}

// Lines break at "\n" when multiline (otherwise it is a space) and, with word wrap, before a word
// that would pass the box's right edge. A word wider than the box stays whole on its own line.
void TextField::ensureLayout() const {
  if (layoutValid_) return;
  // Set before the early return below, so a missing font leaves an empty layout that is not tried
  // again until a setter clears the flag.
  layoutValid_ = true;
  layout_.clear();
  lines_.clear();
  // Room for a counter's extra digits up front, so texts that change every tick stop allocating.
  if (layout_.capacity() < 32) layout_.reserve(std::max<size_t>(32, text_.size()));
  if (lines_.capacity() < 4) lines_.reserve(4);
  textW_ = textH_ = 0;
  const FontFaceDef* face = Library::instance().font(format_.font, format_.size, format_.bold);
  if (!face || face->size <= 0 || text_.empty()) return;
  // A format size of 24 on a face of size 12 gives 2, so an advance of 7 becomes 14.
  const double s = format_.size / face->size;
  const double lineH = (face->lineHeight > 0 ? face->lineHeight : face->ascent + face->descent) * s;

  size_t lineStart = 0, wordStart = 0;
  // pen moves past every glyph, ink stops after the last one that is not a space. Line widths use
  // ink, so trailing spaces do not shift centred or right-aligned text.
  double pen = 0, ink = 0, wordStartPen = 0, inkBeforeWord = 0;
  bool inWord = false;
  auto endLine = [&](size_t end, double width) {
    lines_.push_back({lineStart, end, width});
    lineStart = end;
  };
  for (size_t i = 0; i < text_.size();) {
    uint32_t cp = nextCodePoint(text_, i);
    if (cp == '\r') continue;
    if (cp == '\n') {
      if (format_.multiline) {
        endLine(layout_.size(), ink);
        pen = ink = 0;
        inWord = false;
        continue;
      }
      cp = ' ';
    }
    auto g = face->glyphs.find(cp);
    if (g == face->glyphs.end()) continue;  // not in the atlas: nothing to show
    double adv = g->second.advance * s;
    if (cp == ' ') {
      inWord = false;
      layout_.push_back({cp, pen, 0});
      pen += adv;
      continue;
    }
    if (!inWord) {
      inWord = true;
      wordStart = layout_.size();
      wordStartPen = pen;
      inkBeforeWord = ink;
    }
    // In a box 100 wide, a word begun at 60 has reached 90 and its next glyph needs 15. The line
    // ends before the word, the word's glyphs move left by 60 and pen becomes 30. wordStart then
    // equals lineStart, so the same word cannot break a second time.
    if (format_.wordWrap && pen + adv > boxW_ && wordStart > lineStart) {
      endLine(wordStart, inkBeforeWord);
      for (size_t k = wordStart; k < layout_.size(); ++k) layout_[k].x -= wordStartPen;
      pen -= wordStartPen;
      wordStartPen = 0;
      inkBeforeWord = 0;
    }
    layout_.push_back({cp, pen, 0});
    pen += adv;
    ink = pen;
  }
  // Closes the last line even when it is empty, so multiline text ending in "\n" counts one more
  // line.
  endLine(layout_.size(), ink);

  for (size_t li = 0; li < lines_.size(); ++li) {
    const Line& l = lines_[li];
    // A line wider than the box gives a negative shift: 120 centred in 100 starts at -10 and
    // sticks out equally on both sides.
    double dx = format_.align == TextAlign::Center  ? (boxW_ - l.width) / 2
                : format_.align == TextAlign::Right ? boxW_ - l.width
                                                    : 0;
    double baseline = boxY_ + face->ascent * s + double(li) * lineH;
    for (size_t k = l.first; k < l.last; ++k) {
      layout_[k].x += boxX_ + dx;
      layout_[k].y = baseline;
    }
    textW_ = std::max(textW_, l.width);
  }
  textH_ = double(lines_.size()) * lineH;
}

Rect TextField::localBounds() const { return {boxX_, boxY_, boxW_, boxH_}; }

bool TextField::hitTestLocal(double lx, double ly) const { return localBounds().contains(lx, ly); }

void TextField::render(RenderContext& ctx, const Matrix& m, const ColorTransform& ct) const {
  ensureLayout();
  // Glyphs are laid out only with a face whose size is above 0, which the division below depends
  // on.
  if (layout_.empty()) return;
  const FontFaceDef* face = Library::instance().font(format_.font, format_.size, format_.bold);
  if (!face || !face->page) return;
  const double s = format_.size / face->size;
  uint32_t c = format_.color;
  // Glyphs are white in the atlas: the colour multiplies them.
  ColorTransform tint = ct * ColorTransform{float((c >> 16) & 255) / 255.f, float((c >> 8) & 255) / 255.f,
                                            float(c & 255) / 255.f, float(c >> 24) / 255.f};
  for (auto& gp : layout_) {
    auto it = face->glyphs.find(gp.cp);
    if (it == face->glyphs.end()) continue;
    const GlyphDef& g = it->second;
    if (g.region.w <= 0 || g.region.h <= 0) continue;
    // The offset is scaled by hand because the scaling, multiplied in last, applies to the glyph's
    // own pixels only.
    Matrix place = m * Matrix::translation(gp.x + g.offsetX * s, gp.y + g.offsetY * s);
    if (s != 1) place = place * Matrix::scaling(s, s);
    // A glyph with a bitmap of its own is read from 0, 0; otherwise its region is read from the
    // shared page.
    if (const BitmapData* one = face->page->glyph(g.region))
      ctx.target.drawRegion(*one, {0, 0, g.region.w, g.region.h}, place, tint, true, ctx.clip);
    else
      ctx.target.drawRegion(face->page->bitmap(), g.region, place, tint, true, ctx.clip);
  }
}

}  // namespace rt
