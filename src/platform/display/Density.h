#pragma once

namespace rt {

// How sharp the view is drawn: device pixels per view unit. One rule for every host, so a desktop
// window, a full screen and a phone turned either way agree.
namespace density {

// Densities the art is compiled at; a host may cap lower (the page keeps to 2).
constexpr int MAX = 3;
// The picture may be drawn up to this much larger than its own pixels before it looks soft.
constexpr double MAX_UPSCALE = 1.25;

// The smallest density (1..maxDensity) whose picture, fitted into a picture area of pixelW x
// pixelH device pixels with the view's shape kept, is never scaled up past MAX_UPSCALE; the
// largest allowed when even that one would be. Sizes of 0 or less give 1.
int choose(int pixelW, int pixelH, int maxDensity = MAX);

// How much the fitted picture scales the view's pixels at a density (above 1: drawn larger).
double upscale(int pixelW, int pixelH, int density);

}  // namespace density
}  // namespace rt
