#include "platform/display/Density.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  int w, h, cap, want;
};

class DensityChoice : public testing::TestWithParam<Case> {};

TEST_P(DensityChoice, SmallestThatIsNeverScaledUpPastTheLimit) {
  const Case c = GetParam();
  EXPECT_EQ(rt::density::choose(c.w, c.h, c.cap), c.want) << c.w << " x " << c.h << " cap " << c.cap;
}

INSTANTIATE_TEST_SUITE_P(
    WindowsAndScreens, DensityChoice,
    testing::Values(Case{620, 410, 3, 1},     // the view's own size
                    Case{775, 512, 3, 1},     // exactly 1.25x
                    Case{776, 513, 3, 2},     // just past it
                    Case{1161, 768, 3, 2},    // a 1366 x 768 laptop's fitted picture
                    Case{1366, 768, 3, 2},    // the whole laptop screen, bars included
                    Case{1240, 820, 3, 2},    // the first window
                    Case{1400, 900, 3, 2},
                    Case{1920, 1080, 3, 3},   // 1.32x at 2 is past the limit
                    Case{2560, 1440, 3, 3},   // full screen on a large monitor
                    Case{2560, 1440, 2, 2},   // the page keeps to 2
                    Case{2532, 1170, 2, 2},   // a phone in landscape at pixel ratio 3
                    Case{1170, 2532, 2, 2},   // the same phone upright: the width limits
                    Case{390, 257, 2, 1},     // a small picture
                    Case{5000, 5000, 3, 3},   // past every density: the sharpest there is
                    Case{0, 0, 3, 1},         // no picture area yet
                    Case{-5, 100, 3, 1},
                    Case{2560, 1440, 9, 3},   // caps above what the art has are held to it
                    Case{2560, 1440, 0, 1}));

TEST(DensityUpscale, IsTheFittedPictureOverTheViewsPixels) {
  EXPECT_DOUBLE_EQ(rt::density::upscale(1240, 820, 1), 2.0);
  EXPECT_DOUBLE_EQ(rt::density::upscale(1240, 820, 2), 1.0);
  // The narrower side limits the fit.
  EXPECT_DOUBLE_EQ(rt::density::upscale(620, 4000, 1), 1.0);
}

}  // namespace
