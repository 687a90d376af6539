#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/library/ClipDef.h"

namespace rt {

// A text box drawn from the glyph atlas. Text is UTF-8; "\n" breaks lines when multiline.
// The box is (0, 0, boxWidth, boxHeight) in local coordinates; lines are aligned inside it.
class TextField : public DisplayObject {
 public:
  TextField();
  const std::string& text() const { return text_; }
  void setText(std::string t);
  const TextFormatDef& format() const { return format_; }
  void setFormat(const TextFormatDef& f);
  double boxWidth() const { return boxW_; }
  double boxHeight() const { return boxH_; }
  void setBox(double w, double h);
  // The box with its top-left corner at (x, y) of local coordinates (as the art places it).
  void setBox(const Rect& box);
  double boxX() const { return boxX_; }
  double boxY() const { return boxY_; }
  // Number of laid-out lines.
  int numLines() const;
  // Size of the laid-out text.
  double textWidth() const;
  double textHeight() const;

  Rect localBounds() const override;
  bool hitTestLocal(double lx, double ly) const override;
  void render(RenderContext& ctx, const Matrix& m, const ColorTransform& ct) const override;

 private:
  std::string text_;
  TextFormatDef format_;
  double boxX_ = 0, boxY_ = 0, boxW_ = 100, boxH_ = 20;
  mutable bool layoutValid_ = false;
  // Code points, not glyph pointers: the face is looked up again when drawing.
  struct GlyphPos { uint32_t cp; double x, y; };
  struct Line { size_t first, last; double width; };
  mutable std::vector<GlyphPos> layout_;
  mutable std::vector<Line> lines_;
  mutable double textW_ = 0, textH_ = 0;
  void ensureLayout() const;
};

}  // namespace rt
