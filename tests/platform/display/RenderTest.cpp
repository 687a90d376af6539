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
  EXPECT_EQ(target.getPixel32(7, 7), RED);
  EXPECT_EQ(target.getPixel32(10, 10), RED);
  EXPECT_EQ(target.getPixel32(6, 6), 0u);
  EXPECT_EQ(target.getPixel32(11, 11), 0u);

  target.fillRect(target.rect(), 0x00000000);
  outer->setAlpha(0.5);
  inner->setAlpha(0.5);
  target.draw(*holder);
  uint32_t p = target.getPixel32(8, 8);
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
  for (int x = 0; x < 20; ++x) EXPECT_EQ(target.getPixel32(x, 2), 0u) << x;
}

TEST_F(DisplayRender, DrawingAnObjectLeavesOutItsOwnPlacement) {
  auto s = std::make_shared<Sprite>();
  s->addChild(Shape::filledRect({0, 0, 2, 2}, RED));
  s->setX(100);
  s->setAlpha(0.1);
  BitmapData target(4, 4, true, 0x00000000);
  target.draw(*s, Matrix::translation(1, 1));
  EXPECT_EQ(target.getPixel32(1, 1), RED);
  EXPECT_EQ(target.getPixel32(0, 0), 0u);
}

TEST_F(DisplayRender, StageFillsBlackThenDrawsDrawingsFromTheirPage) {
  auto page = std::make_shared<BitmapData>(2, 2, true, 0xFF00FF00, 2);
  DrawingDef d;
  d.id = "page.svg#green";
  d.page = std::make_shared<AtlasPage>(page);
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
  EXPECT_EQ(view.getPixel32(0, 0), 0xFF000000u);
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
  EXPECT_EQ(target.getPixel32(3, 0), RED);
  EXPECT_EQ(target.getPixel32(4, 0), 0xFF000000u);
  EXPECT_EQ(target.getPixel32(8, 0), RED);
}

}  // namespace
}  // namespace rt::test
