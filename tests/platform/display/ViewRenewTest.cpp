// The stage keeps the view between renders when an opaque bitmap lies under everything, and
// renews only what changed in that bitmap or was drawn over it: every render must still show
// exactly what a render from scratch shows, whatever changed in between.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Fixture.h"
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

INSTANTIATE_TEST_SUITE_P(Densities, ViewRenew, ::testing::Values(1, 2));

}  // namespace
}  // namespace rt::test
