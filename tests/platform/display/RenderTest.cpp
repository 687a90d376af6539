/*
 * Renders small display trees into bitmaps and reads single pixels back to check placement,
 * opacity, rotation, smoothing and clipping. Most tests wrap their subject in a holder sprite,
 * because draw() ignores the placement of the very object it is given and would otherwise lose the
 * position or alpha under test. Targets start in a colour that differs from the expected result,
 * so an untouched pixel can be told from a drawn one. The last test compares two drawing routes
 * pixel by pixel instead of using fixed values.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"

namespace rt::test {
namespace {

class DisplayRender : public DisplayTest {
 protected:
  static uint32_t alphaOf(uint32_t argb) { return argb >> 24; }
  static uint32_t rgbOf(uint32_t argb) { return argb & 0xFFFFFF; }
};

constexpr uint32_t RED = 0xFFFF0000;

TEST_F(DisplayRender, NestedPlacementAndAlphaMultiply) {
  auto outer = std::make_shared<Sprite>();
  auto inner = std::make_shared<Sprite>();
  auto r = Shape::filledRect({2, 2, 4, 4}, RED);
  outer->setX(5);
  outer->setY(5);
  inner->addChild(r);
  outer->addChild(inner);
  BitmapData target(20, 20, true, 0x00000000);
  auto holder = std::make_shared<Sprite>();
  holder->addChild(outer);
  target.draw(*holder);
  // The rectangle starts at 2 and both sprites add up to 5, so it covers 7..11 and its last whole
  // pixel is 10. Pixels 6 and 11 are the neighbours just outside.
  EXPECT_EQ(target.getPixel32(7, 7), RED);
  EXPECT_EQ(target.getPixel32(10, 10), RED);
  EXPECT_EQ(target.getPixel32(6, 6), 0u);
  EXPECT_EQ(target.getPixel32(11, 11), 0u);

  // Without this wipe the half-transparent second pass would blend over the opaque red of the
  // first.
  target.fillRect(target.rect(), 0x00000000);
  outer->setAlpha(0.5);
  inner->setAlpha(0.5);
  target.draw(*holder);
  uint32_t p = target.getPixel32(8, 8);
  // Alphas multiply down the tree: 0.5 x 0.5 x 255 is about 64. The colour read back stays full
  // red, not darkened by the alpha.
  EXPECT_NEAR(double(alphaOf(p)), 64, 2);
  EXPECT_EQ(rgbOf(p), 0xFF0000u);
}

TEST_F(DisplayRender, RotationTurnsClockwise) {
  auto holder = std::make_shared<Sprite>();
  auto bar = Shape::filledRect({0, 0, 10, 2}, RED);
  bar->setX(10);
  bar->setRotation(90);  // now covers x 8..10, y 0..10
  holder->addChild(bar);
  BitmapData target(20, 20, true, 0x00000000);
  target.draw(*holder);
  EXPECT_EQ(target.getPixel32(9, 5), RED);
  EXPECT_EQ(target.getPixel32(12, 1), 0u);
  EXPECT_EQ(target.getPixel32(5, 1), 0u);
}

TEST_F(DisplayRender, InvisibleTransparentAndHitRectanglesDrawNothing) {
  auto holder = std::make_shared<Sprite>();
  auto hidden = Shape::filledRect({0, 0, 5, 5}, RED);
  hidden->setVisible(false);
  auto clear = Shape::filledRect({5, 0, 5, 5}, RED);
  clear->setAlpha(0);
  auto hit = Shape::rectangle({10, 0, 5, 5});
  holder->addChild(hidden);
  holder->addChild(clear);
  holder->addChild(hit);
  BitmapData target(20, 20, true, 0x00000000);
  target.draw(*holder);
  // Row 2 crosses all three rectangles, which sit side by side over x 0..15.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(target.getPixel32(x, 2), 0u) << x;
}

TEST_F(DisplayRender, DrawingAnObjectLeavesOutItsOwnPlacement) {
  auto s = std::make_shared<Sprite>();
  s->addChild(Shape::filledRect({0, 0, 2, 2}, RED));
  s->setX(100);
  s->setAlpha(0.1);
  BitmapData target(4, 4, true, 0x00000000);
  // Neither x 100 nor alpha 0.1 of the sprite counts here, only the matrix passed in. The child's
  // 2 x 2 square therefore lands at 1..3 in full red.
  target.draw(*s, Matrix::translation(1, 1));
  EXPECT_EQ(target.getPixel32(1, 1), RED);
  EXPECT_EQ(target.getPixel32(0, 0), 0u);
}

TEST_F(DisplayRender, StageFillsBlackThenDrawsDrawingsFromTheirPage) {
  auto page = std::make_shared<BitmapData>(2, 2, true, 0xFF00FF00, 2);
  DrawingDef d;
  d.id = "page.svg#green";
  d.page = std::make_shared<AtlasPage>(page);
  // The region is in page pixels: 4 x 4 of them on a 2x page make the 2 x 2 units given as width
  // and height.
  d.region = {0, 0, 4, 4};
  d.offsetX = -1;
  d.offsetY = -1;
  d.width = d.height = 2;
  int di = Library::instance().addDrawing(d);
  ClipBuilder b("Green");
  int g = b.drawing("g", di);
  b.on(1, g, {10, 10}).add();
  auto clip = make("Green");
  clip->setX(100);
  clip->setY(50);
  stage->addChild(clip);
  BitmapData view(Stage::WIDTH, Stage::HEIGHT, false, 0xFFFFFFFF);
  stage->render(view);
  // The view began white, so black here shows that render() painted the background itself.
  EXPECT_EQ(view.getPixel32(0, 0), 0xFF000000u);
  // The clip at (100, 50), the instance at (10, 10) and the offset of -1 add up to (109, 59). Two
  // units of size make (110, 60) the last green pixel.
  EXPECT_EQ(view.getPixel32(109, 59), 0xFF00FF00u);
  EXPECT_EQ(view.getPixel32(110, 60), 0xFF00FF00u);
  EXPECT_EQ(view.getPixel32(111, 61), 0xFF000000u);
  EXPECT_EQ(view.getPixel32(108, 58), 0xFF000000u);
}

TEST_F(DisplayRender, BitmapShowsItsPixelsAtAnOpacity) {
  auto data = std::make_shared<BitmapData>(2, 2, true, 0xFF0000FF);
  auto holder = std::make_shared<Sprite>();
  auto bmp = std::make_shared<Bitmap>(data);
  bmp->setX(3);
  bmp->setAlpha(0.5);
  holder->addChild(bmp);
  BitmapData target(8, 8, false, 0xFFFFFFFF);
  target.draw(*holder);
  uint32_t p = target.getPixel32(3, 0);
  EXPECT_NEAR(double((p >> 16) & 255), 128, 2);  // half blue over white
  EXPECT_EQ(p & 255, 255u);
  // The bitmap is two pixels wide from x 3, so x 5 is the first one it leaves alone.
  EXPECT_EQ(target.getPixel32(5, 0), 0xFFFFFFFFu);
}

TEST_F(DisplayRender, DrawCallCanForceSmoothingAndClip) {
  // Black and white pixels stretched eight times: sharp unless smoothing is forced.
  auto data = std::make_shared<BitmapData>(2, 1, false, 0xFF000000);
  data->setPixel32(1, 0, 0xFFFFFFFF);
  auto holder = std::make_shared<Sprite>();
  auto bmp = std::make_shared<Bitmap>(data, false);
  bmp->setScaleX(8);
  holder->addChild(bmp);
  auto middleGrey = [&](bool force) {
    BitmapData target(16, 1, false, 0xFFFF0000);
    target.draw(*holder, {}, {}, force);
    // Pixel 7 is the last one of the stretched black half, right beside the white. Sharp scaling
    // leaves its blue channel near 0, while smoothing blends it towards the middle.
    uint32_t p = target.getPixel32(7, 0) & 255;
    return p > 40 && p < 215;
  };
  EXPECT_FALSE(middleGrey(false));
  EXPECT_TRUE(middleGrey(true));
  bmp->setSmoothing(true);
  EXPECT_TRUE(middleGrey(false));
  bmp->setSmoothing(false);

  BitmapData target(16, 1, false, 0xFFFF0000);
  Rect clip{4, 0, 4, 1};
  target.draw(*holder, {}, {}, false, &clip);
  // The clip lets through x 4..7 only, so pixels 3 and 8 keep the target's red although the bitmap
  // covers them.
  EXPECT_EQ(target.getPixel32(3, 0), RED);
  EXPECT_EQ(target.getPixel32(4, 0), 0xFF000000u);
  EXPECT_EQ(target.getPixel32(8, 0), RED);
}

// Drawings placed just off, on and across every edge of the target (and of a clip), upright and
// turned: what the shape draws is exactly what drawing its region there draws, so turning away
// drawings that land off the target never loses a pixel.
TEST_F(DisplayRender, DrawingsAtTheTargetsEdgesDrawWhatTheirRegionDraws) {
  auto page = std::make_shared<BitmapData>(8, 8, true, 0xFF2080C0, 1);
  DrawingDef d;
  d.id = "page.svg#edge";
  d.page = std::make_shared<AtlasPage>(page);
  d.region = {1, 1, 6, 6};
  d.offsetX = -1.5;
  d.offsetY = -2.25;
  d.width = d.height = 6;
  const Shape shape(&d);
  const Rect clip{10, 8, 20, 12};
  // Among them, upright bounds a twentieth of a unit either side of the half-unit where an edge
  // column or row of pixels stops being drawn: on the target's edges (40 x 30) and the clip's left
  // and top.
  const double xs[] = {-7.6, -6.5, -5.4, -4.05, -3.95, -3, 5.95, 6.05, 12, 36.6, 39.4, 40.5, 40.95, 41.05, 41.6, 42.4};
  const double ys[] = {-7.4, -5.6, -4.5, -3.3, -3.2, 0.2, 4.7, 4.8, 13, 27.4, 29.6, 31.5, 31.7, 31.8, 32.3};
  int drawn = 0, clear = 0;
  for (double turn : {0.0, 30.0, 200.0})
    for (const Rect* c : {static_cast<const Rect*>(nullptr), &clip})
      for (double x : xs)
        for (double y : ys) {
          const Matrix m = Matrix::translation(x, y) * Matrix::rotationDeg(turn);
          BitmapData viaShape(40, 30, true, 0x00000000), viaRegion(40, 30, true, 0x00000000);
          RenderContext ctx{viaShape, c};
          shape.render(ctx, m, {});
          // The offset is multiplied in on the right, so it is applied before the turn and rotates
          // with the drawing.
          viaRegion.drawRegion(*page, d.region, m * Matrix::translation(d.offsetX, d.offsetY), {}, true, c);
          const BitmapData &a = viaShape, &b = viaRegion;
          bool same = true, any = false;
          for (int i = 0; i < 40 * 30; ++i) {
            same = same && a.pixels()[i] == b.pixels()[i];
            any = any || b.pixels()[i] != 0;
          }
          ASSERT_TRUE(same) << "at " << x << "," << y << " turned " << turn << (c ? " clipped" : "");
          (any ? drawn : clear)++;
        }
  // The positions straddle the edges: some draw, some do not.
  EXPECT_GT(drawn, 20);
  // Two blank images also compare equal. Requiring plenty of both outcomes among the 1440
  // combinations keeps the comparison from passing on empty pictures alone.
  EXPECT_GT(clear, 20);
}

}  // namespace
}  // namespace rt::test
