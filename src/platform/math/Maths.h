#pragma once

namespace rt::maths {

// Sine and cosine from basic IEEE operations only (+ - * /, no fused multiply-add), so every host
// gets the same bits: the C libraries of the desktop and of the browser build round some results
// differently, and the game's state must not depend on where it runs. Accurate to within one unit
// in the last place. Arguments are reduced exactly up to about 1.6e6; beyond that (no game value
// gets there) the reduction is still the same on every host, only less accurate.
double sin(double x);
double cos(double x);
// Both at once.
void sincos(double x, double& s, double& c);

}  // namespace rt::maths
