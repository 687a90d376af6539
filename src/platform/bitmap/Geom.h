#pragma once
#include <algorithm>
#include <cmath>

#include "platform/math/Maths.h"

namespace rt {

struct Point {
  double x = 0, y = 0;
};

// An axis-aligned rectangle in logical units; width or height <= 0 is empty.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  Rect intersection(const Rect& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  Rect united(const Rect& o) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Rotation in degrees, clockwise on screen (y grows downward).
  static Matrix rotationDeg(double deg) {
    double cs, sn;
    maths::sincos(deg * M_PI / 180.0, sn, cs);
    return {cs, sn, -sn, cs, 0, 0};
  }
  // Scale, then rotate, then translate: the placement of a display object in its parent.
  static Matrix compose(double x, double y, double sx, double sy, double rotDeg) {
    if (rotDeg == 0) return {sx, 0, 0, sy, x, y};
    // Placements feed bounds and hit tests, so their rotation is the same on every host.
    double cs, sn;
    maths::sincos(rotDeg * M_PI / 180.0, sn, cs);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }
  // this applied after m: (this * m)(p) = this(m(p)).
  Matrix operator*(const Matrix& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d,
            a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Point apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  double determinant() const { return a * d - b * c; }
  Matrix inverted() const {
    double det = determinant();
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  bool isTranslationOnly() const { return a == 1 && b == 0 && c == 0 && d == 1; }
  // Bounding box of r transformed by this matrix.
  Rect transformRect(const Rect& r) const {
    Point p[4] = {apply(r.x, r.y), apply(r.right(), r.y), apply(r.x, r.bottom()), apply(r.right(), r.bottom())};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (auto& q : p) { l = std::min(l, q.x); t = std::min(t, q.y); rr = std::max(rr, q.x); bb = std::max(bb, q.y); }
    return {l, t, rr - l, bb - t};
  }
};

// Per-channel multipliers applied while compositing (alpha for opacity, rgb for tinting glyphs).
struct ColorTransform {
  float r = 1, g = 1, b = 1, a = 1;
  bool isIdentity() const { return r == 1 && g == 1 && b == 1 && a == 1; }
  ColorTransform operator*(const ColorTransform& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

}  // namespace rt
