// The stage keeps the view between renders when an opaque bitmap lies under everything, and
// renews only what changed in that bitmap or was drawn over it: every render must still show
// exactly what a render from scratch shows, whatever changed in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "platform/bitmap/Pixel.h"
#include "platform/bitmap/RgbaFrame.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"

namespace rt::test {
namespace {

// An opaque backdrop a little larger than the view, a transparent layer and a moving square
// over it, at the density of the case.
struct Scene {
  int density;
  std::shared_ptr<BitmapData> backdrop, layer;
  std::shared_ptr<Bitmap> backdropShown, layerShown;
  std::shared_ptr<Shape> square;
  std::shared_ptr<Sprite> holder = std::make_shared<Sprite>();

  explicit Scene(int d) : density(d) {
    backdrop = std::make_shared<BitmapData>(Stage::WIDTH + 10, Stage::HEIGHT + 10, false, 0xFF000000, d);
    uint32_t* px = backdrop->pixels();
    for (int i = 0; i < backdrop->pixelWidth() * backdrop->pixelHeight(); ++i)
      px[i] = 0xFF000000u | (uint32_t(i) * 2654435761u >> 8);
    layer = std::make_shared<BitmapData>(Stage::WIDTH, Stage::HEIGHT, true, 0x00000000, d);
    layer->fillRect({300, 200, 40, 30}, 0x80FFFFFF);
    backdropShown = std::make_shared<Bitmap>(backdrop);
    backdropShown->setX(-3);
    backdropShown->setY(-2);
    layerShown = std::make_shared<Bitmap>(layer);
    square = Shape::filledRect({0, 0, 25, 25}, 0xC000FF00);
    square->setX(50);
    square->setY(60);
    holder->addChild(backdropShown);
    holder->addChild(layerShown);
    holder->addChild(square);
  }
};

struct Step {
  const char* what;
  std::function<void(Scene&, BitmapData& view)> change;
};

const Step steps[] = {
    {"nothing changed", [](Scene&, BitmapData&) {}},
    {"the square moved", [](Scene& s, BitmapData&) { s.square->setX(400); }},
    {"the square moved again", [](Scene& s, BitmapData&) { s.square->setY(300); }},
    {"a fill in the backdrop", [](Scene& s, BitmapData&) { s.backdrop->fillRect({100, 100, 30, 5}, 0xFF123456); }},
    {"a copy into the backdrop",
     [](Scene& s, BitmapData&) {
       BitmapData patch(12, 12, false, 0xFF654321, s.density);
       s.backdrop->copyPixels(patch, patch.rect(), {500, 20});
     }},
    {"the layer cleared and drawn elsewhere",
     [](Scene& s, BitmapData&) {
       s.layer->fillRect(s.layer->rect(), 0);
       s.layer->fillRect({10, 380, 50, 20}, 0xA0FF0000);
     }},
    {"the square hidden", [](Scene& s, BitmapData&) { s.square->setVisible(false); }},
    {"the view written by someone else", [](Scene&, BitmapData& view) { view.fillRect({0, 0, 200, 100}, 0xFFFFFFFF); }},
    {"the view's pixels taken for writing",
     [](Scene&, BitmapData& view) { view.pixels()[view.pixelWidth() * 5 + 7] = 0xFF0000FF; }},
    {"the backdrop moved", [](Scene& s, BitmapData&) { s.backdropShown->setX(-6); }},
    {"the backdrop's pixels taken for writing",
     [](Scene& s, BitmapData&) { s.backdrop->pixels()[s.backdrop->pixelWidth() * 40 + 41] = 0xFFFFFFFF; }},
    {"the backdrop's changes taken by someone else",
     [](Scene& s, BitmapData&) {
       s.backdrop->fillRect({200, 300, 20, 20}, 0xFF00FFFF);
       BitmapData::ChangedBoxes taken;
       s.backdrop->takeChanges(s.backdrop->version(), taken);
     }},
    {"the backdrop replaced by an assignment",
     [](Scene& s, BitmapData&) {
       BitmapData other(Stage::WIDTH + 10, Stage::HEIGHT + 10, false, 0xFF445566, s.density);
       *s.backdrop = other;
     }},
    {"another backdrop shown",
     [](Scene& s, BitmapData&) {
       s.backdropShown->setBitmapData(
           std::make_shared<BitmapData>(Stage::WIDTH + 10, Stage::HEIGHT + 10, false, 0xFF778899, s.density));
     }},
    {"the backdrop no longer covers the view", [](Scene& s, BitmapData&) { s.backdropShown->setX(20); }},
    {"it covers it again", [](Scene& s, BitmapData&) { s.backdropShown->setX(0); }},
};

class ViewRenew : public DisplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(ViewRenew, EveryRenderShowsWhatARenderFromScratchShows) {
  Scene scene(GetParam());
  stage->addChild(scene.holder);
  BitmapData view(Stage::WIDTH, Stage::HEIGHT, false, 0xFF000000, scene.density);
  stage->render(view);
  for (const Step& step : steps) {
    step.change(scene, view);
    stage->render(view);
    // From scratch: a new view, black, and the tree drawn into it.
    BitmapData fresh(Stage::WIDTH, Stage::HEIGHT, false, 0xFF000000, scene.density);
    fresh.draw(*stage);
    // Read as a host reads it: writable pixels would count as a change of the whole view.
    const BitmapData& shown = view;
    const BitmapData& expected = fresh;
    const size_t n = size_t(shown.pixelWidth()) * size_t(shown.pixelHeight());
    size_t differing = 0, first = n;
    for (size_t i = 0; i < n; ++i)
      if (shown.pixels()[i] != expected.pixels()[i]) {
        ++differing;
        first = std::min(first, i);
      }
    EXPECT_EQ(differing, 0u) << "after " << step.what << ": first at device pixel " << first % size_t(view.pixelWidth())
                             << "," << first / size_t(view.pixelWidth());
  }
}

// A host that keeps the view as a canvas shows it (RGBA bytes) and takes only what the stage
// says it wrote: what it shows must be the whole view, after every step.
TEST_P(ViewRenew, AHostRenewingOnlyWhatTheStageWroteShowsTheWholeView) {
  Scene scene(GetParam());
  stage->addChild(scene.holder);
  BitmapData view(Stage::WIDTH, Stage::HEIGHT, false, 0xFF000000, scene.density);
  RgbaFrame frame;
  std::vector<uint8_t> canvas;  // what the page's canvas holds: only the rectangles handed over are put
  uint64_t presented = 0;
  auto present = [&] {
    int count = 0;
    const PixelRect* boxes = stage->writtenSince(view, presented, count);
    frame.update(view, boxes, count);
    presented = view.version();
    const int w = frame.width();
    canvas.resize(size_t(w) * size_t(frame.height()) * 4);
    size_t area = 0;
    for (const PixelRect& r : frame.dirty()) {
      area += size_t(r.w) * size_t(r.h);
      for (int y = r.y; y < r.y + r.h; ++y)
        std::copy_n(frame.data() + (size_t(y) * size_t(w) + size_t(r.x)) * 4, size_t(r.w) * 4,
                    canvas.begin() + std::ptrdiff_t((size_t(y) * size_t(w) + size_t(r.x)) * 4));
    }
    return area;
  };
  stage->render(view);
  EXPECT_EQ(present(), size_t(view.pixelWidth()) * size_t(view.pixelHeight())) << "the first frame is whole";
  for (const Step& step : steps) {
    step.change(scene, view);
    stage->render(view);
    const size_t area = present();
    std::vector<uint8_t> whole(canvas.size());
    RgbaFrame::convert(static_cast<const BitmapData&>(view).pixels(), whole.data(),
                       size_t(view.pixelWidth()) * size_t(view.pixelHeight()));
    if constexpr (px::kRgbaOrder) std::copy_n(frame.data(), whole.size(), whole.begin());
    EXPECT_TRUE(canvas == whole) << "after " << step.what;
    // The rectangles do not overlap: none is put twice.
    size_t inUnion = 0;
    std::vector<uint8_t> covered(size_t(view.pixelWidth()) * size_t(view.pixelHeight()));
    for (const PixelRect& r : frame.dirty())
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) inUnion += covered[size_t(y) * size_t(view.pixelWidth()) + size_t(x)]++ == 0;
    EXPECT_EQ(inUnion, area) << "after " << step.what;
    // What lies over the backdrop is drawn again each render; the rest of the view is left be.
    const std::string what = step.what;
    if (what == "nothing changed" || what == "the square moved") {
      EXPECT_GT(area, 0u);
      EXPECT_LT(area, size_t(view.pixelWidth()) * size_t(view.pixelHeight()) / 20) << "after " << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Densities, ViewRenew, ::testing::Values(1, 2));

}  // namespace
}  // namespace rt::test
